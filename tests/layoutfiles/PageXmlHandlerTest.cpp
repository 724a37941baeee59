// The PAGE handler on documents given as text, read without validation so that documents the
// schemas refuse can show how the handler copes with them.

#include "LayoutDump.h"

#include "foundation/MsXmlNode.h"
#include "foundation/MsXmlReader.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "geometry/RegionPointList.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "layout/RegionInfo.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"
#include "layoutfiles/PageXmlHandler.h"

#include "support/DiagnosticsCapture.h"
#include "support/TempFolder.h"
#include "support/TimeZone.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Ostrel;
using LayoutDump::Points;
using LayoutDump::Provider;
using LayoutDump::Text;

namespace {

// A PAGE document of the version with the page's content.
std::string
Doc(const std::string& content, const std::string& version = "2013-07-15",
    const std::string& page = R"(imageFilename="a.tif" imageWidth="100" imageHeight="100")")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PcGts "
           "xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/"
           + version + "\"><Page " + page + ">" + content + "</Page></PcGts>";
}

std::string Coords(const std::string& points)
{
    return "<Coords points=\"" + points + "\"/>";
}

// The corners lie well inside the default page of 100 by 100, so a region with this outline raises
// no out-of-bounds message.
const std::string BOX = Coords("10,10 20,10 20,20 10,20");

// A test calls Parse and then looks at the result through the accessors below, which go to the
// layout of the latest call. Each Parse drops the earlier layout and clears the messages, so
// pointers taken before a second Parse must be fetched again, and anything to be compared across
// two readings has to be copied out first.
class PageXmlHandlerTest : public ::testing::Test
{
protected:
    // Reads the document with a handler for the version; the layout stays for the test.
    bool Parse(const std::string& xml, const std::string& version = "2013-07-15")
    {
        // Both go before anything can fail, so a document that cannot be read leaves no layout or
        // message of the previous one behind. Layout() is then null, and Region() must not be
        // called, which is why tests put ASSERT_TRUE around Parse before they look at regions.
        m_Layout.reset();
        m_Messages.Clear();
        const std::string path = m_Files.Write("doc.xml", xml);
        CMsXmlReader reader(CUniString(path.c_str()));
        // Text that is not well-formed XML is reported as a test failure here, besides the false
        // result. Otherwise a test that expects the handler to refuse a document would also pass
        // on a typing mistake in its XML.
        xmlDocPtr document = reader.GetXmlDoc(false);
        if (!document) {
            ADD_FAILURE() << reader.GetParseError().toStdString();
            return false;
        }
        CMsXmlNode root(xmlDocGetRootElement(document), document);
        // The version comes from the argument and not from the namespace in the text. A test of an
        // older version therefore names it twice, once to Doc and once to Parse.
        CPageXmlHandler handler(CUniString(path.c_str()), &m_Messages,
                                Provider().GetVersionNumber(CUniString(version.c_str())),
                                &Provider());
        std::vector<CDocumentLayout*> layouts;
        const bool result = handler.ParseDocument(&root, &layouts);
        // The handler ends with this function, so the list is kept in the fixture for the tests.
        m_LeftOut = handler.GetLeftOutElements();
        // One layout is expected even when the handler returns false, as it does after an empty
        // date. The check is EXPECT and not ASSERT because ASSERT returns without a value, which a
        // function giving bool does not allow.
        EXPECT_EQ(layouts.size(), 1u);
        if (!layouts.empty())
            m_Layout.reset(layouts.front());
        // The handler's own verdict, handed on after the layout is stored, so a test can look at
        // what was read before a refusal too.
        return result;
    }

    CDocumentLayout* Layout() { return m_Layout.get(); }
    CLayoutRegion* Region(int index) { return m_Layout->GetRegion(index); }
    // Gives null when the region is not a text region, and Line() does not check for that. Inside
    // the fixture and its tests this member hides the LayoutDump function of the same name.
    CTextRegionInfo* Text(int index)
    {
        return dynamic_cast<CTextRegionInfo*>(Region(index)->GetRegionInfo());
    }
    CTextLine* Line(int region, int line) { return Text(region)->GetTextLine(line); }
    // Finds the first message with the id. Null means there is none, which tests use to show that
    // nothing was reported.
    CMessage* MessageOf(int id)
    {
        for (int i = 0; i < m_Messages.GetSize(); ++i)
            if (m_Messages.GetMessage(i)->m_Id == id)
                return m_Messages.GetMessage(i);
        return nullptr;
    }

    TestSupport::TempFolder m_Files;
    CMessages m_Messages;
    std::unique_ptr<CDocumentLayout> m_Layout;
    std::vector<std::pair<CUniString, int>> m_LeftOut;
};

// Dates are taken as UTC whatever the local zone; the zone here is five hours off UTC in winter
// and four in summer, so a local reading would show.
class PageXmlDateTest : public PageXmlHandlerTest
{
protected:
    // Builds a document with metadata but no Page. The default last change is 1391209200 in UTC;
    // read as New York winter time it would come out 18000 seconds later, and a July date 14400
    // seconds later, so the two dates cover both offsets.
    static std::string
    Metadata(const std::string& created,
             const std::string& lastChange = "<LastChange>2014-01-31T23:00:00</LastChange>")
    {
        return "<?xml version=\"1.0\"?><PcGts "
               "xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15\">"
               "<Metadata><Creator>c</Creator>"
               + created + lastChange + "</Metadata></PcGts>";
    }

private:
    // As a member the zone is in force before the test body starts and lasts until the fixture is
    // destroyed.
    TestSupport::TimeZone m_Zone{"America/New_York"};
};

} // namespace

// Covers how a date text becomes seconds since 1970, including the texts that give no date. None
// of these makes the reading fail; compare the empty date in the next test.
TEST_F(PageXmlDateTest, DatesAreReadAsUtcUnlessTheyNameAZone)
{
    // Midnight of 2013-07-15 is 1373846400, and 10:20:30 adds 37230, giving 1373883630. An offset
    // of +02:00 takes 7200 off, -05:30 adds 19800. A leading blank and the fraction of a second
    // make no difference, and the malformed "+2" and the too large "+15:00" leave the time as UTC.
    const struct
    {
        const char* text;
        // The value -1 stands for no usable date, which includes times before 1970. The zone
        // counts first: 01:00 at +02:00 is 3600 seconds before 1970 and gives -1, while 23:59:59
        // of the last day of 1969 at -01:00 is -1 + 3600 = 3599 and is kept.
        std::int64_t seconds;
    } cases[] = {
        {"2013-07-15T10:20:30", 1373883630},
        {"2013-07-15", 1373846400},
        // A zone after the seconds is applied; a malformed one is ignored.
        {"2013-07-15T10:20:30.250+02:00", 1373883630 - 7200},
        {"2013-07-15T10:20:30-05:30", 1373883630 + 19800},
        {" 2013-07-15T10:20:30Z", 1373883630},
        {"2013-07-15T10:20:30+2", 1373883630},
        {"2013-07-15T10:20:30+15:00", 1373883630},
        {"1970-01-01T01:00:00+02:00", -1},
        {"1969-12-31T23:59:59-01:00", 3599},
        {"abc", -1},
        {"1969-12-31T23:59:59", -1},
        {"99999999999-01-01T00:00:00", -1},
    };
    for (const auto& c : cases) {
        // Even "abc" must be read with success; the bad date only costs the date itself.
        ASSERT_TRUE(Parse(Metadata(std::string("<Created>") + c.text + "</Created>"))) << c.text;
        EXPECT_EQ(Layout()->GetCreated(), c.seconds) << c.text;
        // Checked in each round to show that an unusable creation date does not keep the element
        // after it from being read.
        EXPECT_EQ(Layout()->GetLastModified(), 1391209200) << c.text;
    }
}

// An empty element is treated more strictly than a malformed text: "abc" gives -1 and the reading
// goes on, but no text at all makes ParseDocument return false.
TEST_F(PageXmlDateTest, AnEmptyDateBreaksTheReadingOffWithAMessage)
{
    // The two cases write emptiness in both XML forms, the self-closed tag and the pair with
    // nothing between, and put it in either date element.
    const struct
    {
        std::string xml;
        const char* reason;
    } cases[] = {
        {Metadata("<Created/>"), "Bad XML element 'Created'"},
        {Metadata("<Created>2013-07-15T10:20:30</Created>", "<LastChange></LastChange>"),
         "Bad XML element 'LastChange'"},
    };
    for (const auto& c : cases) {
        // Made anew in each round, so the comparison below sees what this document printed and
        // nothing from the round before.
        TestSupport::DiagnosticsCapture printed;
        EXPECT_FALSE(Parse(c.xml)) << c.xml;
        EXPECT_EQ(printed.Error(), std::string(c.reason) + "\n");
        CMessage* message = MessageOf(CMessage::ID_READING_FAILED);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->m_Type, CMessage::TYPE_ERROR);
        // The reason is searched for and not compared whole, so the description may hold more than
        // the reason.
        EXPECT_NE(message->GetDescription().toStdString().find(c.reason), std::string::npos);
    }
}

