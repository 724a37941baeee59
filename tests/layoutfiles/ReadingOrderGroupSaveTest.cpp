// A reading-order group carries more than the editor uses: attributes of its own (the region it
// stands for, a type, custom and comments texts, ...) and a "UserDefined" element. Opening and
// saving a page writes them back wherever the group survives; what the written version cannot
// hold (the labels of newer versions) is named in the reader's warning instead. A relation may
// name a group, and is written with it.

#include "LayoutDump.h"
#include "PageSaveCheck.h"

#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Ostrel;
using LayoutDump::Provider;
using LayoutDump::Text;

namespace {

std::string Page(const std::string& version, const std::string& readingOrder)
{
    auto region = [](const std::string& id, int y) {
        return "<TextRegion id=\"" + id + "\"><Coords points=\"10," + std::to_string(y) + " 90,"
               + std::to_string(y) + " 90," + std::to_string(y + 20) + " 10,"
               + std::to_string(y + 20) + "\"/></TextRegion>\n";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<PcGts xmlns=\"http://schema.example.org/PAGE/gts/pagecontent/"
           + version
           + "\" xmlns:x=\"urn:example:extra\">\n"
             "<Metadata><Creator>tool</Creator><Created>2020-01-01T00:00:00</Created>"
             "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>\n"
             "<Page imageFilename=\"p.png\" imageWidth=\"800\" imageHeight=\"600\">\n"
           + readingOrder + region("a", 10) + region("b", 40) + region("c", 70)
           + "</Page></PcGts>\n";
}

std::unique_ptr<CDocumentLayout> Read(CMsXmlDocLayoutReader& reader, const std::string& path)
{
    std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(path.c_str()));
    EXPECT_NE(layout, nullptr)
        << reader.GetMessages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
    return layout;
}

} // namespace

