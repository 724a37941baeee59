/*
 * Checks how a reading order, a tree of ordered and unordered groups whose leaves refer to regions
 * by id, answers relation queries and keeps ids, indexes and ownership consistent while it is
 * edited and cloned. Builder turns a short bracket pattern into groups and references below the
 * root of an existing order. A parameterized suite compares CalculateRelation with a table of
 * expected sets, and the fixture tests then change trees and look at sizes, positions and the id
 * register. An order is built on a register, so the register is declared first and destroyed last.
 */
#include "layout/ReadingOrder.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

// Builds a reading order from a pattern: "[...]" an ordered group, "{...}" an unordered one,
// a letter a reference to the region of that name. The outermost brackets are the root.
class Builder
{
public:
    explicit Builder(CReadingOrder& order) : m_Order(order) {}

    // The pattern must not be empty, because its first character is read without a check. That
    // character decides the root's kind: '[' makes it ordered, anything else unordered. The root
    // already exists in the order, so it is configured and filled here, not created.
    void Build(const std::string& pattern)
    {
        m_Pattern = pattern;
        m_Position = 0;
        CReadingOrderGroup* root = m_Order.GetRoot();
        root->SetSorted(m_Pattern[m_Position++] == '[');
        Fill(root);
    }

private:
    // Reads elements up to the bracket that closes this group, calling itself for nested groups.
    // All levels share m_Position, so when a nested call returns after its closing bracket, the
    // outer loop goes on with the character behind it. In "[A {B} C]" the inner call consumes "B}"
    // and the outer one continues at the space before C. The kind of closing bracket is not
    // compared with the opening one. ASSERT_TRUE needs a function that returns void, and on
    // failure it leaves the current call alone, not the outer ones.
    void Fill(CReadingOrderGroup* group)
    {
        while (m_Position < m_Pattern.size()) {
            const char c = m_Pattern[m_Position++];
            if (c == ']' || c == '}')
                return;
            if (c == ' ')
                continue;
            if (c == '[' || c == '{') {
                // No id is passed for the group, so a test that needs it reads it back with GetId.
                auto* child = new CReadingOrderGroup(group, group->GetIdRegister(), nullptr);
                child->SetSorted(c == '[');
                // The child joins its parent before it is filled, so everything below it is added
                // to a group that is already part of the tree.
                ASSERT_TRUE(group->AddElement(child));
                Fill(child);
            } else {
                // A region name is a single character, which is why the patterns use one letter
                // for each region.
                const CUniString id(std::string(1, c));
                ASSERT_TRUE(group->AddElement(new CReadingOrderRegionRef(group, id)));
            }
        }
    }

    CReadingOrder& m_Order;
    std::string m_Pattern;
    std::size_t m_Position = 0;
};

// One row of the relation table: a pattern, the two ids to compare in that order, and the result.
// The result is a set because one pair can have several relations at once, such as {1, 5, 7}.
struct RelationCase
{
    const char* pattern;
    const char* id1;
    const char* id2;
    std::set<int> expected;
};

// GoogleTest finds this overload through argument-dependent lookup when it prints a parameter, so
// it has to stay in the namespace of RelationCase. It makes a failing case readable by its pattern
// and ids.
void PrintTo(const RelationCase& c, std::ostream* os)
{
    *os << c.pattern << " " << c.id1 << " " << c.id2;
}

class CalculateRelationTest : public testing::TestWithParam<RelationCase>
{
};

// Builds a new register and order for every row, so no ids carry over from one case to the next.
TEST_P(CalculateRelationTest, GivesTheRelationOfTwoRegions)
{
    const RelationCase& c = GetParam();
    CIdRegister<void*> ids;
    CReadingOrder order(&ids);
    Builder(order).Build(c.pattern);
    EXPECT_EQ(order.CalculateRelation(c.id1, c.id2), c.expected)
        << c.pattern << " " << c.id1 << " " << c.id2;
}

