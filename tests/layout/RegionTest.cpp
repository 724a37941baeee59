/*
 * Exercises the base class CRegion: how it registers and releases its id in a CIdRegister, tells
 * listeners of its deletion, copies itself and is sorted by position. Small subclasses play the
 * part of real layout objects, and a recording listener notes what a dying object can still tell.
 * The tests compare raw addresses in the register, because the address decides who may release an
 * id. Most of them let an object die inside an inner scope and then look at the register or the
 * listeners, so the register and the listeners are declared outside that scope.
 */
#include "geometry/RegionPointList.h"
#include "layout/Region.h"
#include "layout/RegionListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace Ostrel;

namespace {

// A layout object of a given type with one attribute of its own. Like every subclass it
// notifies its listeners first thing in its destructor, while it is still whole.
class TestRegion : public CRegion
{
public:
    // The base constructor takes a new id from the register before m_Attribute exists, so the
    // attribute can only be added in the body. The map refers to the member itself: a value set on
    // m_Attribute later is read back through GetParameters().
    TestRegion(CIdRegister<void*>* idRegister, int type = TYPE_TEXT_LINE)
        : CRegion(idRegister), m_Type(type)
    {
        GetParameters()->Add(&m_Attribute);
    }
    // An object that takes id as it is, registering nothing (as clones and file readers make).
    TestRegion(CIdRegister<void*>* idRegister, const CUniString& id, int type = TYPE_TEXT_LINE)
        : m_Type(type)
    {
        // With the default base constructor nothing has an id yet; init supplies it. The id may
        // already belong to another object, which the clone tests rely on.
        init(idRegister, id);
        GetParameters()->Add(&m_Attribute);
    }
    // Once this destructor has ended, m_Attribute is gone and GetTypeId() resolves to the version
    // in CRegion. The base destructor gives notice too, as the test with a bare CRegion shows, yet
    // a listener entry is called just once for a TestRegion.
    ~TestRegion() override { NotifyDelete(); }

    int GetTypeId() const override { return m_Type; }

    // The id 2401 is the one RecordingListener looks up, so the two must change together.
    CIntParameter m_Attribute{2401, "attribute", "", 7};

private:
    int m_Type;
};

// Takes a snapshot of the region during the notice and then runs an optional action. The -1
// defaults let a test tell "not called" or "no such attribute" from a real value.
class RecordingListener : public CRegionListener
{
public:
    void RegionDeleted(CRegion* region) override
    {
        ++calls;
        seenType = region->GetTypeId();
        seenId = region->GetId();
        // Without a register this is false as well, so the flag says something only in tests that
        // set idRegister.
        idStillRegistered = idRegister != nullptr && idRegister->HasId(seenId);
        CParameter* attribute = region->GetParameters()->GetParamForId(2401);
        if (attribute != nullptr)
            seenAttribute = static_cast<CIntParameter*>(attribute)->GetValue();
        // The action comes last, so it may change the listener list or the register without
        // disturbing the values noted above. The check is needed because calling an empty
        // std::function throws.
        if (action)
            action();
    }

