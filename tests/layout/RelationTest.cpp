/*
 * Checks CRelations, a list of relations between pairs of objects that can also be looked up by
 * pair. A pair is the same in either order and is identified by the objects' own ids alone, which
 * rules out a second relation between the same two. The tests add, clone, remove and pass on
 * relations, and after each change look at both the list order and the lookup by pair, since the
 * two must stay in step.
 */
#include "layout/Relation.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Ostrel;

namespace {

// The type and the region id are there so that tests can vary them and show that they don't affect
// the lookup.
CRegionIdentifier Named(const char* id, int type = 1, const char* regionId = "")
{
    CRegionIdentifier identifier;
    identifier.m_Id = CUniString(id);
    identifier.m_Type = type;
    identifier.m_RegionId = CUniString(regionId);
    return identifier;
}

TEST(RelationTest, KeepsOneRelationPerPairInEitherOrder)
{
    CRelations relations;
    CRelation* link = relations.AddRelation(Named("A"), Named("B"), CRelation::TYPE_LINK);
    link->SetCustom("c");
    // The pair exists already, so the call returns the first record and ignores the new type; the
    // link is still TYPE_LINK below.
    EXPECT_EQ(relations.AddRelation(Named("B"), Named("A"), CRelation::TYPE_JOIN), link);
    // Only the own id counts: other types and paths name the same objects.
    EXPECT_EQ(relations.AddRelation(Named("A", 2, "r9"), Named("B", 3), CRelation::TYPE_JOIN),
              link);
    EXPECT_EQ(relations.GetSize(), 1);
    EXPECT_EQ(link->GetType(), CRelation::TYPE_LINK);
    EXPECT_EQ(relations.ContainsRelation(Named("A"), Named("B")), link);
    EXPECT_EQ(relations.ContainsRelation(Named("B"), Named("A")), link);
    EXPECT_EQ(relations.ContainsRelation(Named("A"), Named("C")), nullptr);
    // Ids are compared with regard to case.
    EXPECT_EQ(relations.ContainsRelation(Named("a"), Named("B")), nullptr);

    auto duplicate = std::make_unique<CRelation>(Named("B"), Named("A"), CRelation::TYPE_JOIN);
    // On refusal the record stays with the caller, here with the unique_ptr that frees it.
    EXPECT_FALSE(relations.AddRelation(duplicate.get()));
    auto record = std::make_unique<CRelation>(Named("B"), Named("C"), CRelation::TYPE_JOIN);
    EXPECT_TRUE(relations.AddRelation(record.get()));
    // Ownership is let go only after the list has accepted the record; keeping it in the
    // unique_ptr as well would free it twice.
    CRelation* join = record.release();
    EXPECT_EQ(relations.ContainsRelation(Named("C"), Named("B")), join);
    EXPECT_EQ(relations.GetRelation(1), join);
}

TEST(RelationTest, CloneIsAnIndependentCopy)
{
    auto relations = std::make_unique<CRelations>();
    CRelation* link = relations->AddRelation(Named("A"), Named("B"), CRelation::TYPE_LINK);
    link->SetCustom("readingOrder {index:1;}");
    link->SetComments("caption of the image");
    relations->AddRelation(Named("B"), Named("C"), 7);

    std::unique_ptr<CRelations> copy(relations->Clone());
    // The source goes before the copy is read, so a record shared between the two would show up
    // here.
    relations.reset();
    ASSERT_EQ(copy->GetSize(), 2);
    CRelation* first = copy->GetRelation(0);
    EXPECT_EQ(first->GetRegion1().m_Id, CUniString("A"));
    EXPECT_EQ(first->GetRegion2().m_Id, CUniString("B"));
    EXPECT_EQ(first->GetType(), CRelation::TYPE_LINK);
    EXPECT_EQ(first->GetCustom(), CUniString("readingOrder {index:1;}"));
    EXPECT_EQ(first->GetComments(), CUniString("caption of the image"));
    EXPECT_EQ(copy->GetRelation(1)->GetType(), 7);
    // The copy needs a lookup of its own that leads to its own records, for a reversed pair as
    // well.
    EXPECT_EQ(copy->ContainsRelation(Named("C"), Named("B")), copy->GetRelation(1));
}

// A stands in first place, in second place and in both, and each of these relations must go. The
// one between B and C keeps its record, so pointers to it stay valid.
TEST(RelationTest, RemovingAnObjectRemovesEveryRelationThatNamesIt)
{
    CRelations relations;
    relations.AddRelation(Named("A"), Named("B"), CRelation::TYPE_LINK);
    relations.AddRelation(Named("C"), Named("A"), CRelation::TYPE_JOIN);
    relations.AddRelation(Named("A"), Named("A"), CRelation::TYPE_LINK);
    CRelation* kept = relations.AddRelation(Named("B"), Named("C"), CRelation::TYPE_LINK);

    relations.RemoveRelationsOf("A");
    // An id that occurs in no relation changes nothing.
    relations.RemoveRelationsOf("nothing");
    ASSERT_EQ(relations.GetSize(), 1);
    EXPECT_EQ(relations.GetRelation(0), kept);
    EXPECT_EQ(relations.ContainsRelation(Named("A"), Named("B")), nullptr);
    EXPECT_EQ(relations.ContainsRelation(Named("C"), Named("B")), kept);
    // The index holds no stale record: a new relation of A is a new record.
    CRelation* again = relations.AddRelation(Named("B"), Named("A"), CRelation::TYPE_JOIN);
    // The old relation of A and B was TYPE_LINK; had the lookup still found it, the type would be
    // wrong here.
    EXPECT_EQ(again->GetType(), CRelation::TYPE_JOIN);
    EXPECT_EQ(relations.GetSize(), 2);
}

// The merge case: A and B go over into M. A's relation to M's own object and the one that would
// repeat M-C are dropped (their ids reported), the others take M in their place.
TEST(RelationTest, PassingOnKeepsThePlaceAndDropsSelfAndRepeatedRelations)
{
    CRelations relations;
    relations.AddRelation(Named("M"), Named("C"), CRelation::TYPE_LINK)->SetId("mc");
    relations.AddRelation(Named("A"), Named("M"), CRelation::TYPE_JOIN)->SetId("am");
    relations.AddRelation(Named("C"), Named("A"), CRelation::TYPE_LINK)->SetId("ca");
    // Gets an id and comments so that the end of the test can show that both survive the change of
    // partner.
    CRelation* ad = relations.AddRelation(Named("D"), Named("A"), CRelation::TYPE_JOIN);
    ad->SetId("da");
    ad->SetComments("note");
    relations.AddRelation(Named("A"), Named("A"), CRelation::TYPE_LINK);
    relations.AddRelation(Named("E"), Named("F"), CRelation::TYPE_LINK);

    // With no object to take over, nothing is changed or dropped; all 6 relations remain.
    EXPECT_EQ(relations.PassOn("A", {}), std::vector<CUniString>());
    EXPECT_EQ(relations.GetSize(), 6);
    // With M for A, am becomes M-M and is dropped, ca becomes C-M and repeats mc, and da becomes
    // D-M and stays. A-A also turns into M-M and goes, but it was given no id and isn't in the
    // result. That leaves mc, da and E-F in their old order.
    EXPECT_EQ(relations.PassOn("A", {Named("M")}), std::vector<CUniString>({"am", "ca"}));
    ASSERT_EQ(relations.GetSize(), 3);
    EXPECT_EQ(relations.GetRelation(0)->GetId(), "mc");
    const CRelation* moved = relations.GetRelation(1);
    EXPECT_EQ(moved->GetRegion1().m_Id, "D");
    EXPECT_EQ(moved->GetRegion2().m_Id, "M");
    EXPECT_EQ(moved->GetId(), "da");
    EXPECT_EQ(moved->GetComments(), "note");
    EXPECT_EQ(moved->GetType(), CRelation::TYPE_JOIN);
    // The lookup must follow the changed pair, or a later AddRelation for M and D would make a
    // second record.
    EXPECT_EQ(relations.ContainsRelation(Named("M"), Named("D")), moved);
    EXPECT_EQ(relations.GetRelation(2)->GetRegion1().m_Id, "E");
    // Nothing is left under the old object: removing it takes nothing.
    EXPECT_TRUE(relations.RemoveRelationsOf("A").empty());
    EXPECT_EQ(relations.GetSize(), 3);
}

} // namespace