// A root without a Page is still a readable document: no regions, no date and no message.
TEST_F(PageXmlHandlerTest, EmptyRootGivesOneEmptyLayout)
{
    ASSERT_TRUE(Parse("<PcGts xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15\" "
                      "pcGtsId=\"\"/>"));
    EXPECT_EQ(Layout()->GetRegionCount(), 0);
    // An empty document id stays empty; it is not replaced with a generated one, unlike the
    // missing id of a region.
    EXPECT_EQ(Layout()->GetGTSID().toStdString(), "");
    EXPECT_EQ(Layout()->GetCreated(), -1);
    EXPECT_EQ(m_Messages.GetSize(), 0);
}

// The file name starts with a letter outside ASCII to show that it comes back as the same UTF-8
// bytes.
TEST_F(PageXmlHandlerTest, PageAttributesAndAlternativeImages)
{
    ASSERT_TRUE(Parse(Doc(
        R"(<AlternativeImage filename="b.tif" comments="bin"/><AlternativeImage/>)", "2013-07-15",
        R"(imageFilename="Ωmega.tif" imageWidth="640" imageHeight="480" type="cover")"
        R"( custom="c")")));
    EXPECT_STREQ(Layout()->GetImageFileNameCol(), "Ωmega.tif");
    EXPECT_EQ(Layout()->GetWidth(), 640);
    EXPECT_EQ(Layout()->GetHeight(), 480);
    EXPECT_EQ(Layout()->GetPageType().toStdString(), "cover");
    EXPECT_EQ(Layout()->GetCustomField().toStdString(), "c");
    // The second AlternativeImage has no attributes at all and still makes an entry, with an empty
    // value, so the list keeps one entry for each element in the file.
    ASSERT_EQ(Layout()->GetAlternativeImages()->size(), 2u);
    // The entry's name is the same fixed text whatever the file says. The filename attribute
    // becomes the value and the comments attribute the description.
    CStringParameter* first = (*Layout()->GetAlternativeImages())[0];
    EXPECT_EQ(first->GetName().toStdString(), "Alternative Image");
    EXPECT_EQ(first->GetValue().toStdString(), "b.tif");
    EXPECT_EQ(first->GetDescription().toStdString(), "bin");
    EXPECT_EQ((*Layout()->GetAlternativeImages())[1]->GetValue().toStdString(), "");
}

// Shows which faults in a points attribute are tolerated and which stop the reading with a
// message.
TEST_F(PageXmlHandlerTest, PointsAttributeOf2013)
{
    // Points are divided by single blanks, and each needs a comma. Within a point a number ends at
    // the first character that does not belong to it, so "1a" is 1; a third number is dropped, a
    // missing y is 0 and 9999999999 is held at 2147483647. A blank at the end, two blanks in a row
    // or an empty attribute leave a point with nothing in it, and "10;20" has no comma, so these
    // are refused.
    const struct
    {
        const char* points;
        const char* outline; // null: "Missing coord point"
    } cases[] = {
        {"10,20 30,20 30,40", "[10,20 30,20 30,40]"},
        {"10,20,99 5,6", "[10,20 5,6]"},
        {"1a,2 -3,+4", "[1,2 -3,4]"},
        {"-5,0 7,-8", "[-5,0 7,-8]"},
        {"123456789,1 9999999999,2", "[123456789,1 2147483647,2]"},
        {"10,20 30,", "[10,20 30,0]"},
        {"10,20 30,40 ", nullptr},
        {"10,20  30,40", nullptr},
        {"", nullptr},
        {"10;20", nullptr},
    };
    for (const auto& c : cases) {
        TestSupport::DiagnosticsCapture printed;
        const bool read = Parse(Doc("<Border>" + Coords(c.points) + "</Border>"));
        const std::string error = printed.Error();
        if (c.outline) {
            ASSERT_TRUE(read) << c.points;
            // Negative coordinates such as -5,0 are kept as written. Lying off the page is a
            // matter for a warning and does not make the outline unreadable.
            EXPECT_EQ(Points(Layout()->GetBorder()), c.outline) << c.points;
        } else {
            EXPECT_FALSE(read) << c.points;
            // A border has no id, so the message names the element alone. For a region the id
            // follows in quotes, as the next test shows.
            EXPECT_EQ(error, "Missing coord point in the outline of Border, line 2\n") << c.points;
        }
    }
}

// In these three versions an outline is made of Point elements, and from 2013 on of the points
// attribute. Here both are written with different coordinates, so the outline shows which of the
// two was used.
TEST_F(PageXmlHandlerTest, PointChildrenOfOlderVersions)
{
    const std::string points =
        R"(<Coords points="1,1 2,2"><Point x="1" y="2"/><Other/><Point x="3" y="4"/></Coords>)";
    for (const char* version : {"2009-03-16", "2010-01-12", "2010-03-19"}) {
        ASSERT_TRUE(Parse(
            Doc("<Border>" + points + "</Border><PrintSpace>" + Coords("5,5 6,6") + "</PrintSpace>",
                version),
            version));
        EXPECT_EQ(Points(Layout()->GetBorder()), "[1,2 3,4]") << version;
        // Coords without a Point child gives an empty outline and no failure, although its points
        // attribute is filled. An empty points attribute of 2013, by contrast, is refused.
        EXPECT_EQ(Points(Layout()->GetPrintSpace()), "[]") << version;
    }
    // The same Coords element read as 2013: now the attribute counts and the Point children are
    // passed over.
    ASSERT_TRUE(Parse(Doc("<Border>" + points + "</Border>")));
    EXPECT_EQ(Points(Layout()->GetBorder()), "[1,1 2,2]");

    TestSupport::DiagnosticsCapture printed;
    // A Point that lacks its y is refused here, while the attribute form reads "30," as 30,0.
    EXPECT_FALSE(Parse(
        Doc(R"(<TextRegion id="t"><Coords><Point x="1"/></Coords></TextRegion>)", "2010-03-19"),
        "2010-03-19"));
    EXPECT_EQ(printed.Error(), "Missing coord point in the outline of TextRegion \"t\", line 2\n");
}

// Two rules in one document: a second Border replaces the first, and within an element a second
// Coords replaces the one before it. Nothing is joined, so of three outlines the last remains.
TEST_F(PageXmlHandlerTest, LastOutlineWins)
{
    ASSERT_TRUE(Parse(Doc("<Border>" + Coords("1,1 2,2") + "</Border><Border>" + Coords("3,3 4,4")
                          + Coords("5,5 6,6") + "</Border>")));
    EXPECT_EQ(Points(Layout()->GetBorder()), "[5,5 6,6]");
}

TEST_F(PageXmlHandlerTest, RegionElementsGiveTheirTypes)
{
    // In alphabetical order, so that the regions are seen to keep the document's order; a map
    // region is not read.
    const struct
    {
        const char* element;
        int type;
    } cases[] = {
        {"AdvertRegion", CLayoutRegion::TYPE_ADVERT},
        {"ChartRegion", CLayoutRegion::TYPE_CHART},
        {"ChemRegion", CLayoutRegion::TYPE_CHEM},
        {"FrameRegion", CLayoutRegion::TYPE_GRAPHIC},
        {"GraphicRegion", CLayoutRegion::TYPE_GRAPHIC},
        {"ImageRegion", CLayoutRegion::TYPE_IMAGE},
        {"LineDrawingRegion", CLayoutRegion::TYPE_LINEART},
        {"MathsRegion", CLayoutRegion::TYPE_MATHS},
        {"MusicRegion", CLayoutRegion::TYPE_MUSIC},
        {"NoiseRegion", CLayoutRegion::TYPE_NOISE},
        {"SeparatorRegion", CLayoutRegion::TYPE_SEPARATOR},
        {"TableRegion", CLayoutRegion::TYPE_TABLE},
        {"TextRegion", CLayoutRegion::TYPE_TEXT},
        {"UnknownRegion", CLayoutRegion::TYPE_UNKNOWN},
    };
    // Each region's id is its element name, so one comparison by index shows both that the region
    // was read and that it stands in the document's order.
    std::string content;
    for (const auto& c : cases)
        content += std::string("<") + c.element + " id=\"" + c.element + "\">" + BOX + "</"
                   + c.element + ">";
    content += "<MapRegion id=\"map\">" + BOX + "</MapRegion>";
    ASSERT_TRUE(Parse(Doc(content)));
    // The table has 14 entries. A fifteenth region would mean that the map region, which comes
    // last in the content, had been taken in.
    ASSERT_EQ(Layout()->GetRegionCount(), 14);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(Region(i)->GetId().toStdString(), cases[i].element);
        EXPECT_EQ(Region(i)->GetType(), cases[i].type) << cases[i].element;
        EXPECT_EQ(Points(Region(i)->GetCoords()), "[10,10 20,10 20,20 10,20]");
        EXPECT_FALSE(Region(i)->IsTemporary());
    }
    // A FrameRegion becomes a graphic region, so its type alone does not tell it from a
    // GraphicRegion. Its info must be that of a graphic, with the attributes it was not given left
    // unset. Index 3 is its place in the table, 13 that of UnknownRegion.
    auto* frame = dynamic_cast<CGraphicRegionInfo*>(Region(3)->GetRegionInfo());
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsTypeSet());
    EXPECT_FALSE(frame->IsEmbeddedTextSet());
    EXPECT_NE(dynamic_cast<CUnknownRegionInfo*>(Region(13)->GetRegionInfo()), nullptr);
    // Passing over the map region raises no message.
    EXPECT_EQ(m_Messages.GetSize(), 0);
}

