#include "geometry/RegionPointList.h"

#include "foundation/ExtraMath.h"
#include "support/PointLists.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

using namespace Ostrel;
using TestSupport::Fill;
using TestSupport::Points;
using TestSupport::TempFolder;
using TestSupport::ToPoints;

namespace {

// The same closed polygon whatever point it starts at: rotated to start at its smallest point.
Points Canonical(Points points)
{
    if (!points.empty())
        std::rotate(points.begin(), std::min_element(points.begin(), points.end()), points.end());
    return points;
}

// Two squares joined by edges that cross at (10, 10).
const Points kFigureEight = {{0, 0}, {10, 0}, {10, 20}, {20, 20}, {20, 10}, {0, 10}};
// Its outer border: the two squares touching at (10, 10), no edge crossing another.
const Points kFigureEightTraced = {{0, 0},   {10, 0},  {10, 10}, {20, 10},
                                   {20, 20}, {10, 20}, {10, 10}, {0, 10}};

} // namespace

TEST(RegionPointListTest, ConvertToIsotheticCases)
{
    struct Case
    {
        Points in;
        Points out;
    };
    const Case cases[] = {
        // Flat edge to the right, y growing: vertical move first; the end point stays doubled.
        {{{0, 0}, {3, 1}, {0, 1}}, {{0, 0}, {0, 1}, {3, 1}, {3, 1}, {0, 1}}},
        // Steep edge: x changes only at the last step; the closing edge goes up.
        {{{0, 0}, {1, 3}}, {{0, 0}, {0, 3}, {1, 3}, {1, 3}, {1, 0}, {0, 0}}},
        // Flat edges in the four directions of travel.
        {{{2, 0}, {4, 1}, {2, 2}, {0, 1}},
         {{2, 0},
          {2, 1},
          {4, 1},
          {4, 1},
          {2, 1},
          {2, 2},
          {2, 2},
          {2, 1},
          {0, 1},
          {0, 1},
          {2, 1},
          {2, 0}}},
        // Steep edges in the four directions of travel.
        {{{1, 0}, {2, 2}, {1, 4}, {0, 2}},
         {{1, 0},
          {1, 2},
          {2, 2},
          {2, 2},
          {1, 2},
          {1, 4},
          {1, 4},
          {1, 2},
          {0, 2},
          {0, 2},
          {1, 2},
          {1, 0}}},
        // A diagonal becomes a unit staircase.
        {{{0, 0}, {2, 2}, {0, 2}}, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 2}, {0, 2}}},
        // Axis-parallel outlines, a single point and an empty outline stay.
        {{{0, 0}, {9, 0}, {9, 4}, {0, 4}}, {{0, 0}, {9, 0}, {9, 4}, {0, 4}}},
        {{{5, 5}}, {{5, 5}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        CRegionPointList outline;
        Fill(outline, c.in);
        outline.ConvertToIsothetic(false);
        EXPECT_EQ(ToPoints(outline), c.out);
        EXPECT_EQ(outline.GetNoPoints(), int(c.out.size()));
    }
}

TEST(RegionPointListTest, ConvertToIsotheticLeavesAbsurdOutlineUnchanged)
{
    const Points huge = {{0, 0}, {2000000000, 1000000000}, {0, 1000000000}};
    CRegionPointList outline;
    Fill(outline, huge);
    outline.ConvertToIsothetic(true);
    EXPECT_EQ(ToPoints(outline), huge);
}

TEST(RegionPointListTest, IntersectingLines)
{
    struct Case
    {
        Points points;
        bool crossing;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {0, 10}}, false},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
        {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true}, // bow tie
        {kFigureEight, true},
        {kFigureEightTraced, false},                            // touching only
        {{{0, 0}, {20, 0}, {20, 10}, {10, 0}, {0, 10}}, false}, // a corner on an edge
        {{{0, 0}, {10, 0}, {0, 1}, {10, 1}}, false}, // crossing within a pixel of the ends
        {{{3, 3}}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        CRegionPointList outline;
        Fill(outline, c.points);
        EXPECT_EQ(outline.HasIntersectingLines(), c.crossing) << ::testing::PrintToString(c.points);
    }
}

TEST(RegionPointListTest, IntersectingLinesAgreeWithTheTestOfEveryPairOfEdges)
{
    // Every ordered pair of edges, as the rule reads.
    const auto plain = [](const Points& points) {
        const std::size_t n = points.size();
        for (std::size_t i = 0; n > 1 && i < n; ++i) {
            const auto [px, py] = points[i];
            const auto [p2x, p2y] = points[(i + 1) % n];
            for (std::size_t j = 0; j < n; ++j) {
                if (j == i || (j + 1) % n == i || j == (i + 1) % n)
                    continue;
                const auto [qx, qy] = points[j];
                const auto [q2x, q2y] = points[(j + 1) % n];
                if (CExtraMath::DoLineSegmentsIntersect(px, py, p2x, p2y, qx, qy, q2x, q2y, 0.0)
                    && CExtraMath::DistancePointLine(px, py, qx, qy, q2x, q2y) > 1.0
                    && CExtraMath::DistancePointLine(p2x, p2y, qx, qy, q2x, q2y) > 1.0
                    && CExtraMath::DistancePointLine(qx, qy, px, py, p2x, p2y) > 1.0
                    && CExtraMath::DistancePointLine(q2x, q2y, px, py, p2x, p2y) > 1.0)
                    return true;
            }
        }
        return false;
    };
    // Small grids give many crossings, touches and repeated points; narrow ones many edges
    // whose x ranges only just meet.
    std::mt19937 random(41);
    int crossing = 0;
    for (int round = 0; round < 3000; ++round) {
        std::uniform_int_distribution<int> length(2, round % 3 == 0 ? 40 : 8);
        std::uniform_int_distribution<int> x(-3, round % 2 == 0 ? 3 : 30);
        std::uniform_int_distribution<int> y(-3, 12);
        Points points;
        for (int n = length(random); n > 0; --n)
            points.emplace_back(x(random), y(random));
        CRegionPointList outline;
        Fill(outline, points);
        const bool expected = plain(points);
        crossing += expected ? 1 : 0;
        ASSERT_EQ(outline.HasIntersectingLines(), expected) << ::testing::PrintToString(points);
    }
    EXPECT_GT(crossing, 300);
    EXPECT_LT(crossing, 2700);
}