// In an ordered group, neighbours give 1 forwards and 2 backwards, while elements further apart
// give 5 both ways. Nesting does not hide neighbours: in "[[A B] [C D]]", B ends the first group
// and C starts the second, so B to C is {1}, but A to C is {5}. An unordered group with one
// element behaves like the plain element, so "[A {B} C]" gives {1} for A to B. With two elements,
// "[{A B} C]" gives {1, 5, 7} for A to C. An id that is not in the tree gives {6} from either
// side.
INSTANTIATE_TEST_SUITE_P(
    ReadingOrder, CalculateRelationTest,
    testing::Values(
        RelationCase{"[A B C]", "A", "B", {1}}, RelationCase{"[A B C]", "B", "A", {2}},
        RelationCase{"[A B C]", "A", "C", {5}}, RelationCase{"[A B C]", "C", "A", {5}},
        RelationCase{"[A B C]", "A", "A", {4}}, RelationCase{"[A B C]", "A", "X", {6}},
        RelationCase{"[A B C]", "X", "A", {6}}, RelationCase{"{A B}", "A", "B", {3}},
        RelationCase{"{A B C}", "A", "B", {3}}, RelationCase{"[{A B} C]", "A", "C", {1, 5, 7}},
        RelationCase{"[{A B} C]", "C", "A", {2, 5, 8}},
        RelationCase{"[[A B] [C D]]", "B", "C", {1}}, RelationCase{"[[A B] [C D]]", "A", "C", {5}},
        RelationCase{"[[A B] [C D]]", "C", "B", {2}}, RelationCase{"[[A B] [C D]]", "D", "A", {5}},
        RelationCase{"[A {B} C]", "A", "B", {1}}, RelationCase{"[A {B} C]", "B", "C", {1}},
        RelationCase{"[A {B} C]", "A", "C", {5}}));

// Gives each test a new register with an empty order on it. GoogleTest creates a fixture object
// per test, so changes made by one test do not reach another.
class ReadingOrderTest : public testing::Test
{
protected:
    // The cast is unchecked, so the index must be that of a group among the root's direct
    // children, not of a region reference. It is looked up at each call, so the same index can
    // mean another group after the root has changed.
    CReadingOrderGroup* Group(int index) const
    {
        return static_cast<CReadingOrderGroup*>(order.GetRoot()->GetElement(index));
    }

    // Declared before the order, which takes its address on construction; members are destroyed in
    // reverse, so the order goes while its register still exists.
    CIdRegister<void*> ids;
    CReadingOrder order{&ids};
};

TEST_F(ReadingOrderTest, RootTakesItsFixedIdAndAnEmptyTree)
{
    CReadingOrderGroup* root = order.GetRoot();
    EXPECT_EQ(root->GetId(), CUniString(CReadingOrder::ROOT_GROUP_ID));
    // The fixed id is not merely reserved: the register leads from it to the root object itself.
    EXPECT_EQ(ids.GetRegion(CReadingOrder::ROOT_GROUP_ID), static_cast<CRegion*>(root));
    EXPECT_EQ(root->GetSize(), 0);
    EXPECT_TRUE(root->IsSorted());
    EXPECT_EQ(root->GetTypeId(), CRegion::TYPE_READING_ORDER_GROUP);
}

// Refused elements stay with the caller, so they are held in unique_ptr and passed as raw
// pointers. Ownership is released only for the call that is expected to succeed.
TEST_F(ReadingOrderTest, RefusesIdsAlreadyInTheTree)
{
    Builder(order).Build("[A {B}]");
    CReadingOrderGroup* root = order.GetRoot();
    CReadingOrderGroup* sub = Group(1);

    // A reference to a region referenced deeper down, and a group with an id already there.
    auto reference = std::make_unique<CReadingOrderRegionRef>(root, "B");
    EXPECT_FALSE(root->AddElement(reference.get()));
    const CUniString subId = sub->GetId();
    // Takes the id of the group that is already in the tree, so the clash is between two groups
    // and not between references.
    auto group = std::make_unique<CReadingOrderGroup>(root, &ids, &subId);
    EXPECT_FALSE(root->InsertElement(group.get()));
    // A group whose own subtree names a region of the tree goes as a whole or not at all.
    auto holder = std::make_unique<CReadingOrderGroup>(root, &ids, nullptr);
    holder->AddElement(new CReadingOrderRegionRef(holder.get(), "C"));
    holder->AddElement(new CReadingOrderRegionRef(holder.get(), "A"));
    // C is new but A is already in the tree, so the whole holder is refused. The root keeps its
    // two elements, and C must not show up in the tree as a trace of a half-finished insertion.
    EXPECT_FALSE(root->AddElement(holder.get()));
    EXPECT_EQ(root->GetSize(), 2);
    EXPECT_FALSE(order.ContainsRegionRef("C"));

    // Once removed, an id may come back.
    order.RemoveRegionRef("B");
    // The same reference object that was refused above is accepted now that B is free, and
    // release() hands it over to the tree.
    EXPECT_TRUE(root->AddElement(reference.release()));
    EXPECT_EQ(sub->GetSize(), 0) << "the emptied group stays";
}