// For an attribute the file leaves out, the getter gives a default and the matching Is...Set tells
// that it was absent. Callers need both to tell a written 0 from none.
TEST_F(PageXmlHandlerTest, RegionAttributesAreReadWhenPresent)
{
    ASSERT_TRUE(Parse(
        Doc(R"(<TableRegion id="t" rows="3" lineSeparators="1" custom="cu" comments="co">)" + BOX
            + R"(</TableRegion>)"
              R"(<ImageRegion id="i" embText="1" colourDepth="bitonal" orientation="-2.5">)"
            + BOX + R"(</ImageRegion><ChartRegion id="c" embText="0" numColours="x7" type="pie">)"
            + BOX + "</ChartRegion>")));
    auto* table = dynamic_cast<CTableRegionInfo*>(Region(0)->GetRegionInfo());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetRows(), 3);
    EXPECT_TRUE(table->IsRowsSet());
    EXPECT_FALSE(table->IsColumnsSet());
    // The 0 is the default of an unset value here; the line before it shows that no number of
    // columns was given.
    EXPECT_EQ(table->GetColumns(), 0);
    EXPECT_TRUE(table->GetLineSeparators());
    EXPECT_FALSE(table->IsBgColourSet());
    EXPECT_EQ(Region(0)->GetCustomField().toStdString(), "cu");
    EXPECT_EQ(Region(0)->GetComments().toStdString(), "co");

    auto* image = dynamic_cast<CImageRegionInfo*>(Region(1)->GetRegionInfo());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->GetEmbeddedText());
    EXPECT_TRUE(image->IsEmbeddedTextSet());
    EXPECT_EQ(image->GetColourDepth().toStdString(), "bitonal");
    EXPECT_DOUBLE_EQ(image->GetOrientation(), -2.5);
    EXPECT_FALSE(Region(1)->IsCustomFieldSet());

    auto* chart = dynamic_cast<CChartRegionInfo*>(Region(2)->GetRegionInfo());
    ASSERT_NE(chart, nullptr);
    // A written "0" gives false but counts as set, unlike an attribute that is not there.
    EXPECT_FALSE(chart->GetEmbeddedText());
    EXPECT_TRUE(chart->IsEmbeddedTextSet());
    // A number that does not start with a digit, as "x7", is read as 0 and does not stop the
    // reading.
    EXPECT_EQ(chart->GetNumberOfColours(), 0);
    EXPECT_EQ(chart->GetType().toStdString(), "pie");
}

// The layout counts the outermost regions alone, so four nested regions give a count of 1. Each
// inner one is reached through its parent, down the chain of frame, text, table and graphic.
TEST_F(PageXmlHandlerTest, NestedRegionsBelongToTheirParents)
{
    ASSERT_TRUE(Parse(Doc("<FrameRegion id=\"f\">" + BOX + "<TextRegion id=\"t\">" + BOX
                          + "<TableRegion id=\"tab\">" + BOX + "<GraphicRegion id=\"g\">" + BOX
                          + "</GraphicRegion></TableRegion></TextRegion></FrameRegion>")));
    ASSERT_EQ(Layout()->GetRegionCount(), 1);
    CLayoutRegion* frame = Region(0);
    EXPECT_EQ(frame->GetType(), CLayoutRegion::TYPE_GRAPHIC);
    ASSERT_EQ(frame->GetRegionCount(), 1);
    CLayoutRegion* text = frame->GetRegion(0);
    EXPECT_EQ(text->GetType(), CLayoutRegion::TYPE_TEXT);
    ASSERT_EQ(text->GetRegionCount(), 1);
    ASSERT_EQ(text->GetRegion(0)->GetRegionCount(), 1);
    EXPECT_EQ(text->GetRegion(0)->GetRegion(0)->GetId().toStdString(), "g");
}

// The document id and the region ids share one register, so a region called "p" clashes with the
// pcGtsId "p" just as two regions called "x1" clash with each other.
TEST_F(PageXmlHandlerTest, IdentifiersMissingOrClashing)
{
    ASSERT_TRUE(Parse(
        "<PcGts xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15\" pcGtsId=\"p\">"
        "<Page imageWidth=\"100\" imageHeight=\"100\"><ImageRegion>"
        + BOX + "</ImageRegion><ImageRegion id=\"x1\">" + BOX
        + "</ImageRegion><ImageRegion id=\"x1\">" + BOX + "</ImageRegion><ImageRegion id=\"p\">"
        + BOX + "</ImageRegion></Page></PcGts>"));
    ASSERT_EQ(Layout()->GetRegionCount(), 4);
    // A region without an id gets one. That is not a rename, so it does not appear in the message
    // checked below.
    const CUniString generated = Region(0)->GetId();
    EXPECT_FALSE(generated.isEmpty());
    EXPECT_EQ(Region(1)->GetId().toStdString(), "x1");
    // The first object with an id keeps it and the later one is renamed. The new ids are taken
    // from the layout for the expected text, so the test does not depend on how ids are made up.
    const std::string second = Region(2)->GetId().toStdString();
    const std::string fourth = Region(3)->GetId().toStdString();
    EXPECT_NE(second, "x1");
    EXPECT_NE(fourth, "p");
    CMessage* message = MessageOf(CMessage::ID_IDS_NOT_UNIQUE);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetCaption().toStdString(), "IDs not unique");
    // One line for each rename, in the order in which the clashes were met.
    EXPECT_EQ(message->GetDescription().toStdString(),
              "Some IDs of the document were not unique:\n\nx1 changed to " + second
                  + "\np changed to " + fourth + "\n");
}

// Lines, words and glyphs read from a file get the ids, the renames of clashing ids and the ids
// given out afterwards that making them one by one through the layout gives.
TEST_F(PageXmlHandlerTest, TextObjectIdsAsTheLayoutGivesThem)
{
    using Line =
        std::pair<std::string, std::vector<std::pair<std::string, std::vector<std::string>>>>;
    // The second id, r1, is the one the register would give the first line itself.
    const std::vector<Line> lines = {
        {"r1", {{"w", {"g", "w", "r5"}}}},
        {"l", {{"r1", {"g"}}, {"t", {"l", "g2"}}}},
        {"l", {{"w", {}}, {"", {"g2"}}}},
    };
    // The file is written from the same table that fills the reference layout below, so both sides
    // see the same ids in the same order. Within this test the alias Line hides the fixture's
    // function of that name, so the lines are reached through the region info.
    std::string xml = "<TextRegion id=\"t\">" + BOX;
    for (const Line& line : lines) {
        xml += "<TextLine id=\"" + line.first + "\">" + BOX;
        for (const auto& word : line.second) {
            // An empty id in the table means a word with no id attribute. Writing id="" would test
            // something else.
            xml += "<Word" + (word.first.empty() ? "" : " id=\"" + word.first + "\"") + ">" + BOX;
            for (const std::string& glyph : word.second)
                xml += "<Glyph id=\"" + glyph + "\">" + BOX + "</Glyph>";
            xml += "</Word>";
        }
        xml += "</TextLine>";
    }
    ASSERT_TRUE(Parse(Doc(xml + "</TextRegion>")));

    // The reader keeps the ids it gives out from those of the file, which it reserves first.
    CDocumentLayout reference;
    // These are the seven different ids in the table, with the region's own. An id added to the
    // table has to be added here and in the check near the end, or the reference would be free to
    // give it out.
    for (const char* id : {"t", "r1", "l", "w", "g", "g2", "r5"})
        reference.GetIdRegister()->ReserveId(CUniString(id));
    // From here the order of the calls matters, since the register hands out and renames ids in
    // the order of the requests. Region, line, word and glyph are made and named in the order in
    // which they stand in the file.
    auto* region = new CLayoutRegion(&reference, false);
    region->SetId(CUniString("t"), true);
    region->SetRegionType(CLayoutRegion::TYPE_TEXT);
    auto* info = new CTextRegionInfo(&reference, region, false);
    for (const Line& line : lines) {
        CTextLine* made = info->AddTextLine();
        made->SetId(CUniString(line.first.c_str()), true);
        for (const auto& word : line.second) {
            CWord* madeWord = made->AddWord();
            // For the word without an id this sets an empty one, matching what the reader leaves
            // in such a word.
            madeWord->SetId(CUniString(word.first.c_str()), true);
            for (const std::string& glyph : word.second)
                madeWord->AddGlyph()->SetId(CUniString(glyph.c_str()), true);
        }
    }
    // The info is attached after its lines are filled, and the region joins the layout last, as
    // the reader adds a region once it is read.
    region->SetRegionInfo(info);
    reference.AddRegion(region);
    // The reservation covers only the making of the file's objects. It has to end before the
    // registers are compared, because the checks below ask for ids given out afterwards.
    reference.GetIdRegister()->ReleaseReservedIds();

    // Lists the ids depth first: a line, then its words, each followed by its glyphs. An id given
    // to the wrong object therefore shows, even when the two sets of ids are equal.
    const auto ids = [](CTextRegionInfo* text) {
        std::vector<std::string> all;
        for (int l = 0; l < text->GetTextLineCount(); ++l) {
            CTextLine* line = text->GetTextLine(l);
            all.push_back(line->GetId().toStdString());
            for (int w = 0; w < line->GetWordCount(); ++w) {
                CWord* word = line->GetWord(w);
                all.push_back(word->GetId().toStdString());
                for (int g = 0; g < word->GetGlyphCount(); ++g)
                    all.push_back(word->GetGlyph(g)->GetId().toStdString());
            }
        }
        return all;
    };
    EXPECT_EQ(ids(Text(0)), ids(info));
    CIdRegister<void*>* read = Layout()->GetIdRegister();
    CIdRegister<void*>* made = reference.GetIdRegister();
    // Makes sure that the table does produce clashes; otherwise two empty lists of renames would
    // compare equal and show nothing.
    EXPECT_TRUE(read->HasCollisions());
    EXPECT_EQ(read->GetCollisions().toStdString(), made->GetCollisions().toStdString());
    for (const char* id : {"t", "r1", "l", "w", "g", "g2", "r5"})
        EXPECT_EQ(read->HasId(CUniString(id)), made->HasId(CUniString(id))) << id;
    // Asked twice on purpose. Registers may agree on the next id and still differ in their state,
    // which the second request would bring out.
    EXPECT_EQ(read->GetValidId().toStdString(), made->GetValidId().toStdString());
    EXPECT_EQ(read->GetValidId().toStdString(), made->GetValidId().toStdString());
}

