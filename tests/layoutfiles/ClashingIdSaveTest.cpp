// A PAGE file that gives one id to two objects is read (a newer version is not validated, so such
// a file opens): one of the two gets a new id, and the new id must be none that the file gives to
// another object, or that object is renamed too and the references naming it move to the wrong
// object. Saving and opening again must then change no id at all.

#include "LayoutDump.h"
#include "PageSaveCheck.h"

#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

using namespace Ostrel;
using LayoutDump::Provider;

namespace {

const std::string OUTLINE_BOX = "<Coords points=\"10,10 20,10 20,20 10,20\"/>";

// Regions "r0" to "r<count-1>" nested in a table region, each named by the reading order's group
// "dup", by the layer and the last one by a relation, read after a glyph whose id "dup" the group
// holds already and after a region without id.
std::string ClashingFile(int count)
{
    std::string refs;
    std::string layer;
    std::string nested;
    for (int i = 0; i < count; ++i) {
        const std::string id = "r" + std::to_string(i);
        refs += "<RegionRefIndexed index=\"" + std::to_string(i) + "\" regionRef=\"" + id + "\"/>";
        layer += "<RegionRef regionRef=\"" + id + "\"/>";
        nested += "<TextRegion id=\"" + id + "\" custom=\"n" + std::to_string(i) + "\">"
                  + OUTLINE_BOX + "</TextRegion>";
    }
    const std::string last = "r" + std::to_string(count - 1);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<PcGts xmlns=\"http://schema.example.org/PAGE/gts/pagecontent/2019-07-15\">\n"
           "<Metadata><Creator>tool</Creator><Created>2020-01-01T00:00:00</Created>"
           "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>\n"
           "<Page imageFilename=\"p.png\" imageWidth=\"800\" imageHeight=\"600\">\n"
           "<ReadingOrder><OrderedGroup id=\"ro\"><RegionRefIndexed index=\"0\" regionRef=\"t1\"/>"
           "<OrderedGroupIndexed id=\"dup\" index=\"1\">"
           + refs
           + "</OrderedGroupIndexed></OrderedGroup></ReadingOrder>\n"
             "<Layers><Layer id=\"lay\" zIndex=\"0\">"
           + layer
           + "</Layer></Layers>\n"
             "<Relations><Relation type=\"link\"><RegionRef regionRef=\"t1\"/><RegionRef "
             "regionRef=\""
           + last
           + "\"/></Relation></Relations>\n"
             "<TextRegion id=\"t1\">"
           + OUTLINE_BOX + "<TextLine id=\"l1\">" + OUTLINE_BOX + "<Word id=\"w1\">" + OUTLINE_BOX
           + "<Glyph id=\"dup\">" + OUTLINE_BOX
           + "</Glyph></Word></TextLine></TextRegion>\n"
             "<ImageRegion>"
           + OUTLINE_BOX + "</ImageRegion>\n<TableRegion id=\"tab\">" + OUTLINE_BOX + nested
           + "</TableRegion>\n</Page></PcGts>\n";
}

} // namespace

TEST(ClashingIdSave, TheNewIdOfAClashIsNoneOfTheFileAndASaveKeepsEveryOtherId)
{
    const int count = 40;
    TestSupport::TempFolder files;
    const std::string path = files.Write("clash.xml", ClashingFile(count));
    CMsXmlDocLayoutReader reader(&Provider());
    std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(path.c_str()));
    ASSERT_NE(layout, nullptr);

    std::set<std::string> fileIds = {"ro", "dup", "lay", "t1", "l1", "w1", "tab"};
    for (int i = 0; i < count; ++i)
        fileIds.insert("r" + std::to_string(i));

    ASSERT_EQ(layout->GetRegionCount(), 3);
    CLayoutRegion* table = layout->GetRegion(2);
    ASSERT_EQ(table->GetRegionCount(), count);
    for (int i = 0; i < count; ++i) {
        CLayoutRegion* nested = table->GetRegion(i);
        EXPECT_EQ(nested->GetId().toStdString(), "r" + std::to_string(i))
            << "the region read with custom " << nested->GetCustomField().toStdString();
    }
    const std::string generated = layout->GetRegion(1)->GetId().toStdString();
    EXPECT_EQ(fileIds.count(generated), 0u) << generated;

    auto* text = dynamic_cast<CTextRegionInfo*>(layout->GetRegion(0)->GetRegionInfo());
    ASSERT_NE(text, nullptr);
    const std::string substitute =
        text->GetTextLine(0)->GetWord(0)->GetGlyph(0)->GetId().toStdString();
    EXPECT_EQ(fileIds.count(substitute), 0u) << substitute;
    EXPECT_NE(substitute, generated);

    // The user is told of the one id that changed, and of no other.
    CMessage* message = nullptr;
    for (int i = 0; i < reader.GetMessages().GetSize(); ++i) {
        if (reader.GetMessages().GetMessage(i)->m_Id == CMessage::ID_IDS_NOT_UNIQUE)
            message = reader.GetMessages().GetMessage(i);
    }
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetDescription().toStdString(),
              "Some IDs of the document were not unique:\n\ndup changed to " + substitute + "\n");

    // The saved file names the regions the file named, and opening it again changes nothing.
    const std::string before = LayoutDump::Dump(layout.get());
    std::unique_ptr<CDocumentLayout> copy =
        PageSaveCheck::SaveAndReadBack(layout.get(), files.Path("saved.xml"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LayoutDump::Dump(copy.get()), before);
    std::unique_ptr<CDocumentLayout> again =
        PageSaveCheck::SaveAndReadBack(copy.get(), files.Path("again.xml"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(LayoutDump::Dump(again.get()), before);
}