// The elements arrive as C(2), A(0), D(2), B(1). The group grows as C, then A C, then A C D, then
// A B C D. D has the same original index as C and lands behind it, so equal indexes keep the order
// of insertion.
TEST_F(ReadingOrderTest, InsertElementKeepsTheOriginalIndexOrder)
{
    CReadingOrderGroup* root = order.GetRoot();
    for (auto [id, index] : {std::pair{"C", 2}, {"A", 0}, {"D", 2}, {"B", 1}}) {
        auto* reference = new CReadingOrderRegionRef(root, id);
        reference->SetOriginalIndex(index);
        ASSERT_TRUE(root->InsertElement(reference));
    }
    CUniString sequence;
    for (int i = 0; i < root->GetSize(); ++i)
        sequence.Append(root->GetElement(i)->GetId());
    EXPECT_EQ(sequence, CUniString("ABCD"));
}

// A move succeeds only inside an ordered group and only if there is a place to move to. A is
// first, so it cannot go up; one step down turns the root into B A {C D}. The group is last and
// cannot go down.
TEST_F(ReadingOrderTest, MovesOnlyWithinOrderedGroups)
{
    Builder(order).Build("[A B {C D}]");
    CReadingOrderGroup* root = order.GetRoot();
    CReadingOrderElement* a = root->GetElement(0);
    EXPECT_FALSE(root->MoveElementUp(a));
    EXPECT_TRUE(root->MoveElementDown(a));
    EXPECT_EQ(root->GetIndexOfElement(a), 1);
    EXPECT_FALSE(root->MoveElementDown(Group(2)));

    CReadingOrderGroup* unordered = Group(2);
    CReadingOrderElement* d = unordered->GetElement(1);
    // D has C in front of it, so its position would allow the move; it fails because the group is
    // unordered, and the index stays 1.
    EXPECT_FALSE(unordered->MoveElementUp(d));
    EXPECT_EQ(unordered->GetIndexOfElement(d), 1);
    EXPECT_FALSE(root->MoveElementUp(d)) << "not an element of the root";
}