    int calls = 0;
    int seenType = -1;
    CUniString seenId;
    CIdRegister<void*>* idRegister = nullptr;
    bool idStillRegistered = false;
    int seenAttribute = -1;
    std::function<void()> action;
};

// Has a virtual function and a data member, so it takes up room of its own and moves the CRegion
// part of GroupLike away from the start of the object.
class Element
{
public:
    virtual ~Element() = default;
    int index = 0;
};

// CRegion as a second base, registered under the address of the complete object.
class GroupLike : public Element, public CRegion
{
public:
    // Here "this" is a GroupLike*, so the register stores the address of the complete object,
    // while code inside CRegion sees the address of its own part. The two differ.
    explicit GroupLike(CIdRegister<void*>* idRegister)
    {
        init(idRegister, idRegister->CreateId(this));
    }
    ~GroupLike() override { NotifyDelete(); }
};

// Makes a square with sides of 5 whose top left corner is the given point: Box(1, 2) has the
// points (1,2), (6,2), (6,7) and (1,7). The callers pass the new outline straight to SetCoords and
// keep no pointer to it.
CRegionPointList* Box(int left, int top)
{
    auto* outline = new CRegionPointList();
    outline->AddPoint(left, top);
    outline->AddPoint(left + 5, top);
    outline->AddPoint(left + 5, top + 5);
    outline->AddPoint(left, top + 5);
    return outline;
}

// Returns the address stored for the id, to be compared with Address().
void* Holder(CIdRegister<void*>& idRegister, const char* id)
{
    return idRegister.GetRegion(CUniString(id));
}

// The parameter type has already converted a subclass object to its CRegion part, so the result is
// the address that CRegion itself registers. Void pointers are compared without any adjustment, so
// both sides must come from the same type.
void* Address(CRegion& region)
{
    return static_cast<CRegion*>(&region);
}

} // namespace

TEST(RegionTest, NewRegionTakesTheRegistersNextIdAndStartsEmpty)
{
    CIdRegister<void*> ids;
    CRegion first(&ids);
    CRegion second(&ids);
    EXPECT_EQ(first.GetId(), CUniString("r0"));
    EXPECT_EQ(second.GetId(), CUniString("r1"));
    EXPECT_EQ(Holder(ids, "r0"), Address(first));
    EXPECT_EQ(first.GetTypeId(), CRegion::TYPE_UNKNOWN);
    EXPECT_EQ(first.GetCoords(), nullptr);
    EXPECT_EQ(first.GetParent(), nullptr);
    EXPECT_FALSE(first.IsTemporary());
    EXPECT_FALSE(first.IsCustomFieldSet());
    EXPECT_FALSE(first.IsCommentsSet());
    EXPECT_EQ(first.GetParameters()->GetPropIdTypeMap(), &CRegion::m_PropIdTypeMap);

    first.SetCustomField("c");
    // An empty comment still counts as set; being set is tracked apart from the text.
    first.SetComments("");
    EXPECT_EQ(first.GetCustomField(), CUniString("c"));
    EXPECT_TRUE(first.IsCustomFieldSet());
    EXPECT_TRUE(first.IsCommentsSet());
}

TEST(RegionTest, SetIdRegistersAndFollowsTheTemporarySuffix)
{
    CIdRegister<void*> ids;
    CRegion holder(&ids); // r0
    CRegion region(&ids); // r1

    // The free id is taken as it is and registered to this region in place of r1.
    region.SetId("t1", true);
    EXPECT_EQ(region.GetId(), CUniString("t1"));
    EXPECT_EQ(Holder(ids, "t1"), Address(region));

    CUniString temporary("r0");
    temporary.Append(CRegion::TEMP_ID_SUFFIX);
    // Registered with a null holder, the id still counts as taken, so the SetId below can't have
    // it and falls back to a new one. As r0 and r1 have been given out, that is r2. The region is
    // temporary all the same, because the flag follows the id asked for and not the one received.
    ids.RegisterId(temporary, nullptr);
    region.SetId(temporary, true);
    EXPECT_EQ(region.GetId(), CUniString("r2"));
    EXPECT_TRUE(region.IsTemporary());
    EXPECT_TRUE(ids.HasCollisions());

    // An id without the suffix clears the flag again.
    region.SetId("plain", false);
    EXPECT_FALSE(region.IsTemporary());

    // An empty id is accepted but not registered, and r0 stays with its holder throughout.
    region.SetId("", true);
    EXPECT_TRUE(region.GetId().isEmpty());
    EXPECT_FALSE(ids.HasId(CUniString("")));
    EXPECT_EQ(Holder(ids, "r0"), Address(holder));
}

