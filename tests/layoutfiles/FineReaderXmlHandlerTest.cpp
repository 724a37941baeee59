// The FineReader 10 handler, through the layout reader: a document with a byte-order mark and
// blocks of every type, paragraphs, lines and characters; several pages; documents of another
// schema; and coordinates beyond any page. Every layout is saved as PAGE XML, checked with
// xmllint and read back.

#include "LayoutDump.h"
#include "PageSaveCheck.h"

#include "layout/MeasurementUnit.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"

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

CTextRegionInfo* TextInfo(CLayoutRegion* region)
{
    return dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
}

// One line per line, word and glyph of a text region: the text and the outline.
std::string Texts(CLayoutRegion* region)
{
    std::string out;
    CTextRegionInfo* info = TextInfo(region);
    for (int l = 0; info && l < info->GetTextLineCount(); ++l) {
        CTextLine* line = info->GetTextLine(l);
        out += "line '" + Text(line->GetTextUnicode()) + "' " + Points(line->GetCoords()) + "\n";
        for (int w = 0; w < line->GetWordCount(); ++w) {
            CWord* word = line->GetWord(w);
            out += " word '" + Text(word->GetTextUnicode()) + "'\n";
            for (int g = 0; g < word->GetGlyphCount(); ++g)
                out += "  glyph '" + Text(word->GetGlyph(g)->GetTextUnicode()) + "' "
                       + Points(word->GetGlyph(g)->GetCoords()) + "\n";
        }
    }
    return out;
}

// A character element with its box.
std::string Char(const char* text, int l, int t, int r, int b)
{
    return "<charParams l='" + std::to_string(l) + "' t='" + std::to_string(t) + "' r='"
           + std::to_string(r) + "' b='" + std::to_string(b) + "'>" + text + "</charParams>";
}

// A block of the type with one rectangle.
std::string Block(const char* type, int l, int t, int r, int b)
{
    return std::string("<block blockType='") + type + "'><region><rect l='" + std::to_string(l)
           + "' t='" + std::to_string(t) + "' r='" + std::to_string(r) + "' b='" + std::to_string(b)
           + "'/></region></block>";
}

// A 1000 x 1000 page with one text block of one paragraph holding the lines.
std::string TextPage(const std::string& lines)
{
    return "<page width='1000' height='1000'><block blockType='Text'>"
           "<region><rect l='0' t='0' r='500' b='500'/></region><text><par>"
           + lines + "</par></text></block></page>";
}

class FineReaderTest : public ::testing::Test
{
protected:
    std::vector<std::unique_ptr<CDocumentLayout>> ReadAll(const std::string& path)
    {
        std::vector<std::unique_ptr<CDocumentLayout>> layouts;
        for (CDocumentLayout* layout : m_Reader.ReadDocLayouts(path.c_str()))
            layouts.emplace_back(layout);
        return layouts;
    }
    CMessages& Messages() { return m_Reader.GetMessages(); }
    std::string Ids() { return LayoutDump::MessageIds(Messages()); }
    // A document of the schema's namespace, written with a byte-order mark as engines do.
    std::string Write(const std::string& pages,
                      const std::string& schema = "FineReader10-schema-v1.xml")
    {
        return m_Files.Write("page.xml", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<document xmlns=\"http://ocr.example.org/FineReader_xml/"
                                             + schema
                                             + "\" version=\"1.0\" producer=\"Engine 10\">\n"
                                             + pages + "</document>\n");
    }
    void ExpectSavedAlike(CDocumentLayout* layout, const std::string& messageIds = "")
    {
        std::unique_ptr<CDocumentLayout> copy =
            PageSaveCheck::SaveAndReadBack(layout, m_Files.Path("saved.xml"), messageIds);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(LayoutDump::Dump(copy.get()), PageSaveCheck::SavedDump(layout, "saved"));
    }

    TestSupport::TempFolder m_Files;
    CMsXmlDocLayoutReader m_Reader{&Provider()};
};

} // namespace