// An element's index is remembered between looks: after every kind of change each element
// is still found where it stands, and one that left the group is not found.
TEST_F(ReadingOrderTest, IndexOfEveryElementFollowsEveryChange)
{
    // The root starts with ten elements, nine references and the group [J], so that changes happen
    // before, between and behind others.
    Builder(order).Build("[A B C D E F G H I [J]]");
    CReadingOrderGroup* root = order.GetRoot();
    // Looks up every element of the root after a step and compares the answer with its real
    // position. Each pass also makes the group answer for all elements just before the next
    // change, so an index that is remembered but not updated shows up in the following pass.
    const auto expectIndices = [&](const char* step) {
        for (int i = 0; i < root->GetSize(); ++i)
            EXPECT_EQ(root->GetIndexOfElement(root->GetElement(i)), i) << step << ", element " << i;
    };
    expectIndices("built");
    ASSERT_TRUE(root->InsertElementAt(new CReadingOrderRegionRef(root, "X"), 2));
    expectIndices("inserted before others");
    root->RemoveElement(root->GetElement(0));
    expectIndices("first removed");
    // Before these moves the root is B X C D E F G H I [J]. D goes down behind E, then G goes up
    // before F, which gives B X C E D G F H I [J].
    ASSERT_TRUE(root->MoveElementDown(root->GetElement(3)));
    ASSERT_TRUE(root->MoveElementUp(root->GetElement(6)));
    expectIndices("moved");
    // The vector owns the cut references, so they are still alive when the group is asked for them
    // below and answers -1.
    std::vector<std::unique_ptr<CReadingOrderElement>> cut;
    root->CutRegionRefs({"B", "D", "E", "F"}, cut);
    expectIndices("several cut");
    for (const auto& element : cut)
        EXPECT_EQ(root->GetIndexOfElement(element.get()), -1);
    // What is left is X C G H I [J], so this is X, and the last element is the group [J].
    CReadingOrderElement* moved = root->GetElement(0);
    CReadingOrderGroup* group = Group(root->GetSize() - 1);
    // A cut element is alive but in no group until it is pasted. X leaves the root and joins J,
    // which puts it at index 1 there, while the root no longer finds it.
    root->CutElement(moved);
    group->PasteElement(moved);
    expectIndices("one pasted into a group");
    EXPECT_EQ(root->GetIndexOfElement(moved), -1);
    EXPECT_EQ(group->GetIndexOfElement(moved), 1);
    auto* early = new CReadingOrderRegionRef(root, "Y");
    early->SetOriginalIndex(-1);
    ASSERT_TRUE(root->InsertElement(early));
    expectIndices("inserted by original index");
    // Null is a valid question and gives the same -1 as an element that is not in the group.
    EXPECT_EQ(root->GetIndexOfElement(nullptr), -1);
}

TEST_F(ReadingOrderTest, CutAndPasteMovesAnElementBetweenGroups)
{
    Builder(order).Build("[A [B]]");
    CReadingOrderGroup* root = order.GetRoot();
    CReadingOrderElement* a = root->GetElement(0);
    root->CutElement(a);
    // With A cut, the inner group has moved from index 1 to index 0, hence Group(0).
    Group(0)->PasteElement(a);
    EXPECT_EQ(a->GetParentGroup(), Group(0));
    // Pasting appends: the tree is now [[B A]], so A directly follows B and the relation is {1}.
    // The parent link has to follow as well.
    EXPECT_EQ(order.CalculateRelation("B", "A"), std::set<int>{1});
    EXPECT_TRUE(order.ContainsRegionRef("A"));
}

TEST_F(ReadingOrderTest, RemoveEmptyGroupsRemovesGroupsThatBecomeEmpty)
{
    // The first group holds nothing but an empty group, so it becomes empty itself once that one
    // is gone and has to go too. The second loses its empty group but keeps A, so it stays with
    // one element.
    Builder(order).Build("[[[]] {A []}]");
    // A copy of the id, taken while the group still exists, because the call below removes it.
    const CUniString emptied = Group(0)->GetId();
    order.GetRoot()->RemoveEmptyGroups();
    ASSERT_EQ(order.GetRoot()->GetSize(), 1);
    EXPECT_EQ(Group(0)->GetSize(), 1);
    // The removed groups' ids left the tree and the register.
    EXPECT_FALSE(ids.HasId(emptied));
    const CUniString reused = emptied;
    CReadingOrderGroup* root = order.GetRoot();
    EXPECT_TRUE(root->AddElement(new CReadingOrderGroup(root, &ids, &reused)));

    // Here everything below the root is empty, two levels deep. Both groups go, but the root stays
    // although it is left with no elements.
    CReadingOrder nested(&ids);
    Builder(nested).Build("[[[]]]");
    nested.GetRoot()->RemoveEmptyGroups();
    EXPECT_EQ(nested.GetRoot()->GetSize(), 0);
}