// An object only ever releases an id that is registered to itself, re-registering its own id
// changes nothing, and an id it gives up does not stay registered to it.
TEST(RegionTest, RegistrationBelongsToTheObjectThatHoldsIt)
{
    CIdRegister<void*> ids;
    auto original = std::make_unique<TestRegion>(&ids); // r0
    {
        // Carries the same id as the original without being its holder in the register.
        TestRegion clone(&ids, original->GetId());
        EXPECT_EQ(clone.GetId(), CUniString("r0"));
        // Asking to register r0 now meets the original's entry, so the clone gets r1. At the end
        // of the scope it must release r1 and leave r0 alone.
        clone.SetId("r0", true);
        EXPECT_EQ(clone.GetId(), CUniString("r1"));
    }
    EXPECT_EQ(Holder(ids, "r0"), Address(*original));
    EXPECT_FALSE(ids.HasId(CUniString("r1")));

    // The clone's request may already have left a collision, so the text is compared before and
    // after instead of expecting none.
    const CUniString collisions = ids.GetCollisions();
    original->SetId("r0", false);
    EXPECT_EQ(original->GetId(), CUniString("r0"));
    EXPECT_EQ(ids.GetCollisions(), collisions);
    EXPECT_EQ(Holder(ids, "r0"), Address(*original));

    // A free id is registered with false as the second argument too, and the old one is released
    // in the same call.
    original->SetId("renamed", false);
    EXPECT_FALSE(ids.HasId(CUniString("r0")));
    EXPECT_EQ(Holder(ids, "renamed"), Address(*original));

    original.reset();
    EXPECT_FALSE(ids.HasId(CUniString("renamed")));
}

// The register holds the complete object's address for r0, which doesn't equal the CRegion
// address. Both SetId and the destructor must still recognise the entry as their own, or r0 and g1
// would stay registered after the object has given them up.
TEST(RegionTest, ObjectRegisteredUnderItsCompleteAddressReleasesItsIds)
{
    CIdRegister<void*> ids;
    auto group = std::make_unique<GroupLike>(&ids);
    // If both addresses were equal, the rest of the test would prove nothing.
    ASSERT_NE(static_cast<void*>(group.get()), Address(*group));
    group->SetId("g1", true);
    EXPECT_FALSE(ids.HasId(CUniString("r0")));
    EXPECT_TRUE(ids.HasId(CUniString("g1")));
    group.reset();
    EXPECT_FALSE(ids.HasId(CUniString("g1")));
}

TEST(RegionTest, SetIdNeverReleasesAnOldIdHeldByAnotherObject)
{
    CIdRegister<void*> ids;
    TestRegion holder(&ids); // r0
    // Has r0 as its id, though the register names holder for it. Giving up the id must not take
    // away holder's entry.
    TestRegion region(&ids, CUniString("r0"));
    region.SetId("mine", true);
    EXPECT_EQ(Holder(ids, "r0"), Address(holder));
    EXPECT_EQ(Holder(ids, "mine"), Address(region));
}

// A listener added twice is called twice. The entry that is removed more often than it was added
// shows that a surplus removal does no harm.
TEST(RegionTest, ListenersHearOfTheDeletionOfTheWholeObjectOncePerEntry)
{
    CIdRegister<void*> ids;
    RecordingListener twice;
    RecordingListener once;
    RecordingListener removed;
    once.idRegister = &ids;
    {
        TestRegion region(&ids, CRegion::TYPE_WORD);
        region.m_Attribute.SetValue(42);
        region.AddListener(&twice);
        region.AddListener(&once);
        region.AddListener(&twice);
        region.AddListener(&removed);
        region.AddListener(&removed);
        region.RemoveListener(&removed);
        region.RemoveListener(&removed);
        region.RemoveListener(&removed);
    }
    EXPECT_EQ(twice.calls, 2);
    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(removed.calls, 0);
    EXPECT_EQ(once.seenType, CRegion::TYPE_WORD);
    EXPECT_EQ(once.seenId, CUniString("r0"));
    EXPECT_EQ(once.seenAttribute, 42);
    // The id is released before the listeners are told, while GetId() still returns it, so a
    // listener may know the id but won't find it in the register.
    EXPECT_FALSE(once.idStillRegistered);

    RecordingListener bare;
    {
        CRegion region(&ids);
        // Removing from a region that has had no listener yet must be harmless too.
        region.RemoveListener(&bare);
        region.AddListener(&bare);
    }
    EXPECT_EQ(bare.calls, 1);
    EXPECT_EQ(bare.seenType, CRegion::TYPE_UNKNOWN);
}

