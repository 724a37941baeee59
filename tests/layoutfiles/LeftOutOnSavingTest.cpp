// What a save cannot write back is counted in the warning on opening, whatever the element: a
// reference naming no written object, an object whose outline has no two distinct points, a layer
// or relation left without its objects, an empty alternative text; not a baseline of one point,
// which a save completes. What the written version allows is kept instead: empty reading-order
// groups (the root among them), an empty "TextEquiv" and an empty "PlainText"; the saved file
// reads back with them and without a warning.

#include "LayoutDump.h"
#include "PageSaveCheck.h"

#include "geometry/PointList.h"
#include "layout/ReadingOrder.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"

#include "support/TempFolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Ostrel;
using LayoutDump::Provider;
using LayoutDump::Text;

namespace {

std::string Document(const char* version, const std::string& page)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<PcGts xmlns=\"http://schema.example.org/PAGE/gts/pagecontent/")
           + version
           + "\">\n<Metadata><Creator>tool</Creator><Created>2020-01-01T00:00:00</Created>"
             "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>\n"
             "<Page imageFilename=\"p.png\" imageWidth=\"800\" imageHeight=\"600\">\n"
           + page + "</Page></PcGts>\n";
}

// A text region with a box at height y and the given content after its outline.
std::string Region(const char* id, int y, const std::string& content = "")
{
    const std::string top = std::to_string(y);
    const std::string bottom = std::to_string(y + 40);
    return std::string("<TextRegion id=\"") + id + "\"><Coords points=\"10," + top + " 300," + top
           + " 300," + bottom + " 10," + bottom + "\"/>" + content + "</TextRegion>\n";
}

// The entries of the warning on opening, "name (count)" joined by ", ".
std::string Listed(CMessages& messages)
{
    static const QRegularExpression entry(QStringLiteral("^  (.+) \\((\\d+)\\)$"),
                                          QRegularExpression::MultilineOption);
    std::string listed;
    for (int i = 0; i < messages.GetSize(); ++i) {
        const CMessage* message = messages.GetMessage(i);
        if (message->m_Id != CMessage::ID_NEWER_VERSION
            && message->m_Id != CMessage::ID_CONTENT_LEFT_OUT)
            continue;
        auto matches = entry.globalMatch(message->GetDescription());
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            listed += (listed.empty() ? "" : ", ") + match.captured(0).trimmed().toStdString();
        }
    }
    return listed;
}

CTextRegionInfo* TextInfo(CDocumentLayout* layout, int region)
{
    return dynamic_cast<CTextRegionInfo*>(layout->GetRegion(region)->GetRegionInfo());
}

} // namespace