// One walk takes out the named references at every depth, in walk order, and hands them over
// alive; their ids are free again, the groups they leave stay with the rest in its order.
TEST_F(ReadingOrderTest, CutRegionRefsTakesTheNamedReferencesOutOfEveryGroup)
{
    Builder(order).Build("[A {B C [D]} E F]");
    CReadingOrderGroup* root = order.GetRoot();
    std::vector<std::unique_ptr<CReadingOrderElement>> cut;
    // X names no reference in the tree and is passed over. B, D and E go, which leaves [A {C []}
    // F]: D's group stays even though it is empty now.
    root->CutRegionRefs({"B", "D", "E", "X"}, cut);

    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[0]->GetId(), CUniString("B"));
    EXPECT_EQ(cut[1]->GetId(), CUniString("D"));
    EXPECT_EQ(cut[2]->GetId(), CUniString("E"));
    ASSERT_EQ(root->GetSize(), 3);
    EXPECT_EQ(root->GetElement(0)->GetId(), CUniString("A"));
    EXPECT_EQ(root->GetElement(2)->GetId(), CUniString("F"));
    CReadingOrderGroup* group = Group(1);
    ASSERT_EQ(group->GetSize(), 2);
    EXPECT_EQ(group->GetElement(0)->GetId(), CUniString("C"));
    EXPECT_EQ(static_cast<CReadingOrderGroup*>(group->GetElement(1))->GetSize(), 0);
    EXPECT_FALSE(order.ContainsRegionRef("D"));
    // B can be added again because the cut freed its id, although the cut reference is still alive
    // in the vector. C was not cut and is still in the inner group, so another reference to it is
    // refused.
    EXPECT_TRUE(root->AddElement(new CReadingOrderRegionRef(root, CUniString("B"))));
    const auto kept = std::make_unique<CReadingOrderRegionRef>(root, CUniString("C"));
    EXPECT_FALSE(root->AddElement(kept.get()));
}

TEST_F(ReadingOrderTest, ClearKeepsTheRootAndItsFlags)
{
    Builder(order).Build("{A [B C]}");
    order.GetRoot()->SetCaption("base");
    // The elements go, but the root keeps its unordered state and its caption. B was inside a
    // nested group, and its id is free again as well.
    order.Clear();
    EXPECT_EQ(order.GetRoot()->GetSize(), 0);
    EXPECT_FALSE(order.GetRoot()->IsSorted());
    EXPECT_EQ(order.GetRoot()->GetCaption(), CUniString("base"));
    EXPECT_FALSE(order.ContainsRegionRef("B"));
    EXPECT_TRUE(order.GetRoot()->AddElement(new CReadingOrderRegionRef(order.GetRoot(), "B")));
}

// Cloned groups are registered in the target register, so that it never hands their ids to new
// objects; their registrations end with the clone.
TEST_F(ReadingOrderTest, CloneIntoAFreshRegisterRegistersTheGroupIds)
{
    Builder(order).Build("{A [B {C}] D}");
    order.GetRoot()->SetCaption("root");
    Group(1)->SetCaption("inner");
    const CUniString innerId = Group(1)->GetId();
    const CUniString deepId = static_cast<CReadingOrderGroup*>(Group(1)->GetElement(1))->GetId();

    // Declared before the copy, so it still exists when the copy is destroyed and removes its
    // registrations.
    CIdRegister<void*> target;
    auto copy = std::unique_ptr<CReadingOrder>(order.Clone(&target));
    CReadingOrderGroup* root = copy->GetRoot();
    EXPECT_EQ(root->GetId(), CUniString(CReadingOrder::ROOT_GROUP_ID));
    EXPECT_FALSE(root->IsSorted());
    EXPECT_EQ(root->GetCaption(), CUniString("root"));
    ASSERT_EQ(root->GetSize(), 3);
    auto* inner = static_cast<CReadingOrderGroup*>(root->GetElement(1));
    EXPECT_EQ(inner->GetId(), innerId);
    EXPECT_TRUE(inner->IsSorted());
    EXPECT_EQ(inner->GetCaption(), CUniString("inner"));
    EXPECT_EQ(inner->GetElement(1)->GetId(), deepId);
    // The copy must answer as the original does; B and the single element of the unordered group
    // next to it count as neighbours, hence {1} below.
    EXPECT_EQ(copy->CalculateRelation("A", "D"), order.CalculateRelation("A", "D"));
    EXPECT_EQ(copy->CalculateRelation("B", "C"), std::set<int>{1});

    EXPECT_EQ(target.GetRegion(innerId), static_cast<CRegion*>(inner));
    EXPECT_TRUE(target.HasId(deepId));
    // Draws several ids, since a single one could miss the cloned ids by chance.
    for (int i = 0; i < 20; ++i) {
        const CUniString fresh = target.GetValidId();
        EXPECT_NE(fresh, innerId);
        EXPECT_NE(fresh, deepId);
    }
    // The copy's id set knows the ids of the whole tree.
    auto duplicate = std::make_unique<CReadingOrderRegionRef>(root, "C");
    // C sits two groups deep in the copy, so the refusal shows that the set covers nested
    // references and not just the root's own elements.
    EXPECT_FALSE(root->AddElement(duplicate.get()));

    // Destroys the copy early, so that the register can be checked afterwards.
    copy.reset();
    EXPECT_FALSE(target.HasId(innerId));
    EXPECT_FALSE(target.HasId(deepId));
}

