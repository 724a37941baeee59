/*
 * Builds interval representations from polygon outlines and checks their bands, row counts and
 * areas. The tests copy the representation into plain Band values, which are compared either with
 * hand-written bands or, for traced shapes, with a slow pixel-by-pixel reading of the same
 * outline. The mask made by the outline's CreateMap gives a second, independent pixel count for
 * the area. Building a representation changes the outline handed to it, so the order matters: a
 * test that needs the raw points must copy them before the constructor runs, and one that wants
 * the simplified or converted outline must read it afterwards.
 */
#include "geometry/CreateRegionFromPixelMap.h"
#include "geometry/RegionMap.h"
#include "geometry/RegionPointList.h"
#include "imaging/IntervalRepresentation.h"
#include "imaging/OpenCvImage.h"

#include "support/PointLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Ostrel;
using TestSupport::Fill;
using TestSupport::Points;

namespace {

struct Band
{
    // Both rows are inclusive, and xs holds pairs of inclusive first and last columns: {0, 3, {0,
    // 3, 6, 9}} covers columns 0 to 3 and 6 to 9 on rows 0 to 3.
    int top;
    int bottom;
    std::vector<int> xs;

    // Comparing whole vectors of bands with EXPECT_EQ needs this operator.
    bool operator==(const Band&) const = default;
};

// GoogleTest finds this function by argument lookup, so it must stay in Band's namespace. A failed
// comparison then shows {0..3: 0 3 6 9} instead of raw bytes.
void PrintTo(const Band& band, std::ostream* os)
{
    *os << "{" << band.top << ".." << band.bottom << ":";
    for (int x : band.xs)
        *os << " " << x;
    *os << "}";
}

// Copies the rows out, so the result does not depend on the representation's lifetime, and checks
// on the way that each row names this representation as its owner.
std::vector<Band> Bands(const CIntervalRepresentation& representation)
{
    std::vector<Band> bands;
    for (int i = 0; i < representation.GetIntervalCount(); ++i) {
        const CInterval* row = representation.GetInterval(i);
        EXPECT_EQ(row->GetOwner(), &representation);
        bands.push_back({row->GetTopY(), row->GetBottomY(), row->GetXValues()});
    }
    return bands;
}

// The same closed outline walked the other way, starting from the former last point.
Points Reversed(Points points)
{
    return Points(points.rbegin(), points.rend());
}

// Takes the points by value, so moving a shared constant such as kSquare leaves the constant as it
// was.
Points Moved(Points points, int dx, int dy)
{
    for (auto& [x, y] : points) {
        x += dx;
        y += dy;
    }
    return points;
}

// Every pixel of the outline's bounding box that lies inside it or on it, row by row, as
// intervals: the slow, obviously correct reading of the outline.
std::vector<std::vector<int>> PixelIntervals(const CRegionPointList& outline)
{
    std::vector<std::vector<int>> rows;
    for (int y = outline.GetBBY1(); y <= outline.GetBBY2(); ++y) {
        std::vector<int> row;
        bool inside = false;
        // Goes one column past the box, where the pixel counts as outside, so that a run reaching
        // the right edge is closed. With a box of 0 to 9 and a full row, x = 0 pushes 0 and x = 10
        // pushes 9.
        for (int x = outline.GetBBX1(); x <= outline.GetBBX2() + 1; ++x) {
            const bool in = x <= outline.GetBBX2() && outline.IsPointInside(x, y, true);
            if (in != inside)
                row.push_back(in ? x : x - 1);
            inside = in;
        }
        rows.push_back(row);
    }
    return rows;
}

// The same read from the bands.
std::vector<std::vector<int>> BandIntervals(const CIntervalRepresentation& representation, int y1,
                                            int y2)
{
    // Row y goes to index y - y1, so the bands must lie within y1 to y2; callers pass the
    // outline's bounding box.
    std::vector<std::vector<int>> rows(std::size_t(y2 - y1 + 1));
    for (const Band& band : Bands(representation))
        for (int y = band.top; y <= band.bottom; ++y) {
            // Intervals that touch are one stretch of pixels.
            std::vector<int>& row = rows[std::size_t(y - y1)];
            // Pairs {0, 3} and {4, 9} become {0, 9}, because 3 + 1 reaches 4. PixelIntervals
            // cannot see a border between adjacent pixels, so without the merge equal shapes would
            // compare as different. This relies on the pairs coming in ascending order.
            for (std::size_t i = 0; i + 1 < band.xs.size(); i += 2) {
                if (!row.empty() && row.back() + 1 >= band.xs[i])
                    row.back() = std::max(row.back(), band.xs[i + 1]);
                else
                    row.insert(row.end(), {band.xs[i], band.xs[i + 1]});
            }
        }
    return rows;
}

// Corner pixels belong to the shape, so this is 10 by 10 pixels with area 100, not 81.
const Points kSquare = {{0, 0}, {9, 0}, {9, 9}, {0, 9}};
// Columns 4 and 5 cut from the top down to row 3.
const Points kTopNotch = {{0, 0}, {3, 0}, {3, 4}, {6, 4}, {6, 0}, {9, 0}, {9, 9}, {0, 9}};
// The outline's own columns 3 and 6 stay in the shape. The cut takes 2 columns on 4 rows, which
// leaves 100 - 8 = 92 pixels.
const std::vector<Band> kTopNotchBands = {{0, 3, {0, 3, 6, 9}}, {4, 9, {0, 9}}};
// A one-pixel line out of the top row to the right, walked out and back as a tracer gives it.
const Points kSpike = {{0, 0}, {15, 0}, {9, 0}, {9, 4}, {0, 4}};

} // namespace

