#include "geometry/PointList.h"
#include "geometry/RegionPointList.h"
#include "geometry/RegionPointPool.h"

#include "support/PointLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace Ostrel;
using TestSupport::ExpectConsistent;
using TestSupport::Points;
using TestSupport::ToPoints;

namespace {

// A list whose i-th point is (seed + i, -seed - i).
std::unique_ptr<CRegionPointList> MakeSeededList(int seed, int points)
{
    auto list = std::make_unique<CRegionPointList>();
    for (int i = 0; i < points; ++i)
        list->AddPoint(seed + i, -seed - i);
    return list;
}

void ExpectSeededList(const CPointList& list, int seed, int points)
{
    ASSERT_EQ(list.GetNoPoints(), points);
    int i = 0;
    for (const CRegionPoint* p = list.GetHeadPoint(); p; p = p->GetNextPoint(), ++i) {
        ASSERT_EQ(p->GetX(), seed + i) << "list " << seed << " point " << i;
        ASSERT_EQ(p->GetY(), -seed - i) << "list " << seed << " point " << i;
    }
}

} // namespace

TEST(RegionPointPoolTest, BlocksAreDistinctAlignedAndKeepTheirContentAcrossMagazines)
{
    // Several magazines' worth, so that blocks come from the spare magazine, the depot and new
    // slabs; half are given back and taken again in between.
    constexpr int COUNT = RegionPointPool::MAGAZINE_BLOCKS * 5 + 17;
    std::vector<std::uint64_t*> blocks;
    for (int i = 0; i < COUNT; ++i) {
        auto* block = static_cast<std::uint64_t*>(RegionPointPool::Allocate());
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
        std::fill(block, block + RegionPointPool::BLOCK_SIZE / 8, std::uint64_t(i));
        blocks.push_back(block);
    }
    for (int i = 0; i < COUNT; i += 2)
        RegionPointPool::Free(blocks[i]);
    for (int i = 0; i < COUNT; i += 2) {
        blocks[i] = static_cast<std::uint64_t*>(RegionPointPool::Allocate());
        std::fill(blocks[i], blocks[i] + RegionPointPool::BLOCK_SIZE / 8, std::uint64_t(i));
    }
    const std::set<std::uint64_t*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), blocks.size());
    for (int i = 0; i < COUNT; ++i) {
        for (std::size_t word = 0; word < RegionPointPool::BLOCK_SIZE / 8; ++word)
            ASSERT_EQ(blocks[i][word], std::uint64_t(i)) << "block " << i;
    }
    for (std::uint64_t* block : blocks)
        RegionPointPool::Free(block);
}

TEST(RegionPointPoolTest, PointsOfListsSurviveEditsOfOtherLists)
{
    // Lists edited in every way that makes or deletes points: none may take a block that another
    // list's point still holds.
    auto a = MakeSeededList(0, 6);
    auto b = MakeSeededList(100, 3);

    // The caller's own point, inserted at the front and in the middle.
    a->InsertAfter(nullptr, new CRegionPoint(-1, 1));
    a->InsertAfter(a->GetHeadPoint()->GetNextPoint(), new CRegionPoint(50, 50));
    // Deleted in the middle, by pointer and by index.
    a->DeletePoint(a->GetHeadPoint()->GetNextPoint()->GetNextPoint()->GetNextPoint());
    a->DeletePoint(4);
    ExpectConsistent(*a);
    const Points aExpected = {{-1, 1}, {0, 0}, {50, 50}, {2, -2}, {4, -4}, {5, -5}};
    EXPECT_EQ(ToPoints(*a), aExpected);

    // b's points taken over by a, linked by hand behind a's tail; b then makes new points.
    CRegionPoint* first = b->GetHeadPoint();
    CRegionPoint* last = b->GetTailPoint();
    const int taken = b->GetNoPoints();
    b->Clear();
    CRegionPoint* oldTail = a->GetTailPoint();
    oldTail->SetNextPoint(first);
    first->SetPrevPoint(oldTail);
    for (CRegionPoint* p = first; p; p = p->GetNextPoint())
        p->SetParentList(a.get());
    a->SetTailPoint(last);
    for (int i = 0; i < taken; ++i)
        a->IncPointCount();
    a->SetBBOutdated();
    b->AddPoint(100, -100);
    b->AddPoint(101, -101);
    ExpectConsistent(*a);
    ExpectConsistent(*b);

    // Clone, CopyPoints and AppendPointList make copies; the originals are deleted after.
    std::unique_ptr<CPointList> clone(a->Clone());
    CRegionPointList copy;
    copy.CopyPoints(*a);
    copy.AppendPointList(b.get());
    a.reset();
    b.reset();
    const Points aWithMoved = {{-1, 1}, {0, 0},      {50, 50},    {2, -2},    {4, -4},
                               {5, -5}, {100, -100}, {101, -101}, {102, -102}};
    EXPECT_EQ(ToPoints(*clone), aWithMoved);
    Points both = aWithMoved;
    both.insert(both.end(), {{100, -100}, {101, -101}});
    EXPECT_EQ(ToPoints(copy), both);
    ExpectConsistent(copy);

    // SetNoPoints and SimplifyPolygon delete and make points in one go.
    copy.SetNoPoints(3);
    EXPECT_EQ(ToPoints(copy), (Points{{0, 0}, {0, 0}, {0, 0}}));
    copy.SimplifyPolygon();
    EXPECT_EQ(copy.GetNoPoints(), 0);
    EXPECT_EQ(ToPoints(*clone), aWithMoved);
}