// On an image region the suffix has no special meaning: the id stays as written, the region keeps
// its type and the region after it is read as usual.
TEST_F(PageXmlHandlerTest, TemporarySuffixOnOtherElementsIsAnOrdinaryId)
{
    // Built from the constant, so the test holds whatever the suffix is.
    const std::string id = "img" + CUniString(CRegion::TEMP_ID_SUFFIX).toStdString();
    ASSERT_TRUE(Parse(Doc("<ImageRegion id=\"" + id + "\">" + BOX
                          + "</ImageRegion><GraphicRegion id=\"g\">" + BOX + "</GraphicRegion>")));
    ASSERT_EQ(Layout()->GetRegionCount(), 2);
    EXPECT_EQ(Region(0)->GetId().toStdString(), id);
    EXPECT_EQ(Region(0)->GetType(), CLayoutRegion::TYPE_IMAGE);
    EXPECT_EQ(Region(1)->GetType(), CLayoutRegion::TYPE_GRAPHIC);
}

// A temporary word sits in an ordinary line, a temporary line in an ordinary region, and the
// temporary region comes last. The reader must fill the layout's own temporary objects with their
// content and not make ordinary objects under those ids.
TEST_F(PageXmlHandlerTest, TemporaryObjectsAreReadIntoTheLayoutsOwn)
{
    const std::string suffix = CUniString(CRegion::TEMP_ID_SUFFIX).toStdString();
    // The glyph directly under the temporary region has no place there; it is in the document to
    // show that it does not disturb the reading.
    ASSERT_TRUE(Parse(Doc("<TextRegion id=\"t1\">" + BOX + "<TextLine id=\"l1\">" + BOX
                          + "<Word id=\"tempWord" + suffix + "\">" + BOX + "<Glyph id=\"g1\">" + BOX
                          + "</Glyph></Word></TextLine><TextLine id=\"tempLine" + suffix + "\">"
                          + BOX + "<Word id=\"w1\">" + BOX
                          + "</Word></TextLine></TextRegion><TextRegion id=\"tempReg" + suffix
                          + "\" custom=\"c\">" + BOX + "<TextLine id=\"l2\">" + BOX
                          + "</TextLine><Glyph id=\"x\"/></TextRegion>")));
    // The temporary objects were made when the first region's line met the temporary word, so
    // the temporary region comes before that region, which is added once it is read.
    CLayoutRegion* temporary = Layout()->GetTempTextRegion();
    ASSERT_EQ(Layout()->GetRegionCount(), 2);
    EXPECT_EQ(Region(0), temporary);
    EXPECT_EQ(Region(1)->GetId().toStdString(), "t1");
    EXPECT_EQ(temporary->GetCustomField().toStdString(), "c");
    // The temporary region already existed when its element was reached, so its outline and custom
    // field were put on the existing object.
    EXPECT_EQ(Points(temporary->GetCoords()), "[10,10 20,10 20,20 10,20]");

    // The ordinary line lost its temporary word to the layout's, the ordinary region its
    // temporary line.
    ASSERT_EQ(Text(1)->GetTextLineCount(), 1);
    EXPECT_EQ(Line(1, 0)->GetWordCount(), 0);
    CWord* word = Layout()->GetTempWord();
    ASSERT_EQ(word->GetGlyphCount(), 1);
    EXPECT_EQ(word->GetGlyph(0)->GetId().toStdString(), "g1");
    EXPECT_EQ(Points(word->GetCoords()), "[10,10 20,10 20,20 10,20]");

    // The temporary line entered the temporary region when both were made, before l2 was read, so
    // it stands first.
    ASSERT_EQ(Text(0)->GetTextLineCount(), 2);
    EXPECT_EQ(Text(0)->GetTextLine(0), Layout()->GetTempTextLine());
    EXPECT_EQ(Text(0)->GetTextLine(1)->GetId().toStdString(), "l2");
    // For the same reason the temporary word holds place 0 in the temporary line and w1 comes
    // after it.
    ASSERT_EQ(Layout()->GetTempTextLine()->GetWordCount(), 2);
    EXPECT_EQ(Layout()->GetTempTextLine()->GetWord(1)->GetId().toStdString(), "w1");
    // The temporary ids stand both in the file and on the layout's own objects. Meeting them again
    // must not count as a clash.
    EXPECT_EQ(MessageOf(CMessage::ID_IDS_NOT_UNIQUE), nullptr);
}

// A page saved with objects in the temporary holders reads back in the order it was written.
TEST_F(PageXmlHandlerTest, TemporaryHoldersKeepTheirPlaceAmongTheObjectsBeforeThem)
{
    // Unlike the document of the test before, this one nests the temporary objects in each other
    // and places them after their ordinary neighbours.
    const std::string suffix = CUniString(CRegion::TEMP_ID_SUFFIX).toStdString();
    ASSERT_TRUE(
        Parse(Doc("<TextRegion id=\"tempReg" + suffix + "\">" + BOX + "<TextLine id=\"l2\">" + BOX
                  + "</TextLine><TextLine id=\"tempLine" + suffix + "\">" + BOX + "<Word id=\"w1\">"
                  + BOX + "</Word><Word id=\"tempWord" + suffix + "\">" + BOX + "<Glyph id=\"g1\">"
                  + BOX + "</Glyph></Word></TextLine></TextRegion>")));
    // The ordinary line l2 was read before the temporary line was needed, so it stays ahead of it;
    // w1 stays ahead of the temporary word in the same way. Placing the holders first would change
    // the order at each save and reading.
    ASSERT_EQ(Text(0)->GetTextLineCount(), 2);
    EXPECT_EQ(Text(0)->GetTextLine(0)->GetId().toStdString(), "l2");
    CTextLine* holder = Layout()->GetTempTextLine();
    EXPECT_EQ(Text(0)->GetTextLine(1), holder);
    ASSERT_EQ(holder->GetWordCount(), 2);
    EXPECT_EQ(holder->GetWord(0)->GetId().toStdString(), "w1");
    EXPECT_EQ(holder->GetWord(1), Layout()->GetTempWord());
    EXPECT_EQ(Layout()->GetTempWord()->GetGlyphCount(), 1);
}