TEST(IntervalRepresentationTest, BandsAndAreaOfOutlines)
{
    struct Case
    {
        const char* name;
        Points outline;
        std::vector<Band> bands;
        int area;
    };
    // Areas count the outline's pixels too. The spike has 16 pixels on row 0 and 10 on each of
    // rows 1 to 4, which makes 56; a line is one pixel thick, so ten pixels long gives 10.
    // Reversed outlines expect identical bands, as direction and starting corner must not matter.
    const Case cases[] = {
        {"square", kSquare, {{0, 9, {0, 9}}}, 100},
        {"square counter-clockwise", Reversed(kSquare), {{0, 9, {0, 9}}}, 100},
        {"square counter-clockwise from another corner",
         {{0, 0}, {0, 9}, {9, 9}, {9, 0}},
         {{0, 9, {0, 9}}},
         100},
        {"top notch", kTopNotch, kTopNotchBands, 92},
        {"top notch counter-clockwise", Reversed(kTopNotch), kTopNotchBands, 92},
        {"bottom notch",
         {{0, 0}, {9, 0}, {9, 9}, {6, 9}, {6, 5}, {3, 5}, {3, 9}, {0, 9}},
         {{0, 5, {0, 9}}, {6, 9, {0, 3, 6, 9}}},
         92},
        {"spike", kSpike, {{0, 0, {0, 15}}, {1, 4, {0, 9}}}, 56},
        {"horizontal line", {{0, 0}, {9, 0}}, {{0, 0, {0, 9}}}, 10},
        {"vertical line", {{5, 0}, {5, 9}}, {{0, 9, {5, 5}}}, 10},
        {"vertical line upwards", {{5, 9}, {5, 0}}, {{0, 9, {5, 5}}}, 10},
        {"negative coordinates", Moved(kSquare, -5, -5), {{-5, 4, {-5, 4}}}, 100},
        {"repeated and straight-run points",
         {{0, 0}, {0, 0}, {4, 0}, {9, 0}, {9, 9}, {9, 9}, {0, 9}, {0, 5}},
         {{0, 9, {0, 9}}},
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRegionPointList outline;
        Fill(outline, c.outline);
        CIntervalRepresentation representation(&outline, false, nullptr);
        EXPECT_EQ(Bands(representation), c.bands);
        EXPECT_EQ(representation.GetArea(), c.area);
        // Asked again on purpose: a second call must return the same area and not add to the
        // first.
        EXPECT_EQ(representation.GetArea(), c.area);
        // The mask counts the same pixels: on and inside the outline.
        std::unique_ptr<COpenCvBiLevelImage> mask(outline.CreateMap());
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->CountBlackPixels(), c.area);
    }
}