TEST_F(FineReaderTest, BlocksParagraphsLinesAndCharacters)
{
    const std::string text =
        "<block blockType='Text'><region><rect l='50' t='50' r='950' b='400'/></region>"
        "<text><par>"
        "<line baseline='95' l='60' t='60' r='500' b='100'><formatting lang='English'>"
        + Char("a", 60, 60, 80, 100) + Char("b", 82, 60, 100, 100) + Char(" ", 100, 60, 120, 100)
        + "</formatting><formatting>" + Char("c", 120, 60, 140, 100) + Char("\t", 141, 60, 150, 100)
        + "<charParams l='151' t='60' r='160' b='100'/>" + Char("&amp;", 161, 60, 180, 100)
        + "</formatting></line>"
          "<line l='60' t='150' r='500' b='190'><formatting>"
        + Char("d", 60, 150, 90, 190)
        + "</formatting></line>"
          "</par><par/></text></block>";
    const std::string path =
        Write("<page width='1000' height='1400' resolution='300' originalCoords='1'>" + text
              + Block("Table", 50, 450, 950, 700) + Block("Picture", 10, 20, 110, 220)
              + Block("Barcode", 700, 1200, 900, 1300) + Block("Separator", 50, 720, 950, 725)
              + Block("SeparatorBox", 40, 40, 960, 1000) + Block("Checkmark", 30, 30, 40, 40)
              + "<block blockType='Text'><region><rect l='50' t='100' r='400' b='300'/>"
                "<rect l='100' t='50' r='400' b='90'/></region></block>"
                "<block blockType='Text'/>"
                "<pageStream><pageElement><text/></pageElement></pageStream></page>");
    std::vector<std::unique_ptr<CDocumentLayout>> layouts = ReadAll(path);
    ASSERT_EQ(layouts.size(), 1u);
    CDocumentLayout* layout = layouts.front().get();

    ASSERT_EQ(Ids(), "30001");
    EXPECT_EQ(Text(Messages().GetMessage(0)->GetCaption()), "Read-only file format");
    EXPECT_EQ(Text(Messages().GetMessage(0)->GetDescription()),
              "The document is stored in Abbyy FineReader XML format.\nWriting in this format "
              "is NOT supported.\nSaving the document will produce an XML file in PAGE "
              "format.\n\nDocument: "
                  + path);
    EXPECT_EQ(layout->GetWidth(), 1000);
    EXPECT_EQ(layout->GetHeight(), 1400);
    EXPECT_EQ(Text(layout->GetCreator()), "Engine 10");
    EXPECT_EQ(Text(layout->GetComments()), "Coordinates are relative to original image");
    EXPECT_TRUE(layout->GetMeasurementUnit()->Equals(&CMeasurementUnit::PIXEL));

    ASSERT_EQ(layout->GetRegionCount(), 9);
    const int types[] = {1, 1, 64, 2, 4, 32, 32, 1024, 1};
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(layout->GetRegion(r)->GetType(), types[r]) << r;

    // A word ends at white space or an empty character. The outlines are fitted: each word's
    // to its glyphs, each line's to its words.
    CLayoutRegion* paragraph = layout->GetRegion(0);
    EXPECT_EQ(Texts(paragraph), "line 'ab c &' [60,60 180,60 180,100 60,100]\n"
                                " word 'ab'\n"
                                "  glyph 'a' [60,60 80,60 80,100 60,100]\n"
                                "  glyph 'b' [82,60 100,60 100,100 82,100]\n"
                                " word 'c'\n"
                                "  glyph 'c' [120,60 140,60 140,100 120,100]\n"
                                " word '&'\n"
                                "  glyph '&' [161,60 180,60 180,100 161,100]\n"
                                "line 'd' [60,150 90,150 90,190 60,190]\n"
                                " word 'd'\n"
                                "  glyph 'd' [60,150 90,150 90,190 60,190]\n");
    EXPECT_EQ(Text(TextInfo(paragraph)->GetTextUnicode()), "ab c &\r\nd");
    CRegionPointList* outline = paragraph->GetCoords();
    EXPECT_EQ(outline->GetBBX1(), 60);
    EXPECT_EQ(outline->GetBBY1(), 60);
    EXPECT_EQ(outline->GetBBX2(), 180);
    EXPECT_EQ(outline->GetBBY2(), 190);
    CWord* word = TextInfo(paragraph)->GetTextLine(0)->GetWord(0);
    EXPECT_EQ(word->GetCoords()->GetBBX1(), 60);
    EXPECT_EQ(word->GetCoords()->GetBBX2(), 100);

    // A paragraph without lines takes the block's outline and has no text.
    EXPECT_EQ(Points(layout->GetRegion(1)->GetCoords()), "[50,50 950,50 950,400 50,400]");
    EXPECT_EQ(Text(TextInfo(layout->GetRegion(1))->GetTextUnicode()), "");
    EXPECT_EQ(Points(layout->GetRegion(3)->GetCoords()), "[10,20 110,20 110,220 10,220]");
    EXPECT_EQ(Points(layout->GetRegion(7)->GetCoords()), "[30,30 40,30 40,40 30,40]");
    // The rectangles run from the top: down the right side, back up the left.
    EXPECT_EQ(Points(layout->GetRegion(8)->GetCoords()),
              "[400,50 400,90 400,100 400,300 50,300 50,100 100,90 100,50]");

    ExpectSavedAlike(layout);
}

