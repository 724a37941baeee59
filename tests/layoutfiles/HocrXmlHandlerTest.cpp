// The hOCR handler, through the layout reader: a file in the form an OCR engine writes, its
// objects saved as PAGE XML and read back; title properties and the bounds of coordinates; the
// page, the head's meta data and the structure that is read; files that name a DTD; and the
// engine itself when it is installed.

#include "LayoutDump.h"

#include "foundation/PageXmlValidatorProvider.h"
#include "layout/MeasurementUnit.h"
#include "layoutfiles/HocrXmlHandler.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"

#include "EngineOutput.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using LayoutDump::Points;
using LayoutDump::Provider;
using LayoutDump::Text;

namespace {

// The directory comes from the build as a macro. The slash at the end lets a test append a bare
// file name.
const std::string DATA = std::string(OSTREL_TEST_DATA_DIR) + "/layoutfiles/hocr/";

// One line per region, text line and word, in stored order: the id, the outline and the
// Unicode text. Every level is indented under the one that holds it.
std::string Objects(CDocumentLayout* layout)
{
    std::string out;
    for (int r = 0; r < layout->GetRegionCount(); ++r) {
        CLayoutRegion* region = layout->GetRegion(r);
        // The cast gives null for a region that holds no text information. Such a region prints
        // '?' as its text, and the loop over its lines is skipped.
        auto* info = dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
        out += Text(region->GetId()) + " " + Points(region->GetCoords()) + " '"
               + (info ? Text(info->GetTextUnicode()) : "?") + "'\n";
        // The region's text is printed beside the texts of its lines and words, so a dump shows
        // whether the three levels agree, for example a line 'Harbour Ledger' over the words
        // 'Harbour' and 'Ledger'.
        for (int l = 0; info && l < info->GetTextLineCount(); ++l) {
            CTextLine* line = info->GetTextLine(l);
            out += " " + Text(line->GetId()) + " " + Points(line->GetCoords()) + " '"
                   + Text(line->GetTextUnicode()) + "'\n";
            for (int w = 0; w < line->GetWordCount(); ++w) {
                CWord* word = line->GetWord(w);
                out += "  " + Text(word->GetId()) + " " + Points(word->GetCoords()) + " '"
                       + Text(word->GetTextUnicode()) + "'\n";
            }
        }
    }
    return out;
}

// The Write helpers build a small hOCR file in the temporary folder, Read or ReadAll loads it with
// the one reader of the test, and Ids and Description look at the messages that reader then holds.
// Because the reader is shared, a later read, including the one inside SaveAndReadBack, changes
// what these two return, so messages are checked before the next file is read.
class HocrTest : public ::testing::Test
{
protected:
    std::unique_ptr<CDocumentLayout> Read(const std::string& path)
    {
        // The reader hands over a raw pointer that the caller owns. A null result only records a
        // failure together with the reader's errors, so a test still has to assert before it uses
        // the layout.
        std::unique_ptr<CDocumentLayout> layout(m_Reader.ReadDocLayout(path.c_str()));
        EXPECT_NE(layout, nullptr)
            << Messages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
        return layout;
    }
    std::vector<std::unique_ptr<CDocumentLayout>> ReadAll(const std::string& path)
    {
        std::vector<std::unique_ptr<CDocumentLayout>> layouts;
        // Each raw pointer in the result is owned by the caller and goes straight into a
        // unique_ptr. Unlike Read, this accepts an empty result, which the test of a document
        // without pages needs.
        for (CDocumentLayout* layout : m_Reader.ReadDocLayouts(path.c_str()))
            layouts.emplace_back(layout);
        return layouts;
    }
    CMessages& Messages() { return m_Reader.GetMessages(); }
    // The ids of the messages of the last read, in order.
    std::string Ids() { return LayoutDump::MessageIds(Messages()); }
    // The description of the first message with that id, or "" when there is none.
    std::string Description(int id)
    {
        // Messages are searched in the order they were added. When an id occurs twice, as 30004
        // does in one test, the second one has to be reached by its index.
        for (int i = 0; i < Messages().GetSize(); ++i) {
            if (Messages().GetMessage(i)->m_Id == id)
                return Text(Messages().GetMessage(i)->GetDescription());
        }
        return "";
    }
    // An hOCR document with the given head and body content.
    std::string Write(const std::string& head, const std::string& body)
    {
        // The frame is well-formed XHTML, so the file stays XML as long as the head and body
        // passed in are. The name is the same each time, so tests can name the path again as
        // "page.hocr".
        return m_Files.Write("page.hocr", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                          "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>"
                                              + head + "</head>\n<body>" + body
                                              + "</body>\n</html>\n");
    }
    // A document of one page of the given title holding one paragraph with one line.
    std::string WriteLine(const std::string& pageTitle, const std::string& words)
    {
        // Titles stand in single quotes, so a title may hold double quotes, as image names and
        // fonts do, but no apostrophe. The ids page_1, par_1 and line_1 are fixed, and the test of
        // taken ids depends on them. Paragraph and line have boxes inside the small pages used
        // here, so a message about bounds comes from the word alone.
        return Write("", "<div class='ocr_page' id='page_1' title='" + pageTitle
                             + "'><div class='ocr_carea'>"
                               "<p class='ocr_par' id='par_1' title='bbox 1 1 9 9'>"
                               "<span class='ocr_line' id='line_1' title='bbox 1 1 9 9'>"
                             + words + "</span></p></div></div>");
    }
    // A document of one page of the given title holding one word.
    std::string WriteWord(const std::string& pageTitle, const std::string& wordTitle,
                          const std::string& content)
    {
        // The word's id is fixed as "w", which is the name the message about clipped outlines is
        // expected to list.
        return WriteLine(pageTitle, "<span class='ocrx_word' id='w' title='" + wordTitle + "'>"
                                        + content + "</span>");
    }
    static CTextLine* FirstLine(CDocumentLayout* layout)
    {
        // The cast is not checked: the layout must have at least one region, and that region must
        // be a text region. Tests that expect a page without regions ask for the region count
        // instead.
        return static_cast<CTextRegionInfo*>(layout->GetRegion(0)->GetRegionInfo())->GetTextLine(0);
    }
    static CWord* FirstWord(CDocumentLayout* layout) { return FirstLine(layout)->GetWord(0); }
    // Saves the layout as PAGE XML, validated, and reads the file back.
    std::unique_ptr<CDocumentLayout> SaveAndReadBack(CDocumentLayout* layout)
    {
        // The writer gets a validator for the latest schema, so an id or value that the schema
        // does not allow makes the save fail here and not only when the file is read back.
        CMsXmlDocLayoutWriter writer(Provider().GetLatestValidator());
        const std::string path = m_Files.Path("saved.xml");
        EXPECT_TRUE(writer.WriteDocLayout(layout, path.c_str(), true))
            << writer.GetErrorMsg().toStdString();
        // With no omissions allowed, this helper suits only layouts in which every object has an
        // outline. A test that expects an omission runs the writer itself.
        EXPECT_TRUE(writer.GetOmissions().empty());
        std::unique_ptr<CDocumentLayout> copy = Read(path);
        // A PAGE file is read without any message, while hOCR always brings at least the warning
        // about the format in these tests. After this call the messages of the hOCR read are gone.
        EXPECT_EQ(Ids(), "");
        return copy;
    }

    TestSupport::TempFolder m_Files;
    CMsXmlDocLayoutReader m_Reader{&Provider()};
};

} // namespace

