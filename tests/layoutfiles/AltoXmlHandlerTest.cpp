// The ALTO handler, through the layout reader: a whole document with description, margins,
// blocks of each kind, shapes, links and hyphens, converted from its unit to pixels; pages that
// keep their own reading order; the links that make chains; hyphens; coordinates and page
// sizes that no page can have; and the engine's own output of a rendered page. Every layout is
// saved as PAGE XML, checked with xmllint and read back.

#include "LayoutDump.h"
#include "PageSaveCheck.h"

#include "layout/MeasurementUnit.h"
#include "layout/RegionInfo.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"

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

// Null for a region that is not a text region, because the cast fails when its info is of another
// kind. ExpectFitted relies on this to pass over images and rules.
CTextRegionInfo* TextInfo(CLayoutRegion* region)
{
    return dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
}

// Whether the bounding box of inner lies within that of outer.
bool Encloses(CRegion* outer, CRegion* inner)
{
    const CRegionPointList* o = outer->GetCoords();
    const CRegionPointList* i = inner->GetCoords();
    // The outer outline needs at least three points, so an empty or two-point outline encloses
    // nothing. Equal edges count as inside, which lets a line be exactly as wide as its only word.
    return o && i && o->GetNoPoints() > 2 && o->GetBBX1() <= i->GetBBX1()
           && o->GetBBY1() <= i->GetBBY1() && o->GetBBX2() >= i->GetBBX2()
           && o->GetBBY2() >= i->GetBBY2();
}

// Every fitted outline encloses the outlines of its children.
void ExpectFitted(CDocumentLayout* layout)
{
    for (int r = 0; r < layout->GetRegionCount(); ++r) {
        CLayoutRegion* region = layout->GetRegion(r);
        CTextRegionInfo* info = TextInfo(region);
        for (int l = 0; info && l < info->GetTextLineCount(); ++l) {
            CTextLine* line = info->GetTextLine(l);
            // A line without words has nothing to be fitted to and may have no box at all, so it
            // is not held to its region's outline.
            if (line->GetWordCount() > 0) {
                EXPECT_TRUE(Encloses(region, line)) << Text(line->GetId());
            }
            for (int w = 0; w < line->GetWordCount(); ++w)
                EXPECT_TRUE(Encloses(line, line->GetWord(w))) << Text(line->GetWord(w)->GetId());
        }
    }
}

// A test writes an ALTO text into a temporary folder, reads it through m_Reader and looks at the
// layout and at the reader's messages. The messages belong to the latest read: tests that read
// several times expect just the ids of the last one, so Ids() and Description() have to be asked
// before the next read.
class AltoTest : public ::testing::Test
{
protected:
    std::vector<std::unique_ptr<CDocumentLayout>> ReadAll(const std::string& path)
    {
        std::vector<std::unique_ptr<CDocumentLayout>> layouts;
        // The reader hands over plain pointers. Wrapping them here makes the test their owner, and
        // the vector keeps them in the order of the pages.
        for (CDocumentLayout* layout : m_Reader.ReadDocLayouts(path.c_str()))
            layouts.emplace_back(layout);
        return layouts;
    }
    std::unique_ptr<CDocumentLayout> Read(const std::string& path)
    {
        std::unique_ptr<CDocumentLayout> layout(m_Reader.ReadDocLayout(path.c_str()));
        // Not fatal, since the ASSERT macros cannot be used in a function that returns a value.
        // Callers check for null themselves before they go on.
        EXPECT_NE(layout, nullptr)
            << Messages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
        return layout;
    }
    CMessages& Messages() { return m_Reader.GetMessages(); }
    std::string Ids() { return LayoutDump::MessageIds(Messages()); }
    std::string Description(int id)
    {
        // Gives the first message with the id and an empty string when there is none. Several
        // messages can share an id, as the two of 20003 for height and width do; the later one is
        // not reached this way.
        for (int i = 0; i < Messages().GetSize(); ++i) {
            if (Messages().GetMessage(i)->m_Id == id)
                return Text(Messages().GetMessage(i)->GetDescription());
        }
        return "";
    }
    // An ALTO document of the given version namespace ("v2", "v3", "v4") and content.
    std::string Write(const std::string& content, const std::string& version = "v4")
    {
        // The file name is the same for each call, so a test that writes a second document has to
        // be done with the first. Expected descriptions name this path too.
        return m_Files.Write("page.alto.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                              "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-"
                                                  + version + "#\">\n" + content + "</alto>\n");
    }
    // A pixel document of one 1000 x 800 page whose print space holds the blocks.
    std::string WriteBlocks(const std::string& blocks)
    {
        // With pixel as the unit, the numbers written in a test come back without conversion. The
        // page size gives the edges for clipping: 999 to the right and 799 at the bottom.
        return Write("<Description><MeasurementUnit>pixel</MeasurementUnit></Description>"
                     "<Layout><Page ID='p1' WIDTH='1000' HEIGHT='800'><PrintSpace>"
                     + blocks + "</PrintSpace></Page></Layout>");
    }
    // One text block holding one line with the given content.
    std::string WriteLine(const std::string& lineContent,
                          const std::string& lineAttributes = "HPOS='10' VPOS='10' WIDTH='400' "
                                                              "HEIGHT='30'")
    {
        // A box runs from its position to position plus size minus one. The default line with HPOS
        // 10 and WIDTH 400 is expected from 10 to 409, and VPOS 10 with HEIGHT 30 from 10 to 39.
        return WriteBlocks("<TextBlock ID='b1' HPOS='10' VPOS='10' WIDTH='400' HEIGHT='30'>"
                           "<TextLine "
                           + lineAttributes + ">" + lineContent + "</TextLine></TextBlock>");
    }
    // Saving gives a valid PAGE file that reads back as the same layout, with the messages of
    // messageIds.
    void ExpectSavedAlike(CDocumentLayout* layout, const std::string& messageIds = "")
    {
        std::unique_ptr<CDocumentLayout> copy =
            PageSaveCheck::SaveAndReadBack(layout, m_Files.Path("saved.xml"), messageIds);
        // A failed ASSERT leaves this helper but not the test that called it, so the calling test
        // runs on.
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(LayoutDump::Dump(copy.get()), PageSaveCheck::SavedDump(layout, "saved"));
    }

    TestSupport::TempFolder m_Files;
    CMsXmlDocLayoutReader m_Reader{&Provider()};
};