TEST_F(FineReaderTest, EveryPageIsALayout)
{
    const std::string path =
        Write("<page width='100' height='200' originalCoords='0'>" + Block("Picture", 1, 1, 50, 50)
              + "</page><notAPage/><page width='300' height='400'>" + Block("Table", 1, 1, 9, 9)
              + Block("Table", 10, 10, 90, 90) + "</page>");
    std::vector<std::unique_ptr<CDocumentLayout>> layouts = ReadAll(path);
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_EQ(Ids(), "30001");
    EXPECT_EQ(Text(layouts[0]->GetComments()), "Coordinates are relative to deskewed image");
    EXPECT_FALSE(layouts[1]->IsCommentsSet());
    EXPECT_EQ(layouts[1]->GetWidth(), 300);
    EXPECT_EQ(layouts[1]->GetRegionCount(), 2);
    for (const auto& layout : layouts) {
        EXPECT_EQ(Text(layout->GetCreator()), "Engine 10");
        EXPECT_EQ(Text(layout->GetDocumentFileLocation()), path);
        ExpectSavedAlike(layout.get());
    }

    std::unique_ptr<CDocumentLayout> first(m_Reader.ReadDocLayout(path.c_str()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWidth(), 100);
    EXPECT_EQ(Ids(), "30001 10004");
}

TEST_F(FineReaderTest, DocumentOfAnotherSchemaIsNotRead)
{
    EXPECT_TRUE(
        ReadAll(Write("<page width='100' height='100'/>", "FineReader8-schema-v2.xml")).empty());
    EXPECT_EQ(Ids(), "10005");
}

TEST_F(FineReaderTest, CoordinatesBeyondAnyPageAreBounded)
{
    const std::string path = Write("<page width='1000' height='1000'><block blockType='Text'>"
                                   "<region><rect l='-20' t='10' r='99999999999' b='90'/></region>"
                                   "<text><par><line l='10' t='10' r='90' b='90'><formatting>"
                                   + Char("x", -5, 10, 40, 90) + Char("y", 40, 10, 4000000, 90)
                                   + "</formatting></line></par></text></block>"
                                   + Block("Picture", 10, 10, 2147483647, -2147483647) + "</page>");
    std::vector<std::unique_ptr<CDocumentLayout>> layouts = ReadAll(path);
    ASSERT_EQ(layouts.size(), 1u);
    ASSERT_EQ(Ids(), "20001 30001");
    CDocumentLayout* layout = layouts.front().get();
    CWord* word = TextInfo(layout->GetRegion(0))->GetTextLine(0)->GetWord(0);
    EXPECT_EQ(Text(Messages().GetMessage(0)->GetDescription()),
              "One or more regions lie not completely within the document boundaries and were "
              "clipped to them:\n\n"
                  + Text(word->GetGlyph(0)->GetId()) + ", " + Text(word->GetGlyph(1)->GetId())
                  + ", " + Text(layout->GetRegion(1)->GetId()) + "\n\nDocument:\n" + path);
    EXPECT_EQ(Points(word->GetGlyph(0)->GetCoords()), "[0,10 40,10 40,90 0,90]");
    // A value no page can have ends at the page's edge, not at the largest image's.
    EXPECT_EQ(Points(word->GetGlyph(1)->GetCoords()), "[40,10 999,10 999,90 40,90]");
    EXPECT_EQ(Points(layout->GetRegion(1)->GetCoords()), "[10,10 999,10 999,0 10,0]");
    ExpectSavedAlike(layout);
}

// An object that reaches beyond the page by a value a page could have stays as read and is
// told, as a PAGE file's is: nothing moves onto the page's edge without a word.
TEST_F(FineReaderTest, ObjectsBeyondThePageAreClippedAndTold)
{
    const std::string path =
        Write("<page width='1000' height='1000'>" + Block("Picture", 900, 10, 1500, 90)
              + Block("Picture", 10, 10, 90, 90) + "</page>");
    std::vector<std::unique_ptr<CDocumentLayout>> layouts = ReadAll(path);
    ASSERT_EQ(layouts.size(), 1u);
    ASSERT_EQ(Ids(), "20001 30001");
    CDocumentLayout* layout = layouts.front().get();
    EXPECT_EQ(Text(Messages().GetMessage(0)->GetCaption()), "Polygon out of bounds");
    EXPECT_EQ(Text(Messages().GetMessage(0)->GetDescription()),
              "One or more regions lie not completely within the document boundaries and were "
              "clipped to them:\n\n"
                  + Text(layout->GetRegion(0)->GetId()) + "\n\nDocument:\n" + path);
    EXPECT_EQ(Points(layout->GetRegion(0)->GetCoords()), "[900,10 999,10 999,90 900,90]");
    ExpectSavedAlike(layout, "");
}

TEST_F(FineReaderTest, FormattingTextWithoutCharactersGivesWords)
{
    // The line is 100 pixels wide for 10 characters (white space around the text left out):
    // each character has a share of 10 pixels. The narrow line cannot be shared out, so each of
    // its words takes the whole line.
    std::vector<std::unique_ptr<CDocumentLayout>> layouts = ReadAll(Write(TextPage(
        "<line l='100' t='10' r='199' b='40'><formatting lang='German'>Der  alten</formatting>"
        "<formatting>\n</formatting></line>"
        "<line l='100' t='60' r='103' b='90'><formatting>ab\tcd\n</formatting></line>")));
    ASSERT_EQ(layouts.size(), 1u);
    CLayoutRegion* paragraph = layouts.front()->GetRegion(0);
    EXPECT_EQ(Texts(paragraph), "line 'Der alten' [100,10 199,10 199,40 100,40]\n"
                                " word 'Der'\n"
                                " word 'alten'\n"
                                "line 'ab cd' [100,60 103,60 103,90 100,90]\n"
                                " word 'ab'\n"
                                " word 'cd'\n");
    CTextLine* line = TextInfo(paragraph)->GetTextLine(0);
    EXPECT_EQ(Points(line->GetWord(0)->GetCoords()), "[100,10 129,10 129,40 100,40]");
    EXPECT_EQ(Points(line->GetWord(1)->GetCoords()), "[150,10 199,10 199,40 150,40]");
    EXPECT_EQ(Points(TextInfo(paragraph)->GetTextLine(1)->GetWord(1)->GetCoords()),
              "[100,60 103,60 103,90 100,90]");
    EXPECT_EQ(Text(TextInfo(paragraph)->GetTextUnicode()), "Der alten\r\nab cd");
    ExpectSavedAlike(layouts.front().get());
}

TEST_F(FineReaderTest, IndentedBlanksBreakWordsAndNoWordHoldsALineBreak)
{
    // Characters as files indent them: the blank arrives as a line break and indentation.
    const std::string path = Write(TextPage(
        "\n<line l='10' t='10' r='200' b='40'>\n <formatting>\n  " + Char("a", 10, 10, 20, 40)
        + "\n  <charParams l='21' t='10' r='30' b='40'>\r\n   "
          "</charParams>\n  "
        + Char("b", 31, 10, 40, 40)
        + "\n  <charParams l='41' t='10' r='50' b='40'>\n  </charParams>\n  "
          "<charParams l='51' t='10' r='60' b='40'>\n   c\n  </charParams>\n  "
        + Char("d", 61, 10, 70, 40) + "\n </formatting>\n</line>\n"));
    std::vector<std::unique_ptr<CDocumentLayout>> layouts = ReadAll(path);
    ASSERT_EQ(layouts.size(), 1u);
    CLayoutRegion* paragraph = layouts.front()->GetRegion(0);
    EXPECT_EQ(Texts(paragraph), "line 'a b cd' [10,10 70,10 70,40 10,40]\n"
                                " word 'a'\n"
                                "  glyph 'a' [10,10 20,10 20,40 10,40]\n"
                                " word 'b'\n"
                                "  glyph 'b' [31,10 40,10 40,40 31,40]\n"
                                " word 'cd'\n"
                                "  glyph 'c' [51,10 60,10 60,40 51,40]\n"
                                "  glyph 'd' [61,10 70,10 70,40 61,40]\n");
    ExpectSavedAlike(layouts.front().get());
}

TEST_F(FineReaderTest, BothSpellingsOfTheBoxedSeparatorGiveSeparators)
{
    const struct
    {
        const char* blockType;
        int type;
    } cases[] = {
        {"Separator", 32}, {"SeparatorBox", 32}, {"SeparatorsBox", 32}, {"separatorsbox", 1024}};
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<CDocumentLayout>> layouts = ReadAll(Write(
            "<page width='100' height='100'>" + Block(c.blockType, 1, 1, 50, 50) + "</page>"));
        ASSERT_EQ(layouts.size(), 1u) << c.blockType;
        ASSERT_EQ(layouts.front()->GetRegionCount(), 1) << c.blockType;
        EXPECT_EQ(layouts.front()->GetRegion(0)->GetType(), c.type) << c.blockType;
    }
}

