// A file of a newer PAGE version is read without validation and may name objects the page lacks
// in its reading order and layers (a relation to a missing object is not kept by the reader, which
// warns of it), and a group may name a region of its own that is missing, also inside its
// user-defined content. Opening such a file counts what a save leaves out; saving it leaves those
// references out, lists them in the writer's omissions and gives a file that xmllint and the
// reader accept.

#include "LayoutDump.h"
#include "PageSaveCheck.h"

#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using LayoutDump::Provider;
using LayoutDump::Text;

namespace {

const char* const NEWER_PAGE =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<PcGts xmlns=\"http://schema.example.org/PAGE/gts/pagecontent/2019-07-15\">\n"
    "<Metadata><Creator>tool</Creator><Created>2020-01-01T00:00:00</Created>"
    "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>\n"
    "<Page imageFilename=\"p.png\" imageWidth=\"800\" imageHeight=\"600\">\n"
    "<ReadingOrder><OrderedGroup id=\"ro\">"
    "<RegionRefIndexed index=\"0\" regionRef=\"r1\"/>"
    "<RegionRefIndexed index=\"1\" regionRef=\"gone\"/>"
    "<OrderedGroupIndexed id=\"g1\" index=\"2\" regionRef=\"table9\">"
    "<UserDefined><Note regionRef=\"gone5\"/></UserDefined>"
    "<RegionRefIndexed index=\"0\" regionRef=\"r2\"/>"
    "<RegionRefIndexed index=\"1\" regionRef=\"gone2\"/>"
    "</OrderedGroupIndexed>"
    "<UnorderedGroupIndexed id=\"g2\" index=\"3\"><RegionRef regionRef=\"gone3\"/>"
    "</UnorderedGroupIndexed>"
    "</OrderedGroup></ReadingOrder>\n"
    "<Layers><Layer id=\"l1\" zIndex=\"0\"><RegionRef regionRef=\"r1\"/>"
    "<RegionRef regionRef=\"gone\"/></Layer>"
    "<Layer id=\"l2\" zIndex=\"1\"><RegionRef regionRef=\"gone4\"/></Layer></Layers>\n"
    "<Relations><Relation type=\"link\"><RegionRef regionRef=\"r1\"/>"
    "<RegionRef regionRef=\"gone\"/></Relation>"
    "<Relation type=\"join\"><RegionRef regionRef=\"r1\"/><RegionRef regionRef=\"r2\"/>"
    "</Relation></Relations>\n"
    "<TextRegion id=\"r1\"><Coords points=\"10,10 100,10 100,50 10,50\"/></TextRegion>\n"
    "<ImageRegion id=\"r2\"><Coords points=\"10,100 100,100 100,150 10,150\"/></ImageRegion>\n"
    "</Page></PcGts>\n";

} // namespace