// Coordinates are in 1/1200 inch and mostly multiples of four, so that the conversion to 300 dpi
// gives whole pixels. One HYP has a box and one has none, which makes a single hyphen to report.
// Only the block left names a next block, and the composed block around left and right is no
// region itself.
const char* const WHOLE_DOCUMENT =
    "<Description>"
    "<MeasurementUnit>inch1200</MeasurementUnit>"
    "<sourceImageInformation><fileName>scan 12.tif</fileName></sourceImageInformation>"
    "<OCRProcessing ID='ocr1'>"
    "<preProcessingStep><processingStepDescription>deskew</processingStepDescription>"
    "</preProcessingStep>"
    "<ocrProcessingStep><processingDateTime>2024-05-01</processingDateTime>"
    "<processingSoftware><softwareCreator>Lab</softwareCreator>"
    "<softwareName>reader</softwareName><softwareVersion>2.1</softwareVersion>"
    "</processingSoftware></ocrProcessingStep>"
    "</OCRProcessing>"
    "</Description>"
    "<Layout><Page ID='page1' PHYSICAL_IMG_NR='3' PRINTED_IMG_NR='ii' HEIGHT='4000' WIDTH='3000'"
    " ACCURACY='87.5' PC='0.91'>"
    "<TopMargin HPOS='0' VPOS='0' WIDTH='3000' HEIGHT='200'>"
    "<TextBlock ID='head' HPOS='400' VPOS='40' WIDTH='800' HEIGHT='120'>"
    "<TextLine HPOS='400' VPOS='40' WIDTH='800' HEIGHT='120'>"
    "<String CONTENT='Chapter' HPOS='400' VPOS='40' WIDTH='500' HEIGHT='120'/>"
    "<SP HPOS='900' VPOS='40' WIDTH='40'/>"
    "<String CONTENT='IV' HPOS='940' VPOS='40' WIDTH='260' HEIGHT='120'/>"
    "</TextLine></TextBlock></TopMargin>"
    "<PrintSpace HPOS='200' VPOS='400' WIDTH='2600' HEIGHT='3400'>"
    "<ComposedBlock ID='article'>"
    "<TextBlock ID='left' IDNEXT='right' HPOS='200' VPOS='400' WIDTH='1200' HEIGHT='400'"
    " ROTATION='1.5'>"
    "<TextLine HPOS='200' VPOS='400' WIDTH='1200' HEIGHT='150'>"
    "<String CONTENT='The' HPOS='200' VPOS='400' WIDTH='300' HEIGHT='150'/>"
    "<SP/>"
    "<String CONTENT='hyphen' HPOS='560' VPOS='400' WIDTH='700' HEIGHT='150'/>"
    "<HYP CONTENT='-' HPOS='1300' VPOS='400' WIDTH='100' HEIGHT='150'/>"
    "</TextLine>"
    "<TextLine HPOS='200' VPOS='600' WIDTH='1200' HEIGHT='150'>"
    "<String CONTENT='ated' HPOS='200' VPOS='600' WIDTH='500' HEIGHT='150'/>"
    "<HYP CONTENT='-'/>"
    "</TextLine></TextBlock>"
    "<TextBlock ID='right' HPOS='1600' VPOS='400' WIDTH='1200' HEIGHT='400'>"
    "<TextLine HPOS='1600' VPOS='400' WIDTH='1200' HEIGHT='150'>"
    "<String CONTENT='word' HPOS='1600' VPOS='400' WIDTH='500' HEIGHT='150'/>"
    "</TextLine></TextBlock>"
    "</ComposedBlock>"
    "<Illustration ID='figure' HPOS='200' VPOS='1000' WIDTH='1000' HEIGHT='800' ROTATION='90'>"
    "<Shape><Polygon POINTS='200,1000 1200,1000 1200,1800 200,1800'/></Shape>"
    "</Illustration>"
    "<GraphicalElement ID='rule' HPOS='200' VPOS='1900' WIDTH='2600' HEIGHT='8'/>"
    "<TextBlock ID='empty' HPOS='200' VPOS='2000' WIDTH='2600' HEIGHT='400'/>"
    "</PrintSpace></Page></Layout>";

} // namespace

TEST_F(AltoTest, WholeDocumentIsReadAndConvertedToPixels)
{
    const std::string path = Write(WHOLE_DOCUMENT, "v2");
    std::unique_ptr<CDocumentLayout> layout = Read(path);
    ASSERT_NE(layout, nullptr);

    // Fatal, because the messages are fetched by index below and would not be there if the list
    // were shorter.
    ASSERT_EQ(Ids(), "30001 30002");
    EXPECT_EQ(Text(Messages().GetMessage(0)->GetCaption()), "Read-only file format");
    EXPECT_EQ(Description(30001),
              "The document is stored in ALTO XML format.\nWriting in this format is NOT "
              "supported.\nSaving the document will produce an XML file in PAGE format.\n\n"
              "Document: "
                  + path);
    EXPECT_EQ(Text(Messages().GetMessage(1)->GetCaption()), "Missing hyphenation coordinates");
    EXPECT_EQ(Description(30002),
              "There is 1 hyphenation object(s) without coordinates.\nThe outline of a "
              "preceeding word might not include the corresponding hyphen.");

    EXPECT_TRUE(layout->GetMeasurementUnit()->Equals(&CMeasurementUnit::INCH_BY_1200));
    // The id of the Page element becomes the layout's own id; the description has no id of that
    // kind.
    EXPECT_EQ(Text(layout->GetGTSID()), "page1");
    EXPECT_STREQ(layout->GetImageFileNameCol(), "scan 12.tif");
    // What has no field of its own in the layout is gathered as text: first the description, then
    // the page's attributes. Lines end in CR LF, nesting is shown by one more blank, and the
    // numbers get three decimals, so 87.5 reads 87.500.
    EXPECT_EQ(Text(layout->GetComments()),
              "Measurement unit: inch1200\r\n\r\n\r\nocr1:\r\n Pre-processing:\r\n"
              "  Description: deskew\r\n OCR:\r\n  Date: 2024-05-01\r\n  Software: \r\n"
              "   Creator: Lab\r\n   Name: reader\r\n   Version: 2.1\r\n\r\n"
              "Physical image number: 3\r\nPrinted image number: ii\r\n"
              "Accuracy: 87.500\r\nConfidence: 0.910\r\n");
    // The far corner is the last point inside: 200 + 2600 - 1 = 2799 and 400 + 3400 - 1 = 3799.
    EXPECT_EQ(Points(layout->GetPrintSpace()), "[200,400 2799,400 2799,3799 200,3799]");

    ASSERT_EQ(layout->GetRegionCount(), 6);
    // The margin's block comes first, then the print space in file order, with the composed block
    // replaced by its two text blocks. The indexes used below depend on this order.
    const char* const ids[] = {"head", "left", "right", "figure", "rule", "empty"};
    // One value for each id above: 1 for the text blocks, 2 for the illustration and 32 for the
    // graphical element.
    const int types[] = {1, 1, 1, 2, 32, 1};
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(Text(layout->GetRegion(r)->GetId()), ids[r]);
        EXPECT_EQ(layout->GetRegion(r)->GetType(), types[r]);
    }
    EXPECT_DOUBLE_EQ(TextInfo(layout->GetRegion(1))->GetOrientation(), 1.5);
    // The static cast is right only for an image region, which the type 2 checked in the loop
    // stands for.
    EXPECT_DOUBLE_EQ(
        static_cast<CImageRegionInfo*>(layout->GetRegion(3)->GetRegionInfo())->GetOrientation(),
        90.0);
    // The polygon wins over the rectangle and its points are taken as written. The right edge is
    // therefore 1200, where the rectangle would have given 200 + 1000 - 1 = 1199.
    EXPECT_EQ(Points(layout->GetRegion(3)->GetCoords()), "[200,1000 1200,1000 1200,1800 200,1800]");
    // There is no shape here, so the rectangle counts: HEIGHT 8 from 1900 ends at 1907.
    EXPECT_EQ(Points(layout->GetRegion(4)->GetCoords()), "[200,1900 2799,1900 2799,1907 200,1907]");
    // A block without lines keeps its rectangle and gets no text.
    EXPECT_EQ(Points(layout->GetRegion(5)->GetCoords()), "[200,2000 2799,2000 2799,2399 200,2399]");
    EXPECT_EQ(Text(TextInfo(layout->GetRegion(5))->GetTextUnicode()), "");

    CTextRegionInfo* left = TextInfo(layout->GetRegion(1));
    // Words are joined by a blank and lines by CR LF. A hyphen goes straight onto the word before
    // it, without a blank, whether or not it has a box.
    EXPECT_EQ(Text(left->GetTextUnicode()), "The hyphen-\r\nated-");
    ASSERT_EQ(left->GetTextLineCount(), 2);
    CWord* hyphenated = left->GetTextLine(0)->GetWord(1);
    EXPECT_EQ(Text(hyphenated->GetTextUnicode()), "hyphen-");
    // The hyphen's box joins the word's outline; without a box the word reaches the line's end.
    EXPECT_EQ(hyphenated->GetCoords()->GetBBX1(), 560);
    // The word alone would end at 560 + 700 - 1 = 1259. The hyphen's box starts at 1300 and is 100
    // wide, which takes the outline to 1400.
    EXPECT_EQ(hyphenated->GetCoords()->GetBBX2(), 1400);
    // The word was read from 200 to 699. Its hyphen has no box, so the word is widened to the end
    // of its line, 200 + 1200 - 1 = 1399.
    EXPECT_EQ(Points(left->GetTextLine(1)->GetWord(0)->GetCoords()),
              "[200,600 1399,600 1399,749 200,749]");
    EXPECT_EQ(Text(TextInfo(layout->GetRegion(0))->GetTextUnicode()), "Chapter IV");
    ExpectFitted(layout.get());

    // The order comes from IDNEXT alone. Blocks that neither name a next block nor are named by
    // one, such as head or figure, do not appear in it.
    EXPECT_EQ(LayoutDump::ReadingOrder(layout.get()),
              "ordered caption=\n  ref left\n  ref right\n");

    // 1200 units per inch at 300 dpi: a quarter.
    m_Reader.PostProcessLayout(layout.get(), 300, 300);
    // Reading leaves the file's unit in place; this later step turns the layout to pixels. Sizes
    // become 3000 / 4 = 750 and 4000 / 4 = 1000.
    EXPECT_TRUE(layout->GetMeasurementUnit()->Equals(&CMeasurementUnit::PIXEL));
    EXPECT_EQ(layout->GetWidth(), 750);
    EXPECT_EQ(layout->GetHeight(), 1000);
    EXPECT_EQ(Points(layout->GetRegion(3)->GetCoords()), "[50,250 300,250 300,450 50,450]");
    // The far corner does not divide evenly and is rounded: 2799 / 4 = 699.75 gives 700, and 3799
    // / 4 = 949.75 gives 950.
    EXPECT_EQ(Points(layout->GetPrintSpace()), "[50,100 700,100 700,950 50,950]");
    ExpectSavedAlike(layout.get());
}

