/*
 * Checks that a shared pointer deletes its object exactly once, however its copies are made,
 * assigned and released, and that a growing array keeps its items. The pointers hold small types
 * that add to a counter in the test on destruction, so an early or double deletion shows as a
 * count that is too high and a missed one as too low. Inner scopes end the pointers before the
 * final counts are checked.
 */
#include "foundation/ExtraArray.h"
#include "foundation/SmartPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using Ostrel::CCriticalSection;
using Ostrel::CExtraArray;
using Ostrel::CSingleLock;
using Ostrel::SmartPtr;

namespace {

// Counts the deletions of its instances.
struct Tracked
{
    explicit Tracked(int* deletions) : m_Deletions(deletions) {}
    // Virtual, so deleting a derived object through a Tracked pointer runs both destructors, and
    // the count goes up once per object.
    virtual ~Tracked() { ++*m_Deletions; }
    // Points at a counter in the test, which has to be declared before the pointers so that it
    // outlives them.
    int* m_Deletions;
};

struct Derived : Tracked
{
    using Tracked::Tracked;
    ~Derived() override { ++derivedDeletions; }
    // Shared by the whole process, so a test that reads it sets it to 0 first.
    static inline int derivedDeletions = 0;
};

// A sibling of Derived: a cast to this type from a Tracked that is really a Derived fails.
struct Other : Tracked
{
    using Tracked::Tracked;
};

// Holds the next node: assigning a node's own next to the pointer that owns the node.
struct Node
{
    SmartPtr<Node> next;
    int value = 0;
};

} // namespace

TEST(SmartPtr, NullPointerStillOwnsCountAndLock)
{
    SmartPtr<Tracked> p;
    EXPECT_TRUE(p.IsNull());
    ASSERT_NE(p._UnsafeGetReferenceCount(), nullptr);
    EXPECT_EQ(*p._UnsafeGetReferenceCount(), 1);
    EXPECT_NE(p._UnsafeGetCriticalSection(), nullptr);
    EXPECT_FALSE(p.IsTypeOf(typeid(Tracked)));
    SmartPtr<Tracked> q;
    // Each null pointer has a count of its own, though the two compare equal.
    EXPECT_NE(p._UnsafeGetReferenceCount(), q._UnsafeGetReferenceCount());
    EXPECT_TRUE(p == q); // both null: only the object pointers are compared
}