// Checks which outlines are compared with the page, the order in which they are listed, and what
// happens on a page without a size.
TEST_F(PageXmlHandlerTest, OutlinesOutsideThePageAreListed)
{
    // On a page of 100 by 100 the coordinates run from 0 to 99. So "in" with 99,99 fits, while x =
    // 100 in "out", y = 100 in the line and the values of -1 in the nested region and the glyph do
    // not. The region "none" has no outline and is not listed.
    ASSERT_TRUE(Parse(Doc(
        R"(<Border>)" + Coords("0,0 100,0") + R"(</Border><ImageRegion id="in">)"
        + Coords("0,0 99,99") + R"(</ImageRegion><ImageRegion id="out">)" + Coords("0,0 100,5")
        + R"(</ImageRegion><ImageRegion id="none"/><TextRegion id="t">)" + Coords("0,0 1,1")
        + R"(<TextRegion id="nested">)" + Coords("0,-1 1,1") + R"(</TextRegion><TextLine id="l">)"
        + Coords("5,5 5,100") + R"(<Word id="w">)" + Coords("1,1 2,2") + R"(<Glyph id="g">)"
        + Coords("-1,1 2,2") + "</Glyph></Word></TextLine></TextRegion>")));
    CMessage* message = MessageOf(CMessage::ID_POLYGON_OUT_OF_BOUNDS);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->m_Type, CMessage::TYPE_WARNING);
    EXPECT_EQ(message->GetCaption().toStdString(), "Polygon out of bounds");
    const std::string path = m_Files.Path("doc.xml");
    // The border stands first in the document but is listed last, after the regions and text
    // objects, and by a fixed word because it has no id.
    EXPECT_EQ(message->GetDescription().toStdString(),
              "One or more regions lie not completely within the document boundaries:\n\nout, "
              "nested, l, g, "
              "BORDER\n\nDocument:\n"
                  + path);

    // Without size attributes the width stays -1, so even an outline starting at 0,0 counts as
    // outside and the region is listed.
    ASSERT_TRUE(Parse(
        Doc("<ImageRegion id=\"a\">" + Coords("0,0 1,1") + "</ImageRegion>", "2013-07-15", "")));
    EXPECT_EQ(Layout()->GetWidth(), -1);
    ASSERT_NE(MessageOf(CMessage::ID_POLYGON_OUT_OF_BOUNDS), nullptr);
    EXPECT_NE(MessageOf(CMessage::ID_POLYGON_OUT_OF_BOUNDS)
                  ->GetDescription()
                  .toStdString()
                  .find(":\n\na\n\n"),
              std::string::npos);
}

// The baseline runs to x = 500 on a page 100 wide, yet baselines take no part in the check. The
// glyph's outline touches 99,99, the last point that still fits.
TEST_F(PageXmlHandlerTest, APointOffThePageOnlyInABaselineWarnsOfNothing)
{
    ASSERT_TRUE(
        Parse(Doc(R"(<TextRegion id="t">)" + BOX + R"(<TextLine id="l">)" + BOX
                  + R"(<Baseline points="0,5 500,5"/><Word id="w">)" + BOX + R"(<Glyph id="g">)"
                  + Coords("0,0 99,99") + "</Glyph></Word></TextLine></TextRegion>")));
    // Shows that the page size was read, so that 500 really lies off the page the outlines were
    // checked against.
    EXPECT_EQ(Layout()->GetWidth(), 100);
    EXPECT_EQ(MessageOf(CMessage::ID_POLYGON_OUT_OF_BOUNDS), nullptr);
}

// Elements the layout does not keep are counted wherever they sit, also deep inside lines, words
// and glyphs whose own elements were all read, and also when they hold nothing.
TEST_F(PageXmlHandlerTest, ElementsNotReadAreCountedAtEveryDepth)
{
    // This glyph holds one unknown element next to its text and another inside the TextEquiv, so
    // the count has to reach below the glyph itself.
    const std::string glyph = R"(<Glyph id="g1">)" + BOX
                              + R"(<Extra a="1"/><TextEquiv><Unicode>x</Unicode>)"
                                R"(<Other>y</Other></TextEquiv></Glyph>)";
    const std::string whole =
        R"(<Glyph id="g2">)" + BOX + "<TextEquiv><Unicode>z</Unicode></TextEquiv></Glyph>";
    ASSERT_TRUE(Parse(Doc(R"(<TextRegion id="t">)" + BOX + R"(<TextLine id="l">)" + BOX
                          + R"(<Word id="w1">)" + BOX + glyph + whole
                          + R"(<Extra><Inner b="1"/></Extra></Word><Word id="w2">)" + BOX + whole
                          + "</Word><Empty><Empty/></Empty></TextLine></TextRegion>")));
    // The entries come in the order in which each name was first met. Extra is 2, once in g1 and
    // once in w1. The Inner inside the second Extra has no entry of its own, since its parent is
    // already left out as a whole.
    ASSERT_EQ(m_LeftOut.size(), 3u);
    EXPECT_EQ(m_LeftOut[0].first.toStdString(), "Extra");
    EXPECT_EQ(m_LeftOut[0].second, 2);
    EXPECT_EQ(m_LeftOut[1].first.toStdString(), "Other");
    EXPECT_EQ(m_LeftOut[1].second, 1);
    EXPECT_EQ(m_LeftOut[2].first.toStdString(), "Empty");
    // An Empty inside an Empty adds nothing either: the outer one counts once.
    EXPECT_EQ(m_LeftOut[2].second, 1);

    // Read whole, nothing is left out.
    ASSERT_TRUE(
        Parse(Doc(R"(<TextRegion id="t">)" + BOX + R"(<TextLine id="l">)" + BOX
                  + R"(<Word id="w1">)" + BOX + whole + "</Word></TextLine></TextRegion>")));
    // The second reading starts from an empty list, because Parse makes a new handler each time.
    EXPECT_TRUE(m_LeftOut.empty());
}

// Equal short texts share one string: changing one object's text must leave the others'.
TEST_F(PageXmlHandlerTest, EqualGlyphTextsStayTheirOwn)
{
    // Makes a glyph with the given id and text, so that the word below can hold equal texts under
    // different ids.
    const auto glyph = [](const std::string& id, const std::string& text) {
        return R"(<Glyph id=")" + id + R"(">)" + BOX + "<TextEquiv><Unicode>" + text
               + "</Unicode></TextEquiv></Glyph>";
    };
    // Up to eight bytes of UTF-8 ("Straße1") a text is shared, from nine on not.
    ASSERT_TRUE(Parse(Doc(R"(<TextRegion id="t">)" + BOX + R"(<TextLine id="l">)" + BOX
                          + R"(<Word id="w">)" + BOX + glyph("g1", "é") + glyph("g2", "é")
                          + glyph("g3", "fl") + glyph("g4", "Straße1") + glyph("g5", "Straße12")
                          + "</Word></TextLine></TextRegion>")));
    CWord* word = Line(0, 0)->GetWord(0);
    ASSERT_EQ(word->GetGlyphCount(), 5);
    const char* texts[] = {"é", "é", "fl", "Straße1", "Straße12"};
    // First all texts are checked as read, on both sides of the length limit, so that sharing has
    // not mixed them up.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(word->GetGlyph(i)->GetTextUnicode(), CUniString(texts[i])) << i;

    // g1 and g2 were read with the same short text. If the change were made in the string they
    // share, g2 would now read "e" as well.
    word->GetGlyph(0)->SetTextUnicode("e");
    EXPECT_EQ(word->GetGlyph(1)->GetTextUnicode(), CUniString("é"));
}

// Version 2010-03-19 writes the font attributes on the region, 2013 in a TextStyle child. Both
// must give the same model, so one document is written in each form and the results are compared.
TEST_F(PageXmlHandlerTest, TextRegionAttributesOnTheRegionOrInTextStyle)
{
    ASSERT_TRUE(Parse(Doc(R"(<TextRegion id="t" fontSize="11.5" kerning="3" bgColour="red")"
                          R"( readingDirection="right-to-left" indented="1">)"
                              + BOX + "</TextRegion>",
                          "2010-03-19"),
                      "2010-03-19"));
    // Kept as strings, because the second Parse below destroys the layout they come from.
    const std::string old = LayoutDump::Content(Text(0));
    EXPECT_TRUE(Text(0)->GetIndented());
    EXPECT_EQ(Text(0)->GetReadingDirection().toStdString(), "right-to-left");
    const std::string oldAttributes = LayoutDump::Map(Region(0)->GetParameters());

    // Reading direction and indentation stay on the region in both forms. The "1" of the first
    // document and the "true" of this one must come out as the same value.
    ASSERT_TRUE(
        Parse(Doc(R"(<TextRegion id="t" readingDirection="right-to-left" indented="true">)" + BOX
                  + R"(<TextStyle fontSize="11.5" kerning="3" bgColour="red"/></TextRegion>)")));
    EXPECT_EQ(LayoutDump::Content(Text(0)), old);
    EXPECT_EQ(LayoutDump::Map(Region(0)->GetParameters()), oldAttributes);
    EXPECT_DOUBLE_EQ(Text(0)->GetFontSize(), 11.5);
    EXPECT_EQ(Text(0)->GetKerning(), 3);
    EXPECT_EQ(Text(0)->GetBgColour().toStdString(), "red");
    // Giving a background colour does not make the text colour count as set.
    EXPECT_FALSE(Text(0)->IsTextColourSet());
}