TEST_F(ReadingOrderTest, CloneKeepsTheRootsOwnId)
{
    Builder(order).Build("[A]");
    // The root gets an id other than the fixed one. It is free in the new register, so the copy's
    // root can take it over and be registered under it.
    order.GetRoot()->SetId(CUniString("g1"), true);
    CIdRegister<void*> target;
    std::unique_ptr<CReadingOrder> copy(order.Clone(&target));
    EXPECT_EQ(copy->GetRoot()->GetId(), CUniString("g1"));
    EXPECT_EQ(target.GetRegion(CUniString("g1")), static_cast<CRegion*>(copy->GetRoot()));
}

// An undo step keeps its copy in a register beside another order, whose root holds the fixed id
// there: the copy's root then has another id, and the copy made back from it must give the root
// the id it had, the fixed one too.
TEST_F(ReadingOrderTest, CloneBesideAnotherOrderAndBackKeepsTheRootsId)
{
    // Runs the round trip with the fixed id, a custom one, and two of the form that a register
    // gives out itself, which could clash with ids made on the way.
    for (const char* id : {CReadingOrder::ROOT_GROUP_ID, "g1", "r1", "r2"}) {
        SCOPED_TRACE(id);
        CIdRegister<void*> own;
        CReadingOrder original(&own);
        Builder(original).Build("[A B]");
        original.GetRoot()->SetId(CUniString(id), true);
        CIdRegister<void*> beside;
        // This order occupies the fixed id in the register, so a copy placed beside it cannot use
        // that id for its root.
        CReadingOrder other(&beside);
        std::unique_ptr<CReadingOrder> copy(original.Clone(&beside));
        CIdRegister<void*> back;
        // Made from the copy, not from the original, so the root's id has to survive in the copy
        // even where its root goes by another one.
        std::unique_ptr<CReadingOrder> restored(copy->Clone(&back));
        EXPECT_EQ(restored->GetRoot()->GetId(), CUniString(id));
        EXPECT_EQ(restored->CalculateRelation("A", "B"), std::set<int>{1});
    }
}

TEST_F(ReadingOrderTest, CloneIntoItsOwnRegisterKeepsTheOriginalsRegistrations)
{
    Builder(order).Build("[A [B]]");
    CReadingOrderGroup* inner = Group(1);
    const CUniString innerId = inner->GetId();
    {
        // The copy's inner group has the same id as the original's, although one register serves
        // both. The inner scope ends the copy before the checks below.
        std::unique_ptr<CReadingOrder> copy(order.Clone(&ids));
        EXPECT_EQ(copy->GetRoot()->GetElement(1)->GetId(), innerId);
        EXPECT_NE(copy->GetRoot()->GetId(), CUniString(CReadingOrder::ROOT_GROUP_ID))
            << "the original root holds that id in this register";
    }
    // The copy's end must not remove or redirect entries of the original: both ids still lead to
    // the original objects.
    EXPECT_EQ(ids.GetRegion(innerId), static_cast<CRegion*>(inner));
    EXPECT_EQ(ids.GetRegion(CReadingOrder::ROOT_GROUP_ID), static_cast<CRegion*>(order.GetRoot()));
}

} // namespace