TEST_F(AltoTest, EachPageKeepsItsOwnReadingOrder)
{
    // Block b names c, which stands on the next page. Page two holds two separate chains, d to e
    // and f to g, while c is the target of nothing on its own page.
    const std::string path =
        Write("<Layout>"
              "<Page ID='one' WIDTH='100' HEIGHT='100'><PrintSpace>"
              "<TextBlock ID='a' IDNEXT='b' HPOS='1' VPOS='1' WIDTH='9' HEIGHT='9'/>"
              "<TextBlock ID='b' IDNEXT='c' HPOS='1' VPOS='20' WIDTH='9' HEIGHT='9'/>"
              "</PrintSpace></Page>"
              "<Page ID='two' WIDTH='100' HEIGHT='100'><PrintSpace>"
              "<TextBlock ID='c' HPOS='1' VPOS='1' WIDTH='9' HEIGHT='9'/>"
              "<TextBlock ID='d' IDNEXT='e' HPOS='1' VPOS='20' WIDTH='9' HEIGHT='9'/>"
              "<TextBlock ID='e' HPOS='1' VPOS='40' WIDTH='9' HEIGHT='9'/>"
              "<TextBlock ID='f' IDNEXT='g' HPOS='1' VPOS='60' WIDTH='9' HEIGHT='9'/>"
              "<TextBlock ID='g' HPOS='1' VPOS='80' WIDTH='9' HEIGHT='9'/>"
              "</PrintSpace></Page></Layout>");
    std::vector<std::unique_ptr<CDocumentLayout>> layouts = ReadAll(path);
    ASSERT_EQ(layouts.size(), 2u);
    // The link from b to a block of another page is dropped without a message.
    EXPECT_EQ(Ids(), "30001");
    // The chain ends at b, because a reading order can refer only to regions of its own layout.
    EXPECT_EQ(LayoutDump::ReadingOrder(layouts[0].get()), "ordered caption=\n  ref a\n  ref b\n");
    const std::string second = LayoutDump::ReadingOrder(layouts[1].get());
    // Two chains need a root that sets no order between them. Just its first line is compared, and
    // the chains are searched for one by one, because the groups between have ids that the file
    // does not give.
    EXPECT_EQ(second.substr(0, second.find('\n')), "unordered caption=");
    EXPECT_NE(second.find("    ordered caption=\n      ref d\n      ref e\n"), std::string::npos);
    EXPECT_NE(second.find("    ordered caption=\n      ref f\n      ref g\n"), std::string::npos);
    // Block c is on this page, but the link to it came from the other one, so it belongs to no
    // chain here.
    EXPECT_EQ(second.find("ref c"), std::string::npos);
    for (const auto& layout : layouts)
        ExpectSavedAlike(layout.get());

    // The editor opens the first page and says how many were left out.
    std::unique_ptr<CDocumentLayout> first = Read(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Text(first->GetGTSID()), "one");
    // The earlier read of all pages gave 30001 alone; 10004 is added when a single layout is asked
    // of a file with two pages.
    EXPECT_EQ(Ids(), "30001 10004");
}