// Listeners that remove themselves or others while they are told: none of the remaining entries
// is skipped and removed entries are not called.
TEST(RegionTest, ListenersMayRemoveEntriesWhileNotified)
{
    CIdRegister<void*> ids;
    RecordingListener a, b, c, d, e;
    std::vector<const RecordingListener*> order;
    // By default each listener only notes its turn; b and c get other actions below.
    for (RecordingListener* listener : {&a, &b, &c, &d, &e})
        listener->action = [&order, listener] { order.push_back(listener); };
    {
        auto region = std::make_unique<TestRegion>(&ids);
        for (RecordingListener* listener : {&a, &b, &c, &d, &e})
            region->AddListener(listener);
        // The actions run while the unique_ptr is destroying the region, so they use a plain
        // pointer to the object instead of going through the unique_ptr.
        TestRegion* target = region.get();
        // In a plain loop over positions, removing b from place 1 would move c there, and the step
        // to place 2 would skip c.
        b.action = [&, target] {
            order.push_back(&b);
            target->RemoveListener(&b);
        };
        // Removes one entry that has had its turn and one still waiting. The first must not shift
        // the walk past e, the second must keep d from being called.
        c.action = [&, target] {
            order.push_back(&c);
            target->RemoveListener(&a);
            target->RemoveListener(&d);
        };
    }
    const std::vector<const RecordingListener*> expected = {&a, &b, &c, &e};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(d.calls, 0);
}

TEST(RegionTest, AnIdTakenAgainWhileTheDeletionIsHeardIsReleasedByWhoeverHoldsIt)
{
    // The destructor's release after the notice looks again whenever the register changed since.
    CIdRegister<void*> ids;
    RecordingListener retake;
    {
        TestRegion region(&ids, CUniString("own"));
        // The constructor registered nothing, so this call enters the region's own id for the
        // first time.
        region.SetId("own", true);
        CRegion* target = &region;
        // The id has been released when the listener hears of the deletion; this puts it back
        // under the dying region's address. Left there, the entry would point to a dead object.
        retake.action = [&ids, target] { ids.RegisterId("own", Address(*target)); };
        region.AddListener(&retake);
    }
    EXPECT_EQ(retake.calls, 1);
    EXPECT_FALSE(ids.HasId(CUniString("own")));

    TestRegion other(&ids);
    RecordingListener handOver;
    {
        TestRegion region(&ids, CUniString());
        region.SetId("shared", true);
        CRegion* heir = &other;
        // Here the id goes to another living object during the notice, so the destructor must
        // leave the entry as it finds it.
        handOver.action = [&ids, heir] { ids.RegisterId("shared", Address(*heir)); };
        region.AddListener(&handOver);
    }
    EXPECT_EQ(Holder(ids, "shared"), Address(other));
}

