/*
 * Checks a single component built by hand from runs: its box, its measures, its hit tests and its
 * arrays of runs and neighbours. The component holds plain pointers to runs, so the tests keep the
 * runs in a store that is declared first and therefore outlives the components. Adding or merging
 * a run also sets the owner that the run names.
 */
#include "imaging/ConnectedComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Ostrel;

namespace {

// Owns the runs that the components point to. Each run is allocated separately, so its address
// stays valid when the vector grows.
struct Runs
{
    std::vector<std::unique_ptr<CRun>> runs;
    CRun* Make(int y, int x1, int x2)
    {
        runs.push_back(std::make_unique<CRun>());
        runs.back()->Create(y, x1, x2);
        return runs.back().get();
    }
};

} // namespace

TEST(ConnectedComponentTest, ANewRunHasNoOwnerAndNoCoordinates)
{
    // Row and column 0 are real positions, so -1 marks coordinates that are not set.
    CRun run;
    EXPECT_EQ(run.GetCC(), nullptr);
    EXPECT_EQ(run.GetY(), -1);
    EXPECT_EQ(run.GetX1(), -1);
    EXPECT_EQ(run.GetX2(), -1);
}

TEST(ConnectedComponentTest, AddRunAndMergeBuildTheBoxAndTakeOwnership)
{
    Runs store;
    CConnectedComponent a;
    CConnectedComponent b;
    for (int y = 0; y < 300; ++y) // beyond any first array
        ASSERT_TRUE(a.AddRun(store.Make(y, 5, 7), true));
    ASSERT_TRUE(b.AddRun(store.Make(310, 1, 2), true));
    ASSERT_TRUE(b.AddRun(store.Make(311, 0, 9), true));
    ASSERT_TRUE(a.Merge(&b));
    // The 300 runs of a come first and the two of b are appended as 300 and 301. The box becomes
    // the union of x 5 to 7, y 0 to 299 and x 0 to 9, y 310 to 311.
    EXPECT_EQ(a.GetRunCount(), 302);
    EXPECT_EQ(a.GetRun(301)->GetY(), 311);
    EXPECT_EQ(a.GetRun(301)->GetCC(), &a);
    EXPECT_EQ(b.GetRunCount(), 2); // b keeps its pointers
    EXPECT_EQ(std::make_tuple(a.GetX1(), a.GetY1(), a.GetX2(), a.GetY2()),
              std::make_tuple(0, 0, 9, 311));
    EXPECT_EQ(a.GetRun(302), nullptr);
    EXPECT_EQ(a.GetRun(-1), nullptr);

    // Without box update the box stays.
    CConnectedComponent c;
    ASSERT_TRUE(c.AddRun(store.Make(4, 4, 4), true));
    ASSERT_TRUE(c.AddRun(store.Make(9, 0, 9), false));
    EXPECT_EQ(std::make_tuple(c.GetX1(), c.GetY1(), c.GetX2(), c.GetY2()),
              std::make_tuple(4, 4, 4, 4));
}

TEST(ConnectedComponentTest, MeasuresAndTests)
{
    Runs store;
    CConnectedComponent c;
    c.AddRun(store.Make(10, 3, 6), true);
    c.AddRun(store.Make(12, 4, 4), true); // box x 3 ... 6, y 10 ... 12
    // The area is that of the box, 4 x 3 = 12, not the 5 black pixels. The size is its truncated
    // root, 3.46 to 3.
    EXPECT_EQ(c.GetArea(), 12);
    EXPECT_EQ(c.GetSize(), 3u);
    EXPECT_EQ(c.GetCentroidX(), 4);
    EXPECT_EQ(c.GetCenterY(), 11);
    EXPECT_TRUE(c.IsIn(6, 10));
    // Inside the box is not enough: row 12 has a run only at x 4, and row 11 has none.
    EXPECT_FALSE(c.IsIn(3, 12));
    EXPECT_FALSE(c.IsIn(5, 11));
    EXPECT_TRUE(c.IsInsideRect(3, 10, 6, 12));
    EXPECT_FALSE(c.IsInsideRect(4, 10, 6, 12));
    EXPECT_TRUE(c.IsTouchingRect(6, 12, 20, 20)); // corner on corner
    EXPECT_TRUE(c.IsTouchingRect(4, 11, 5, 11));  // rectangle inside the box
    EXPECT_FALSE(c.IsTouchingRect(4, 0, 5, 100)); // crossing like a plus sign
    EXPECT_FALSE(c.IsTouchingRect(7, 10, 9, 12));
}

TEST(ConnectedComponentTest, NeighbourAndRunArrays)
{
    CConnectedComponent c;
    EXPECT_EQ(c.GetNeighbour(0), nullptr);
    ASSERT_TRUE(c.SetNoNeighbours(3));
    EXPECT_EQ(c.GetNeighbourCount(), 3);
    EXPECT_EQ(c.GetNeighbour(2), nullptr);
    CConnectedComponent other;
    EXPECT_TRUE(c.SetNeighbour(1, &other));
    EXPECT_FALSE(c.SetNeighbour(3, &other));
    EXPECT_EQ(c.GetNeighbour(1), &other);
    EXPECT_EQ(c.GetNeighbour(3), nullptr);

    ASSERT_TRUE(c.SetNoRuns(250));
    EXPECT_EQ(c.GetRunCount(), 250);
    // A refused count still empties the component: the 250 places set before are gone.
    EXPECT_FALSE(c.SetNoRuns(-1));
    EXPECT_EQ(c.GetRunCount(), 0);
}
