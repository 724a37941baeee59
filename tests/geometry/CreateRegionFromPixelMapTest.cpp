#include "geometry/CreateRegionFromPixelMap.h"
#include "geometry/PointList.h"
#include "geometry/RegionMap.h"

#include "support/PointLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace Ostrel;
using TestSupport::Points;
using TestSupport::ToPoints;

namespace {

// Traces rows of 'X' (set) and '.' (clear) painted into a map at the given offset.
Points Trace(const std::vector<std::string>& rows, int offsetX = 0, int offsetY = 0, int shiftX = 0,
             int shiftY = 0)
{
    CRegionMap map;
    EXPECT_TRUE(map.Create(int(rows[0].size()), int(rows.size()), offsetX, offsetY));
    map.SetAll(false);
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[std::size_t(y)].size()); ++x)
            map.SetValueDirect(x, y, rows[std::size_t(y)][std::size_t(x)] == 'X');
    CPointList result;
    result.AddPoint(-7, -7); // emptied by the run
    CCreateRegionFromPixelMap tracer(&map, &result, shiftX, shiftY);
    tracer.Run();
    return ToPoints(result);
}

// The outline as a cycle, rotated to start at its smallest point: the trace begins at the first
// set pixel, but simplifying the closing duplicate can move the head along.
Points Canonical(Points points)
{
    if (!points.empty())
        std::rotate(points.begin(), std::min_element(points.begin(), points.end()), points.end());
    return points;
}

Points Moved(Points points, int dx, int dy)
{
    for (auto& [x, y] : points) {
        x += dx;
        y += dy;
    }
    return points;
}

const std::vector<std::string> kRectangle = {"XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX",
                                             "XXXXXXXXXX"};
const Points kRectangleCorners = {{0, 0}, {9, 0}, {9, 4}, {0, 4}};

} // namespace

TEST(CreateRegionFromPixelMapTest, TracesShapesClockwiseThroughBorderPixels)
{
    struct Case
    {
        std::vector<std::string> rows;
        Points outline;
    };
    const Case cases[] = {
        {kRectangle, kRectangleCorners},
        {{".....", ".XXX.", "....."}, {{1, 1}, {3, 1}}},
        {{"..........", "..XXXXXX..", "..XXXXXX..", ".........."},
         {{2, 1}, {7, 1}, {7, 2}, {2, 2}}},
        // A ring: only its outer border.
        {{"XXXX", "X..X", "XXXX"}, {{0, 0}, {3, 0}, {3, 2}, {0, 2}}},
        // An L.
        {{"X..", "X..", "XXX"}, {{0, 0}, {0, 2}, {2, 2}, {0, 2}}},
        {{"XX.", "XX.", "XXX"}, {{0, 0}, {1, 0}, {1, 2}, {2, 2}, {0, 2}}},
        // Pixels touching the shape only at a corner are never visited.
        {{"XX..", "XX..", "..XX", "..XX"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {{"X.", ".X"}, {{0, 0}}},
        // An empty map gives no points, a lone pixel one.
        {{"...", "..."}, {}},
        {{"...", ".X."}, {{1, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Canonical(Trace(c.rows)), c.outline) << ::testing::PrintToString(c.rows);
}

TEST(CreateRegionFromPixelMapTest, PointsAreAtTheMapsTruePositionPlusShift)
{
    EXPECT_EQ(Canonical(Trace(kRectangle, 100, 50)), Moved(kRectangleCorners, 100, 50));
    EXPECT_EQ(Canonical(Trace(kRectangle, -3, 0)), Moved(kRectangleCorners, -3, 0));
    EXPECT_EQ(Canonical(Trace(kRectangle, -100, -200)), Moved(kRectangleCorners, -100, -200));
    EXPECT_EQ(Canonical(Trace(kRectangle, 10, 10, 5, -2)), Moved(kRectangleCorners, 15, 8));
}

TEST(CreateRegionFromPixelMapTest, WalkEndsAtThePointLimitAndAddsExcursions)
{
    // The first arm is so long that the walk exceeds one point per pixel on its way back and
    // never reaches (0, 1), which it saw from (0, 0): an excursion out to it and back is added.
    const Points outline = Trace({"XXXX", "X..X", ".XXX"});
    ASSERT_GE(outline.size(), 3u);
    EXPECT_EQ(Points(outline.begin(), outline.begin() + 3), (Points{{0, 0}, {0, 1}, {0, 0}}));

    // A one-pixel line in a map of its own size also stops at the limit: its two ends remain.
    EXPECT_EQ(Trace({"XXX"}), (Points{{0, 0}, {2, 0}}));
}