TEST_F(AltoTest, LinksMakeChains)
{
    struct Case
    {
        const char* blocks; // id:next pairs, next empty for none
        const char* order;
    };
    // A single chain is the root group itself, two chains get an unordered root with a group for
    // each, and no link at all leaves an empty ordered root. In the second case B to C is known
    // first, and A, which names B, then has to go in front of it.
    const Case cases[] = {
        {"A:B B:C C:", "ordered caption=\n  ref A\n  ref B\n  ref C\n"},
        {"B:C A:B C:", "ordered caption=\n  ref A\n  ref B\n  ref C\n"},
        // A link back along an existing one makes no cycle.
        {"A:B B:A", "ordered caption=\n  ref A\n  ref B\n"},
        {"A:B C:D B: D:", "unordered caption=\n  group *\n    ordered caption=\n      ref A\n"
                          "      ref B\n  group *\n    ordered caption=\n      ref C\n"
                          "      ref D\n"},
        {"A: B:", "ordered caption=\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocks);
        std::string blocks;
        int y = 0;
        // The text "A:B C:" gives the pairs "A:B" and "C:". The split keeps empty parts, so "C:"
        // still has a second part, which is empty and writes no IDNEXT.
        for (const QString& pair : QString::fromLatin1(c.blocks).split(QLatin1Char(' '))) {
            const QStringList parts = pair.split(QLatin1Char(':'));
            // The position is raised inside the expression, so the blocks stand below each other
            // at 20, 40, 60 and do not overlap.
            blocks += "<TextBlock ID='" + parts[0].toStdString() + "'"
                      + (parts[1].isEmpty() ? "" : " IDNEXT='" + parts[1].toStdString() + "'")
                      + " HPOS='1' VPOS='" + std::to_string(y += 20) + "' WIDTH='9' HEIGHT='9'/>";
        }
        std::unique_ptr<CDocumentLayout> layout = Read(WriteBlocks(blocks));
        ASSERT_NE(layout, nullptr);
        std::string order = LayoutDump::ReadingOrder(layout.get());
        // Puts a star for the id after each "group ", since that id does not come from the file.
        // The word and its blank are 6 characters, so the part replaced starts at at + 6 and ends
        // before the line break. The search goes on one character further, which keeps it from
        // finding the same place again.
        for (std::size_t at = order.find("group "); at != std::string::npos;
             at = order.find("group ", at + 1))
            order.replace(at + 6, order.find('\n', at) - at - 6, "*");
        EXPECT_EQ(order, c.order);
        ExpectSavedAlike(layout.get());
    }
}

TEST_F(AltoTest, HyphenTextAndCount)
{
    struct Case
    {
        const char* hyphen;
        const char16_t* text;
    };
    // A missing CONTENT gives a plain hyphen, but an empty one gives no character. A number is
    // taken as a decimal character code, so 173 is U+00AD. For 65581 the low 16 bits are 65581 -
    // 65536 = 45, the hyphen; for 65536 they are 0, which XML cannot hold. The codes 55296 and
    // 57343 are the first and last surrogates.
    const Case cases[] = {
        {"<HYP/>", u"word-"},
        {"<HYP CONTENT='-'/>", u"word-"},
        {"<HYP CONTENT='\xC2\xAC'/>", u"word\u00AC"},
        {"<HYP CONTENT=''/>", u"word"},
        {"<HYP CONTENT='173'/>", u"word\u00AD"},
        // The low 16 bits of the code.
        {"<HYP CONTENT='65581'/>", u"word-"},
        // Codes XML cannot hold give the plain hyphen.
        {"<HYP CONTENT='2'/>", u"word-"},
        {"<HYP CONTENT='65536'/>", u"word-"},
        {"<HYP CONTENT='55296'/>", u"word-"},
        {"<HYP CONTENT='57343'/>", u"word-"},
        {"<HYP CONTENT='65535'/>", u"word-"},
        {"<HYP CONTENT='133'/>", u"word-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hyphen);
        std::unique_ptr<CDocumentLayout> layout =
            Read(WriteLine(std::string("<String CONTENT='word' HPOS='10' VPOS='10' WIDTH='100' "
                                       "HEIGHT='30'/>")
                           + c.hyphen));
        ASSERT_NE(layout, nullptr);
        // The missing box is reported in all of these cases, even where the hyphen adds no
        // character to the word.
        EXPECT_EQ(Ids(), "30001 30002");
        CTextLine* line = TextInfo(layout->GetRegion(0))->GetTextLine(0);
        EXPECT_EQ(line->GetWord(0)->GetTextUnicode(), QString::fromUtf16(c.text));
        EXPECT_EQ(line->GetTextUnicode(), QString::fromUtf16(c.text));
        // The word's own box ends at 109. A hyphen without a box takes it to the end of the line
        // at 409, and this does not depend on the hyphen's text.
        EXPECT_EQ(Points(line->GetWord(0)->GetCoords()), "[10,10 409,10 409,39 10,39]");
        ExpectSavedAlike(layout.get());
    }

    // A hyphen before any word is neither read nor counted; the count says "are" from two on.
    std::unique_ptr<CDocumentLayout> layout =
        Read(WriteLine("<HYP CONTENT='-'/><String CONTENT='a' HPOS='10' VPOS='10' WIDTH='50' "
                       "HEIGHT='30'/><HYP/><String CONTENT='b' HPOS='70' VPOS='10' WIDTH='50' "
                       "HEIGHT='30'/><HYP/>"));
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(Ids(), "30001 30002");
    // Of the three hyphens two are counted: the first has no word before it that it could belong
    // to.
    EXPECT_EQ(Description(30002),
              "There are 2 hyphenation object(s) without coordinates.\nThe outline of a "
              "preceeding word might not include the corresponding hyphen.");
    // Each counted hyphen is joined to the word just before it, and the leading one leaves no
    // trace in the text.
    EXPECT_EQ(Text(TextInfo(layout->GetRegion(0))->GetTextLine(0)->GetTextUnicode()), "a- b-");
}

TEST_F(AltoTest, ShapesGiveOutlinesOrLeaveTheRectangle)
{
    struct Case
    {
        const char* shape;
        const char* points; // null: some outline inside the block's box other than the box
    };
    // The rectangle is 100 to 299 by 100 to 199. It stays when the shape gives no outline: points
    // written without commas, fewer than three points, a radius of zero or an unknown element. A
    // usable polygon replaces it even where it lies outside the rectangle, as the first case does.
    const Case cases[] = {
        {"<Polygon POINTS='10,10 50,10 50,40'/>", "[10,10 50,10 50,40]"},
        {"<Polygon POINTS='10 10 50 10 50 40'/>", "[100,100 299,100 299,199 100,199]"},
        {"<Polygon POINTS='10,10 50,10'/>", "[100,100 299,100 299,199 100,199]"},
        {"<Circle HPOS='150' VPOS='150' RADIUS='0'/>", "[100,100 299,100 299,199 100,199]"},
        {"<Circle HPOS='200' VPOS='150' RADIUS='40'/>", nullptr},
        {"<Ellipse HPOS='100' VPOS='100' HLENGTH='200' VLENGTH='100'/>", nullptr},
        {"<Unknown/>", "[100,100 299,100 299,199 100,199]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        std::unique_ptr<CDocumentLayout> layout = Read(WriteBlocks(
            std::string("<Illustration ID='i' HPOS='100' VPOS='100' WIDTH='200' HEIGHT='100'>"
                        "<Shape>")
            + c.shape + "</Shape></Illustration>"));
        ASSERT_NE(layout, nullptr);
        CRegionPointList* outline = layout->GetRegion(0)->GetCoords();
        if (c.points) {
            EXPECT_EQ(Points(outline), c.points);
        } else {
            // More than four points tells a curve from the plain rectangle. The circle around
            // 200,150 with radius 40 spans 160 to 240 by 110 to 190. The ellipse stays within
            // these bounds only if HPOS and VPOS are the corner of its box and the lengths its
            // full extent.
            EXPECT_GT(outline->GetNoPoints(), 4);
            EXPECT_GE(outline->GetBBX1(), 100);
            EXPECT_LE(outline->GetBBX2(), 300);
            EXPECT_GE(outline->GetBBY1(), 100);
            EXPECT_LE(outline->GetBBY2(), 200);
        }
        ExpectSavedAlike(layout.get());
    }
}

TEST_F(AltoTest, PageFrameAndDescriptionPlacement)
{
    // Without margins a page of no width takes its size from the print space and has none.
    std::unique_ptr<CDocumentLayout> layout =
        Read(Write("<Layout><Page WIDTH='0'><PrintSpace HPOS='5' VPOS='5' WIDTH='2000' "
                   "HEIGHT='3000'/></Page></Layout>"
                   "<Description><MeasurementUnit>pixel</MeasurementUnit></Description>"));
    ASSERT_NE(layout, nullptr);
    // The size is the print space's own width and height; its offset of 5 is not added.
    EXPECT_EQ(layout->GetWidth(), 2000);
    EXPECT_EQ(layout->GetHeight(), 3000);
    EXPECT_EQ(layout->GetPrintSpace(), nullptr);
    // The description came too late for the page.
    EXPECT_TRUE(layout->GetMeasurementUnit()->Equals(&CMeasurementUnit::MM_BY_10));
    // The comments stay unset for the same reason: the description is not applied to a page that
    // has already been read.
    EXPECT_FALSE(layout->IsCommentsSet());

    layout = Read(Write("<Description><MeasurementUnit>furlong</MeasurementUnit></Description>"
                        "<Layout><Page/></Layout>"));
    ASSERT_NE(layout, nullptr);
    // An unknown unit name gives the default unit, while the comments keep the name as the file
    // has it.
    EXPECT_TRUE(layout->GetMeasurementUnit()->Equals(&CMeasurementUnit::MM_BY_10));
    EXPECT_EQ(Text(layout->GetComments()), "Measurement unit: furlong\r\n\r\n");

    // A document without a page gives an empty list and the message 10006, not a layout without
    // content.
    EXPECT_TRUE(ReadAll(Write("<Description/>")).empty());
    EXPECT_EQ(Ids(), "30001 10006");
}

TEST_F(AltoTest, CoordinatesAndPageSizesBeyondAnyPageAreBounded)
{
    std::unique_ptr<CDocumentLayout> layout =
        Read(Write("<Description><MeasurementUnit>pixel</MeasurementUnit></Description>"
                   "<Layout><Page WIDTH='99999999999' HEIGHT='-5'><PrintSpace>"
                   "<TextBlock ID='far' HPOS='10' VPOS='10' WIDTH='400' HEIGHT='30'>"
                   "<TextLine HPOS='10' VPOS='10' WIDTH='400' HEIGHT='30'>"
                   "<String CONTENT='wide' HPOS='10' VPOS='-20' WIDTH='99999999999' HEIGHT='30'/>"
                   "<HYP CONTENT='-' HPOS='2147483647' WIDTH='2147483647'/>"
                   "</TextLine></TextBlock>"
                   "<Illustration ID='round' HPOS='0' VPOS='0' WIDTH='10' HEIGHT='10'>"
                   "<Shape><Circle HPOS='0' VPOS='0' RADIUS='2000000000'/></Shape></Illustration>"
                   "</PrintSpace></Page></Layout>"));
    ASSERT_NE(layout, nullptr);
    // Neither size is usable: one is larger than a 32-bit integer can hold and the other is
    // negative. Both end as -1, the value for a page without a size.
    EXPECT_EQ(layout->GetWidth(), -1);
    EXPECT_EQ(layout->GetHeight(), -1);
    // One 20003 for each side of the page, then a single 20001 for all clipped objects. The page
    // messages come before the list of objects.
    ASSERT_EQ(Ids(), "20003 20003 20001 30001");
    EXPECT_EQ(Text(Messages().GetMessage(0)->GetCaption()), "Page size out of bounds");
    // Description() gives the first of the two messages with this id, which is the one about the
    // height.
    EXPECT_EQ(Description(20003), "The page height -5 is not the size of a page image and was "
                                  "not taken.\n\nDocument:\n"
                                      + m_Files.Path("page.alto.xml"));
    // The String has no ID in the file, so the id expected in the message has to be taken from the
    // word itself. Its box shows both bounds: the top goes from -20 to 0 while the bottom stays at
    // -20 + 30 - 1 = 9, and the right edge stops at 262143, since the page gives no edge to stop
    // at.
    CWord* word = TextInfo(layout->GetRegion(0))->GetTextLine(0)->GetWord(0);
    EXPECT_EQ(Description(20001), "One or more regions lie not completely within the document "
                                  "boundaries and were clipped to them:\n\n"
                                      + Text(word->GetId()) + ", round\n\nDocument:\n"
                                      + m_Files.Path("page.alto.xml"));
    // The hyphen, bounded like the word, lies within the word's outline.
    EXPECT_EQ(Points(word->GetCoords()), "[10,0 262143,0 262143,9 10,9]");
    // The casts give both pointers one type, without which the list in braces could not be formed.
    // The circle with its huge radius has to end at the same limit as the word.
    for (CRegion* object :
         {static_cast<CRegion*>(layout->GetRegion(1)), static_cast<CRegion*>(word)})
        EXPECT_LE(object->GetCoords()->GetBBX2(), 262143);
    // The reader tells that the objects lie beyond the page, which has no size.
    ExpectSavedAlike(layout.get(), "20001");
}

// A page of two thousand million units gives its size on the page and its print space: each
// side is told once, and the objects brought within bounds are named by the file's ids.
TEST_F(AltoTest, ASizeGivenTwiceIsToldOnceAndClippedObjectsHaveTheFilesIds)
{
    // This value still fits a signed 32-bit integer, whose largest is 2147483647, so it can be
    // read as a number and is refused for its size alone.
    const std::string huge = "WIDTH='2000000000' HEIGHT='2000000000'";
    std::unique_ptr<CDocumentLayout> layout =
        Read(Write("<Description><MeasurementUnit>pixel</MeasurementUnit></Description>"
                   "<Layout><Page ID='p1' "
                   + huge + "><PrintSpace HPOS='0' VPOS='0' " + huge
                   + "><TextBlock ID='tb1' HPOS='10' VPOS='10' WIDTH='1999999000' HEIGHT='100'>"
                     "<TextLine ID='tl1' HPOS='10' VPOS='10' WIDTH='1999999000' HEIGHT='100'>"
                     "<String ID='s1' HPOS='10' VPOS='10' WIDTH='1999999000' HEIGHT='100' "
                     "CONTENT='word'/></TextLine></TextBlock></PrintSpace></Page></Layout>"));
    ASSERT_NE(layout, nullptr);
    // The two 20003 are for width and height. The print space repeats the same values and must not
    // add two more.
    ASSERT_EQ(Ids(), "20003 20003 20001 30001");
    // The names are listed from the outside in: block, line, word. They have to be the ids given
    // in the file, not ids the objects had before these were applied.
    EXPECT_EQ(Description(20001), "One or more regions lie not completely within the document "
                                  "boundaries and were clipped to them:\n\ntb1, tl1, s1\n\n"
                                  "Document:\n"
                                      + m_Files.Path("page.alto.xml"));
}

TEST_F(AltoTest, LineWithoutWordsKeepsItsOwnBox)
{
    // A space is no word, so the line has no words from which an outline could be fitted.
    std::unique_ptr<CDocumentLayout> layout = Read(WriteLine("<SP/>"));
    ASSERT_NE(layout, nullptr);
    CTextLine* line = TextInfo(layout->GetRegion(0))->GetTextLine(0);
    // The box is the one from the attributes that WriteLine gives by default.
    EXPECT_EQ(Points(line->GetCoords()), "[10,10 409,10 409,39 10,39]");
    ExpectSavedAlike(layout.get());

    // A line whose only word has no text has none; its region takes the text of the others.
    layout = Read(
        WriteBlocks("<TextBlock ID='b1' HPOS='10' VPOS='10' WIDTH='400' HEIGHT='80'>"
                    "<TextLine><String CONTENT='text' HPOS='10' VPOS='10' WIDTH='100' HEIGHT='30'/>"
                    "</TextLine><TextLine><String HPOS='10' VPOS='50' WIDTH='100' HEIGHT='30'/>"
                    "</TextLine></TextBlock>"));
    ASSERT_NE(layout, nullptr);
    CTextRegionInfo* info = TextInfo(layout->GetRegion(0));
    EXPECT_EQ(Text(info->GetTextLine(0)->GetTextUnicode()), "text");
    // The String has a position but no CONTENT, so there is nothing to make a line text from.
    EXPECT_EQ(Text(info->GetTextLine(1)->GetTextUnicode()), "");
    // The empty line adds no line break either; otherwise the text would end in CR LF.
    EXPECT_EQ(Text(info->GetTextUnicode()), "text");
    ExpectFitted(layout.get());
}

// The engine's own ALTO output for a page rendered here: two lines of three words.
TEST_F(AltoTest, EngineOutputOfARenderedPage)
{
    // The command may not be installed on the machine that runs the tests. The test is then
    // skipped, not failed.
    const QString engine = TestSupport::FindEngine();
    if (engine.isEmpty())
        GTEST_SKIP() << "The tesseract command is not installed.";
    // An empty string means that the run succeeded; any other is an error text, which the
    // assertion prints.
    ASSERT_EQ(TestSupport::RunEngineOnRenderedPage(engine, m_Files, QStringLiteral("alto")), "");

    const std::string path = m_Files.Path("rendered.xml");
    // Makes sure that the engine wrote the ALTO version this test is about before the layout is
    // judged.
    ASSERT_NE(m_Files.Read("rendered.xml").indexOf("alto/ns-v3#"), -1);
    std::unique_ptr<CDocumentLayout> layout = Read(path);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(Ids(), "30001");
    EXPECT_TRUE(layout->GetMeasurementUnit()->Equals(&CMeasurementUnit::PIXEL));
    EXPECT_EQ(layout->GetWidth(), 900);
    EXPECT_EQ(layout->GetHeight(), 200);
    // The image name is compared with the full path of the rendered image, which lies in the same
    // temporary folder.
    EXPECT_STREQ(layout->GetImageFileNameCol(), m_Files.Path("rendered.png").c_str());

    std::string text;
    int words = 0;
    for (int r = 0; r < layout->GetRegionCount(); ++r) {
        CTextRegionInfo* info = TextInfo(layout->GetRegion(r));
        // All regions of this page have to be text regions. The check is fatal because info is
        // used right after it.
        ASSERT_NE(info, nullptr);
        // The texts of the regions are joined by the same CR LF that stands between lines. The
        // expected text therefore holds whether the engine puts both lines into one block or into
        // two.
        text += (text.empty() ? "" : "\r\n") + Text(info->GetTextUnicode());
        for (int l = 0; l < info->GetTextLineCount(); ++l)
            words += info->GetTextLine(l)->GetWordCount();
    }
    EXPECT_EQ(text, "Hello quiet world\r\nsecond line here");
    EXPECT_EQ(words, 6);
    ExpectFitted(layout.get());
    ExpectSavedAlike(layout.get());
}

TEST_F(AltoTest, RenamedDuplicateBlockKeepsItsOwnLink)
{
    // Two blocks have the ID A and each has its own IDNEXT. If links were looked up by the id in
    // the file, the second could not be told from the first.
    std::unique_ptr<CDocumentLayout> layout =
        Read(WriteBlocks("<TextBlock ID='A' IDNEXT='B' HPOS='1' VPOS='10' WIDTH='9' HEIGHT='9'/>"
                         "<TextBlock ID='B' HPOS='1' VPOS='30' WIDTH='9' HEIGHT='9'/>"
                         "<TextBlock ID='A' IDNEXT='C' HPOS='1' VPOS='50' WIDTH='9' HEIGHT='9'/>"
                         "<TextBlock ID='C' HPOS='1' VPOS='70' WIDTH='9' HEIGHT='9'/>"));
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->GetRegionCount(), 4);
    // The new id is not known beforehand, so it is read from the layout and used in the expected
    // order below.
    const std::string renamed = Text(layout->GetRegion(2)->GetId());
    ASSERT_NE(renamed, "A");
    // The message 20002 tells of the duplicate; no other message is expected beside the one about
    // the format.
    EXPECT_EQ(Ids(), "20002 30001");
    std::string order = LayoutDump::ReadingOrder(layout.get());
    for (std::size_t at = order.find("group "); at != std::string::npos;
         at = order.find("group ", at + 1))
        order.replace(at + 6, order.find('\n', at) - at - 6, "*");
    // The links stay with their blocks: the first A leads to B, and the renamed one leads to C.
    // Group ids are replaced by a star as in LinksMakeChains.
    EXPECT_EQ(order, "unordered caption=\n  group *\n    ordered caption=\n      ref A\n"
                     "      ref B\n  group *\n    ordered caption=\n      ref "
                         + renamed + "\n      ref C\n");
    ExpectSavedAlike(layout.get());
}