TEST_F(HocrTest, EngineFormGivesEveryObjectItsBoxAndText)
{
    const std::string path = DATA + "tesseract-form.hocr";
    std::unique_ptr<CDocumentLayout> layout = Read(path);
    ASSERT_NE(layout, nullptr);

    // The warning that the format cannot be written is the only message. So nothing was clipped,
    // no id was replaced and no text was found outside the structure that is read.
    ASSERT_EQ(Ids(), "30001");
    CMessage* message = Messages().GetMessage(0);
    EXPECT_EQ(message->m_Type, CMessage::TYPE_WARNING);
    EXPECT_EQ(Text(message->GetCaption()), "Read-only file format");
    // The whole text is compared, including its line breaks and the path at the end, because it
    // tells the user that a save will change the format.
    EXPECT_EQ(Text(message->GetDescription()),
              "The document is stored in HOCR format.\nWriting in this format is NOT supported.\n"
              "Saving the document will produce an XML file in PAGE format.\n\nDocument: "
                  + path);

    EXPECT_EQ(Text(layout->GetGTSID()), "page_1");
    EXPECT_EQ(layout->GetWidth(), 1000);
    EXPECT_EQ(layout->GetHeight(), 600);
    EXPECT_STREQ(layout->GetImageFileNameCol(), "ledger 1887.png");
    EXPECT_TRUE(layout->GetMeasurementUnit()->Equals(&CMeasurementUnit::PIXEL));
    // Each meta entry of the head becomes one line, name and content joined by a colon, and the
    // lines are separated by CR LF.
    EXPECT_EQ(Text(layout->GetComments()),
              "ocr-system: tesseract 5.3.0\r\n"
              "ocr-capabilities: ocr_page ocr_carea ocr_par ocr_line ocrx_word ocrp_wconf");
    EXPECT_EQ(Text(layout->GetDocumentFileLocation()), path);

    // A box of left, top, right and bottom becomes four corners, clockwise from the top left: 40
    // 30 400 80 gives 40,30 400,30 400,80 40,80. A line's text is its words joined by single
    // spaces, and a paragraph's text is its lines joined by CR LF, as in par_1_2. Entities of the
    // file appear as the characters they stand for.
    EXPECT_EQ(Objects(layout.get()),
              "par_1_1 [40,30 620,30 620,150 40,150] 'Harbour Ledger'\n"
              " line_1_1 [40,30 400,30 400,80 40,80] 'Harbour Ledger'\n"
              "  word_1_1 [40,30 200,30 200,80 40,80] 'Harbour'\n"
              "  word_1_2 [230,32 400,32 400,78 230,78] 'Ledger'\n"
              "par_1_2 [40,200 960,200 960,560 40,560] 'Cargo & “tolls” paid\r\nGdańsk 1887'\n"
              " line_1_2 [40,200 960,200 960,250 40,250] 'Cargo & “tolls” paid'\n"
              "  word_1_3 [40,200 180,200 180,250 40,250] 'Cargo'\n"
              "  word_1_4 [210,205 260,205 260,245 210,245] '&'\n"
              "  word_1_5 [290,200 420,200 420,250 290,250] '“tolls”'\n"
              "  word_1_6 [450,200 960,200 960,250 450,250] 'paid'\n"
              " line_1_3 [40,300 700,300 700,350 40,350] 'Gdańsk 1887'\n"
              "  word_1_7 [40,300 300,300 300,350 40,350] 'Gdańsk'\n"
              "  word_1_8 [330,300 700,300 700,350 330,350] '1887'\n"
              "par_1_3 [40,500 300,500 300,560 40,560] 'Fig.'\n"
              " line_1_4 [40,500 300,500 300,560 40,560] 'Fig.'\n"
              "  word_1_9 [40,500 300,500 300,560 40,560] 'Fig.'\n");
    for (int r = 0; r < layout->GetRegionCount(); ++r)
        EXPECT_EQ(layout->GetRegion(r)->GetType(), CLayoutRegion::TYPE_TEXT);
}

TEST_F(HocrTest, EngineFormSurvivesSavingAsPageAndReadingBack)
{
    std::unique_ptr<CDocumentLayout> layout = Read(DATA + "tesseract-form.hocr");
    ASSERT_NE(layout, nullptr);
    // The dump is taken before the save, so the copy is compared with the layout as it was read
    // and not with whatever the save may have left behind.
    const std::string objects = Objects(layout.get());
    std::unique_ptr<CDocumentLayout> copy = SaveAndReadBack(layout.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Objects(copy.get()), objects);
    EXPECT_EQ(copy->GetWidth(), 1000);
    EXPECT_EQ(copy->GetHeight(), 600);
    EXPECT_STREQ(copy->GetImageFileNameCol(), "ledger 1887.png");
    // The comments hold a CR LF between their two entries, so this also shows that the line break
    // survives the XML file.
    EXPECT_EQ(copy->GetComments(), layout->GetComments());
}