TEST(DanglingReferenceSave, ReferencesToMissingObjectsAreLeftOutAndListed)
{
    TestSupport::TempFolder files;
    CMsXmlDocLayoutReader reader(&Provider());
    std::unique_ptr<CDocumentLayout> layout(
        reader.ReadDocLayout(files.Write("newer.xml", NEWER_PAGE).c_str()));
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(LayoutDump::MessageIds(reader.GetMessages()), "10021");
    // The warning counts every reference a save leaves out, and what goes with them: the layer
    // left without a region, the relation to the missing object (which the model does not keep
    // either), the user-defined content that names one.
    const std::string warning = Text(reader.GetMessages().GetMessage(0)->GetDescription());
    EXPECT_NE(warning.find("as version 2013-07-15 or the editor cannot hold them:\n"
                           "  RegionRefIndexed (2)\n"
                           "  OrderedGroupIndexed attribute regionRef (1)\n"
                           "  UserDefined (1)\n"
                           "  RegionRef (2)\n"
                           "  Layer (1)\n"
                           "  Relation (1)\n\n"),
              std::string::npos)
        << warning;

    const std::string path = files.Path("saved.xml");
    CMsXmlDocLayoutWriter writer(Provider().GetLatestValidator());
    ASSERT_TRUE(writer.WriteDocLayout(layout.get(), path.c_str(), true))
        << writer.GetErrorMsg().toStdString();
    EXPECT_EQ(PageSaveCheck::XmllintErrors(path), "");
    std::vector<std::string> omissions;
    for (const CUniString& omission : writer.GetOmissions())
        omissions.push_back(Text(omission));
    std::sort(omissions.begin(), omissions.end());
    const std::vector<std::string> expected = {
        "The layer \"l2\" was left out: it holds no region, and a saved layer needs at least "
        "one.",
        "The reading order's reference to \"gone\" was left out: no object of the layout has "
        "that id.",
        "The reading order's reference to \"gone2\" was left out: no object of the layout has "
        "that id.",
        "The reading order's reference to \"gone3\" was left out: no object of the layout has "
        "that id.",
        "The reference of the layer \"l1\" to \"gone\" was left out: no object of the layout "
        "has that id.",
        "The reference of the layer \"l2\" to \"gone4\" was left out: no object of the layout "
        "has that id.",
        "The reference of the reading-order group \"g1\" to \"table9\" was left out: no object "
        "of the layout has that id.",
        "The user-defined content of the reading-order group \"g1\" was left out: it refers to "
        "\"gone5\", which is not written.",
    };
    EXPECT_EQ(omissions, expected);

    // The model keeps what it read; the file holds what the page has.
    std::unique_ptr<CDocumentLayout> copy(reader.ReadDocLayout(path.c_str()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LayoutDump::MessageIds(reader.GetMessages()), "");
    // The group emptied by the save stays, as the written version allows.
    EXPECT_EQ(LayoutDump::ReadingOrder(copy.get()), "ordered caption=\n"
                                                    "  ref r1\n"
                                                    "  group g1\n"
                                                    "    ordered caption=\n"
                                                    "      ref r2\n"
                                                    "  group g2\n"
                                                    "    unordered caption=\n");
    ASSERT_EQ(copy->GetLayerCount(), 1);
    EXPECT_EQ(Text(copy->GetLayer(0)->GetId()), "l1");
    EXPECT_EQ(copy->GetLayer(0)->GetRegionRefCount(), 1);
    ASSERT_EQ(copy->GetRelations()->GetSize(), 1);
    EXPECT_EQ(copy->GetRelations()->GetRelation(0)->GetType(), CRelation::TYPE_JOIN);
    EXPECT_EQ(copy->GetRegionCount(), 2);
}

// The editor can put text lines into the reading order: a line deleted afterwards takes its entry
// along, so the save leaves nothing out and the file reopens with the order the page has.
TEST(DanglingReferenceSave, DeletedLineLeavesNothingDanglingInTheSavedFile)
{
    TestSupport::TempFolder files;
    CMsXmlDocLayoutReader reader(&Provider());
    std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(
        files
            .Write("lines.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<PcGts xmlns=\"http://schema.example.org/PAGE/gts/pagecontent/2013-07-15\">\n"
                   "<Metadata><Creator>t</Creator><Created>2020-01-01T00:00:00</Created>"
                   "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>\n"
                   "<Page imageFilename=\"p.png\" imageWidth=\"800\" imageHeight=\"600\">\n"
                   "<ReadingOrder><OrderedGroup id=\"ro\">"
                   "<RegionRefIndexed index=\"0\" regionRef=\"l1\"/>"
                   "<RegionRefIndexed index=\"1\" regionRef=\"l2\"/>"
                   "</OrderedGroup></ReadingOrder>\n"
                   "<TextRegion id=\"r1\"><Coords points=\"10,10 300,10 300,100 10,100\"/>"
                   "<TextLine id=\"l1\"><Coords points=\"10,10 300,10 300,40 10,40\"/></TextLine>"
                   "<TextLine id=\"l2\"><Coords points=\"10,50 300,50 300,90 10,90\"/></TextLine>"
                   "</TextRegion>\n"
                   "</Page></PcGts>\n")
            .c_str()));
    ASSERT_NE(layout, nullptr);
    layout->DeleteRegion(layout->FindRegion(CRegion::TYPE_TEXT_LINE, CUniString("l1")), false);

    const std::string path = files.Path("saved.xml");
    CMsXmlDocLayoutWriter writer(Provider().GetLatestValidator());
    ASSERT_TRUE(writer.WriteDocLayout(layout.get(), path.c_str(), true))
        << writer.GetErrorMsg().toStdString();
    EXPECT_EQ(PageSaveCheck::XmllintErrors(path), "");
    EXPECT_TRUE(writer.GetOmissions().empty());
    std::unique_ptr<CDocumentLayout> copy(reader.ReadDocLayout(path.c_str()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LayoutDump::MessageIds(reader.GetMessages()), "");
    EXPECT_EQ(LayoutDump::ReadingOrder(copy.get()), "ordered caption=\n"
                                                    "  ref l2\n");
}