// Versions read without a schema check can carry ids that are no XML IDs; their objects get new
// ids, so that the page can be saved, and the reader says which.
TEST_F(AltoTest, IdsThatAreNoXmlIdsAreReplaced)
{
    // An XML ID cannot begin with a digit, so both the page's id "1" and the block's id "10" are
    // unfit, while b2 can stay.
    const std::string path =
        Write("<Description><MeasurementUnit>pixel</MeasurementUnit></Description>"
              "<Layout><Page ID='1' WIDTH='1000' HEIGHT='800'><PrintSpace>"
              "<TextBlock ID='10' IDNEXT='b2' HPOS='1' VPOS='10' WIDTH='9' HEIGHT='9'/>"
              "<TextBlock ID='b2' HPOS='1' VPOS='30' WIDTH='9' HEIGHT='9'/>"
              "</PrintSpace></Page></Layout>");
    std::unique_ptr<CDocumentLayout> layout = Read(path);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(Ids(), "20005 30001");
    // Both ids are listed as the file has them, in quotes and on a line each, the page's before
    // the block's.
    EXPECT_EQ(Description(CMessage::ID_IDS_NOT_VALID),
              "Some IDs of the document are no XML IDs, which a saved file cannot hold; their "
              "objects got new IDs:\n\n\"1\"\n\"10\"\n\nDocument:\n"
                  + path);
    ASSERT_EQ(layout->GetRegionCount(), 2);
    EXPECT_NE(Text(layout->GetRegion(0)->GetId()), "10");
    // A valid id is left alone, even though a block whose id is replaced links to it.
    EXPECT_EQ(Text(layout->GetRegion(1)->GetId()), "b2");
    ExpectSavedAlike(layout.get());
}