TEST(IntervalRepresentationTest, SimplifiesTheOutlineInPlace)
{
    CRegionPointList outline;
    // Holds a repeated corner, a point on the top edge and, as (0, 5), one on the closing edge
    // from (0, 9) back to the start. Only the four corners may remain, so simplifying must also
    // look across the end of the list.
    Fill(outline, {{0, 0}, {0, 0}, {4, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 5}});
    CIntervalRepresentation representation(&outline, false, nullptr);
    Points left;
    for (const CRegionPoint* p = outline.GetHeadPoint(); p != nullptr; p = p->GetNextPoint())
        left.emplace_back(p->x, p->y);
    EXPECT_EQ(left, kSquare);
}

TEST(IntervalRepresentationTest, EmptyRepresentations)
{
    CIntervalRepresentation empty;
    EXPECT_EQ(empty.GetIntervalCount(), 0);
    EXPECT_EQ(empty.GetArea(), 0);
    EXPECT_EQ(empty.GetRegion(), nullptr);

    CIntervalRepresentation none(nullptr, true, nullptr);
    EXPECT_EQ(none.GetIntervalCount(), 0);
    EXPECT_EQ(none.GetArea(), 0);

    // A single point gives no interval and area 0, even though it names one pixel; at least two
    // distinct points are needed.
    CRegionPointList onePoint;
    onePoint.AddPoint(3, 4);
    CIntervalRepresentation single(&onePoint, true, nullptr);
    EXPECT_EQ(single.GetIntervalCount(), 0);
    EXPECT_EQ(single.GetArea(), 0);

    // Points that simplify to one.
    CRegionPointList same;
    Fill(same, {{3, 4}, {3, 4}, {3, 4}});
    CIntervalRepresentation collapsed(&same, false, nullptr);
    EXPECT_EQ(collapsed.GetIntervalCount(), 0);
    EXPECT_EQ(collapsed.GetArea(), 0);
}

// Row bounds one beyond the first or last int are wider than an int; the rows are not.
TEST(IntervalRepresentationTest, OutlinesAsTallAsTheIntRangeGiveTheirRows)
{
    CRegionPointList outline;
    // The shape is 10 columns wide on 2^32 rows, so its area is far beyond an int and is expected
    // as INT_MAX, while top and bottom still come out exactly.
    Fill(outline, {{0, INT_MAX}, {9, INT_MAX}, {9, INT_MIN}, {0, INT_MIN}});
    CIntervalRepresentation representation(&outline, false, nullptr);
    ASSERT_EQ(representation.GetIntervalCount(), 1);
    EXPECT_EQ(representation.GetInterval(0)->GetTopY(), INT_MIN);
    EXPECT_EQ(representation.GetInterval(0)->GetBottomY(), INT_MAX);
    EXPECT_EQ(representation.GetInterval(0)->GetXValues(), (std::vector<int>{0, 9}));
    EXPECT_EQ(representation.GetArea(), INT_MAX);
}

TEST(IntervalRepresentationTest, AreaBeyondAnIntIsCapped)
{
    CRegionPointList outline;
    // 100000 by 100000 pixels make 10^10, above INT_MAX, although each coordinate is small.
    Fill(outline, {{0, 0}, {99999, 0}, {99999, 99999}, {0, 99999}});
    CIntervalRepresentation representation(&outline, false, nullptr);
    EXPECT_EQ(representation.GetArea(), INT_MAX);
}