// In these calls the fourth argument of CopyTo decides whether the copied id is registered in the
// given register, and the fifth whether attributes are merged.
TEST(RegionTest, CopyToCopiesTheBasePartAndRegistersOnlyAFreeId)
{
    CIdRegister<void*> source;
    CIdRegister<void*> target;
    TestRegion parent(&target); // r0 in target
    TestRegion region(&source); // r0 in source
    region.SetCoords(Box(1, 2));
    // Setting the outline a region already has must keep it intact; the copy below still counts 4
    // points.
    region.SetCoords(region.GetCoords());
    region.SetCustomField("custom text");

    TestRegion intoTaken(&target, CUniString("x"));
    // The source's id r0 is taken in the target register by parent, so the copy bears the id
    // without being registered for it.
    region.CopyTo(&intoTaken, &target, &parent, true, false);
    EXPECT_EQ(intoTaken.GetId(), CUniString("r0"));
    EXPECT_EQ(Holder(target, "r0"), Address(parent));
    EXPECT_EQ(intoTaken.GetParent(), &parent);
    EXPECT_EQ(intoTaken.GetCustomField(), CUniString("custom text"));
    EXPECT_TRUE(intoTaken.IsCustomFieldSet());
    EXPECT_FALSE(intoTaken.IsCommentsSet());
    ASSERT_NE(intoTaken.GetCoords(), nullptr);
    // The copy needs an outline of its own, or a change to one region would show in the other.
    EXPECT_NE(intoTaken.GetCoords(), region.GetCoords());
    EXPECT_EQ(intoTaken.GetCoords()->GetNoPoints(), 4);
    EXPECT_EQ(intoTaken.GetCoords()->GetBBX1(), 1);

    CIdRegister<void*> fresh;
    TestRegion registered(&fresh); // r0, released when it takes the copied id
    region.SetId("s1", true);
    region.CopyTo(&registered, &fresh, nullptr, true, false);
    EXPECT_EQ(registered.GetId(), CUniString("s1"));
    EXPECT_EQ(Holder(fresh, "s1"), Address(registered));
    EXPECT_FALSE(fresh.HasId(CUniString("r0")));

    // With the fourth argument false the id is copied, but the register isn't touched even though
    // s1 is free there.
    CIdRegister<void*> untouched;
    TestRegion plain(&untouched, CUniString());
    region.CopyTo(&plain, &untouched, nullptr, false, false);
    EXPECT_EQ(plain.GetId(), CUniString("s1"));
    EXPECT_FALSE(untouched.HasId(CUniString("s1")));
}

TEST(RegionTest, CopyToFollowsTheTemporaryFlagAndMergesAttributesOnlyWhenAsked)
{
    CIdRegister<void*> ids;
    CUniString temporaryId("tempLine");
    temporaryId.Append(CRegion::TEMP_ID_SUFFIX);
    TestRegion temporary(&ids, temporaryId);
    EXPECT_TRUE(temporary.IsTemporary());
    CStringParameter extra(2499, "extra", "", "value");
    temporary.GetParameters()->Add(&extra);
    temporary.m_Attribute.SetValue(5);

    CRegion target(&ids);
    // The target takes over the temporary flag and the missing outline, while its attribute map
    // stays empty because merging is off.
    temporary.CopyTo(&target, &ids, nullptr, false, false);
    EXPECT_TRUE(target.IsTemporary());
    EXPECT_EQ(target.GetCoords(), nullptr);
    EXPECT_EQ(target.GetParameters()->GetSize(), 0);

    // Merging brings both m_Attribute and extra, hence 2. The target gets a parameter of its own,
    // not the address of extra.
    temporary.CopyTo(&target, &ids, nullptr, false, true);
    ASSERT_EQ(target.GetParameters()->GetSize(), 2);
    CParameter* merged = target.GetParameters()->GetParamForId(2499);
    ASSERT_NE(merged, nullptr);
    EXPECT_NE(merged, &extra);
    EXPECT_EQ(static_cast<CStringParameter*>(merged)->GetValue(), CUniString("value"));
}