// A block whose id ends as the layout's temporary objects' do would be taken for the temporary
// text region, which a save drops while it is empty.
TEST_F(AltoTest, ABlockWithTheIdOfATemporaryObjectGetsANewIdAndIsSaved)
{
    // As an XML ID this one is valid; it is replaced because of its ending. The message is the
    // same 20005 as for ids that are not valid.
    std::unique_ptr<CDocumentLayout> layout = Read(WriteBlocks(
        "<TextBlock ID='b357564684568544579089' HPOS='1' VPOS='10' WIDTH='9' HEIGHT='9'/>"));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(Ids(), "20005 30001");
    ASSERT_EQ(layout->GetRegionCount(), 1);
    // Were the block temporary, the save would drop it, since it has no text, and the comparison
    // after the read-back would fail.
    EXPECT_FALSE(layout->GetRegion(0)->IsTemporary());
    ExpectSavedAlike(layout.get());
}

TEST_F(AltoTest, ShapePointsBeyondAnyPageAreListed)
{
    // The polygon has one value below zero and one far beyond the page, the ellipse starts left of
    // the page, and the third shape lies inside and must not be named.
    std::unique_ptr<CDocumentLayout> layout = Read(WriteBlocks(
        "<Illustration ID='poly' HPOS='0' VPOS='0' WIDTH='10' HEIGHT='10'><Shape>"
        "<Polygon POINTS='10,10 -50,10 50,400000'/></Shape></Illustration>"
        "<Illustration ID='oval' HPOS='0' VPOS='0' WIDTH='10' HEIGHT='10'><Shape>"
        "<Ellipse HPOS='-40' VPOS='10' HLENGTH='100' VLENGTH='60'/></Shape></Illustration>"
        "<Illustration ID='inside' HPOS='0' VPOS='0' WIDTH='10' HEIGHT='10'><Shape>"
        "<Polygon POINTS='10,10 50,10 50,40'/></Shape></Illustration>"));
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(Ids(), "20001 30001");
    // Shapes are named by the id of their block, in file order and once each, although two of the
    // polygon's points were moved.
    EXPECT_EQ(Description(20001), "One or more regions lie not completely within the document "
                                  "boundaries and were clipped to them:\n\npoly, oval\n\n"
                                  "Document:\n"
                                      + m_Files.Path("page.alto.xml"));
    // A value no page can have ends at the page's edge, not at the largest image's.
    EXPECT_EQ(Points(layout->GetRegion(0)->GetCoords()), "[10,10 0,10 50,799]");
    // The ellipse starts at -40 and is cut off at the page's left edge.
    EXPECT_EQ(layout->GetRegion(1)->GetCoords()->GetBBX1(), 0);
    ExpectSavedAlike(layout.get());
}