TEST_F(HocrTest, BoxIsFoundAmongTheTitleProperties)
{
    struct Case
    {
        const char* title;
        const char* points;
    };
    // Properties are separated by semicolons, in any order and with any amount of white space. A
    // semicolon inside closed quotes does not separate, so the box within "A; bbox 10 20 110 40"
    // belongs to the font name and gives no outline. If the quote is left open, the same box is
    // found. The name must be exactly bbox and be followed by exactly four numbers: three, five,
    // or the name bboxes give an empty outline.
    const Case cases[] = {
        {"bbox 10 20 110 40", "[10,20 110,20 110,40 10,40]"},
        {"bbox 10 20 110 40; baseline 0.01 -5; x_wconf 93", "[10,20 110,20 110,40 10,40]"},
        {"x_wconf 93; bbox 10 20 110 40", "[10,20 110,20 110,40 10,40]"},
        {"x_wconf 93;bbox  10 20 110 40 ;x_font \"A; B\"", "[10,20 110,20 110,40 10,40]"},
        {"x_font \"A; B\";\tbbox\t10 20 110 40", "[10,20 110,20 110,40 10,40]"},
        {"x_font \"A; bbox 10 20 110 40", "[10,20 110,20 110,40 10,40]"},
        {"x_font \"A; bbox 10 20 110 40\"", "[]"},
        {"bbox 10 20 110", "[]"},
        {"bbox 10 20 110 40 50", "[]"},
        {"bboxes 10 20 110 40", "[]"},
        {"x_wconf 93", "[]"},
        {"", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The page is larger than the box in these titles, so bounds play no part here.
        auto layout = Read(WriteWord("bbox 0 0 1000 600", c.title, "word"));
        ASSERT_NE(layout, nullptr);
        // A title without a usable box brings no message of its own, since many titles rightly
        // have none.
        EXPECT_EQ(Ids(), "30001");
        CWord* word = FirstWord(layout.get());
        EXPECT_EQ(Points(word->GetCoords()), c.points);
        // The word is kept with its id and text even when it has no outline.
        EXPECT_EQ(Text(word->GetId()), "w");
        EXPECT_EQ(Text(word->GetTextUnicode()), "word");
    }
}

TEST_F(HocrTest, CoordinatesAreBoundedByThePage)
{
    struct Case
    {
        const char* page;
        const char* box;
        const char* points;
        // Whether the reader has to report the clipping. Moving the far edge by a single pixel is
        // not reported.
        bool told;
    };
    // A page of 1000 by 600 has pixels 0 to 999 and 0 to 599. An edge at exactly 1000 or 600 is
    // moved to the last pixel without a message; -5 becomes 0 and 1001 becomes 999, and both are
    // told. Numbers too large for 32 bits are clipped in the same way and do not wrap round.
    // Without a page size the bound is 262143. The corners are not reordered: a bottom of
    // -2000000000 becomes 0 and stays the third and fourth corner, although the top is 20.
    const Case cases[] = {
        // The far edge of the page's own box lies on the page's last pixel.
        {"bbox 0 0 1000 600", "bbox 0 0 1000 600", "[0,0 999,0 999,599 0,599]", false},
        {"bbox 0 0 1000 600", "bbox -5 20 1001 40", "[0,20 999,20 999,40 0,40]", true},
        {"bbox 0 0 1000 600", "bbox 10 20 99999999999999 4000000000",
         "[10,20 999,20 999,599 10,599]", true},
        // Without a page size the largest page image bounds the coordinates.
        {"ppageno 0", "bbox 10 20 2000000000 -2000000000", "[10,20 262143,20 262143,0 10,0]", true},
        {"ppageno 0", "bbox 10 20 30000 40000", "[10,20 30000,20 30000,40000 10,40000]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " / " + c.box);
        std::unique_ptr<CDocumentLayout> layout = Read(WriteWord(c.page, c.box, "word"));
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(Points(FirstWord(layout.get())->GetCoords()), c.points);
        if (c.told) {
            // The message about clipping stands before the one about the format, so it is found at
            // index 0.
            ASSERT_EQ(Ids(), "20001 30001");
            EXPECT_EQ(Text(Messages().GetMessage(0)->GetCaption()), "Polygon out of bounds");
            // Only the word is listed, because the paragraph and the line around it keep within
            // the page.
            EXPECT_EQ(Description(20001),
                      "One or more regions lie not completely within the document boundaries and "
                      "were clipped to them:\n\nw\n\nDocument:\n"
                          + m_Files.Path("page.hocr"));
        } else {
            EXPECT_EQ(Ids(), "30001");
        }
    }
}

TEST_F(HocrTest, PageTitleGivesImageNameAndSize)
{
    struct Case
    {
        const char* title;
        // Null stands for a page whose title gives no usable image name.
        const char* image;
        int width;
        int height;
    };
    // The image name is the part after the last slash or backslash, and it has to be quoted: an
    // unquoted p1.tif is not taken, while the size beside it is. A semicolon inside the quotes
    // belongs to the name, and imagemd5 is not mistaken for image. The size is the right and
    // bottom edge of the box, not their distance from the left and top: 5 5 2480 3508 gives 2480
    // by 3508 and not 2475 by 3503. A missing or incomplete box leaves both at -1.
    const Case cases[] = {
        {"image \"C:\\scans\\p1.tif\"; bbox 0 0 2480 3508", "p1.tif", 2480, 3508},
        {"image \"/home/ann/scans/p1.tif\"; bbox 5 5 2480 3508", "p1.tif", 2480, 3508},
        {"image \"p1.tif\"", "p1.tif", -1, -1},
        {"image \"/scans/a; b.png\"", "a; b.png", -1, -1},
        {"imagemd5 \"9e107d9d372bb6826bd81d3542a419d6\"; image \"p1.tif\"", "p1.tif", -1, -1},
        {"image p1.tif; bbox 0 0 10 20", nullptr, 10, 20},
        {"bbox 0 0 2480", nullptr, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The page element is empty, which is enough for a layout: name and size come from its
        // title alone.
        std::unique_ptr<CDocumentLayout> layout =
            Read(Write("", std::string("<div class='ocr_page' title='") + c.title + "'/>"));
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(Ids(), "30001");
        // A null name is compared by pointer, since it means that no name was set, which differs
        // from an empty one.
        if (c.image)
            EXPECT_STREQ(layout->GetImageFileNameCol(), c.image);
        else
            EXPECT_EQ(layout->GetImageFileNameCol(), nullptr);
        EXPECT_EQ(layout->GetWidth(), c.width);
        EXPECT_EQ(layout->GetHeight(), c.height);
    }
}

TEST_F(HocrTest, PageSizeNoPageImageCanHaveIsRefused)
{
    // The first box is wider than the largest coordinate 262143, the third has no area and the
    // fourth has a negative width. The second is refused although both of its sides are well below
    // 262143.
    for (const char* box :
         {"bbox 0 0 300000 10", "bbox 0 0 20000 20000", "bbox 0 0 0 0", "bbox 0 0 -10 20"}) {
        SCOPED_TRACE(box);
        // The word reaches to 300000, beyond any bound. That shows which bound is in use once the
        // page's size has been refused.
        auto layout = Read(WriteWord(box, "bbox 10 20 300000 40", "word"));
        ASSERT_NE(layout, nullptr);
        // Width and height are refused together: a height of 10 is not kept when the width of
        // 300000 is not taken.
        EXPECT_EQ(layout->GetWidth(), -1);
        EXPECT_EQ(layout->GetHeight(), -1);
        // The refused size is told first, then the clipping that follows from the fallback bound,
        // then the format.
        ASSERT_EQ(Ids(), "20003 20001 30001");
        EXPECT_EQ(Text(Messages().GetMessage(0)->GetCaption()), "Page size out of bounds");
        // Only the fixed part of the sentence is searched for, so one check serves all four boxes.
        EXPECT_NE(Description(20003).find(" is not the size of a page image and was not taken."),
                  std::string::npos);
        EXPECT_EQ(Text(Messages().GetMessage(1)->GetCaption()), "Polygon out of bounds");
        // The right edge becomes 262143, the same bound as for a page that names no size at all,
        // while the bottom stays at 40.
        EXPECT_EQ(Points(FirstWord(layout.get())->GetCoords()),
                  "[10,20 262143,20 262143,40 10,40]");
    }
}

TEST_F(HocrTest, OnlyPagesAreasParagraphsLinesAndWordsInTheirPlacesAreRead)
{
    // Only entries with a name count. The http-equiv entry, the one without a name and the one
    // with an empty name are dropped, and a name without content is kept on its own. What remains
    // is checked below as two lines of comments.
    const std::string head = "<title>t</title><meta http-equiv='Content-Type' content='text/html'/>"
                             "<meta name='ocr-system' content='engine 1'/>"
                             "<meta name='ocr-number-of-pages'/>"
                             "<meta content='no name'/><meta name=''/>";
    // Only w1 is a word to the reader. The class of w2 holds a second name beside ocrx_word, and
    // w3 has the right class but is an em and not a span.
    const std::string words = "<span class='ocrx_word' id='w1' title='bbox 1 1 5 5'>a</span>"
                              "<span class='ocrx_word x' id='w2' title='bbox 6 1 9 5'>b</span>"
                              "<em class='ocrx_word' id='w3'>c</em>";
    // Each misplaced element breaks one rule: an area without a page, a page not directly in the
    // body, a paragraph without an area, a word without a line, a line with a second class name,
    // and a paragraph that is a div and not a p. Only par1 with line1 and w1 is left of the first
    // page, and par2 of the second.
    const std::string body =
        "<div class='ocr_carea'><p class='ocr_par' id='loose'/></div>"
        "<div><div class='ocr_page' id='nested'/></div>"
        "<div class='ocr_page' id='p1' title='bbox 0 0 100 100'>"
        "<p class='ocr_par' id='outside_area'/>"
        "<div class='ocr_carea'><p class='ocr_par' id='par1' title='bbox 1 1 9 5'>"
        "<span class='ocrx_word' id='outside_line'>x</span>"
        "<span class='ocr_line ocr_header' id='listed'/>"
        "<span class='ocr_line' id='line1' title='bbox 1 1 9 5'>"
        + words
        + "</span></p><div class='ocr_par'/></div></div>"
          "<div class='ocr_page' id='p2'>"
          "<div class='ocr_carea'><p class='ocr_par' id='par2'/></div></div>";
    std::vector<std::unique_ptr<CDocumentLayout>> layouts = ReadAll(Write(head, body));
    ASSERT_EQ(layouts.size(), 2u);
    // The word outside a line is told, and so is the text of the spans that are no words by
    // their class, which stands in the line outside its words.
    EXPECT_EQ(Ids(), "30004 30004 30001");
    EXPECT_EQ(Description(CMessage::ID_WORDS_NOT_READ).substr(0, 47),
              "1 word(s) of a page stand outside the structure");
    // Both messages have the same id and Description returns the first, so the second is fetched
    // by its index.
    EXPECT_EQ(Text(Messages().GetMessage(1)->GetDescription()).substr(0, 53),
              "1 text(s) directly in a line of a page stand outside ");
    EXPECT_EQ(Objects(layouts[0].get()), "par1 [1,1 9,1 9,5 1,5] 'a'\n"
                                         " line1 [1,1 9,1 9,5 1,5] 'a'\n"
                                         "  w1 [1,1 5,1 5,5 1,5] 'a'\n");
    // A paragraph with neither a box nor lines gets no outline, which the dump writes as "none"; a
    // word without a usable box shows "[]" instead.
    EXPECT_EQ(Objects(layouts[1].get()), "par2 none ''\n");
    for (const auto& layout : layouts) {
        // The meta entries belong to the file, so every page of it carries the same comments and
        // the same location.
        EXPECT_EQ(Text(layout->GetComments()), "ocr-system: engine 1\r\nocr-number-of-pages");
        EXPECT_EQ(Text(layout->GetDocumentFileLocation()), m_Files.Path("page.hocr"));
    }
    EXPECT_EQ(Text(layouts[1]->GetGTSID()), "p2");

    // The editor opens the first page and says how many were left out.
    std::unique_ptr<CDocumentLayout> first = Read(m_Files.Path("page.hocr"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Text(first->GetGTSID()), "p1");
    EXPECT_EQ(Ids(), "30004 30004 30001 10004");
}

// Engines that write lines straight into the page (with or without words), paragraphs without an
// area, words of the older class or text straight into a line leave text where none is read:
// the page opens without it, and the reader says what and how much there was.
TEST_F(HocrTest, TextOutsideTheReadStructureIsTold)
{
    // Both words lie inside the page of 100 by 100 used below, so a wrongly added message cannot
    // come from clipping.
    const std::string words = "<span class='ocrx_word' id='w1' title='bbox 1 1 40 9'>Hello</span>"
                              "<span class='ocrx_word' id='w2' title='bbox 50 1 90 9'>world</span>";
    const std::string line =
        "<span class='ocr_line' id='l1' title='bbox 1 1 90 9'>" + words + "</span>";
    // As engines that find no words write them, and as older engines write their words.
    const std::string textLines =
        "<span class='ocr_line' title='bbox 1 1 90 9'>Hello world</span>\n"
        "<span class='ocr_line' title='bbox 1 11 90 19'><em>Second</em> line</span>";
    // Each word is a pair of nested spans, and the pair counts once: the four spans below give two
    // words of class ocr_word.
    const std::string oldWords =
        "<span class='ocr_word' id='word_1' title='bbox 1 1 40 9'>"
        "<span class='xocr_word' id='xword_1' title='x_wconf -3'>Hello</span></span> "
        "<span class='ocr_word' id='word_2' title='bbox 50 1 90 9'>"
        "<span class='xocr_word' id='xword_2' title='x_wconf -3'>world</span></span>";
    // Wraps lines into an area and a paragraph, the places in which the reader looks for them. The
    // cases that use it differ only in what stands inside the paragraph.
    const auto structure = [](const std::string& lines) {
        return "<div class='ocr_carea'><p class='ocr_par' id='p1' title='bbox 1 1 90 9'>" + lines
               + "</p></div>";
    };
    // A text outside the structure is counted under the most telling kind: a line with words
    // outside the structure is told by its words and not as a line as well. For text outside
    // lines, "Page 7", "Caption!" and "Plain HTML" make three, since the em inside the caption
    // does not split it. The last case mixes the kinds and fixes the order in which they are told:
    // words, words of class ocr_word, then lines.
    const struct
    {
        const char* name;
        std::string page;
        // The counts and what they count, one a warning; the text of the page's first line.
        std::vector<std::string> told;
        // Null means that the page has no region at all. An empty string means that the paragraph
        // and its line were read but no word in them was.
        const char* text;
    } cases[] = {
        {"the whole structure", structure(line), {}, "Hello world"},
        {"lines with words in the page", line, {"2 word(s)"}, nullptr},
        {"paragraph in the page",
         "<p class='ocr_par' id='p1'>" + line + "</p>",
         {"2 word(s)"},
         nullptr},
        {"lines with words in an area",
         "<div class='ocr_carea'>" + line + "</div>",
         {"2 word(s)"},
         nullptr},
        {"lines of text in the page", textLines, {"2 line(s)"}, nullptr},
        {"lines of text in an area",
         "<div class='ocr_carea'>" + textLines + "</div>",
         {"2 line(s)"},
         nullptr},
        {"words of class ocr_word",
         structure("<span class='ocr_line' title='bbox 1 1 90 9'>" + oldWords + "</span>"),
         {"2 word(s) of class ocr_word"},
         ""},
        {"words of class ocr_word in the page",
         "<span class='ocr_line'>" + oldWords + "</span>",
         {"2 word(s) of class ocr_word"},
         nullptr},
        {"text in lines", structure(textLines), {"2 text(s) directly in a line"}, ""},
        {"text beside the words of a line",
         structure("<span class='ocr_line' title='bbox 1 1 90 9'>" + words + " and more</span>"),
         {"1 text(s) directly in a line"},
         "Hello world"},
        {"text outside lines",
         "Page 7" + structure("Caption<em>!</em>" + line) + "<p>Plain HTML</p>",
         {"3 text(s) outside lines"},
         "Hello world"},
        {"all at once",
         textLines + structure(line + "<span class='ocr_line'>" + oldWords + "</span>") + words,
         {"2 word(s)", "2 word(s) of class ocr_word", "2 line(s)"},
         "Hello world"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(
            "", "<div class='ocr_page' id='page_1' title='bbox 0 0 100 100'>" + c.page + "</div>");
        std::unique_ptr<CDocumentLayout> layout = Read(path);
        ASSERT_NE(layout, nullptr);
        std::vector<std::string> told;
        for (int i = 0; i < Messages().GetSize(); ++i) {
            CMessage* message = Messages().GetMessage(i);
            if (message->m_Id != CMessage::ID_WORDS_NOT_READ)
                continue;
            EXPECT_EQ(Text(message->GetCaption()), "Words not read");
            const std::string description = Text(message->GetDescription());
            // The search covers the whole rest of the message, down to the path. Its position is
            // therefore the end of the count, and everything after the count is checked at the
            // same time.
            const std::size_t end = description.find(" of a page stand outside the structure that "
                                                     "is read (a word of class ocrx_word in a "
                                                     "line, in a paragraph of class ocr_par, in an "
                                                     "area of class ocr_carea) and were not read."
                                                     "\n\nDocument:\n"
                                                     + path);
            EXPECT_NE(end, std::string::npos) << description;
            // If the sentence was not found, the end is npos and the whole description is kept, so
            // the comparison below shows it in full.
            told.push_back(description.substr(0, end));
        }
        EXPECT_EQ(told, c.told);
        // The one message more is the warning about the format. No other message may appear beside
        // the counts, not even when nothing is told.
        EXPECT_EQ(Messages().GetSize(), static_cast<int>(c.told.size()) + 1);
        if (c.text) {
            // A region must exist before FirstLine may be called, since that helper does not check
            // for one.
            ASSERT_EQ(layout->GetRegionCount(), 1);
            EXPECT_EQ(Text(FirstLine(layout.get())->GetTextUnicode()), c.text);
        } else {
            EXPECT_EQ(layout->GetRegionCount(), 0);
        }
    }
}

TEST_F(HocrTest, DocumentWithoutPagesGivesNoLayout)
{
    // Pages are read only as children of the body; a file without any says why it does not open.
    const std::string path = Write("<meta name='a' content='b'/>",
                                   "<p>No OCR here.</p><div><div class='ocr_page'/></div>");
    EXPECT_TRUE(ReadAll(path).empty());
    // The format is told even though nothing could be opened, and the reason for the empty result
    // comes after it.
    EXPECT_EQ(Ids(), "30001 10006");
    EXPECT_EQ(Description(10006),
              "The document holds no page where its format places pages.\n\n  Document: " + path);
}

TEST_F(HocrTest, WordTextIncludesFormattingElements)
{
    struct Case
    {
        const char* content;
        const char* text;
    };
    // The text of nested elements is joined in the order of the file, at any depth and without
    // spaces: a, b, c and d from three levels give "abcd". An empty word stays in the line as an
    // object with empty text.
    const Case cases[] = {
        {"<strong>Bold</strong>", "Bold"},
        {"<em>It</em>alic", "Italic"},
        {"a<strong>b<em>c</em></strong>d", "abcd"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        auto layout = Read(WriteWord("bbox 0 0 100 100", "bbox 1 1 9 9", c.content));
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(Text(FirstWord(layout.get())->GetTextUnicode()), c.text);
    }
}

TEST_F(HocrTest, TakenAndEmptyIdsAreReplaced)
{
    // The helper has already given page_1 to the page and line_1 to the line. The elements around
    // a word come first and keep their ids, so it is the word that has to change. The third word
    // has an id that is empty.
    std::unique_ptr<CDocumentLayout> layout = Read(WriteLine(
        "bbox 0 0 100 100", "<span class='ocrx_word' id='page_1' title='bbox 1 1 9 9'>a</span>"
                            "<span class='ocrx_word' id='line_1' title='bbox 11 1 19 9'>b</span>"
                            "<span class='ocrx_word' id='' title='bbox 21 1 29 9'>c</span>"));
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(Ids(), "20002 30001");
    CTextLine* line = FirstLine(layout.get());
    std::vector<std::string> ids;
    // The new ids are read from the layout, because the test does not fix their form. It only asks
    // that they differ from the taken ones and are not empty.
    for (int w = 0; w < line->GetWordCount(); ++w)
        ids.push_back(Text(line->GetWord(w)->GetId()));
    EXPECT_NE(ids[0], "page_1");
    EXPECT_NE(ids[1], "line_1");
    EXPECT_FALSE(ids[2].empty());
    // The full text is compared, so it also shows that the empty id was replaced without being
    // listed: there was no old name to report.
    EXPECT_EQ(Description(20002), "Some IDs of the document were not unique:\n\npage_1 changed to "
                                      + ids[0] + "\nline_1 changed to " + ids[1] + "\n");
    // The save validates the file, so the new ids must be unique and acceptable to the schema as
    // well.
    std::unique_ptr<CDocumentLayout> copy = SaveAndReadBack(layout.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Objects(copy.get()), Objects(layout.get()));
}

// HTML takes ids that XML does not ("1", "w:2"); a saved file could hold none of them, so every
// save of the page would fail. Such objects get new ids, and the reader says which.
TEST_F(HocrTest, IdsThatAreNoXmlIdsAreReplaced)
{
    const std::string path =
        Write("", "<div class='ocr_page' id='1' title='bbox 0 0 100 100'><div class='ocr_carea'>"
                  "<p class='ocr_par' id='2' title='bbox 1 1 90 9'>"
                  "<span class='ocr_line' id='line 3' title='bbox 1 1 90 9'>"
                  "<span class='ocrx_word' id='w:4' title='bbox 1 1 40 9'>Hello</span>"
                  "<span class='ocrx_word' id='w_5' title='bbox 50 1 90 9'>world</span>"
                  "</span></p></div></div>");
    std::unique_ptr<CDocumentLayout> layout = Read(path);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(Ids(), "20005 30001");
    // All ids are gathered in one message, in the order of the file, and not told one by one.
    EXPECT_EQ(Description(CMessage::ID_IDS_NOT_VALID),
              "Some IDs of the document are no XML IDs, which a saved file cannot hold; their "
              "objects got new IDs:\n\n\"1\"\n\"2\"\n\"line 3\"\n\"w:4\"\n\nDocument:\n"
                  + path);
    // The page's own id is not replaced but left empty, although it is listed with the others.
    EXPECT_EQ(Text(layout->GetGTSID()), "");
    // An id that is valid stays as it is, even beside a word whose id was changed.
    EXPECT_EQ(Text(FirstLine(layout.get())->GetWord(1)->GetId()), "w_5");
    std::unique_ptr<CDocumentLayout> copy = SaveAndReadBack(layout.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Objects(copy.get()), Objects(layout.get()));
}

// An id ending as those of the layout's temporary objects would make the object one of them,
// which a save drops when it is empty: an empty paragraph or line would be lost.
TEST_F(HocrTest, IdsOfTemporaryObjectsAreReplacedAndTheirObjectsSaved)
{
    // The ending appears on a paragraph without lines, a line without words and a word without
    // text, the three kinds of object that have nothing but their id and box to keep them. The
    // paragraph p2 and the line l2 have ordinary ids and hold the other two.
    const std::string path = Write(
        "", "<div class='ocr_page' id='page357564684568544579089' title='bbox 0 0 100 100'>"
            "<div class='ocr_carea'>"
            "<p class='ocr_par' id='p357564684568544579089' title='bbox 1 1 90 9'></p>"
            "<p class='ocr_par' id='p2' title='bbox 1 20 90 29'>"
            "<span class='ocr_line' id='l357564684568544579089' title='bbox 1 20 90 29'></span>"
            "<span class='ocr_line' id='l2' title='bbox 1 20 90 29'>"
            "<span class='ocrx_word' id='w357564684568544579089' title='bbox 1 20 40 29'></span>"
            "</span></p></div></div>");
    std::unique_ptr<CDocumentLayout> layout = Read(path);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(Ids(), "20005 30001");
    // The message has the same id as the one about invalid XML IDs, but another first sentence. It
    // lists the three objects and not the page.
    EXPECT_EQ(Description(CMessage::ID_IDS_NOT_VALID),
              "Some IDs of the document end as the IDs of Quillora's temporary objects do; their "
              "objects got new IDs:\n\n\"p357564684568544579089\"\n\"l357564684568544579089\"\n"
              "\"w357564684568544579089\"\n\nDocument:\n"
                  + path);
    // The page's id names no object: it stays.
    EXPECT_EQ(Text(layout->GetGTSID()), "page357564684568544579089");
    // The empty paragraph is the first region. It has to be an ordinary one already before the
    // save, and the count after reading back shows that it was written.
    ASSERT_EQ(layout->GetRegionCount(), 2);
    EXPECT_FALSE(layout->GetRegion(0)->IsTemporary());
    std::unique_ptr<CDocumentLayout> copy = SaveAndReadBack(layout.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Objects(copy.get()), Objects(layout.get()));
    EXPECT_EQ(copy->GetRegionCount(), 2);
}

// hOCR files name the XHTML DTD; it is never loaded, from the network or from a local file.
TEST_F(HocrTest, DocumentTypeIsNotLoaded)
{
    // The file really exists next to the document and declares the entity, so a parser that did
    // load it would put "FROM THE DTD" into the word and the last check would fail.
    m_Files.Write("local.dtd", "<!ENTITY loaded \"FROM THE DTD\">\n");
    // The entity stands between x and y, so the check can tell a word that lost only the reference
    // from one that was cut off at it.
    const std::string word = "<span class='ocrx_word' title='bbox 1 1 9 9'>x&loaded;y</span>";
    // The three forms are a public DTD on the network, a local file that exists and a local file
    // that does not. All must give the same result, so a missing file is no error either.
    for (const std::string& doctype :
         {std::string("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"\n"
                      "    \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"),
          std::string("<!DOCTYPE html SYSTEM \"local.dtd\">\n"),
          std::string("<!DOCTYPE html SYSTEM \"missing.dtd\">\n")}) {
        SCOPED_TRACE(doctype);
        const std::string path = m_Files.Write(
            "typed.hocr", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype
                              + "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head/><body>"
                                "<div class='ocr_page' title='bbox 0 0 100 100'>"
                                "<div class='ocr_carea'><p class='ocr_par'>"
                                "<span class='ocr_line' title='bbox 1 1 9 9'>"
                              + word + "</span></p></div></div></body></html>");
        std::unique_ptr<CDocumentLayout> layout = Read(path);
        ASSERT_NE(layout, nullptr);
        // Falling back from the XML parser to the HTML parser brings no message, since the entity
        // is kept and nothing had to be repaired.
        EXPECT_EQ(Ids(), "30001");
        EXPECT_EQ(Points(FirstWord(layout.get())->GetCoords()), "[1,1 9,1 9,9 1,9]");
        // The XML reader refuses a reference to an entity declared nowhere; the HTML reader
        // then keeps it as written, so nothing of the word is lost and nothing is loaded.
        EXPECT_EQ(Text(FirstWord(layout.get())->GetTextUnicode()), "x&loaded;y");
    }
}

// The engine's own output for a page rendered here: two lines of three words.
TEST_F(HocrTest, EngineOutputOfARenderedPage)
{
    const QString engine = TestSupport::FindEngine();
    // Without the engine the test is skipped and not failed, so the suite also runs on machines
    // that lack it.
    if (engine.isEmpty())
        GTEST_SKIP() << "The tesseract command is not installed.";
    // The helper returns an empty string on success; any other text is shown as the reason of the
    // failure.
    ASSERT_EQ(TestSupport::RunEngineOnRenderedPage(engine, m_Files, QStringLiteral("hocr")), "");

    std::unique_ptr<CDocumentLayout> layout = Read(m_Files.Path("rendered.hocr"));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(Ids(), "30001");
    EXPECT_EQ(layout->GetWidth(), 900);
    EXPECT_EQ(layout->GetHeight(), 200);
    EXPECT_STREQ(layout->GetImageFileNameCol(), "rendered.png");
    ASSERT_EQ(layout->GetRegionCount(), 1);
    auto* info = static_cast<CTextRegionInfo*>(layout->GetRegion(0)->GetRegionInfo());
    // The words of each line are joined by a space and the two lines by CR LF, as in the stored
    // sample, but here from what the installed engine writes.
    EXPECT_EQ(Text(info->GetTextUnicode()), "Hello quiet world\r\nsecond line here");
    ASSERT_EQ(info->GetTextLineCount(), 2);
    for (int l = 0; l < info->GetTextLineCount(); ++l) {
        CTextLine* line = info->GetTextLine(l);
        // Exact boxes are not compared, because they depend on the engine and on how the page was
        // rendered. The test checks the number of points, the bounds and that there is text.
        ASSERT_EQ(line->GetWordCount(), 3);
        EXPECT_EQ(line->GetCoords()->GetNoPoints(), 4);
        for (int w = 0; w < line->GetWordCount(); ++w) {
            CWord* word = line->GetWord(w);
            EXPECT_EQ(word->GetCoords()->GetNoPoints(), 4);
            // The bounds are strict because the last pixel is at 899 and 199; a box that reaches
            // the page's edge has been moved onto it.
            EXPECT_LT(word->GetCoords()->GetBBX2(), 900);
            EXPECT_LT(word->GetCoords()->GetBBY2(), 200);
            EXPECT_FALSE(word->GetTextUnicode().isEmpty());
        }
    }

    const std::string objects = Objects(layout.get());
    std::unique_ptr<CDocumentLayout> copy = SaveAndReadBack(layout.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Objects(copy.get()), objects);
}

// Engines write hOCR as HTML that is no XML: an unescaped "&", unclosed paragraphs and line
// breaks, no XML declaration. Such a file is read by the HTML parser with the same handler, which
// loads no document type either.
TEST_F(HocrTest, HtmlThatIsNoXmlIsReadAsHtml)
{
    // As in the test of document types, the entity is declared in a file that exists, so a load by
    // the HTML parser would show in the text of w5.
    m_Files.Write("local.dtd", "<!ENTITY loaded \"FROM THE DTD\">\n");
    // Several things keep this from being XML: the meta and br elements are not closed, the first
    // paragraph is ended only by the start of the next one, and a bare ampersand stands in w2. The
    // bytes of the last letter of w4 are UTF-8, which the meta element in the head names.
    const std::string path = m_Files.Write(
        "html.hocr",
        "<!DOCTYPE html SYSTEM \"local.dtd\">\n<html>\n<head><meta "
        "charset=\"utf-8\"><title>hOCR</title>\n"
        "<meta name='ocr-system' content='engine 0.9'>\n</head>\n<body>\n"
        "<div class='ocr_page' id='page_1' title='image \"scan.png\"; bbox 0 0 1000 600'>\n"
        "<div class='ocr_carea'>\n"
        "<p class='ocr_par' id='par_1' title='bbox 10 10 500 100'>\n"
        "<span class='ocr_line' id='line_1' title='bbox 10 10 500 50'>"
        "<span class='ocrx_word' id='w1' title='bbox 10 10 100 50'>Smith</span> "
        "<span class='ocrx_word' id='w2' title='bbox 110 10 150 50'>&</span> "
        "<span class='ocrx_word' id='w3' title='bbox 160 10 300 50'>Sons</span></span><br>\n"
        "<p class='ocr_par' id='par_2' title='bbox 10 200 500 300'>\n"
        "<span class='ocr_line' id='line_2' title='bbox 10 200 500 250'>"
        "<span class='ocrx_word' id='w4' title='bbox 10 200 200 250'>Caf\xC3\xA9</span> "
        "<span class='ocrx_word' id='w5' title='bbox 210 200 300 250'>&loaded;</span></span>\n"
        "</div>\n</div>\n</body>\n</html>\n");
    std::unique_ptr<CDocumentLayout> layout = Read(path);
    ASSERT_NE(layout, nullptr);
    // HTML allows all of this, so the document is not reported as repaired, and the meta element
    // without a name adds nothing to the comments.
    EXPECT_EQ(Ids(), "30001");
    EXPECT_EQ(layout->GetWidth(), 1000);
    EXPECT_STREQ(layout->GetImageFileNameCol(), "scan.png");
    EXPECT_EQ(Text(layout->GetComments()), "ocr-system: engine 0.9");
    // The paragraphs must come out side by side with one line each. If the open paragraph were not
    // closed at the next p, the second would stand inside the first and the dump would differ. The
    // reference in w5 stays as written, because nothing declares it.
    const std::string objects = "par_1 [10,10 500,10 500,100 10,100] 'Smith & Sons'\n"
                                " line_1 [10,10 500,10 500,50 10,50] 'Smith & Sons'\n"
                                "  w1 [10,10 100,10 100,50 10,50] 'Smith'\n"
                                "  w2 [110,10 150,10 150,50 110,50] '&'\n"
                                "  w3 [160,10 300,10 300,50 160,50] 'Sons'\n"
                                "par_2 [10,200 500,200 500,300 10,300] 'Café &loaded;'\n"
                                " line_2 [10,200 500,200 500,250 10,250] 'Café &loaded;'\n"
                                "  w4 [10,200 200,200 200,250 10,250] 'Café'\n"
                                "  w5 [210,200 300,200 300,250 210,250] '&loaded;'\n";
    EXPECT_EQ(Objects(layout.get()), objects);
    std::unique_ptr<CDocumentLayout> copy = SaveAndReadBack(layout.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Objects(copy.get()), objects);

    // A file that is neither XML nor HTML still gives the XML parser's reason.
    for (const char* content : {"Smith & Sons <p>", "<PcGts><Page></PcGts>"}) {
        SCOPED_TRACE(content);
        // A null pointer is expected, so the raw result needs no owner.
        EXPECT_EQ(m_Reader.ReadDocLayout(m_Files.Write("broken.hocr", content).c_str()), nullptr);
        // The error stands alone: the warning about the format is not given for a file whose
        // format was not recognised.
        ASSERT_EQ(Ids(), "10003");
        EXPECT_NE(Description(10003).find("\nLine: "), std::string::npos);
    }
}

// The HTML parser repairs what it cannot read and goes on, and may drop what follows without a
// word: one damaged byte in an attribute left the words after it empty. The reader tells the
// line of the first such fault; what HTML allows anyway is no fault.
TEST_F(HocrTest, RepairedHtmlIsToldWithTheLineOfItsFirstFault)
{
    const auto page = [](const std::string& third, const std::string& fourth) {
        return "<html><body>\n<div class='ocr_page' title='bbox 0 0 1000 600'>\n"
               "<div class='ocr_carea'><p class='ocr_par' title='bbox 10 10 900 50'>\n"
               "<span class='ocr_line' title='bbox 10 10 900 50'>\n"
               "<span class='ocrx_word' title='bbox 10 10 90 50'>one</span>\n"
               "<span class='ocrx_word' title='bbox 100 10 190 50'>two</span>\n"
               + third + "\n" + fourth
               + "\n<span class='ocrx_word' title='bbox 500 10 590 50'>five</span>\n"
                 "</span></p></div></div>\n</body></html>\n";
    };
    const std::string third = "<span class='ocrx_word' title='bbox 300 10 390 50'>three</span>";
    const std::string fourth = "<span class='ocrx_word' title='bbox 400 10 490 50'>four</span>";
    struct Case
    {
        const char* name;
        std::string content;
        // The line and the parser's words; 0 when nothing is told.
        int line;
        const char* fault;
    };
    const Case cases[] = {
        {"a damaged byte in an attribute",
         page("<span class='ocrx_word' title\xFF'bbox 300 10 390 50'>three</span>", fourth), 7,
         "error parsing attribute name"},
        {"a byte that is no UTF-8 in a word",
         page(third, "<span class='ocrx_word' title='bbox 400 10 490 50'>f\xF6ur</span>"), 8,
         "Input is not proper UTF-8, indicate encoding !"},
        // Told where the file ends.
        {"a comment left open", page("<!-- three", fourth), 12, "Comment not terminated"},
        {"an attribute given twice",
         page("<span class='ocrx_word' title='bbox 300 10 390 50' title='x'>three</span>", fourth),
         7, "Attribute title redefined"},
        {"what HTML allows",
         page("<span class='ocrx_word' title='bbox 300 10 390 50'>&</span><blink></blink>",
              fourth + "</em>"),
         0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_Files.Write("repaired.hocr", c.content);
        std::unique_ptr<CDocumentLayout> layout = Read(path);
        ASSERT_NE(layout, nullptr);
        // The first word stands before each of the faults, so it has to be read whatever the
        // parser does after them.
        EXPECT_EQ(Text(FirstLine(layout.get())->GetWord(0)->GetTextUnicode()), "one");
        if (c.line == 0) {
            EXPECT_EQ(Ids(), "30001");
            continue;
        }
        // The repair is told after the format, so it is found at index 1.
        ASSERT_EQ(Ids(), "30001 30006");
        EXPECT_EQ(Text(Messages().GetMessage(1)->GetCaption()), "Document repaired");
        // The parser's own words are part of the expected text. The sentence says only that
        // something may be missing, because the parser does not tell what it dropped.
        EXPECT_EQ(Description(30006),
                  "The document is no well-formed HTML: the HTML parser had to repair it, first "
                  "at line "
                      + std::to_string(c.line) + " (" + c.fault
                      + "), and what stood there or after it may be missing from the layout or "
                        "changed.\n\n  Document: "
                      + path);
    }
}

TEST_F(HocrTest, TextKeepsTheOrderOfTheFile)
{
    // Right-to-left words come in reading order, the first one rightmost; their positions
    // ordered from the left would turn the line round.
    std::unique_ptr<CDocumentLayout> layout = Read(WriteLine(
        "bbox 0 0 1000 800", "<span class='ocrx_word' title='bbox 700 100 900 150'>שלום</span>"
                             "<span class='ocrx_word' title='bbox 400 100 650 150'>עולם</span>"
                             "<span class='ocrx_word' title='bbox 100 100 350 150'>טוב</span>"));
    ASSERT_NE(layout, nullptr);
    // The words are joined in the order of the file. Sorted by their left edges, 100, 400 and 700,
    // the last word would come first.
    EXPECT_EQ(Text(FirstLine(layout.get())->GetTextUnicode()), "שלום עולם טוב");
    // The order has to hold on the second path too, where the texts and positions come from a PAGE
    // file.
    std::unique_ptr<CDocumentLayout> copy = SaveAndReadBack(layout.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Text(FirstLine(copy.get())->GetTextUnicode()), "שלום עולם טוב");
    EXPECT_EQ(
        Text(static_cast<CTextRegionInfo*>(copy->GetRegion(0)->GetRegionInfo())->GetTextUnicode()),
        "שלום עולם טוב");
}

TEST_F(HocrTest, ParagraphOrLineWithoutBoxTakesTheBoxOfItsChildren)
{
    // Saving leaves out an object without outline, and everything in it: a paragraph or line
    // whose title gives no box encloses its lines or words instead. A word without box keeps
    // its text in the line.
    std::unique_ptr<CDocumentLayout> layout =
        Read(Write("", "<div class='ocr_page' title='bbox 0 0 1000 800'><div class='ocr_carea'>"
                       "<p class='ocr_par' id='par'>"
                       "<span class='ocr_line' id='l1' title='x_size 20'>"
                       "<span class='ocrx_word' id='w1' title='bbox 100 100 200 150'>one</span>"
                       "<span class='ocrx_word' id='w2'>two</span>"
                       "<span class='ocrx_word' id='w3' title='bbox 300 110 400 160'>three</span>"
                       "</span>"
                       "<span class='ocr_line' id='l2' title='bbox 90 200 500 250'>"
                       "<span class='ocrx_word' id='w4' title='bbox 100 200 200 250'>four</span>"
                       "</span></p></div></div>"));
    ASSERT_NE(layout, nullptr);
    // The line l1 takes the box around w1 and w3: left 100, top 100, right 400 and bottom 160; w2
    // adds nothing. The line l2 has its own box and keeps it, although its word is narrower. The
    // paragraph encloses both lines, which gives 90,100 to 500,250, so line boxes must be settled
    // before it can be computed.
    EXPECT_EQ(Objects(layout.get()), "par [90,100 500,100 500,250 90,250] 'one two three\r\nfour'\n"
                                     " l1 [100,100 400,100 400,160 100,160] 'one two three'\n"
                                     "  w1 [100,100 200,100 200,150 100,150] 'one'\n"
                                     "  w2 [] 'two'\n"
                                     "  w3 [300,110 400,110 400,160 300,160] 'three'\n"
                                     " l2 [90,200 500,200 500,250 90,250] 'four'\n"
                                     "  w4 [100,200 200,200 200,250 100,250] 'four'\n");
    // The writer is run directly because SaveAndReadBack expects no omissions, and here there has
    // to be one.
    CMsXmlDocLayoutWriter writer(Provider().GetLatestValidator());
    const std::string path = m_Files.Path("saved.xml");
    ASSERT_TRUE(writer.WriteDocLayout(layout.get(), path.c_str(), true));
    // Only the word without an outline is left out. If the paragraph or the line had stayed
    // without one, they would be listed here as well.
    ASSERT_EQ(writer.GetOmissions().size(), 1u);
    EXPECT_NE(Text(writer.GetOmissions().front()).find("\"w2\""), std::string::npos);
    std::unique_ptr<CDocumentLayout> copy = Read(path);
    ASSERT_NE(copy, nullptr);
    // The text of the line is stored with the line itself, so "two" is still in it after the word
    // object is gone.
    EXPECT_EQ(
        Text(static_cast<CTextRegionInfo*>(copy->GetRegion(0)->GetRegionInfo())->GetTextUnicode()),
        "one two three\r\nfour");
}

TEST_F(HocrTest, FileCutOffBeforeItsEndIsTold)
{
    // Whether XHTML or HTML, a cut-off file reads as HTML, whose parser closes what is open at
    // the end without complaint.
    const std::string whole =
        "<html><body><div class='ocr_page' title='bbox 0 0 1000 600'><div class='ocr_carea'>"
        "<p class='ocr_par' title='bbox 10 10 500 100'>"
        "<span class='ocr_line' title='bbox 10 10 500 50'>"
        "<span class='ocrx_word' title='bbox 10 10 100 50'>Smith</span>"
        "<span class='ocrx_word' title='bbox 110 10 300 50'>Sons</span>"
        "</span></p></div></div></body></HTML>\n";
    const std::string xhtml = "<?xml version='1.0' encoding='UTF-8'?>\n" + whole;
    struct Case
    {
        std::string content;
        const char* ids;
        const char* text;
    };
    // The first case is complete and brings no message. The second is cut two letters into "Sons",
    // which leaves "So" as the last word. The third keeps all words and lacks only the two closing
    // tags; it is told all the same, since the reader cannot know that nothing else was lost.
    const Case cases[] = {
        {whole, "30001", "Smith Sons"},
        {xhtml.substr(0, xhtml.find("Sons") + 2), "30001 30005", "Smith So"},
        {whole.substr(0, whole.find("</body>")), "30001 30005", "Smith Sons"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string path = m_Files.Write("cut.hocr", c.content);
        std::unique_ptr<CDocumentLayout> layout = Read(path);
        ASSERT_NE(layout, nullptr);
        // The message about the missing end comes after the one about the format.
        EXPECT_EQ(Ids(), c.ids);
        EXPECT_EQ(Text(FirstLine(layout.get())->GetTextUnicode()), c.text);
    }
    // After the loop the reader still holds the messages of the last case, which is one of those
    // that are cut off.
    EXPECT_EQ(Description(30005), "The document ends before its closing </html> tag: it seems to "
                                  "be cut off, and whatever followed is missing from the "
                                  "layout.\n\n  Document: "
                                      + m_Files.Path("cut.hocr"));
}

TEST_F(HocrTest, NulByteEndsNothing)
{
    // A file with a NUL byte is no XML and reads as HTML, whose parser ended the document at a
    // NUL in the head or in an attribute value: the rest was left out, without a message.
    const std::string head = "<html><head><meta name='ocr-system' content='engine'/>";
    // The document is split at the places where a NUL is put in. This piece stops inside the title
    // of the line, before its closing quote, and the next one begins with that quote.
    const std::string line = "</head><body><div class='ocr_page' title='bbox 0 0 1000 600'>"
                             "<div class='ocr_carea'><p class='ocr_par' title='bbox 10 10 500 100'>"
                             "<span class='ocr_line' title='bbox 10 10 500 50";
    const std::string word = "'><span class='ocrx_word' title='bbox 10 10 100 50'>Sm";
    const std::string rest = "ith</span><span class='ocrx_word' title='bbox 110 10 300 50'>Sons"
                             "</span></span></p></div></div></body></html>\n";
    // Built from a count and a character, because a literal "\0" would give an empty string.
    // Adding strings then keeps the NUL, which a C string would end at.
    const std::string nul(1, '\0');
    struct Case
    {
        std::string content;
        const char* text;
    };
    // In the head and in the attribute value the NUL leaves no trace in the text. Inside a word it
    // becomes the replacement character U+FFFD, which is the three bytes expected between "Sm" and
    // "ith".
    const Case cases[] = {
        {head + nul + line + word + rest, "Smith Sons"},
        {head + line + nul + word + rest, "Smith Sons"},
        {head + line + word + nul + rest, "Sm\xEF\xBF\xBDith Sons"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<CDocumentLayout> layout = Read(m_Files.Write("nul.hocr", c.content));
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(Ids(), "30001");
        // The region and its text show that the rest of the document after the NUL was read; the
        // test is not about a missing message alone.
        ASSERT_EQ(layout->GetRegionCount(), 1);
        EXPECT_EQ(Text(FirstLine(layout.get())->GetTextUnicode()), c.text);
    }
}

TEST_F(HocrTest, WordTextTakesWhiteSpaceAsABrowserShowsIt)
{
    // An indented file: the line breaks and indentation around and inside a word are no part of
    // it; a no-break space is.
    std::unique_ptr<CDocumentLayout> layout = Read(WriteLine(
        "bbox 0 0 1000 800",
        "\n  <span class='ocrx_word' title='bbox 1 1 9 9'>\n    plain\n  </span>"
        "\n  <span class='ocrx_word' title='bbox 1 1 9 9'>\n    <em>a</em>b\n  </span>"
        "\n  <span class='ocrx_word' title='bbox 1 1 9 9'>\ttwo \r\n\t parts&#160; </span>\n"));
    ASSERT_NE(layout, nullptr);
    // Runs of white space inside a word become one space and those at its ends are dropped, so the
    // tab, line break and spaces between "two" and "parts" shrink to one space. The ordinary space
    // after the no-break space is dropped and the no-break space stays. The words have no ids in
    // the file and get new ones here, while par_1 and line_1 keep theirs.
    EXPECT_EQ(Objects(layout.get()), "par_1 [1,1 9,1 9,9 1,9] 'plain ab two parts\xC2\xA0'\n"
                                     " line_1 [1,1 9,1 9,9 1,9] 'plain ab two parts\xC2\xA0'\n"
                                     "  r3 [1,1 9,1 9,9 1,9] 'plain'\n"
                                     "  r4 [1,1 9,1 9,9 1,9] 'ab'\n"
                                     "  r5 [1,1 9,1 9,9 1,9] 'two parts\xC2\xA0'\n");
}
