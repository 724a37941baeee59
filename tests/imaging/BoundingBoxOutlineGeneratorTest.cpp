/*
 * Checks how a generator shrinks a region outline of horizontal and vertical edges onto the boxes
 * and pixels of connected components. The fixture tests drive single edge moves: a move takes an
 * edge, a white run along it and a depth, rewrites the outline's point list in place, queues the
 * moved edge, hands back what is left of the old one and files the new edges as runs in the
 * registries. The later tests draw boxes on a white page, turn them into components and run the
 * whole generator, directly or through its algorithm class, comparing the resulting corners.
 */
#include "imaging/BoundingBoxOutlineGenerator.h"

#include "foundation/Parameter.h"
#include "geometry/RegionPointList.h"
#include "imaging/BoundingBoxOutlineGeneratorAlgorithm.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Ostrel {

// Reaches the generator's working types and edge moves.
class BoundingBoxEdgeMovesTest : public ::testing::Test
{
protected:
    using Gen = CBoundingBoxOutlineGenerator;
    using Run = Gen::Run;
    using RunList = Gen::RunList;
    using RunRows = Gen::RunRows;
    using Registries = Gen::Registries;
    using PolygonLine = Gen::PolygonLine;
    using Queue = Gen::Queue;
    // The direction an edge is pushed in, which is not the direction it runs in; Code translates
    // between the two. The values index the table in Code, so both orders must stay the same.
    enum Move { SOUTH, NORTH, WEST, EAST };

    // Runs the edge move of one direction with the two arguments between t and g fixed at 0. The
    // white run goes from u to t along the edge, g is the depth, and firstIsLow tells whether
    // line.first is the end with the smaller coordinate.
    static std::optional<PolygonLine> Expand(Move move, const PolygonLine& line, Queue& queue,
                                             int across, int u, int t, int g,
                                             Registries& registries, bool firstIsLow)
    {
        switch (move) {
        case SOUTH:
            return Gen::ExpandLineSouth(line, queue, across, u, t, 0, 0, g, registries, firstIsLow);
        case NORTH:
            return Gen::ExpandLineNorth(line, queue, across, u, t, 0, 0, g, registries, firstIsLow);
        case WEST:
            return Gen::ExpandLineWest(line, queue, across, u, t, 0, 0, g, registries, firstIsLow);
        case EAST:
            return Gen::ExpandLineEast(line, queue, across, u, t, 0, 0, g, registries, firstIsLow);
        }
        // Each enumerator returns inside the switch; this covers any other value of Move, where
        // running off the end would be undefined.
        return std::nullopt;
    }
    static RunList WhiteRuns(const RunRows& rows, int y, int from, int to)
    {
        return Gen::FindWhiteRunsHorizontal(rows, y, from, to);
    }
    // Obstacles are stored row by row as ranges of columns, but the runs returned here are ranges
    // of rows.
    static RunList WhiteColumnRuns(const RunRows& rows, int x, int from, int to)
    {
        return Gen::FindWhiteRunsVertical(rows, x, from, to);
    }
    // Both corners belong to the box, so equal y1 and y2 mark a single row. The callers size rows
    // to reach y2 beforehand.
    static void AddBox(RunRows& rows, int x1, int y1, int x2, int y2)
    {
        Gen::AddBoundingBoxToRuns(rows, x1, y1, x2, y2);
    }
    // Gives every registry one empty run list per row. Upright walls are filed by row too, as runs
    // one pixel wide, so no column count is needed; outlines on rows 0 to 10 take 11 rows.
    static Registries EmptyRegistries(int rows)
    {
        Registries registries;
        for (RunRows& registry : registries)
            registry.resize(std::size_t(rows));
        return registries;
    }
    // Gives the heading of the edge that a move pushes. On a clockwise outline the top edge,
    // pushed south, runs east; the bottom edge, pushed north, runs west; the right edge, pushed
    // west, runs south; the left edge, pushed east, runs north.
    static int Code(Move move)
    {
        const int codes[] = {Gen::EAST, Gen::WEST, Gen::SOUTH, Gen::NORTH};
        return codes[move];
    }
};

} // namespace Ostrel