TEST(RegionTest, SortByPositionIsAStableSortByTopThenLeftOrByLeft)
{
    struct Case
    {
        bool byX;
        bool ascending;
        std::vector<int> expected; // indexes into the corners below
    };
    // (left, top) corners; 0 and 3 share both keys.
    const int corners[][2] = {{30, 10}, {20, 10}, {40, 5}, {30, 10}};
    // Descending isn't ascending read backwards: 0 and 3 have equal keys and stay in the order 0,
    // 3 both ways. By top, descending gives 0, 3, 1, 2, since (30,10) comes before (20,10) and top
    // 5 is last.
    const Case cases[] = {
        {false, true, {2, 1, 0, 3}},
        {false, false, {0, 3, 1, 2}},
        {true, true, {1, 0, 3, 2}},
        {true, false, {2, 0, 3, 1}},
    };
    CIdRegister<void*> ids;
    std::vector<std::unique_ptr<CRegion>> regions;
    for (const auto& corner : corners) {
        regions.push_back(std::make_unique<CRegion>(&ids));
        regions.back()->SetCoords(Box(corner[0], corner[1]));
    }
    for (const Case& test : cases) {
        // Starts again in index order for every case, because stability can only be judged against
        // a known input order.
        std::vector<CRegion*> list;
        for (auto& region : regions)
            list.push_back(region.get());
        CRegion::SortByPosition(&list, test.byX, test.ascending);
        std::vector<int> got;
        for (CRegion* region : list) {
            for (std::size_t i = 0; i < regions.size(); ++i) {
                if (regions[i].get() == region)
                    got.push_back(static_cast<int>(i));
            }
        }
        EXPECT_EQ(got, test.expected) << "byX " << test.byX << " ascending " << test.ascending;
    }

    // Leaves out the last argument, which then means ascending: index 2 with top 5 comes first.
    std::vector<CRegion*> three = {regions[0].get(), regions[1].get(), regions[2].get()};
    CRegion::SortByPosition(&three, false);
    EXPECT_EQ(three[0], regions[2].get());

    std::vector<CRegion*> empty;
    CRegion::SortByPosition(&empty, false, true);
    EXPECT_TRUE(empty.empty());
    std::vector<CRegion*> one = {regions[0].get()};
    CRegion::SortByPosition(&one, true, false);
    EXPECT_EQ(one[0], regions[0].get());
}

// Against the plain swaps of neighbours on many regions with few distinct corners, so that
// ties of one key and of both keys abound.
TEST(RegionTest, SortByPositionOrdersAsSwappingNeighbours)
{
    CIdRegister<void*> ids;
    std::vector<std::unique_ptr<CRegion>> regions;
    std::vector<CRegion*> list;
    // Left runs through 0 to 4 and top through 0 to 3, which gives 20 different corners with 15
    // regions each.
    for (int i = 0; i < 300; ++i) {
        regions.push_back(std::make_unique<CRegion>(&ids));
        regions.back()->SetCoords(Box((i * 7) % 5, (i * 11) % 4));
        list.push_back(regions.back().get());
    }
    const auto left = [](const CRegion* region) { return region->GetCoords()->GetBBX1(); };
    const auto top = [](const CRegion* region) { return region->GetCoords()->GetBBY1(); };
    for (const bool byX : {false, true}) {
        for (const bool ascending : {false, true}) {
            // Left is at most 4, so top * 100 + left orders by top first and then by left: top 3,
            // left 4 gives 304. Negating the key turns the order round but keeps ties as ties. By
            // X the top plays no part, so regions with equal left keep their input order.
            const auto key = [&](const CRegion* region) {
                const int value = byX ? left(region) : top(region) * 100 + left(region);
                return ascending ? value : -value;
            };
            std::vector<CRegion*> plain = list;
            // Each pass carries the largest remaining key to place i. Only a strictly smaller
            // right neighbour is swapped, so equal keys don't pass each other and the result is
            // stable.
            for (std::size_t i = plain.size(); i-- > 1;)
                for (std::size_t j = 0; j < i; ++j)
                    if (key(plain[j + 1]) < key(plain[j]))
                        std::swap(plain[j], plain[j + 1]);
            std::vector<CRegion*> sorted = list;
            CRegion::SortByPosition(&sorted, byX, ascending);
            EXPECT_EQ(sorted, plain) << "byX " << byX << " ascending " << ascending;
        }
    }
}