TEST(LeftOutOnSaving, TheWarningCountsWhatASaveLeavesOutAndTheSaveKeepsWhatTheFormatAllows)
{
    const std::string orderOfR1 = "<ReadingOrder><OrderedGroup id=\"ro\">"
                                  "<RegionRefIndexed index=\"0\" regionRef=\"r1\"/>";
    struct Case
    {
        const char* name;
        const char* version;
        std::string page;
        const char* listed;
        // What the saved file gives back.
        std::function<void(CDocumentLayout*)> check;
    };
    const Case cases[] = {
        {"a reference to no region in an indexed unordered group", "2019-07-15",
         orderOfR1
             + "<UnorderedGroupIndexed id=\"g\" index=\"1\"><RegionRef regionRef=\"gone\"/>"
               "</UnorderedGroupIndexed></OrderedGroup></ReadingOrder>"
             + Region("r1", 10),
         "RegionRef (1)",
         [](CDocumentLayout* copy) {
             EXPECT_EQ(LayoutDump::ReadingOrder(copy), "ordered caption=\n  ref r1\n  group g\n"
                                                       "    unordered caption=\n");
         }},
        {"an empty group", "2019-07-15",
         orderOfR1 + "<OrderedGroupIndexed id=\"g\" index=\"1\"/></OrderedGroup></ReadingOrder>"
             + Region("r1", 10),
         "",
         [](CDocumentLayout* copy) {
             EXPECT_EQ(LayoutDump::ReadingOrder(copy), "ordered caption=\n  ref r1\n  group g\n"
                                                       "    ordered caption=\n");
         }},
        {"an empty group of the written version", "2013-07-15",
         orderOfR1 + "<UnorderedGroupIndexed id=\"g\" index=\"1\"/></OrderedGroup></ReadingOrder>"
             + Region("r1", 10),
         "",
         [](CDocumentLayout* copy) {
             EXPECT_EQ(LayoutDump::ReadingOrder(copy), "ordered caption=\n  ref r1\n  group g\n"
                                                       "    unordered caption=\n");
         }},
        {"an empty root group", "2013-07-15",
         "<ReadingOrder><OrderedGroup id=\"ro\"/></ReadingOrder>" + Region("r1", 10), "",
         [](CDocumentLayout* copy) {
             const CReadingOrderGroup* root = copy->GetReadingOrder()->GetRoot();
             EXPECT_EQ(Text(root->GetId()), "ro");
             EXPECT_EQ(root->GetSize(), 0);
         }},
        {"an empty text of a region", "2019-07-15",
         Region("r1", 10, "<TextEquiv><Unicode></Unicode></TextEquiv>"), "",
         [](CDocumentLayout* copy) {
             EXPECT_TRUE(TextInfo(copy, 0)->HasEmptyTextEquiv());
             EXPECT_FALSE(TextInfo(copy, 0)->IsTextUnicodeSet());
         }},
        {"an empty text of a region of the written version", "2013-07-15",
         Region("r1", 10, "<TextEquiv><Unicode/></TextEquiv>"), "",
         [](CDocumentLayout* copy) { EXPECT_TRUE(TextInfo(copy, 0)->HasEmptyTextEquiv()); }},
        {"an empty plain text beside a text", "2013-07-15",
         Region("r1", 10, "<TextEquiv><PlainText/><Unicode>a</Unicode></TextEquiv>"), "",
         [](CDocumentLayout* copy) {
             EXPECT_TRUE(TextInfo(copy, 0)->HasEmptyPlainText());
             EXPECT_FALSE(TextInfo(copy, 0)->HasEmptyTextEquiv());
             EXPECT_EQ(Text(TextInfo(copy, 0)->GetTextUnicode()), "a");
         }},
        {"an empty alternative text", "2019-07-15",
         Region("r1", 10, "<TextEquiv><Unicode>a</Unicode></TextEquiv><TextEquiv/>"),
         "TextEquiv (1)",
         [](CDocumentLayout* copy) { EXPECT_EQ(Text(TextInfo(copy, 0)->GetTextUnicode()), "a"); }},
        {"a region of one point, named by the reading order and a relation", "2019-07-15",
         orderOfR1
             + "<RegionRefIndexed index=\"1\" regionRef=\"r2\"/></OrderedGroup></ReadingOrder>"
               "<Relations><Relation type=\"link\"><RegionRef regionRef=\"r1\"/>"
               "<RegionRef regionRef=\"r2\"/></Relation></Relations>"
             + Region("r1", 10)
             + "<TextRegion id=\"r2\"><Coords points=\"5,5 5,5\"/>"
               "<TextLine id=\"l\"><Coords points=\"5,5 50,5 50,50 5,50\"/></TextLine>"
               "</TextRegion>",
         "RegionRefIndexed (1), Relation (1), TextRegion (1)",
         [](CDocumentLayout* copy) {
             EXPECT_EQ(copy->GetRegionCount(), 1);
             EXPECT_EQ(LayoutDump::ReadingOrder(copy), "ordered caption=\n  ref r1\n");
             EXPECT_EQ(copy->GetRelations()->GetSize(), 0);
         }},
        {"a border, a baseline and a word of one point", "2019-07-15",
         "<Border><Coords points=\"1,1 1,1\"/></Border>"
             + Region("r1", 10,
                      "<TextLine id=\"l\"><Coords points=\"10,10 300,10 300,50 10,50\"/>"
                      "<Baseline points=\"20,40 20,40\"/><Word id=\"w\">"
                      "<Coords points=\"20,20 20,20\"/></Word></TextLine>"),
         "Border (1), Baseline (1), Word (1)",
         [](CDocumentLayout* copy) {
             CTextLine* line = TextInfo(copy, 0)->GetTextLine(0);
             EXPECT_EQ(line->GetBaseline(), nullptr);
             EXPECT_EQ(line->GetWordCount(), 0);
         }},
        {"a baseline of one point, which a save completes across its line", "2019-07-15",
         Region("r1", 10,
                "<TextLine id=\"l\"><Coords points=\"10,10 300,10 300,50 10,50\"/>"
                "<Baseline points=\"20,40\"/></TextLine>"),
         "",
         [](CDocumentLayout* copy) {
             const CPointList* baseline = TextInfo(copy, 0)->GetTextLine(0)->GetBaseline();
             ASSERT_NE(baseline, nullptr);
             EXPECT_EQ(LayoutDump::Points(baseline), "[10,40 300,40]");
         }},
        {"a layer whose one reference names no region", "2019-07-15",
         "<Layers><Layer id=\"l1\" zIndex=\"0\"><RegionRef regionRef=\"r1\"/></Layer>"
         "<Layer id=\"l2\" zIndex=\"1\"><RegionRef regionRef=\"gone\"/></Layer></Layers>"
             + Region("r1", 10),
         "Layer (1)",
         [](CDocumentLayout* copy) {
             ASSERT_EQ(copy->GetLayerCount(), 1);
             EXPECT_EQ(Text(copy->GetLayer(0)->GetId()), "l1");
         }},
    };
    for (const Case& c : cases) {
        TestSupport::TempFolder files;
        CMsXmlDocLayoutReader reader(&Provider());
        std::unique_ptr<CDocumentLayout> layout(
            reader.ReadDocLayout(files.Write("page.xml", Document(c.version, c.page)).c_str()));
        ASSERT_NE(layout, nullptr) << c.name;
        EXPECT_EQ(Listed(reader.GetMessages()), c.listed) << c.name;

        std::unique_ptr<CDocumentLayout> copy =
            PageSaveCheck::SaveAndReadBack(layout.get(), files.Path("saved.xml"));
        ASSERT_NE(copy, nullptr) << c.name;
        SCOPED_TRACE(c.name);
        c.check(copy.get());
    }
}