TEST(ReadingOrderGroupSave, AttributesAndUserDefinedContentOfEveryGroupComeBack)
{
    // Every kind of group element, the root among them, nested three deep; user-defined content
    // with a text to escape, a comment and elements of a namespace declared on the root.
    const std::string page = Page(
        "2013-07-15",
        "<ReadingOrder>\n"
        " <OrderedGroup id=\"ro_top\" caption=\"Page\" region=\"a\" type=\"article\" "
        "custom=\"structure {type:article;}\">\n"
        "  <UserDefined><UserAttribute name=\"source\" value=\"ocr &amp; &quot;check&quot;\"/>"
        "<!-- by hand --></UserDefined>\n"
        "  <RegionRefIndexed index=\"0\" regionRef=\"a\"/>\n"
        "  <UnorderedGroupIndexed index=\"1\" id=\"g_notes\" comments=\"margin notes\" "
        "continuation=\"true\">\n"
        "   <UserDefined><x:Note x:level=\"2\">kept &lt;<x:b>text</x:b></x:Note></UserDefined>\n"
        "   <RegionRef regionRef=\"b\"/>\n"
        "   <OrderedGroup id=\"g_deep\" region=\"c\" custom=\"depth 2\">\n"
        "    <OrderedGroupIndexed index=\"0\" id=\"g_deeper\" type=\"list\">\n"
        "     <RegionRefIndexed index=\"0\" regionRef=\"c\"/>\n"
        "    </OrderedGroupIndexed>\n"
        "   </OrderedGroup>\n"
        "  </UnorderedGroupIndexed>\n"
        " </OrderedGroup>\n"
        "</ReadingOrder>\n");
    const std::string expected =
        "ordered caption=Page region=a type=article custom=structure {type:article;} "
        "<UserDefined><UserAttribute name=\"source\" value=\"ocr &amp; &quot;check&quot;\"/>"
        "<!-- by hand --></UserDefined>\n"
        "  ref a\n"
        "  group g_notes\n"
        "    unordered caption= comments=margin notes continuation=true "
        "<UserDefined><x:Note xmlns:x=\"urn:example:extra\" x:level=\"2\">kept &lt;"
        "<x:b xmlns:x=\"urn:example:extra\">text</x:b></x:Note></UserDefined>\n"
        "      ref b\n"
        "      group g_deep\n"
        "        ordered caption= region=c custom=depth 2\n"
        "          group g_deeper\n"
        "            ordered caption= type=list\n"
        "              ref c\n";

    TestSupport::TempFolder files;
    CMsXmlDocLayoutReader reader(&Provider());
    std::unique_ptr<CDocumentLayout> layout = Read(reader, files.Write("page.xml", page));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(LayoutDump::MessageIds(reader.GetMessages()), "");
    EXPECT_EQ(LayoutDump::ReadingOrder(layout.get()), expected);

    // Saved twice: what the first save wrote reads back the same and is written the same again.
    std::unique_ptr<CDocumentLayout> copy =
        PageSaveCheck::SaveAndReadBack(layout.get(), files.Path("saved.xml"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LayoutDump::ReadingOrder(copy.get()), expected);
    std::unique_ptr<CDocumentLayout> again =
        PageSaveCheck::SaveAndReadBack(copy.get(), files.Path("again.xml"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(LayoutDump::ReadingOrder(again.get()), expected);
}

TEST(ReadingOrderGroupSave, ANewerVersionsGroupLosesOnlyWhatTheWrittenVersionCannotHold)
{
    const std::string page =
        Page("2019-07-15",
             "<ReadingOrder><OrderedGroup id=\"ro\" regionRef=\"a\" type=\"chapter\" x:flag=\"1\">"
             "<UserDefined><UserAttribute name=\"n\" type=\"xsd:int\" value=\"3\"/></UserDefined>"
             "<Labels><Label value=\"chapter 1\"/></Labels>"
             "<RegionRefIndexed index=\"0\" regionRef=\"a\"/>"
             "<UnorderedGroupIndexed index=\"1\" id=\"g1\" continuation=\"true\" custom=\"c\" "
             "comments=\"two columns\"><Labels><Label value=\"body\"/></Labels>"
             "<RegionRef regionRef=\"b\"/></UnorderedGroupIndexed>"
             "</OrderedGroup></ReadingOrder>\n");
    TestSupport::TempFolder files;
    CMsXmlDocLayoutReader reader(&Provider());
    std::unique_ptr<CDocumentLayout> layout = Read(reader, files.Write("newer.xml", page));
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(LayoutDump::MessageIds(reader.GetMessages()), "10021");
    const std::string warning = Text(reader.GetMessages().GetMessage(0)->GetDescription());
    EXPECT_NE(warning.find("  Labels (2)\n"), std::string::npos) << warning;
    EXPECT_NE(warning.find("  OrderedGroup attribute x:flag (1)"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("UserDefined"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("attribute type"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("attribute continuation"), std::string::npos) << warning;

    const std::string expected =
        "ordered caption= regionRef=a type=chapter "
        "<UserDefined><UserAttribute name=\"n\" type=\"xsd:int\" value=\"3\"/></UserDefined>\n"
        "  ref a\n"
        "  group g1\n"
        "    unordered caption= continuation=true custom=c comments=two columns\n"
        "      ref b\n";
    EXPECT_EQ(LayoutDump::ReadingOrder(layout.get()), expected);
    std::unique_ptr<CDocumentLayout> copy =
        PageSaveCheck::SaveAndReadBack(layout.get(), files.Path("saved.xml"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LayoutDump::ReadingOrder(copy.get()), expected);
}

// The ids of groups and layers are ids of the page like those of regions: a relation may name
// them, and is written while they are.
TEST(RelationSave, ARelationToAGroupOrALayerIsWrittenWhileTheyAre)
{
    const std::string page =
        Page("2013-07-15",
             "<ReadingOrder><OrderedGroup id=\"ro\"><OrderedGroupIndexed index=\"0\" id=\"g1\">"
             "<RegionRefIndexed index=\"0\" regionRef=\"a\"/></OrderedGroupIndexed></OrderedGroup>"
             "</ReadingOrder>\n"
             "<Layers><Layer id=\"l1\" zIndex=\"0\"><RegionRef regionRef=\"b\"/></Layer></Layers>\n"
             "<Relations><Relation type=\"link\"><RegionRef regionRef=\"c\"/>"
             "<RegionRef regionRef=\"g1\"/></Relation><Relation type=\"join\" custom=\"x\">"
             "<RegionRef regionRef=\"l1\"/><RegionRef regionRef=\"ro\"/></Relation></Relations>\n");
    TestSupport::TempFolder files;
    CMsXmlDocLayoutReader reader(&Provider());
    std::unique_ptr<CDocumentLayout> layout = Read(reader, files.Write("page.xml", page));
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->GetRelations()->GetSize(), 2);
    std::unique_ptr<CDocumentLayout> copy =
        PageSaveCheck::SaveAndReadBack(layout.get(), files.Path("saved.xml"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRelations()->GetSize(), 2);

    // Without the group and the layer in the file, their relations go, and the save tells so,
    // as it tells of the emptied layer.
    layout->GetReadingOrder()->Clear();
    layout->GetLayer(0)->RemoveRegionRef(CUniString("b"));
    CMsXmlDocLayoutWriter writer(Provider().GetLatestValidator());
    ASSERT_TRUE(writer.WriteDocLayout(layout.get(), files.Path("without.xml").c_str(), true));
    EXPECT_EQ(PageSaveCheck::XmllintErrors(files.Path("without.xml")), "");
    EXPECT_EQ(writer.GetOmissions().size(), 3u);
}