TEST(RegionPointPoolTest, ListsMadeOnWorkersAreFreedOnOtherThreadsInAnyOrder)
{
    // The reader's pattern, many times over: lists made on a worker thread that then ends, held
    // and checked on this thread, freed in a shuffled order partly here and partly on other
    // threads, while the workers of the next round make new lists from the freed blocks.
    constexpr int ROUNDS = 4;
    constexpr int WORKERS = 3;
    constexpr int LISTS = 700;
    std::mt19937 random(49);
    for (int round = 0; round < ROUNDS; ++round) {
        std::vector<std::vector<std::unique_ptr<CRegionPointList>>> made(WORKERS);
        std::vector<std::thread> workers;
        for (int w = 0; w < WORKERS; ++w) {
            workers.emplace_back([&made, w] {
                for (int i = 0; i < LISTS; ++i)
                    made[w].push_back(MakeSeededList(w * LISTS + i, 1 + i % 9));
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        std::vector<std::unique_ptr<CRegionPointList>> all;
        for (auto& lists : made) {
            for (auto& list : lists)
                all.push_back(std::move(list));
        }
        for (std::size_t n = 0; n < all.size(); ++n)
            ExpectSeededList(*all[n], int(n), 1 + int(n % LISTS) % 9);
        std::vector<std::size_t> order(all.size());
        for (std::size_t n = 0; n < order.size(); ++n)
            order[n] = n;
        std::shuffle(order.begin(), order.end(), random);

        // A third freed here, two thirds by two threads at once; the survivors are checked after.
        std::vector<std::unique_ptr<CRegionPointList>> here, first, second;
        for (std::size_t n = 0; n < order.size(); ++n) {
            auto& target = n % 3 == 0 ? here : n % 3 == 1 ? first : second;
            target.push_back(std::move(all[order[n]]));
        }
        std::thread freeFirst([&first] { first.clear(); });
        std::thread freeSecond([&second] {
            while (!second.empty())
                second.pop_back();
        });
        here.clear();
        freeFirst.join();
        freeSecond.join();
    }

    // Lists kept across the rounds above stay whole while all that goes on.
    auto kept = MakeSeededList(7, 40);
    std::thread churn([] {
        for (int i = 0; i < 50; ++i)
            MakeSeededList(i, 200).reset();
    });
    churn.join();
    ExpectSeededList(*kept, 7, 40);
}

// GCC names the address sanitizer with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_TEST_ASAN 1
#endif
#endif

#ifdef OSTREL_TEST_ASAN
// Pooled points are not heap blocks, yet the address sanitizer still sees a deleted one used.
TEST(RegionPointPoolDeathTest, ADeletedPointUsedIsReportedByTheAddressSanitizer)
{
    auto* point = new CRegionPoint(1, 2);
    delete point;
    EXPECT_DEATH(
        {
            volatile int x = point->GetX();
            (void)x;
        },
        "use-after-poison");
}
#endif