// Two TextStyle elements on one line are not merged: the second starts from a clean font style.
TEST_F(PageXmlHandlerTest, TextStyleResetsTheFontStyle)
{
    ASSERT_TRUE(Parse(Doc(R"(<TextRegion id="t">)" + BOX + R"(<TextLine id="l">)" + BOX
                          + R"(<TextStyle bold="true" underlined="true"/>)"
                            R"(<TextStyle italic="true" smallCaps="false"/></TextLine>)"
                          + R"(<TextLine id="m">)" + BOX
                          + R"(<TextStyle italic="1"/></TextLine></TextRegion>)")));
    CFontStyle* style = Line(0, 0)->GetFontStyle();
    EXPECT_TRUE(style->m_Italic.GetValue());
    EXPECT_TRUE(style->m_Italic.IsSet());
    // Written as "false", small caps is off but set. Bold, which only the first TextStyle gave, is
    // neither on nor set, so nothing of the first element remains.
    EXPECT_FALSE(style->m_SmallCaps.GetValue());
    EXPECT_TRUE(style->m_SmallCaps.IsSet());
    EXPECT_FALSE(style->m_Bold.GetValue());
    EXPECT_FALSE(style->m_Bold.IsSet());
    EXPECT_FALSE(style->m_Underlined.IsSet());
    EXPECT_TRUE(Line(0, 1)->GetFontStyle()->m_Italic.GetValue());
}

// One document with text on the region, a line, a word and a glyph, to show that each level keeps
// its own and that text does not move up or down between them.
TEST_F(PageXmlHandlerTest, TextContentAtEveryLevel)
{
    ASSERT_TRUE(Parse(
        Doc(R"(<TextRegion id="t">)" + BOX + R"(<TextEquiv><Unicode>region</Unicode></TextEquiv>)"
            + R"(<TextLine id="l">)" + BOX + R"(<Baseline points="10,18 20,18"/>)"
            + R"(<TextEquiv conf="0.3"><Unicode>first</Unicode></TextEquiv>)" + R"(<Word>)" + BOX
            + R"(<Glyph id="g" ligature="1" symbol="false">)" + BOX
            + R"(<TextStyle kerning="4" fontSize="9"/><TextEquiv><PlainText>x</PlainText>)"
              R"(<Unicode>ẋ</Unicode></TextEquiv></Glyph>)"
            + R"(<TextEquiv conf="0.75"><PlainText>w</PlainText><Unicode/></TextEquiv></Word>)"
            + R"(<TextEquiv conf="2"><PlainText>p</PlainText><Unicode>second</Unicode><Unicode>)"
              R"(</Unicode></TextEquiv>)"
            + R"(</TextLine></TextRegion>)")));
    EXPECT_EQ(Text(0)->GetTextUnicode().toStdString(), "region");
    CTextLine* line = Line(0, 0);
    // Of two elements without index the first holds the text.
    EXPECT_EQ(line->GetTextUnicode().toStdString(), "first");
    // The second TextEquiv has a PlainText and a confidence of 2. Neither may fill the gaps of the
    // first: the plain text stays unset and the confidence stays 0.3.
    EXPECT_FALSE(line->IsTextPlainSet());
    EXPECT_DOUBLE_EQ(line->GetTextConfidence(), 0.3);
    EXPECT_EQ(Points(line->GetBaseline()), "[10,18 20,18]");
    ASSERT_EQ(line->GetWordCount(), 1);
    CWord* word = line->GetWord(0);
    // A word without an id keeps an empty one, where a region would get a generated id.
    EXPECT_EQ(word->GetId().toStdString(), "");
    // An empty Unicode element counts as no text and not as a set but empty one. The PlainText
    // beside it is still read.
    EXPECT_FALSE(word->IsTextUnicodeSet());
    EXPECT_EQ(word->GetTextPlain().toStdString(), "w");
    EXPECT_DOUBLE_EQ(word->GetTextConfidence(), 0.75);
    ASSERT_EQ(word->GetGlyphCount(), 1);
    CGlyph* glyph = word->GetGlyph(0);
    EXPECT_EQ(glyph->GetTextUnicode().toStdString(), "ẋ");
    EXPECT_TRUE(glyph->GetLigature());
    EXPECT_TRUE(glyph->IsLigatureSet());
    EXPECT_FALSE(glyph->GetSymbol());
    EXPECT_TRUE(glyph->IsSymbolSet());
    EXPECT_DOUBLE_EQ(glyph->GetFontSize(), 9.0);
    // Of the glyph's TextStyle the font size is kept, but kerning finds no place among a glyph's
    // style parameters.
    EXPECT_EQ(LayoutDump::Map(glyph->GetTextStyleParameters()).find("kerning"), std::string::npos);
}

// Texts and attribute values as the file writes them, the plain single texts as well as those
// the parser splits into several pieces or that hold line breaks (kept as CR LF in the model).
TEST_F(PageXmlHandlerTest, TextsAndValuesAsTheFileWritesThem)
{
    // A bare line feed becomes CR LF. A CR written as a reference before a line feed already forms
    // the pair and must not be doubled, and a CR on its own stays as it is. The separators U+2028
    // and U+2029 pass unchanged, whether written directly or by reference.
    const struct
    {
        const char* written;
        const char* text;
    } cases[] = {
        {"plain", "plain"},
        {"Grüße", "Grüße"},
        {"a &amp; b &#x41;", "a & b A"},
        {"two\nlines", "two\r\nlines"},
        {"cr&#13;\nlf", "cr\r\nlf"},
        {"lone&#13;cr", "lone\rcr"},
        {"para\u2028graph\u2029next", "para\u2028graph\u2029next"},
        {"by &#x2028;reference", "by \u2028reference"},
        {"\u2026 ellipsis", "\u2026 ellipsis"},
        {"<![CDATA[<x>]]> and text", "<x> and text"},
        {"<!-- note -->after", "after"},
    };
    for (const auto& test : cases) {
        // The same attributes go with each text to show that references in values are resolved
        // too: "g&amp;1" is read as the id "g&1".
        ASSERT_TRUE(Parse(
            Doc(R"(<TextRegion id="t">)" + BOX + R"(<TextLine id="l">)" + BOX + R"(<Word id="w">)"
                + BOX + R"(<Glyph id="g&amp;1" custom="c &#x41;">)" + BOX + "<TextEquiv><Unicode>"
                + test.written + "</Unicode></TextEquiv></Glyph></Word></TextLine></TextRegion>")));
        CGlyph* glyph = Line(0, 0)->GetWord(0)->GetGlyph(0);
        // The pieces must arrive joined in order, as with the CDATA section and the text after it,
        // while a comment adds nothing.
        EXPECT_EQ(glyph->GetTextUnicode().toStdString(), test.text) << test.written;
        EXPECT_EQ(glyph->GetId().toStdString(), "g&1");
        EXPECT_EQ(glyph->GetCustomField().toStdString(), "c A");
    }
}

// Pages hold many thousand glyphs, most without attributes: reading and saving them makes no
// attribute parameters, while an attribute in the file still makes its parameters.
TEST_F(PageXmlHandlerTest, TextObjectsWithoutAttributesStayWithoutParameters)
{
    // The second word has a language, so one line holds objects of both kinds.
    ASSERT_TRUE(Parse(Doc(R"(<TextRegion id="t">)" + BOX + R"(<TextLine id="l">)" + BOX
                          + R"(<Word id="w">)" + BOX + R"(<Glyph id="g">)" + BOX
                          + R"(<TextEquiv><Unicode>a</Unicode></TextEquiv></Glyph></Word>)"
                          + R"(<Word id="v" language="German">)" + BOX
                          + R"(</Word></TextLine></TextRegion>)")));
    CTextLine* line = Line(0, 0);
    CWord* plain = line->GetWord(0);
    CGlyph* glyph = plain->GetGlyph(0);
    CMsXmlDocLayoutWriter writer;
    // The save comes before the checks, so they cover it as well: a writer that made parameters
    // while asking for values would be caught here.
    ASSERT_TRUE(writer.WriteDocLayout(Layout(), m_Files.Path("saved.xml").c_str(), false));
    EXPECT_FALSE(line->HasAttributes());
    EXPECT_FALSE(plain->HasAttributes());
    EXPECT_FALSE(glyph->HasAttributes());
    EXPECT_EQ(glyph->GetTextUnicode().toStdString(), "a");
    // The counterpart: a single attribute in the file is enough for the word to have its
    // parameters.
    EXPECT_TRUE(line->GetWord(1)->HasAttributes());
    EXPECT_EQ(line->GetWord(1)->GetLanguage().toStdString(), "German");
}