using namespace Ostrel;

namespace {

using Points = std::vector<std::pair<int, int>>;
using Box = std::array<int, 4>; // x1, y1, x2, y2

// Replaces whatever the outline held. The order of the points matters: the edge tests rely on a
// clockwise outline with y growing downwards.
void SetPoints(CRegionPointList& outline, const Points& points)
{
    outline.DeletePoints();
    for (const auto& [x, y] : points)
        outline.AddPoint(x, y);
}

Points GetPoints(const CPointList& outline)
{
    Points points;
    // Without an argument GetNextPoint ends in null after the last point, so the walk stops; with
    // true it wraps round to the head, as the closing edge needs.
    for (const CRegionPoint* p = outline.GetHeadPoint(); p != nullptr; p = p->GetNextPoint())
        points.emplace_back(p->x, p->y);
    return points;
}

// Returns the list's own node, not a copy, so a move that is given it changes the outline itself.
// The index must be below the number of points.
CRegionPoint* PointAt(const CPointList& outline, int index)
{
    CRegionPoint* p = outline.GetHeadPoint();
    for (int i = 0; i < index; ++i)
        p = p->GetNextPoint();
    return p;
}

std::pair<int, int> At(const CRegionPoint* p)
{
    return {p->x, p->y};
}

// The components of a white page with the black pixels of the boxes.
std::unique_ptr<CConnectedComponents> Components(int width, int height,
                                                 const std::vector<Box>& boxes)
{
    // The image is destroyed when this function returns, while the tests go on using the
    // components, so these must not depend on it after their creation.
    std::unique_ptr<COpenCvBiLevelImage> image(
        COpenCvBiLevelImage::Create(width, height, RGBCOLOUR_WHITE));
    for (const Box& box : boxes)
        for (int y = box[1]; y <= box[3]; ++y)
            for (int x = box[0]; x <= box[2]; ++x)
                image->SetBlack(x, y);
    auto components = std::make_unique<CConnectedComponents>();
    // A fatal ASSERT can only be used in a function returning void, hence EXPECT here.
    EXPECT_TRUE(components->CreateFromImage(image.get(), true, true, 0, nullptr, nullptr));
    return components;
}

} // namespace

