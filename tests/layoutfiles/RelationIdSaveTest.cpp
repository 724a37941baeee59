// A relation's id shares the page's id space with every object: the schema makes all of them one
// kind of id. An id the editor gives a new object must never be a relation's, or the page could
// no longer be saved.

#include "LayoutDump.h"
#include "PageSaveCheck.h"

#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/Relation.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

using namespace Ostrel;
using LayoutDump::Provider;

namespace {

const char* const OUTLINE = "<Coords points=\"10,10 20,10 20,20 10,20\"/>";

// Three regions, the first two related by a relation with the given id (in the form of the ids
// the editor gives out), the third one in a relation without id.
std::string RelatedPage(const std::string& ns, const std::string& relationId)
{
    auto region = [](const std::string& id) {
        return "<TextRegion id=\"" + id + "\">" + OUTLINE + "</TextRegion>\n";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PcGts xmlns=\"" + ns
           + "\">\n<Metadata><Creator>tool</Creator><Created>2020-01-01T00:00:00</Created>"
             "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>\n"
             "<Page imageFilename=\"p.png\" imageWidth=\"800\" imageHeight=\"600\">\n"
             "<Relations><Relation id=\""
           + relationId
           + "\" type=\"link\"><RegionRef regionRef=\"a\"/><RegionRef regionRef=\"b\"/>"
             "</Relation><Relation type=\"join\"><RegionRef regionRef=\"b\"/>"
             "<RegionRef regionRef=\"c\"/></Relation></Relations>\n"
           + region("a") + region("b") + region("c") + "</Page></PcGts>\n";
}

const std::string PAGE_2013 = "http://schema.example.org/PAGE/gts/pagecontent/2013-07-15";
const std::string PAGE_2019 = "http://schema.example.org/PAGE/gts/pagecontent/2019-07-15";

std::unique_ptr<CDocumentLayout> Read(const std::string& path)
{
    CMsXmlDocLayoutReader reader(&Provider());
    std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(path.c_str()));
    EXPECT_NE(layout, nullptr)
        << reader.GetMessages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
    return layout;
}

} // namespace

TEST(RelationIdSave, NewObjectsNeverTakeARelationsIdAndTheSaveKeepsIt)
{
    TestSupport::TempFolder files;
    std::unique_ptr<CDocumentLayout> layout =
        Read(files.Write("related.xml", RelatedPage(PAGE_2013, "r20")));
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->GetRelations()->GetSize(), 2);
    ASSERT_EQ(layout->GetRelations()->GetRelation(0)->GetId(), CUniString("r20"));

    // New ids count up from the last one given out, and one of these would be "r20" if the
    // relation's id were free.
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(layout->AddRegion(true));
        CLayoutRegion* added = layout->GetRegion(layout->GetRegionCount() - 1);
        auto* outline = new CRegionPointList();
        for (const auto& [x, y] : {std::pair{30, 30}, {40, 30}, {40, 40}, {30, 40}})
            outline->AddPoint(x + i, y);
        added->SetCoords(outline);
        EXPECT_NE(added->GetId(), CUniString("r20"));
    }
    // Nor can an object be renamed to it.
    CLayoutRegion* renamed = layout->GetRegion(3);
    renamed->SetId(CUniString("r20"), true);
    EXPECT_NE(renamed->GetId(), CUniString("r20"));

    const std::string before = LayoutDump::Dump(layout.get());
    std::unique_ptr<CDocumentLayout> copy =
        PageSaveCheck::SaveAndReadBack(layout.get(), files.Path("saved.xml"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LayoutDump::Dump(copy.get()), before);
    ASSERT_EQ(copy->GetRelations()->GetSize(), 2);
    EXPECT_EQ(copy->GetRelations()->GetRelation(0)->GetId(), CUniString("r20"));
}

// The id follows the relation: it is free again once the relation is gone with one of its
// objects, and a copy of the page (as a run works on) holds it in its own register.
TEST(RelationIdSave, TheIdIsReleasedWithTheRelationAndTakenByACopy)
{
    TestSupport::TempFolder files;
    std::unique_ptr<CDocumentLayout> layout =
        Read(files.Write("related.xml", RelatedPage(PAGE_2013, "rel")));
    ASSERT_NE(layout, nullptr);
    CIdRegister<void*>* ids = layout->GetIdRegister();
    EXPECT_TRUE(ids->HasId("rel"));
    EXPECT_EQ(ids->GetRegion("rel"), nullptr) << "no object holds a relation's id";

    std::unique_ptr<CDocumentLayout> copy(layout->Clone());
    EXPECT_TRUE(copy->GetIdRegister()->HasId("rel"));
    EXPECT_EQ(copy->GetRelations()->GetRelation(0)->GetId(), CUniString("rel"));

    layout->DeleteRegion(0, false);
    ASSERT_EQ(layout->GetRelations()->GetSize(), 1);
    EXPECT_FALSE(ids->HasId("rel"));
    EXPECT_TRUE(copy->GetIdRegister()->HasId("rel")) << "the copy's register is its own";

    // Replacing the relations releases the ids of the old ones.
    copy->SetRelations(new CRelations());
    EXPECT_FALSE(copy->GetIdRegister()->HasId("rel"));
}

// A newer version is read without validation, so a relation may bring an id an object holds: the
// relation gets a new one, and the user is told, as for two objects of one id.
TEST(RelationIdSave, ARelationWhoseIdAnObjectHoldsGetsANewOne)
{
    TestSupport::TempFolder files;
    CMsXmlDocLayoutReader reader(&Provider());
    std::unique_ptr<CDocumentLayout> layout(
        reader.ReadDocLayout(files.Write("clash.xml", RelatedPage(PAGE_2019, "c")).c_str()));
    ASSERT_NE(layout, nullptr);
    const CUniString substitute = layout->GetRelations()->GetRelation(0)->GetId();
    EXPECT_NE(substitute, CUniString("c"));
    EXPECT_EQ(layout->GetRegion(2)->GetId(), CUniString("c"));
    bool told = false;
    for (int i = 0; i < reader.GetMessages().GetSize(); ++i) {
        const CMessage* message = reader.GetMessages().GetMessage(i);
        told = told
               || (message->m_Id == CMessage::ID_IDS_NOT_UNIQUE
                   && message->GetDescription().contains(QStringLiteral("c changed to ")
                                                         + substitute));
    }
    EXPECT_TRUE(told);
    EXPECT_NE(PageSaveCheck::SaveAndReadBack(layout.get(), files.Path("saved.xml")), nullptr);
}