TEST(SmartPtr, CopiesReleasedInAnyOrderDeleteOnce)
{
    // Every order of destroying the original and its three copies.
    std::array<int, 4> order{0, 1, 2, 3};
    // Starts from the sorted order, which next_permutation needs to go through all 4! = 24 orders
    // before it returns false.
    do {
        int deletions = 0;
        std::array<std::unique_ptr<SmartPtr<Tracked>>, 4> holders;
        holders[0] = std::make_unique<SmartPtr<Tracked>>(new Tracked(&deletions));
        for (int i = 1; i < 4; ++i)
            holders[i] = std::make_unique<SmartPtr<Tracked>>(*holders[i - 1]);
        EXPECT_EQ(*holders[0]->_UnsafeGetReferenceCount(), 4);
        for (int step = 0; step < 4; ++step) {
            EXPECT_EQ(deletions, 0);
            holders[order[step]].reset();
        }
        EXPECT_EQ(deletions, 1);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(SmartPtr, AssignmentReleasesAndShares)
{
    int deletionsA = 0;
    int deletionsB = 0;
    SmartPtr<Tracked> a(new Tracked(&deletionsA));
    SmartPtr<Tracked> b(new Tracked(&deletionsB));
    SmartPtr<Tracked> c(b);
    // The object of a had one holder, so it goes now; a, b and c then share the other, which makes
    // the count 3.
    a = b;
    EXPECT_EQ(deletionsA, 1);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a._UnsafeGetReferenceCount(), b._UnsafeGetReferenceCount());
    EXPECT_EQ(a._UnsafeGetCriticalSection(), b._UnsafeGetCriticalSection());
    EXPECT_EQ(*b._UnsafeGetReferenceCount(), 3);
    b = SmartPtr<Tracked>();
    c = SmartPtr<Tracked>();
    EXPECT_EQ(deletionsB, 0);
    a = SmartPtr<Tracked>();
    EXPECT_EQ(deletionsB, 1);
}

TEST(SmartPtr, SelfAssignmentKeepsTheObject)
{
    int deletions = 0;
    SmartPtr<Tracked> only(new Tracked(&deletions));
    Tracked* object = only._UnsafeGetConventionalPointer();
    SmartPtr<Tracked>& alias = only;
    only = alias;
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(only._UnsafeGetConventionalPointer(), object);
    EXPECT_EQ(*only._UnsafeGetReferenceCount(), 1);

    SmartPtr<Tracked> copy(only);
    only = copy; // already shared: no change
    EXPECT_EQ(*only._UnsafeGetReferenceCount(), 2);
    EXPECT_EQ(deletions, 0);
}

TEST(SmartPtr, AssigningAPointerOwnedByTheReleasedObject)
{
    SmartPtr<Node> head(new Node);
    head->value = 1;
    head->next = SmartPtr<Node>(new Node);
    head->next->value = 2;
    // The right side lives inside the node being released, so its target must be held before the
    // first node goes. Afterwards the count of the second node is 1: the reference in the first
    // node is gone, the one in head remains.
    head = head->next; // the first node, which holds head->next, goes away
    EXPECT_EQ(head->value, 2);
    EXPECT_EQ(*head._UnsafeGetReferenceCount(), 1);
}

TEST(SmartPtr, DeletesThroughTheDynamicTypeAndDownCasts)
{
    int deletions = 0;
    Derived::derivedDeletions = 0;
    {
        SmartPtr<Tracked> base(new Derived(&deletions));
        EXPECT_TRUE(base.IsTypeOf(typeid(Derived)));
        EXPECT_FALSE(base.IsTypeOf(typeid(Tracked)));

        SmartPtr<Derived> derived;
        derived = base;
        ASSERT_FALSE(derived.IsNull());
        EXPECT_EQ(derived._UnsafeGetConventionalPointer(), base._UnsafeGetConventionalPointer());
        EXPECT_EQ(derived._UnsafeGetReferenceCount(), base._UnsafeGetReferenceCount());
        EXPECT_EQ(*base._UnsafeGetReferenceCount(), 2);

        SmartPtr<Other> other(new Other(&deletions));
        other = base; // the cast fails: the other object is released, nothing is held
        EXPECT_TRUE(other.IsNull());
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(*base._UnsafeGetReferenceCount(), 2);
        base = SmartPtr<Tracked>();
        EXPECT_EQ(deletions, 1);
    }
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(Derived::derivedDeletions, 1);
}

TEST(SmartPtr, IncreasedReferenceCountKeepsTheObject)
{
    int deletions = 0;
    auto* object = new Tracked(&deletions);
    int* count = nullptr;
    CCriticalSection* lock = nullptr;
    {
        SmartPtr<Tracked> p(object);
        // Raises the count from 1 to 2, so the end of the scope takes it back to 1 and frees
        // nothing.
        p._UnsafeIncreaseReferenceCount();
        count = p._UnsafeGetReferenceCount();
        lock = p._UnsafeGetCriticalSection();
        EXPECT_EQ(*count, 2);
    }
    // The holder of the extra reference now owns the object, the count and the lock.
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(*count, 1);
    delete object;
    delete count;
    delete lock;
}

TEST(SmartPtr, ScopedLockUnlocksWithItsLastCopy)
{
    CCriticalSection section;
    // Tries from a second thread, so the answer does not depend on whether the section lets its
    // owner enter twice. The join comes before the return, so locked has its final value.
    auto tryLockElsewhere = [&section] {
        bool locked = false;
        std::thread([&] {
            locked = section.try_lock();
            if (locked)
                section.unlock();
        }).join();
        return locked;
    };
    {
        SmartPtr<CSingleLock> lock(new CSingleLock(section));
        SmartPtr<CSingleLock> copy(lock);
        lock = SmartPtr<CSingleLock>();
        EXPECT_FALSE(tryLockElsewhere());
    }
    EXPECT_TRUE(tryLockElsewhere());
}

TEST(SmartPtr, CopiesFromManyThreadsDeleteOnce)
{
    int deletions = 0;
    {
        SmartPtr<Tracked> shared(new Tracked(&deletions));
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            // Captured by value: each thread has its own pointer to the one object, and eight
            // threads raise and lower the same count in 2000 rounds each.
            threads.emplace_back([shared] {
                for (int i = 0; i < 2000; ++i) {
                    SmartPtr<Tracked> copy(shared);
                    SmartPtr<Tracked> other;
                    other = copy;
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(*shared._UnsafeGetReferenceCount(), 1);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(ExtraArray, GrowsInStepsAndKeepsItems)
{
    struct RegionFreq
    {
        int index;
        int count;
    };
    CExtraArray<RegionFreq> array;
    EXPECT_EQ(array.GetNoItems(), 0);
    // Past 100 and 200 items the array moves them to a larger one.
    for (int i = 0; i < 250; ++i)
        ASSERT_TRUE(array.AddItem({i, i * 2}));
    EXPECT_EQ(array.GetNoItems(), 250);
    for (int i = 0; i < 250; ++i) {
        EXPECT_EQ(array.GetItem(i).index, i);
        EXPECT_EQ(array.GetItem(i).count, i * 2);
    }
    // GetItem gives access to the stored item itself, so the write is seen by the next call.
    array.GetItem(7).count = 99;
    EXPECT_EQ(array.GetItem(7).count, 99);
}

TEST(ExtraArray, FreesItsItemsButNotWhatTheyPointTo)
{
    int deletions = 0;
    Tracked kept(&deletions);
    {
        CExtraArray<Tracked*> array;
        // The 101st item makes the array move its pointers once, so both the move and the
        // destructor are shown to leave the target alone.
        for (int i = 0; i < 101; ++i)
            ASSERT_TRUE(array.AddItem(&kept));
        EXPECT_EQ(array.GetItem(100), &kept);
    }
    EXPECT_EQ(deletions, 0);
}