// The text with the lowest index is the main one, at every level; without indices the first.
TEST_F(PageXmlHandlerTest, TheLowestIndexedTextEquivIsTheText)
{
    // Makes two TextEquiv elements with the texts a and b. The arguments are whole attributes with
    // a leading blank, or empty for none.
    const auto equivs = [](const char* first, const char* second) {
        return std::string("<TextEquiv") + first + "><Unicode>a</Unicode></TextEquiv><TextEquiv"
               + second + "><Unicode>b</Unicode></TextEquiv>";
    };
    // A lower index wins whichever comes first in the file. An element with an index wins over one
    // without, so none against 3 gives b, and equal indices leave the first.
    const struct
    {
        const char* first;
        const char* second;
        const char* text;
    } cases[] = {
        {R"( index="1")", R"( index="0")", "b"},
        {R"( index="0")", R"( index="1")", "a"},
        {"", "", "a"},
        {"", R"( index="3")", "b"},
        {R"( index="2")", R"( index="2")", "a"},
    };
    for (const auto& test : cases) {
        // The same pair is put on region, line, word and glyph, so a level that chose differently
        // would fail by itself.
        const std::string e = equivs(test.first, test.second);
        ASSERT_TRUE(
            Parse(Doc(R"(<TextRegion id="t">)" + BOX + R"(<TextLine id="l">)" + BOX
                      + R"(<Word id="w">)" + BOX + R"(<Glyph id="g">)" + BOX + e + "</Glyph>" + e
                      + "</Word>" + e + "</TextLine>" + e + "</TextRegion>")));
        CTextLine* line = Line(0, 0);
        for (const std::string& text :
             {Text(0)->GetTextUnicode().toStdString(), line->GetTextUnicode().toStdString(),
              line->GetWord(0)->GetTextUnicode().toStdString(),
              line->GetWord(0)->GetGlyph(0)->GetTextUnicode().toStdString()})
            EXPECT_EQ(text, test.text) << test.first << " / " << test.second;
    }
}

// In an ordered group the index decides the order, not the place in the file. Only the first group
// under ReadingOrder is read as the root.
TEST_F(PageXmlHandlerTest, ReadingOrderOfTheNewerVersions)
{
    const std::string regions = "<ImageRegion id=\"a\">" + BOX
                                + "</ImageRegion><ImageRegion id=\"b\">" + BOX
                                + "</ImageRegion><ImageRegion id=\"c\">" + BOX + "</ImageRegion>";
    ASSERT_TRUE(Parse(Doc(
        R"(<ReadingOrder><OrderedGroup id="root" caption="Main">)"
        R"(<RegionRefIndexed regionRef="c" index="2"/><RegionRefIndexed regionRef="a" index="0"/>)"
        R"(<RegionRefIndexed regionRef="b" index="1"/><RegionRef regionRef="x"/></OrderedGroup>)"
        R"(<UnorderedGroup id="second"><RegionRef regionRef="d"/></UnorderedGroup></ReadingOrder>)"
        + regions)));
    // The references written as c, a, b with indices 2, 0, 1 come out as a, b, c. The plain
    // RegionRef in the ordered group and the whole second group do not appear.
    EXPECT_EQ(LayoutDump::ReadingOrder(Layout()),
              "ordered caption=Main\n  ref a\n  ref b\n  ref c\n");
    EXPECT_EQ(Layout()->GetReadingOrder()->GetRoot()->GetId().toStdString(), "root")
        << "a save must not rename the file's group";

    // Indexed subgroups keep their members; a region named twice stays at its first place.
    ASSERT_TRUE(Parse(
        Doc(R"(<ReadingOrder><OrderedGroup id="root">)"
            R"(<OrderedGroupIndexed id="g2" index="1"><RegionRefIndexed regionRef="a" index="0"/>)"
            R"(<RegionRefIndexed regionRef="c" index="1"/></OrderedGroupIndexed>)"
            R"(<UnorderedGroupIndexed id="g1" index="0" caption="U"><RegionRef regionRef="a"/>)"
            R"(<OrderedGroup id="g3"><RegionRefIndexed regionRef="b" index="0"/></OrderedGroup>)"
            R"(</UnorderedGroupIndexed>)"
            R"(</OrderedGroup></ReadingOrder>)"
            + regions)));
    // The first place is meant in the order of the file and not of the indices. Region a is named
    // first in g2 and then in g1, so it stays in g2, although g1 has the lower index and is listed
    // ahead of it.
    EXPECT_EQ(LayoutDump::ReadingOrder(Layout()),
              "ordered caption=\n  group g1\n    unordered caption=U\n      group g3\n"
              "        ordered caption=\n          ref b\n  group g2\n    ordered caption=\n      "
              "ref a\n      ref c\n");
}

// Repeated ids are left out of the reading order with a warning that names the entry, its group
// and its line, and the rest of the group is still read.
TEST_F(PageXmlHandlerTest, ReadingOrderEntriesThatRepeatAnIdAreListed)
{
    const std::string regions = "<ImageRegion id=\"a\">" + BOX
                                + "</ImageRegion><ImageRegion id=\"b\">" + BOX + "</ImageRegion>";
    // A reference to the group it stands in, or to a group around it (the root included), is left
    // out of that group alone; a is named twice.
    ASSERT_TRUE(Parse(Doc("<ReadingOrder><OrderedGroup id=\"root\">\n"
                          "<OrderedGroupIndexed id=\"g1\" index=\"0\">"
                          "<RegionRefIndexed regionRef=\"g1\" index=\"0\"/></OrderedGroupIndexed>\n"
                          "<UnorderedGroupIndexed id=\"g2\" index=\"1\">"
                          "<RegionRef regionRef=\"a\"/><OrderedGroup id=\"g3\">"
                          "<RegionRefIndexed regionRef=\"g3\" index=\"0\"/></OrderedGroup>"
                          "<RegionRef regionRef=\"b\"/></UnorderedGroupIndexed>\n"
                          "<RegionRefIndexed regionRef=\"a\" index=\"2\"/>\n"
                          "<RegionRefIndexed regionRef=\"root\" index=\"3\"/>\n"
                          "<OrderedGroupIndexed id=\"g4\" index=\"4\">"
                          "<RegionRefIndexed regionRef=\"root\" index=\"0\"/></OrderedGroupIndexed>\n"
                          "</OrderedGroup></ReadingOrder>"
                          + regions)));
    // Groups that lose their only entry, as g1, g3 and g4 do, stay as empty groups. In g2 the
    // reference to b after the nested group is still read.
    EXPECT_EQ(LayoutDump::ReadingOrder(Layout()),
              "ordered caption=\n  group g1\n    ordered caption=\n  group g2\n    unordered "
              "caption=\n      ref a\n      group g3\n        ordered caption=\n      ref b\n"
              "  group g4\n    ordered caption=\n");
    CMessage* message = MessageOf(CMessage::ID_READING_ORDER_ENTRIES_LEFT_OUT);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->m_Type, CMessage::TYPE_WARNING);
    EXPECT_EQ(message->GetCaption().toStdString(), "Reading order entries left out");
    const std::string description = message->GetDescription().toStdString();
    EXPECT_EQ(description.substr(0, description.find("\n\nDocument:")),
              "Entries of the reading order were left out: each names an id that the reading "
              "order holds already, as a group that refers to itself or to a group around it "
              "does:\n\n"
              "The reference to \"g1\" in the group \"g1\", line 3\n"
              "The reference to \"g3\" in the group \"g3\", line 4\n"
              "The reference to \"a\" in the reading order, line 5\n"
              "The reference to \"root\" in the reading order, line 6\n"
              "The reference to \"root\" in the group \"g4\", line 7");

    // In the older versions' reading order, whose single group stands for the root, as well.
    ASSERT_TRUE(Parse(Doc("<ReadingOrder><UnorderedGroup id=\"top\">\n<RegionRef regionRef=\"a\"/>"
                          "<RegionRef regionRef=\"top\"/></UnorderedGroup></ReadingOrder>"
                              + regions,
                          "2010-01-12"),
                      "2010-01-12"));
    // The single group "top" was taken as the root itself, so its reference to "top" is one to
    // itself and is dropped.
    EXPECT_EQ(LayoutDump::ReadingOrder(Layout()), "unordered caption=\n  ref a\n");
    ASSERT_NE(MessageOf(CMessage::ID_READING_ORDER_ENTRIES_LEFT_OUT), nullptr);

    // A reading order without such entries says nothing.
    ASSERT_TRUE(Parse(Doc("<ReadingOrder><OrderedGroup id=\"root\">"
                          "<RegionRefIndexed regionRef=\"a\" index=\"0\"/>"
                          "</OrderedGroup></ReadingOrder>"
                          + regions)));
    // The message of the reading before is gone too, as Parse clears the list.
    EXPECT_EQ(MessageOf(CMessage::ID_READING_ORDER_ENTRIES_LEFT_OUT), nullptr);
}