TEST(RegionPointListTest, RemoveLoopsOfFigureEight)
{
    CRegionPointList outline;
    Fill(outline, kFigureEight);
    outline.ResetModified();
    outline.RemoveLoops();
    EXPECT_EQ(Canonical(ToPoints(outline)), kFigureEightTraced);
    EXPECT_FALSE(outline.HasIntersectingLines());
    EXPECT_TRUE(outline.IsModified());
    EXPECT_EQ(outline.GetArea(), 200);

    // At negative coordinates the traced outline comes back where the outline was.
    CRegionPointList shifted;
    Fill(shifted, kFigureEight);
    shifted.Move(-50, -30);
    shifted.RemoveLoops();
    shifted.Move(50, 30);
    EXPECT_EQ(Canonical(ToPoints(shifted)), kFigureEightTraced);
}

TEST(RegionPointListTest, ConvertWithLoopRemovalUntanglesSlantedBowTie)
{
    CRegionPointList outline;
    Fill(outline, {{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    outline.ConvertToIsothetic(true);
    EXPECT_GE(outline.GetNoPoints(), 4);
    EXPECT_FALSE(outline.HasIntersectingLines());
    for (const CRegionPoint* p = outline.GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
        const CRegionPoint* q = p->GetNextPoint(true);
        EXPECT_TRUE(p->x == q->x || p->y == q->y);
    }
}

TEST(RegionPointListTest, RemoveLoopsKeepsOutlineWithoutUsableTrace)
{
    const Points cases[] = {
        // A bounding box far too large for a pixel map.
        {{0, 0}, {2000000000, 0}, {2000000000, 2000000000}, {0, 2000000000}},
        {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}},
        // Nothing painted: the trace is empty.
        {{7, 7}},
        {{7, 7}, {7, 7}},
    };
    for (const Points& points : cases) {
        CRegionPointList outline;
        Fill(outline, points);
        outline.RemoveLoops();
        EXPECT_EQ(ToPoints(outline), points);
    }
}

TEST(RegionPointListTest, OutlineFileRoundTrip)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const CUniString path = folder.QPath("outline.txt");

    CRegionPointList outline;
    Fill(outline, {{1, 2}, {-3, -4}, {2147483647, -2147483647 - 1}});
    CUniString error("stale");
    EXPECT_TRUE(outline.SaveToFile(path, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(folder.Read("outline.txt"), QByteArray("1,2\r\n-3,-4\r\n2147483647,-2147483648"));

    std::unique_ptr<CRegionPointList> read(CRegionPointList::LoadFromFile(path, &error));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(ToPoints(*read), ToPoints(outline));

    CRegionPointList empty;
    EXPECT_TRUE(empty.SaveToFile(path));
    EXPECT_EQ(folder.Read("outline.txt"), QByteArray());
    read.reset(CRegionPointList::LoadFromFile(path));
    EXPECT_EQ(read->GetNoPoints(), 0);
}

TEST(RegionPointListTest, OutlineFileReading)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const CUniString path = folder.QPath("outline.txt");
    struct Case
    {
        QByteArray bytes;
        Points points;
    };
    const Case cases[] = {
        {"5\r\n\r\n7,8,9\r\n -3, 4", {{5, 0}, {7, 8}, {-3, 4}}}, // a blank line adds no point
        {"1,2\r\n \t\r\n3,4\r\n\r\n", {{1, 2}, {3, 4}}},
        {"1,2\n3,4\n", {{1, 2}, {3, 4}}}, // a final line end adds no line
        {"99999999999,-99999999999", {{INT_MAX, INT_MIN}}},
        {"abc,+12x\n\t-7 ,\n,", {{0, 12}, {-7, 0}, {0, 0}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        folder.Write("outline.txt", c.bytes.toStdString());
        CUniString error;
        std::unique_ptr<CRegionPointList> read(CRegionPointList::LoadFromFile(path, &error));
        EXPECT_EQ(ToPoints(*read), c.points) << c.bytes.toStdString();
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST(RegionPointListTest, OutlineFileErrorsAreReturned)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const CUniString missing = folder.QPath("missing.txt");

    CUniString error;
    std::unique_ptr<CRegionPointList> read(CRegionPointList::LoadFromFile(missing, &error));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetNoPoints(), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(error.contains("missing.txt"));

    CRegionPointList outline;
    Fill(outline, {{1, 1}});
    error.Clear();
    EXPECT_FALSE(outline.SaveToFile(folder.QPath("no/such/folder/outline.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
}