// The text of table cells is not read: the table opens as a region without text, and the reader
// says how many characters were left behind; blanks between them are no characters.
TEST_F(FineReaderTest, CharactersOfTableCellsAreTold)
{
    const std::string cell = "<cell><text><par><line l='110' t='310' r='400' b='400'>"
                             "<formatting>"
                             + Char("T", 110, 310, 130, 400) + Char("c", 130, 310, 150, 400)
                             + Char(" ", 150, 310, 160, 400) + Char("Z", 160, 310, 180, 400)
                             + "</formatting></line></par></text></cell>";
    const std::string path =
        Write("<page width='1000' height='1000'>"
              "<block blockType='Table'><region><rect l='100' t='300' r='900' b='600'/></region>"
              "<row>"
              + cell + "</row></block></page>");
    std::vector<std::unique_ptr<CDocumentLayout>> layouts = ReadAll(path);
    ASSERT_EQ(layouts.size(), 1u);
    ASSERT_EQ(layouts.front()->GetRegionCount(), 1);
    EXPECT_EQ(Ids(), "30004 30001");
    EXPECT_EQ(Text(Messages().GetMessage(0)->GetDescription()),
              "3 character(s) of a page stand outside the structure that is read (a character in "
              "a line, in a paragraph, in the text of a block; the text of table cells is not "
              "read) and were not read.\n\nDocument:\n"
                  + path);

    ReadAll(Write(TextPage("<line l='1' t='1' r='90' b='9'><formatting>" + Char("a", 1, 1, 9, 9)
                           + Char(" ", 9, 1, 11, 9) + Char("b", 11, 1, 19, 9)
                           + "</formatting></line>")));
    EXPECT_EQ(Ids(), "30001");
}