// In the file's own unit, an object that reaches beyond the page by a value a page could have
// stays as read and is told, as a PAGE file's is; a value no page can have is brought to the
// page's edge, and told so.
// A value beyond the page would stretch the outline fitting over the whole distance: it is
// brought to the page's edge before any outline is fitted, and the object is told.
TEST_F(AltoTest, ObjectsBeyondThePageAreClippedAndTold)
{
    // Both units are tried with the same numbers and the same expected points, since clipping
    // happens in the file's unit, before the conversion to pixels.
    for (const char* unit : {"pixel", "mm10"}) {
        SCOPED_TRACE(unit);
        const std::string path = Write(
            std::string("<Description><MeasurementUnit>") + unit
            + "</MeasurementUnit></Description>"
              "<Layout><Page ID='p1' WIDTH='1000' HEIGHT='800'><TopMargin/>"
              "<PrintSpace HPOS='0' VPOS='0' WIDTH='1000' HEIGHT='900'>"
              "<TextBlock ID='over' HPOS='900' VPOS='10' WIDTH='300' HEIGHT='30'>"
              "<TextLine><String CONTENT='edge' HPOS='900' VPOS='10' WIDTH='300' HEIGHT='30'/>"
              "<String CONTENT='low' HPOS='950' VPOS='100000' WIDTH='20' HEIGHT='30'/>"
              "</TextLine></TextBlock>"
              "<Illustration ID='far' HPOS='10' VPOS='100' WIDTH='99999999999' HEIGHT='20'/>"
              "<Illustration ID='inside' HPOS='10' VPOS='200' WIDTH='20' HEIGHT='20'/>"
              "</PrintSpace></Page></Layout>");
        std::unique_ptr<CDocumentLayout> layout = Read(path);
        ASSERT_NE(layout, nullptr);
        ASSERT_EQ(Ids(), "20001 30001");
        CTextLine* line = TextInfo(layout->GetRegion(0))->GetTextLine(0);
        // The print space has no id and is listed under a fixed name. The words have no ID in the
        // file either, so theirs are taken from the layout. The line is not named, and neither is
        // the block that lies inside.
        EXPECT_EQ(Text(Messages().GetMessage(0)->GetDescription()),
                  "One or more regions lie not completely within the document boundaries and "
                  "were clipped to them:\n\nPRINTSPACE, over, "
                      + Text(line->GetWord(0)->GetId()) + ", " + Text(line->GetWord(1)->GetId())
                      + ", far\n\nDocument:\n" + path);
        // The word would reach 900 + 300 - 1 = 1199 and ends at the page's last column, 999.
        EXPECT_EQ(Points(line->GetWord(0)->GetCoords()), "[900,10 999,10 999,39 900,39]");
        // Top and bottom both lie below the page and are both brought to 799, which leaves an
        // outline without height. The columns 950 to 969 are within the page and stay.
        EXPECT_EQ(Points(line->GetWord(1)->GetCoords()), "[950,799 969,799 969,799 950,799]");
        EXPECT_EQ(Points(layout->GetRegion(1)->GetCoords()), "[10,100 999,100 999,119 10,119]");
        // The print space is 900 high on a page of 800, so its bottom goes from 899 to 799.
        EXPECT_EQ(Points(layout->GetPrintSpace()), "[0,0 999,0 999,799 0,799]");
        // At 254 dpi a tenth of a millimetre is exactly one pixel, as an inch has 25.4 mm. The
        // saved numbers are then the same in both runs, and since everything already lies within
        // the page, reading back gives no message.
        m_Reader.PostProcessLayout(layout.get(), 254, 254);
        ExpectSavedAlike(layout.get(), "");
    }
}

// A String without content and a blank one beside one without position: the line still keeps
// the text of the one without position, which is nowhere else, and passes over the others.
TEST_F(AltoTest, StringWithoutPositionKeepsItsTextBesideAStringWithoutContent)
{
    std::unique_ptr<CDocumentLayout> layout =
        Read(WriteLine("<String CONTENT='Die' HPOS='10' VPOS='10' WIDTH='60' HEIGHT='30'/>"
                       "<String CONTENT='&#160;' HPOS='80' VPOS='10' WIDTH='60' HEIGHT='30'/>"
                       "<String ID='s1' CONTENT='neue'/>"
                       "<String HPOS='200' VPOS='10' WIDTH='60' HEIGHT='30'/>"));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(Ids(), "30001 30003");
    CTextLine* line = TextInfo(layout->GetRegion(0))->GetTextLine(0);
    // Three of the four Strings become words, even the blank one and the one without content. The
    // String s1 has no position and is not taken as a word.
    ASSERT_EQ(line->GetWordCount(), 3);
    // The line's text cannot be put together from its words here, because neue is in none of them.
    // The no-break space and the missing content add neither text nor a second blank.
    EXPECT_EQ(Text(line->GetTextUnicode()), "Die neue");
}