// Older versions may hold several groups, or plain references, directly under ReadingOrder. A
// single group becomes the root, as "o" does with its caption; otherwise an unordered root is made
// around the entries, as around u1 and u2.
TEST_F(PageXmlHandlerTest, ReadingOrderOfTheOlderVersions)
{
    const struct
    {
        const char* version;
        const char* content;
        const char* order;
    } cases[] = {
        {"2010-01-12",
         R"(<UnorderedGroup id="u1"><RegionRef regionRef="a"/></UnorderedGroup>)"
         R"(<UnorderedGroup id="u2"/>)",
         "unordered caption=\n  group u1\n    unordered caption=\n      ref a\n  group u2\n    "
         "unordered caption=\n"},
        {"2010-01-12", R"(<RegionRef regionRef="a"/>)", "unordered caption=\n  ref a\n"},
        {"2009-03-16",
         R"(<OrderedGroup id="o" caption="O"><RegionRef regionRef="x"/>)"
         R"(<RegionRefIndexed regionRef="b" index="1"/>)"
         R"(<UnorderedGroupIndexed id="u" index="0"><RegionRef regionRef="a"/>)"
         R"(</UnorderedGroupIndexed></OrderedGroup>)",
         "ordered caption=O\n  group u\n    unordered caption=\n      ref a\n  ref b\n"},
        {"2009-03-16",
         R"(<RegionRef regionRef="a"/><RegionRef regionRef="a"/><RegionRef regionRef="b"/>)",
         "unordered caption=\n  ref a\n  ref b\n"},
        {"2011-11-11", R"(<RegionRef regionRef="b"/>)", "unordered caption=\n  ref b\n"},
    };
    for (const auto& c : cases) {
        // These documents have no regions at all. References are kept by id and do not need the
        // region to exist.
        ASSERT_TRUE(
            Parse(Doc(std::string("<ReadingOrder>") + c.content + "</ReadingOrder>", c.version),
                  c.version));
        EXPECT_EQ(LayoutDump::ReadingOrder(Layout()), c.order) << c.version << " " << c.content;
    }
}

// The relations stand before the regions they name, so they can be resolved only after the whole
// page is read.
TEST_F(PageXmlHandlerTest, RelationsAreResolvedAfterTheRegions)
{
    const std::string regions = "<ImageRegion id=\"a\">" + BOX
                                + "</ImageRegion><ImageRegion id=\"b\">" + BOX
                                + "</ImageRegion><ImageRegion id=\"c\">" + BOX + "</ImageRegion>";
    ASSERT_TRUE(Parse(Doc(
        R"(<Relations><Relation type="other" custom="x"><RegionRef regionRef="a"/><RegionRef/>)"
        R"(<RegionRef regionRef="b"/><RegionRef regionRef="c"/></Relation>)"
        R"(<Relation type="join"><RegionRef regionRef="b"/><RegionRef regionRef="a"/></Relation>)"
        R"(<Relation type="join"><RegionRef regionRef="a"/><RegionRef regionRef="zz"/></Relation>)"
        R"(<Relation><RegionRef regionRef="a"/><RegionRef regionRef="c"/></Relation>)"
        R"(<Relation type="join" comments="j"><RegionRef regionRef="c"/><RegionRef regionRef="b"/>)"
        R"(</Relation>)"
        R"(</Relations>)"
        + regions)));
    CRelations* relations = Layout()->GetRelations();
    ASSERT_NE(relations, nullptr);
    // Two of the five remain. The join of b and a names the pair of the first relation in reverse,
    // the next one names a region that does not exist, and the fourth has no type.
    ASSERT_EQ(relations->GetSize(), 2);
    // The type "other" is read as a link. The RegionRef without an id is skipped, so the second
    // region is b, and the third reference, c, is not used.
    EXPECT_EQ(relations->GetRelation(0)->GetType(), CRelation::TYPE_LINK);
    EXPECT_EQ(relations->GetRelation(0)->GetRegion2().m_Id.toStdString(), "b");
    EXPECT_EQ(relations->GetRelation(0)->GetCustom().toStdString(), "x");
    EXPECT_EQ(relations->GetRelation(1)->GetType(), CRelation::TYPE_JOIN);
    EXPECT_EQ(relations->GetRelation(1)->GetComments().toStdString(), "j");

    ASSERT_TRUE(Parse(Doc(
        R"(<Relations><Relation type="join"><RegionRef regionRef="a"/><RegionRef regionRef="b"/>)"
        R"(</Relation></Relations><Relations><Relation type="link"><RegionRef regionRef="b"/>)"
        R"(<RegionRef regionRef="c"/></Relation></Relations>)"
        + regions)));
    // A second Relations element replaces the first and is not added to it, so the join of a and b
    // is gone.
    ASSERT_EQ(Layout()->GetRelations()->GetSize(), 1);
    EXPECT_EQ(Layout()->GetRelations()->GetRelation(0)->GetRegion1().m_Id.toStdString(), "b");
}

// Unlike Relations, several Layers elements add up. Two elements with two layers and one give
// three layers.
TEST_F(PageXmlHandlerTest, Layers)
{
    ASSERT_TRUE(
        Parse(Doc(R"(<Layers><Layer id="l1" caption="One" zIndex="3"><RegionRef regionRef="a"/>)"
                  R"(<RegionRef regionRef="a"/><RegionRef regionRef="b"/></Layer><Layer id="l2">)"
                  R"(<RegionRef regionRef="a"/>)"
                  R"(</Layer></Layers><Layers><Layer zIndex="9"/></Layers>)")));
    ASSERT_EQ(Layout()->GetLayerCount(), 3);
    CLayer* first = Layout()->GetLayer(0);
    EXPECT_EQ(first->GetId().toStdString(), "l1");
    EXPECT_EQ(first->GetCaption().toStdString(), "One");
    EXPECT_EQ(first->GetZIndex(), 3);
    // Region a is named twice in this layer and kept once, which is not reported. The same region
    // may stand in another layer, as it does in l2.
    ASSERT_EQ(first->GetRegionRefCount(), 2);
    EXPECT_EQ(first->GetRegionRef(1).toStdString(), "b");
    // A layer without a zIndex has 0, and the one without an id gets a generated id, as checked
    // below.
    EXPECT_EQ(Layout()->GetLayer(1)->GetZIndex(), 0);
    EXPECT_TRUE(Layout()->GetLayer(1)->ContainsRegionRef("a"));
    EXPECT_FALSE(Layout()->GetLayer(2)->GetId().isEmpty());
    EXPECT_EQ(Layout()->GetLayer(2)->GetZIndex(), 9);
    EXPECT_EQ(MessageOf(CMessage::ID_LAYER_ENTRIES_LEFT_OUT), nullptr);

    // A layer's reference to its own id is left out, and said.
    ASSERT_TRUE(Parse(Doc("<Layers>\n<Layer id=\"l1\" zIndex=\"1\"><RegionRef regionRef=\"a\"/>\n"
                          "<RegionRef regionRef=\"l1\"/></Layer></Layers>")));
    ASSERT_EQ(Layout()->GetLayerCount(), 1);
    ASSERT_EQ(Layout()->GetLayer(0)->GetRegionRefCount(), 1);
    EXPECT_EQ(Layout()->GetLayer(0)->GetRegionRef(0).toStdString(), "a");
    CMessage* message = MessageOf(CMessage::ID_LAYER_ENTRIES_LEFT_OUT);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->m_Type, CMessage::TYPE_WARNING);
    EXPECT_EQ(message->GetCaption().toStdString(), "Layer entries left out");
    const std::string description = message->GetDescription().toStdString();
    EXPECT_EQ(description.substr(0, description.find("\n\nDocument:")),
              "References of layers were left out: each names the layer's own id, as a layer "
              "that refers to itself does:\n\nThe reference to \"l1\" in the layer \"l1\", "
              "line 4");
}

// What matters is the namespace of an element, not its prefix. The root's namespace names another
// host but ends in the PAGE path of the version, and its elements are read.
TEST_F(PageXmlHandlerTest, PrefixedElementsAreReadWithinThePageNamespaceOnly)
{
    ASSERT_TRUE(Parse(
        R"(<p:PcGts xmlns:p="http://elsewhere.example/PAGE/gts/pagecontent/2013-07-15")"
        R"( xmlns:o="urn:other">)"
        R"(<p:Page imageWidth="50" imageHeight="50"><!-- before --><p:ImageRegion id="a">)"
        R"(<p:Coords points="1,1 2,2"/></p:ImageRegion><o:ImageRegion id="b"/><!-- between -->)"
        R"(<ImageRegion id="c"/><p:TextRegion id="d"><p:Coords points="1,1 3,3"/><?pi x?>)"
        R"(<p:TextLine id="e"><p:Coords points="1,1 2,2"/></p:TextLine></p:TextRegion></p:Page>)"
        R"(</p:PcGts>)"));
    // Region b is in another namespace and c, without a prefix, in none, so neither is read.
    ASSERT_EQ(Layout()->GetRegionCount(), 2);
    EXPECT_EQ(Region(0)->GetId().toStdString(), "a");
    EXPECT_EQ(Points(Region(0)->GetCoords()), "[1,1 2,2]");
    EXPECT_EQ(Region(1)->GetId().toStdString(), "d");
    // The processing instruction before the line, like the comments between the regions, is passed
    // over and does not end the reading of its parent.
    ASSERT_EQ(Text(1)->GetTextLineCount(), 1);
    EXPECT_EQ(Points(Line(1, 0)->GetCoords()), "[1,1 2,2]");
}