TEST_F(FineReaderTest, PageSizeBeyondAnyImageIsNotTaken)
{
    const std::string path =
        Write("<page width='300000' height='-4'>" + Block("Picture", 1, 1, 50, 50) + "</page>");
    std::vector<std::unique_ptr<CDocumentLayout>> layouts = ReadAll(path);
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts.front()->GetWidth(), -1);
    EXPECT_EQ(layouts.front()->GetHeight(), -1);
    ASSERT_EQ(Ids(), "20003 20003 30001");
    EXPECT_EQ(Text(Messages().GetMessage(0)->GetCaption()), "Page size out of bounds");
    EXPECT_EQ(Text(Messages().GetMessage(0)->GetDescription()),
              "The page width 300000 is not the size of a page image and was not taken.\n\n"
              "Document:\n"
                  + path);
    EXPECT_EQ(layouts.front()->GetRegionCount(), 1);
}

TEST_F(FineReaderTest, TextKeepsTheOrderOfTheFile)
{
    // Right-to-left characters come in reading order, the first one rightmost.
    std::vector<std::unique_ptr<CDocumentLayout>> layouts = ReadAll(Write(TextPage(
        "<line l='10' t='10' r='200' b='40'><formatting>" + Char("ש", 170, 10, 200, 40)
        + Char("ל", 140, 10, 169, 40) + Char(" ", 120, 10, 139, 40) + Char("ט", 90, 10, 119, 40)
        + Char("ב", 60, 10, 89, 40) + "</formatting></line>")));
    ASSERT_EQ(layouts.size(), 1u);
    CLayoutRegion* paragraph = layouts.front()->GetRegion(0);
    EXPECT_EQ(Text(TextInfo(paragraph)->GetTextLine(0)->GetWord(0)->GetTextUnicode()), "של");
    EXPECT_EQ(Text(TextInfo(paragraph)->GetTextUnicode()), "של טב");
    ExpectSavedAlike(layouts.front().get());
}