TEST_F(AltoTest, StringWithoutPositionKeepsItsTextAndTheBlock)
{
    // One block holds only a String without position, the other mixes it with placed words and
    // a hyphen.
    const std::string path = WriteBlocks(
        "<TextBlock ID='alone' HPOS='100' VPOS='100' WIDTH='300' HEIGHT='40'>"
        "<TextLine><String ID='s1' CONTENT='Zeitung'/></TextLine></TextBlock>"
        "<TextBlock ID='mixed' HPOS='100' VPOS='300' WIDTH='400' HEIGHT='100'>"
        "<TextLine HPOS='100' VPOS='300' WIDTH='400' HEIGHT='40'>"
        "<String CONTENT='Die' HPOS='100' VPOS='300' WIDTH='60' HEIGHT='40'/><SP/>"
        "<String ID='s2' CONTENT='neue'/><SP/>"
        "<String CONTENT='Aus' HPOS='300' VPOS='300' WIDTH='60' HEIGHT='40'/>"
        "<HYP CONTENT='-'/></TextLine>"
        "<TextLine HPOS='100' VPOS='350' WIDTH='400' HEIGHT='40'>"
        "<String CONTENT='gabe' HPOS='100' VPOS='350' WIDTH='80' HEIGHT='40'/></TextLine>"
        "</TextBlock>");
    std::unique_ptr<CDocumentLayout> layout = Read(path);
    ASSERT_NE(layout, nullptr);
    // The lack of positions is told before the hyphen's missing box, and the messages are fetched
    // by index in this order below.
    ASSERT_EQ(Ids(), "30001 30003 30002");
    EXPECT_EQ(Text(Messages().GetMessage(1)->GetCaption()), "Words without position");
    CLayoutRegion* alone = layout->GetRegion(0);
    CLayoutRegion* mixed = layout->GetRegion(1);
    // Each entry gives the text, the String's ID from the file and the id of the line that keeps
    // the text. The lines have no ID in the file, so theirs are read from the layout.
    EXPECT_EQ(Description(30003),
              "Some words have no position on the page and were not taken as words; their text "
              "is kept in the text of their lines:\n\n\"Zeitung\" (s1) in the text line "
                  + Text(TextInfo(alone)->GetTextLine(0)->GetId())
                  + "\n\"neue\" (s2) in the text line "
                  + Text(TextInfo(mixed)->GetTextLine(0)->GetId()) + "\n\nDocument:\n" + path);

    // Nothing is placed at the page's corner: the lone block keeps its rectangle and its text.
    EXPECT_EQ(Points(alone->GetCoords()), "[100,100 399,100 399,139 100,139]");
    // The String is no word, so the text of the block can come only from the text kept in its
    // line.
    EXPECT_EQ(TextInfo(alone)->GetTextLine(0)->GetWordCount(), 0);
    EXPECT_EQ(Text(TextInfo(alone)->GetTextUnicode()), "Zeitung");
    CTextLine* first = TextInfo(mixed)->GetTextLine(0);
    // The count is two because neue is left out, which makes Aus the word with index 1 although it
    // is the third String of the line.
    ASSERT_EQ(first->GetWordCount(), 2);
    // The text without a position keeps its place between its neighbours, and the hyphen still
    // goes to the word before it.
    EXPECT_EQ(Text(first->GetTextUnicode()), "Die neue Aus-");
    EXPECT_EQ(Text(first->GetWord(1)->GetTextUnicode()), "Aus-");
    EXPECT_EQ(Text(TextInfo(mixed)->GetTextUnicode()), "Die neue Aus-\r\ngabe");
    // A word placed at 0,0 for want of a position would pull the fitted outline out to the corner.
    // These bounds show that it did not.
    EXPECT_GE(mixed->GetCoords()->GetBBX1(), 100);
    EXPECT_GE(mixed->GetCoords()->GetBBY1(), 300);
    ExpectFitted(layout.get());

    // The block and its text survive a save: the line without words or box is left out of the
    // file, which the writer lists.
    const std::string saved = m_Files.Path("saved.xml");
    // ExpectSavedAlike cannot be used here: one line is missing from the saved file, so the layout
    // that comes back is not the same. The steps of saving, checking and reading are done one by
    // one instead.
    CMsXmlDocLayoutWriter writer(Provider().GetLatestValidator());
    ASSERT_TRUE(writer.WriteDocLayout(layout.get(), saved.c_str(), true))
        << writer.GetErrorMsg().toStdString();
    EXPECT_EQ(PageSaveCheck::XmllintErrors(saved), "");
    // The same reader reads the saved PAGE file, which also replaces the messages of the ALTO
    // read.
    std::unique_ptr<CDocumentLayout> copy(m_Reader.ReadDocLayout(saved.c_str()));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetRegionCount(), 2);
    EXPECT_EQ(Points(copy->GetRegion(0)->GetCoords()), "[100,100 399,100 399,139 100,139]");
    // The line that held this text is not in the file, so the region's own text has to carry it
    // through the save.
    EXPECT_EQ(Text(TextInfo(copy->GetRegion(0))->GetTextUnicode()), "Zeitung");
    EXPECT_EQ(Text(TextInfo(copy->GetRegion(1))->GetTextUnicode()), "Die neue Aus-\r\ngabe");
    // This line has words and is saved, and its text still holds neue, which none of its words
    // has.
    EXPECT_EQ(Text(TextInfo(copy->GetRegion(1))->GetTextLine(0)->GetTextUnicode()),
              "Die neue Aus-");
}

TEST_F(AltoTest, TextKeepsTheOrderOfTheFile)
{
    // Strings come in reading order: right-to-left words rightmost first, the words of a line
    // turned upright one above the other, none of them ordered by its left edge.
    std::unique_ptr<CDocumentLayout> layout = Read(WriteBlocks(
        "<TextBlock ID='hebrew' HPOS='100' VPOS='100' WIDTH='800' HEIGHT='50'><TextLine>"
        "<String CONTENT='שלום' HPOS='700' VPOS='100' WIDTH='200' HEIGHT='50'/><SP/>"
        "<String CONTENT='עולם' HPOS='400' VPOS='100' WIDTH='250' HEIGHT='50'/>"
        "</TextLine></TextBlock>"
        "<TextBlock ID='upright' HPOS='100' VPOS='200' WIDTH='60' HEIGHT='580' ROTATION='90'>"
        "<TextLine>"
        "<String CONTENT='one' HPOS='101' VPOS='600' WIDTH='50' HEIGHT='180'/>"
        "<String CONTENT='two' HPOS='102' VPOS='400' WIDTH='48' HEIGHT='180'/>"
        "<String CONTENT='three' HPOS='100' VPOS='200' WIDTH='50' HEIGHT='180'/>"
        "</TextLine></TextBlock>"));
    ASSERT_NE(layout, nullptr);
    // The first String starts at 700 and the second at 400. Ordering by the left edge would turn
    // the two words round.
    EXPECT_EQ(Text(TextInfo(layout->GetRegion(0))->GetTextUnicode()), "שלום עולם");
    // The left edges are 101, 102 and 100, so ordering by them would give "three one two". There
    // is no SP between these Strings, and the words are still parted by blanks.
    EXPECT_EQ(Text(TextInfo(layout->GetRegion(1))->GetTextUnicode()), "one two three");
    ExpectSavedAlike(layout.get());
}

TEST_F(AltoTest, StringsOutsideTheReadStructureAreTold)
{
    // Blocks stand in the print space, a margin or a composed block there; a block placed in
    // the page itself, or a line outside a block, is not read, and its words are not lost
    // silently.
    std::unique_ptr<CDocumentLayout> layout =
        Read(Write("<Description><MeasurementUnit>pixel</MeasurementUnit></Description>"
                   "<Layout><Page ID='p1' WIDTH='1000' HEIGHT='800'>"
                   "<TextBlock ID='loose' HPOS='10' VPOS='10' WIDTH='100' HEIGHT='20'><TextLine>"
                   "<String CONTENT='a' HPOS='10' VPOS='10' WIDTH='10' HEIGHT='20'/>"
                   "<String CONTENT='b' HPOS='30' VPOS='10' WIDTH='10' HEIGHT='20'/>"
                   "</TextLine></TextBlock>"
                   "<PrintSpace><TextLine>"
                   "<String CONTENT='c' HPOS='10' VPOS='50' WIDTH='10' HEIGHT='20'/></TextLine>"
                   "<TextBlock ID='read' HPOS='10' VPOS='100' WIDTH='100' HEIGHT='20'><TextLine>"
                   "<String CONTENT='d' HPOS='10' VPOS='100' WIDTH='10' HEIGHT='20'/>"
                   "<String CONTENT='e'/></TextLine></TextBlock>"
                   "</PrintSpace></Page></Layout>"));
    ASSERT_NE(layout, nullptr);
    // The words that were not read are told first, before the message about the format. The
    // message 30003 is for e, which stands in the right structure but has no position.
    EXPECT_EQ(Ids(), "30004 30001 30003");
    // The three are a and b in the block placed in the page itself, and c in a line that stands
    // directly in the print space.
    EXPECT_EQ(Description(30004), "3 word(s) of a page stand outside the structure that is read "
                                  "(a String in a TextLine, in a TextBlock, in the PrintSpace, a "
                                  "margin or a ComposedBlock there) and were not read.\n\n"
                                  "Document:\n"
                                      + m_Files.Path("page.alto.xml"));
    // The block loose gives no region, not even an empty one.
    ASSERT_EQ(layout->GetRegionCount(), 1);
    // Not having a position is no reason to lose e: it is no word, but it stays in the text of its
    // line and so of the block.
    EXPECT_EQ(Text(TextInfo(layout->GetRegion(0))->GetTextUnicode()), "d e");
}