// A run that touches neither end of the edge cuts a notch: both old corners stay and four points
// are added. For SOUTH the white run 5 to 10 on row 0 with depth 3 puts the walls on columns 4 and
// 11, the pixels just outside the run, and the moved edge on row 3.
TEST_F(BoundingBoxEdgeMovesTest, MiddleMovesOfAllFourDirections)
{
    // The rectangle (0, 0) ... (20, 10), clockwise; each move takes the middle of one edge
    // three pixels inwards.
    struct Case
    {
        Move move;
        int edge;   // index of the edge's first point
        int across; // the edge's row or column
        // First and last white position along the edge, both included: rows 3 and 6 for WEST give
        // walls on rows 2 and 7.
        int u, t;
        Points outline; // after the move
        std::pair<std::pair<int, int>, std::pair<int, int>> queued;
        // The piece beyond the run at the high end, in the outline's direction. For NORTH that is
        // (20, 10) to (11, 10), although it comes first in the outline; the low piece (4, 10) to
        // (0, 10) is not handed back.
        std::pair<std::pair<int, int>, std::pair<int, int>> rest;
        // registry, row, run
        std::vector<std::tuple<int, int, Run>> registered;
    };
    // The registry index tells on which side of a new edge the region lies: 0 above, 1 left, 2
    // below, 3 right. A SOUTH notch therefore files its left wall in 1, its right wall in 3 and
    // its bottom in 2.
    const Case cases[] = {
        {SOUTH,
         0,
         0,
         5,
         10,
         {{0, 0}, {4, 0}, {4, 3}, {11, 3}, {11, 0}, {20, 0}, {20, 10}, {0, 10}},
         {{4, 3}, {11, 3}},
         {{11, 0}, {20, 0}},
         {{1, 0, {4, 4}}, {1, 3, {4, 4}}, {3, 0, {11, 11}}, {3, 3, {11, 11}}, {2, 3, {4, 11}}}},
        {NORTH,
         2,
         10,
         5,
         10,
         {{0, 0}, {20, 0}, {20, 10}, {11, 10}, {11, 7}, {4, 7}, {4, 10}, {0, 10}},
         {{11, 7}, {4, 7}},
         {{20, 10}, {11, 10}},
         {{1, 7, {4, 4}}, {1, 10, {4, 4}}, {3, 7, {11, 11}}, {3, 10, {11, 11}}, {0, 7, {4, 11}}}},
        {WEST,
         1,
         20,
         3,
         6,
         {{0, 0}, {20, 0}, {20, 2}, {17, 2}, {17, 7}, {20, 7}, {20, 10}, {0, 10}},
         {{17, 2}, {17, 7}},
         {{20, 7}, {20, 10}},
         {{0, 2, {17, 20}}, {2, 7, {17, 20}}, {1, 2, {17, 17}}, {1, 7, {17, 17}}}},
        {EAST,
         3,
         0,
         3,
         6,
         {{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 7}, {3, 7}, {3, 2}, {0, 2}},
         {{3, 7}, {3, 2}},
         {{0, 10}, {0, 7}},
         {{0, 2, {0, 3}}, {2, 7, {0, 3}}, {3, 2, {3, 3}}, {3, 7, {3, 3}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        CRegionPointList outline;
        SetPoints(outline, {{0, 0}, {20, 0}, {20, 10}, {0, 10}});
        Registries registries = EmptyRegistries(11);
        Queue queue;
        // The wrapping form is needed for the left edge, which runs from the last point back to
        // the head.
        const PolygonLine line{PointAt(outline, c.edge),
                               PointAt(outline, c.edge)->GetNextPoint(true), Code(c.move)};
        // Clockwise, the top and right edges run from the low to the high coordinate, the bottom
        // and left edges the other way.
        const bool firstIsLow = c.move == SOUTH || c.move == WEST;
        const std::optional<PolygonLine> rest =
            Expand(c.move, line, queue, c.across, c.u, c.t, 3, registries, firstIsLow);
        EXPECT_EQ(GetPoints(outline), c.outline);
        ASSERT_EQ(queue.size(), 1u);
        EXPECT_EQ(std::make_pair(At(queue[0].first), At(queue[0].second)), c.queued);
        // The moved edge is parallel to the old one and runs the same way, so it keeps the code.
        EXPECT_EQ(queue[0].direction, Code(c.move));
        ASSERT_TRUE(rest.has_value());
        EXPECT_EQ(std::make_pair(At(rest->first), At(rest->second)), c.rest);
        // For upright walls the table names the first and the last row, such as 0 and 3 for SOUTH.
        // A plain search is used, so further runs in the same row do not matter.
        for (const auto& [registry, row, run] : c.registered) {
            const RunList& runs = registries[std::size_t(registry)][std::size_t(row)];
            EXPECT_NE(std::find(runs.begin(), runs.end(), run), runs.end())
                << "registry " << registry << " row " << row;
        }
        // The walls cover exactly the rows (or columns) between the old and the new line.
        EXPECT_TRUE(registries[std::size_t(c.move == SOUTH || c.move == NORTH ? 1 : 0)]
                              [std::size_t(c.move == NORTH   ? 6
                                           : c.move == SOUTH ? 4
                                                             : 1)]
                                  .empty());

        // The wrong orientation hands the line back untouched.
        Queue untouched;
        // A separate queue is passed because the first one already holds the moved edge and could
        // not show that nothing was added.
        const std::optional<PolygonLine> back =
            Expand(c.move, line, untouched, c.across, c.u, c.t, 3, registries, !firstIsLow);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->first, line.first);
        EXPECT_TRUE(untouched.empty());
    }
}

// A run reaching one end takes that corner along, so two points are added instead of four. SOUTH
// with 0 to 10 moves (0, 0) to (0, 3) and adds (11, 3) and (11, 0); EAST with 4 to 10 moves (0,
// 10) to (3, 10) and adds (3, 3) and (0, 3).
TEST_F(BoundingBoxEdgeMovesTest, PartMovesAtEitherEnd)
{
    // The rectangle (0, 0) ... (20, 10): a white run at one end of an edge moves that end and
    // puts the corners at the run's other side; only a run short of the high end leaves a rest.
    struct Case
    {
        Move move;
        int edge, across, u, t;
        Points outline;
        std::pair<std::pair<int, int>, std::pair<int, int>> queued;
        std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> rest;
    };
    const Case cases[] = {
        {SOUTH,
         0,
         0,
         0,
         10,
         {{0, 3}, {11, 3}, {11, 0}, {20, 0}, {20, 10}, {0, 10}},
         {{0, 3}, {11, 3}},
         {{{11, 0}, {20, 0}}}},
        {SOUTH,
         0,
         0,
         5,
         20,
         {{0, 0}, {4, 0}, {4, 3}, {20, 3}, {20, 10}, {0, 10}},
         {{4, 3}, {20, 3}},
         std::nullopt},
        {NORTH,
         2,
         10,
         0,
         10,
         {{0, 0}, {20, 0}, {20, 10}, {11, 10}, {11, 7}, {0, 7}},
         {{11, 7}, {0, 7}},
         {{{20, 10}, {11, 10}}}},
        {EAST,
         3,
         0,
         4,
         10,
         {{0, 0}, {20, 0}, {20, 10}, {3, 10}, {3, 3}, {0, 3}},
         {{3, 10}, {3, 3}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        CRegionPointList outline;
        SetPoints(outline, {{0, 0}, {20, 0}, {20, 10}, {0, 10}});
        Registries registries = EmptyRegistries(11);
        Queue queue;
        CRegionPoint* first = PointAt(outline, c.edge);
        const std::optional<PolygonLine> rest =
            Expand(c.move, {first, first->GetNextPoint(true), Code(c.move)}, queue, c.across, c.u,
                   c.t, 3, registries, c.move == SOUTH || c.move == WEST);
        EXPECT_EQ(GetPoints(outline), c.outline);
        ASSERT_EQ(queue.size(), 1u);
        EXPECT_EQ(std::make_pair(At(queue[0].first), At(queue[0].second)), c.queued);
        // Fatal on a mismatch, because the branch below dereferences both optionals after testing
        // only one.
        ASSERT_EQ(rest.has_value(), c.rest.has_value());
        if (rest) {
            EXPECT_EQ(std::make_pair(At(rest->first), At(rest->second)), *c.rest);
        }
    }
}

// Here the white run is the edge itself, from end to end, so no rest remains. How each end moves
// depends on where the neighbouring point lies.
TEST_F(BoundingBoxEdgeMovesTest, WholeEdgeMovesFollowTheirNeighbours)
{
    struct Case
    {
        Points outline;
        // The depth asked for, which a neighbour can shorten: in the second case 3 would take row
        // 5 to row 8, past the neighbour on row 6, so the edge stops at 6 and (8, 6) stands twice
        // in the outline.
        int g;
        Points expected;
        // registry, row, run expected; registry 2 always gets the moved edge.
        std::vector<std::tuple<int, int, Run>> registered;
    };
    const Case cases[] = {
        // Both neighbours above: the ends move, the neighbour edges are registered.
        {{{0, 0}, {2, 0}, {2, 5}, {8, 5}, {8, 0}, {10, 0}, {10, 10}, {0, 10}},
         2,
         {{0, 0}, {2, 0}, {2, 7}, {8, 7}, {8, 0}, {10, 0}, {10, 10}, {0, 10}},
         {{1, 0, {2, 2}}, {1, 7, {2, 2}}, {3, 0, {8, 8}}, {3, 7, {8, 8}}, {2, 7, {2, 8}}}},
        // The high end's neighbour lies one row below: the depth is cut to 1 first.
        {{{0, 0}, {2, 0}, {2, 5}, {8, 5}, {8, 6}, {10, 6}, {10, 10}, {0, 10}},
         3,
         {{0, 0}, {2, 0}, {2, 6}, {8, 6}, {8, 6}, {10, 6}, {10, 10}, {0, 10}},
         {{1, 6, {2, 2}}, {2, 6, {2, 8}}}},
        // The low end's neighbour continues the edge: the end stays, a wall joins a new point.
        {{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}},
         2,
         {{0, 0}, {5, 0}, {5, 2}, {10, 2}, {10, 10}, {0, 10}},
         {{1, 0, {5, 5}}, {1, 2, {5, 5}}, {2, 2, {5, 10}}}},
    };
    for (const Case& c : cases) {
        CRegionPointList outline;
        SetPoints(outline, c.outline);
        // The edge from the second-to-last horizontal point pair running east at the notch.
        const int first = c.outline.size() == 5 ? 1 : 2;
        CRegionPoint* a = PointAt(outline, first);
        Registries registries = EmptyRegistries(11);
        Queue queue;
        const int y = a->y;
        const int x1 = a->x;
        const int x2 = a->GetNextPoint()->x;
        const std::optional<PolygonLine> rest = Expand(SOUTH, {a, a->GetNextPoint(), Code(SOUTH)},
                                                       queue, y, x1, x2, c.g, registries, true);
        EXPECT_FALSE(rest.has_value());
        EXPECT_EQ(GetPoints(outline), c.expected);
        ASSERT_EQ(queue.size(), 1u);
        for (const auto& [registry, row, run] : c.registered) {
            const RunList& runs = registries[std::size_t(registry)][std::size_t(row)];
            EXPECT_NE(std::find(runs.begin(), runs.end(), run), runs.end())
                << "registry " << registry << " row " << row;
        }
    }
}

// Runs include both ends, so an obstacle 10 to 20 in the range 0 to 100 leaves 0 to 9 and 21 to
// 100. Obstacles outside the range change nothing.
TEST_F(BoundingBoxEdgeMovesTest, WhiteRunsOfARowAndOfAColumn)
{
    struct Case
    {
        std::vector<Run> obstacles;
        int from, to;
        RunList expected;
    };
    // With the range ending at 100 the limit is 89: a run ending at 80 lets the gap 81 to 97
    // through, while one ending at 95 drops the white 96 to 97.
    const Case cases[] = {
        {{}, 0, 100, {{0, 100}}},
        // A gap is reported only when the run before it ends 11 or more before the range's end.
        {{{0, 95}, {98, 120}}, 0, 100, {}},
        {{{0, 80}, {98, 120}}, 0, 100, {{81, 97}}},
        {{{10, 20}}, 0, 100, {{0, 9}, {21, 100}}},
        {{{0, 5}}, 10, 20, {{10, 20}}},
        {{{30, 40}}, 0, 20, {{0, 20}}},
    };
    for (const Case& c : cases) {
        RunRows rows(1);
        for (const Run& run : c.obstacles)
            AddBox(rows, run.x1, 0, run.x2, 0);
        EXPECT_EQ(WhiteRuns(rows, 0, c.from, c.to), c.expected) << c.from << "-" << c.to;
    }

    // Boxes merge where they overlap; the column form reads a column through the rows.
    RunRows rows(6);
    AddBox(rows, 2, 1, 4, 2);
    AddBox(rows, 3, 2, 8, 3);
    EXPECT_EQ(rows[2], (RunList{{2, 8}}));
    // Column 3 is covered on rows 1 to 3. Rows 4 and 5 are reported although the run before them
    // ends only two rows before the range's end.
    EXPECT_EQ(WhiteColumnRuns(rows, 3, 0, 5), (RunList{{0, 0}, {4, 5}}));
}

// The component overlaps the outline but reaches 30, beyond its edge at 25. Overlap is not enough:
// the generator returns false and must leave the points as they were.
TEST(BoundingBoxOutlineGeneratorTest, NoComponentInsideLeavesTheOutline)
{
    const auto components = Components(40, 40, {{20, 20, 30, 30}});
    CRegionPointList outline;
    SetPoints(outline, {{0, 0}, {25, 0}, {25, 25}, {0, 25}});
    EXPECT_FALSE(CBoundingBoxOutlineGenerator::Generate(components.get(), &outline, nullptr, 2, 1.5,
                                                        1, true, nullptr));
    EXPECT_EQ(GetPoints(outline), (Points{{0, 0}, {25, 0}, {25, 25}, {0, 25}}));
}

// The result is the same box for every iteration count, zero included.
TEST(BoundingBoxOutlineGeneratorTest, SingleFillingComponentGivesItsBox)
{
    const auto components = Components(40, 40, {{5, 6, 14, 9}});
    for (const int iterations : {0, 1, 3}) {
        CRegionPointList outline;
        SetPoints(outline, {{0, 0}, {39, 0}, {39, 39}, {0, 39}});
        EXPECT_TRUE(CBoundingBoxOutlineGenerator::Generate(components.get(), &outline, nullptr, 2,
                                                           1.5, iterations, true, nullptr));
        EXPECT_EQ(GetPoints(outline), (Points{{5, 6}, {14, 6}, {14, 9}, {5, 9}}));
    }
}

namespace {

// Two squares at the top corners and a U-shaped component along the bottom, whose box starts
// at row 30 but whose pixels leave rows 30 ... 38 free between its sides. Average box width 19.
std::unique_ptr<CConnectedComponents> NotchFixture()
{
    // The three strips of the U share their corner pixels and so form one component with the box
    // (0, 30) to (39, 39). Widths count as x2 - x1: 9, 9 and 39 average to 19. Separating the
    // strips would change that average and the factors chosen by the tests.
    return Components(
        40, 40, {{0, 0, 9, 9}, {30, 0, 39, 9}, {0, 30, 0, 39}, {39, 30, 39, 39}, {0, 39, 39, 39}});
}

} // namespace

TEST(BoundingBoxOutlineGeneratorTest, HorizontalMovesNeedWhiteRunsOfTheMinimumWidth)
{
    const auto components = NotchFixture();
    // The white run between the squares is 10 ... 29: t - u = 19. Factor 1 gives a minimum
    // width of 19 (moves), 1.06 one of 20 (stays). Vertical edges are held by a large factor.
    struct Case
    {
        double factor;
        Points expected;
    };
    const Case cases[] = {
        {1.0, {{0, 0}, {9, 0}, {9, 30}, {30, 30}, {30, 0}, {39, 0}, {39, 39}, {0, 39}}},
        {1.06, {{0, 0}, {39, 0}, {39, 39}, {0, 39}}},
    };
    for (const Case& c : cases) {
        CRegionPointList outline;
        SetPoints(outline, {{0, 0}, {39, 0}, {39, 39}, {0, 39}});
        // The factor for horizontal edges comes before the one for vertical edges, then the
        // iterations and the tucking flag. Tucking is off here, so the notch stays on row 30,
        // where the U's box begins.
        EXPECT_TRUE(CBoundingBoxOutlineGenerator::Generate(components.get(), &outline, nullptr,
                                                           c.factor, 5, 1, false, nullptr));
        EXPECT_EQ(GetPoints(outline), c.expected) << c.factor;
    }
}

TEST(BoundingBoxOutlineGeneratorTest, TuckingPullsFreeEdgesAgainstThePixels)
{
    // After the shrinking pass the notch stops on the U's box (row 30); its pixels there are
    // only the two sides, so the tucking moves the notch's bottom edge down to row 39.
    const auto components = NotchFixture();
    CRegionPointList outline;
    SetPoints(outline, {{0, 0}, {39, 0}, {39, 39}, {0, 39}});
    EXPECT_TRUE(CBoundingBoxOutlineGenerator::Generate(components.get(), &outline, nullptr, 1.0, 5,
                                                       1, true, nullptr));
    // The notch's bottom now lies on the same row as the outline's lower edge, so only row 39
    // joins the two legs.
    EXPECT_EQ(GetPoints(outline),
              (Points{{0, 0}, {9, 0}, {9, 39}, {30, 39}, {30, 0}, {39, 0}, {39, 39}, {0, 39}}));
}

TEST(BoundingBoxOutlineGeneratorTest, ShrinkingKeepsEveryBoxInside)
{
    // A small page of words in two columns with a gap, default parameters.
    std::vector<Box> boxes;
    for (int line = 0; line < 6; ++line)
        for (int word = 0; word < 4; ++word) {
            // Words start at columns 0, 14, 58 and 72, which leaves columns 26 to 59 white between
            // the second and the third. With box widths of 9 and factor 2 the minimum is 18: this
            // gap measures 33 and is cut, the gaps of 3 between neighbouring words are not.
            const int x = word * 14 + (word >= 2 ? 30 : 0);
            // The extra 25 rows after the third line leave rows 33 to 62 white across the page.
            const int y = line * 12 + (line >= 3 ? 25 : 0);
            boxes.push_back({x + 2, y + 2, x + 11, y + 8});
        }
    const auto components = Components(120, 120, boxes);
    CRegionPointList outline;
    SetPoints(outline, {{0, 0}, {119, 0}, {119, 119}, {0, 119}});
    ASSERT_TRUE(CBoundingBoxOutlineGenerator::Generate(components.get(), &outline, nullptr, 2, 1.5,
                                                       2, true, nullptr));
    for (const Box& box : boxes)
        for (const auto& [x, y] : Points{{box[0], box[1]}, {box[2], box[3]}})
            EXPECT_TRUE(outline.IsPointInside(x, y, true)) << x << "," << y;
    // Isothetic, and the white cross between the four blocks is cut away at its middle.
    for (const CRegionPoint* p = outline.GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
        // Wrapping also checks the closing edge from the last point to the head.
        const CRegionPoint* q = p->GetNextPoint(true);
        EXPECT_TRUE(p->x == q->x || p->y == q->y);
    }
    // The first point is where the two white bands cross, the second lies in the upright band
    // beside the first line of words.
    EXPECT_FALSE(outline.IsPointInside(42, 47, true));
    EXPECT_FALSE(outline.IsPointInside(42, 10, true));
}

TEST(BoundingBoxOutlineGeneratorTest, AlgorithmParametersAndRisk)
{
    const auto components = Components(40, 40, {{5, 6, 14, 9}});
    CRegionPointList outline;
    SetPoints(outline, {{0, 0}, {39, 0}, {39, 39}, {0, 39}});
    CBoundingBoxOutlineGeneratorAlgorithm algorithm(components.get(), {&outline});
    // Built without explicit settings, the algorithm reports its defaults, and the run below works
    // with them.
    EXPECT_EQ(algorithm.GetLogMessage().toStdString(),
              "BoundingBoxOutlineGenerator CAlgorithm Horizontal=2.0 Vertical=1.5 Iterations=1 "
              "Tucking=true");
    EXPECT_FALSE(algorithm.GetParameter(3)->IsVisible());
    // The same parameter object must be reachable by its id and by its index.
    EXPECT_EQ(algorithm.GetParams()->GetParamForId(4013), algorithm.GetParameter(2));
    algorithm.Run();
    EXPECT_TRUE(algorithm.IsSuccess());
    EXPECT_EQ(GetPoints(outline), (Points{{5, 6}, {14, 6}, {14, 9}, {5, 9}}));

    CRegionPointList many;
    for (int i = 0; i < 199; ++i)
        many.AddPoint(i, i % 2);
    // The algorithm reads the caller's list when asked, not a snapshot: the point added after
    // SetCoords turns the answer from false at 199 points to true at 200.
    algorithm.SetCoords(&many);
    EXPECT_FALSE(algorithm.IsPerformanceRisk());
    many.AddPoint(0, 5);
    EXPECT_TRUE(algorithm.IsPerformanceRisk());
    // Two outlines succeed even when one cannot be shrunk.
    CBoundingBoxOutlineGeneratorAlgorithm two(components.get(), {&outline, &many});
    // The first outline has only the four corners left by the run above, yet the pair counts as a
    // risk.
    EXPECT_TRUE(two.IsPerformanceRisk());
    two.Run();
    EXPECT_TRUE(two.IsSuccess());
    // Nothing is checked afterwards; the call only has to accept null.
    two.SetCoords(nullptr);
}