TEST(IntervalRepresentationTest, MakeIsotheticConvertsTheOutlineFirst)
{
    // A right triangle with a slanted edge, given counter-clockwise.
    CRegionPointList outline;
    Fill(outline, {{0, 0}, {0, 9}, {9, 9}});
    CIntervalRepresentation representation(&outline, true, nullptr);
    for (const CRegionPoint* p = outline.GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
        // With true, the last point is followed by the head, so the closing edge is checked as
        // well and q is not null.
        const CRegionPoint* q = p->GetNextPoint(true);
        EXPECT_TRUE(p->x == q->x || p->y == q->y) << p->x << "," << p->y;
    }
    // The outline is read after the constructor has converted it, so both sides describe the
    // staircase and not the slanted triangle.
    EXPECT_EQ(BandIntervals(representation, outline.GetBBY1(), outline.GetBBY2()),
              PixelIntervals(outline));
    // The exact staircase is left open. 45 is the number of pixels strictly below the diagonal of
    // the 10 by 10 box, and 100 is the whole box.
    EXPECT_GT(representation.GetArea(), 45);
    EXPECT_LT(representation.GetArea(), 100);
}

// Traced outlines of random blobs, in both orientations, against the pixels inside or on them.
TEST(IntervalRepresentationTest, TracedShapesMatchTheirPixels)
{
    // The fixed seed gives the same shapes on each run, so the shape number in a failure message
    // is enough to find the case again.
    std::mt19937 random(7);
    for (int shape = 0; shape < 200; ++shape) {
        CRegionMap map;
        ASSERT_TRUE(map.Create(24, 20, -6, 3));
        map.SetAll(false);
        const int boxes = 1 + int(random() % 6);
        for (int b = 0; b < boxes; ++b) {
            const int x1 = int(random() % 20);
            const int y1 = int(random() % 16);
            // Clamped to the last column, 23, as the line below clamps to the last row, 19,
            // because the map is 24 by 20.
            const int x2 = std::min(23, x1 + int(random() % 10));
            const int y2 = std::min(19, y1 + int(random() % 8));
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x)
                    map.SetValueDirect(x, y, true);
        }
        CRegionPointList outline;
        CCreateRegionFromPixelMap tracer(&map, &outline, 0, 0);
        tracer.Run();
        // Such outlines give no bands, as EmptyRepresentations shows, whereas the pixel reading
        // would still report a lone pixel.
        if (outline.GetNoPoints() < 2)
            continue;
        // Saved before the constructor simplifies the outline, so that the reversed copy below
        // starts from the full trace.
        Points points;
        for (const CRegionPoint* p = outline.GetHeadPoint(); p != nullptr; p = p->GetNextPoint())
            points.emplace_back(p->x, p->y);
        SCOPED_TRACE(testing::Message() << "shape " << shape);

        // Read from the unsimplified trace, so the comparison also shows that simplifying did not
        // change the covered pixels.
        const auto expected = PixelIntervals(outline);
        CIntervalRepresentation clockwise(&outline, false, nullptr);
        EXPECT_EQ(BandIntervals(clockwise, outline.GetBBY1(), outline.GetBBY2()), expected);
        std::unique_ptr<COpenCvBiLevelImage> mask(outline.CreateMap());
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(clockwise.GetArea(), mask->CountBlackPixels());

        CRegionPointList reversed;
        Fill(reversed, Reversed(points));
        CIntervalRepresentation counterClockwise(&reversed, false, nullptr);
        // Compares the bands themselves, which is stricter than comparing merged pixel runs: the
        // split into rows and pairs must agree too.
        EXPECT_EQ(Bands(counterClockwise), Bands(clockwise));
        EXPECT_EQ(counterClockwise.GetArea(), clockwise.GetArea());
    }
}