TEST_F(FineReaderTest, TextWithoutPlacedCharactersGivesWordsOfTheLine)
{
    // Characters without a box, and formatting text beside characters, take their words from
    // the line's box like formatting text alone: none of them lands at the page's corner or is
    // left out.
    std::vector<std::unique_ptr<CDocumentLayout>> layouts = ReadAll(Write(TextPage(
        "<line l='100' t='10' r='199' b='40'><formatting><charParams>H</charParams>"
        "<charParams>i</charParams><charParams> </charParams><charParams>x</charParams>"
        "</formatting></line>"
        "<line l='100' t='60' r='199' b='90'><formatting>"
        + Char("a", 100, 60, 109, 90) + "<charParams l='110' t='60' b='90'>b</charParams>"
        + "</formatting></line>"
          "<line l='100' t='110' r='199' b='140'><formatting>"
        + Char("c", 100, 110, 109, 140) + "</formatting><formatting>d e</formatting></line>")));
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(Ids(), "30001");
    CLayoutRegion* paragraph = layouts.front()->GetRegion(0);
    EXPECT_EQ(Texts(paragraph), "line 'Hi x' [100,10 199,10 199,40 100,40]\n"
                                " word 'Hi'\n"
                                " word 'x'\n"
                                "line 'ab' [100,60 199,60 199,90 100,90]\n"
                                " word 'ab'\n"
                                "line 'cd e' [100,110 199,110 199,140 100,140]\n"
                                " word 'cd'\n"
                                " word 'e'\n");
    EXPECT_EQ(Points(TextInfo(paragraph)->GetTextLine(0)->GetWord(1)->GetCoords()),
              "[175,10 199,10 199,40 175,40]");
    ExpectSavedAlike(layouts.front().get());
}
