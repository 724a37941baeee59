/*
 * Checks what can be asked of a finished set of components: subsets, searches by overlap or point,
 * nearest neighbours, histograms, averages and sort orders. Label draws a set from rows of
 * characters, while RunSet places single runs where exact centres matter. AllRuns and Neighbours
 * turn a set into plain vectors, so that whole results can be compared at once, and
 * ReferenceNeighbours recomputes the neighbour search in a simpler way. The histograms of
 * neighbours depend on FindNearestNeighbours having run first. Many expectations rest on the order
 * of components in the set, which also decides between equal distances.
 */
#include "imaging/ConnectedComponents.h"

#include "geometry/PointList.h"
#include "imaging/Histogram.h"
#include "imaging/OpenCvImage.h"

#include "imaging/RowImages.h"
#include "support/DiagnosticsCapture.h"
#include "support/PointLists.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace Ostrel;
using RowImages::Image;
using RowImages::Runs;
using RowImages::RunTuple;
using TestSupport::Fill;

namespace {

// The four-connected components of rows of '#' (black) and '.' (white).
std::unique_ptr<CConnectedComponents> Label(const std::vector<std::string>& rows)
{
    // The image is needed only while labelling; the set that is returned does not depend on it.
    std::unique_ptr<COpenCvBiLevelImage> image = Image(rows);
    auto set = std::make_unique<CConnectedComponents>();
    EXPECT_TRUE(set->CreateFromImage(image.get(), true, true, 0, nullptr, nullptr));
    return set;
}

// A set of one-run components; runs are kept apart so that none touch.
std::unique_ptr<CConnectedComponents> RunSet(int width, int height,
                                             const std::vector<RunTuple>& runs)
{
    // The size is set before the runs because the neighbour search derives its largest distance
    // from it. Each tuple is row, first column, last column, so {4, 3, 3} is the pixel x 3, y 4.
    auto set = std::make_unique<CConnectedComponents>();
    EXPECT_TRUE(set->SetSize(width, height));
    for (const auto& [y, x1, x2] : runs)
        EXPECT_TRUE(set->AddRun(y, x1, x2, false));
    return set;
}

// The runs of every component of the set, in set order.
std::vector<std::vector<RunTuple>> AllRuns(const CConnectedComponents& set)
{
    std::vector<std::vector<RunTuple>> all;
    for (int i = 0; i < set.GetCcCount(); ++i)
        all.push_back(Runs(set.GetCC(i)));
    return all;
}

// The neighbour search as a scan of all pairs, inserting each distance before the first larger
// one, for comparison.
std::vector<std::vector<int>> ReferenceNeighbours(const CConnectedComponents& set, int k)
{
    // The truncated diagonal plus 1 lies above any distance between two centres in the image, so
    // an empty place is always beaten. For 20 x 20 the diagonal is 28.28 and the start value 29.
    const int maxDist = int(std::sqrt(double(set.GetHeight()) * set.GetHeight()
                                      + double(set.GetWidth()) * set.GetWidth()))
                        + 1;
    std::vector<std::vector<int>> result;
    for (int i = 0; i < set.GetCcCount(); ++i) {
        const CConnectedComponent* a = set.GetCC(i);
        // Both vectors have k places and change together; -1 stays where there are fewer than k
        // other components.
        std::vector<int> distances(std::size_t(k), maxDist);
        std::vector<int> neighbours(std::size_t(k), -1);
        for (int j = 0; j < set.GetCcCount(); ++j) {
            if (j == i)
                continue;
            const CConnectedComponent* b = set.GetCC(j);
            // The centres are halved as integers before the subtraction, so a box from x 0 to 3
            // has its centre at 1. Halving as double would give other distances and break the
            // agreement with the set.
            const double dx = (b->GetX1() + b->GetX2()) / 2 - (a->GetX1() + a->GetX2()) / 2;
            const double dy = (b->GetY1() + b->GetY2()) / 2 - (a->GetY1() + a->GetY2()) / 2;
            const int d = int(std::sqrt(dx * dx + dy * dy));
            for (int place = 0; place < k; ++place) {
                // Strictly larger, so that a later component at an equal distance goes behind the
                // earlier one and set order decides ties.
                if (distances[std::size_t(place)] > d) {
                    distances.insert(distances.begin() + place, d);
                    // Inserting moves the farther places back by one, and dropping the last keeps
                    // the length at k.
                    distances.pop_back();
                    neighbours.insert(neighbours.begin() + place, j);
                    neighbours.pop_back();
                    break;
                }
            }
        }
        result.push_back(neighbours);
    }
    return result;
}

// Gives the number of bins along with their values, so a comparison also catches a histogram that
// is too long or too short.
std::vector<int> Bins(const CHistogram* histogram)
{
    std::vector<int> bins;
    for (int i = 0; i < histogram->GetNoBins(); ++i)
        bins.push_back(histogram->GetValue(i));
    return bins;
}

// The neighbours that the set has stored, as indices into it, with -1 for an empty place: the same
// form as ReferenceNeighbours returns.
std::vector<std::vector<int>> Neighbours(const CConnectedComponents& set)
{
    std::vector<std::vector<int>> result;
    for (int i = 0; i < set.GetCcCount(); ++i) {
        const CConnectedComponent* c = set.GetCC(i);
        std::vector<int> indices;
        for (int j = 0; j < c->GetNeighbourCount(); ++j) {
            const CConnectedComponent* n = c->GetNeighbour(j);
            indices.push_back(n == nullptr ? -1 : set.GetIndex(n));
        }
        result.push_back(indices);
    }
    return result;
}

} // namespace

TEST(ConnectedComponentsQueriesTest, PolygonSubSetByRunEnds)
{
    // Component 0: the run (1, 2..6) reaches into the polygon with its right end only.
    // Component 1: wholly inside. Component 2: outside. Component 3: inside, box area 1.
    auto source = Label({
        "..........",
        "..#####...",
        "..#.......",
        ".......##.",
        ".......##.",
        "#.........",
        ".....#....",
    });
    ASSERT_EQ(source->GetCcCount(), 4);
    CPointList polygon;
    // The corners (6, 1) and (5, 6) lie on the right end of component 0's first run and on
    // component 3's only pixel, so these two cases also show that the border counts as inside.
    Fill(polygon, {{6, 1}, {9, 1}, {9, 6}, {5, 6}, {5, 4}, {6, 4}});

    struct Case
    {
        // Lower bound for the box area, itself included: component 1 has area 4 and is still taken
        // with a bound of 4, while the single pixel falls out from 2 on.
        int minArea;
        // If set, a component must lie inside with all its runs; otherwise one run end inside is
        // enough, as with component 0.
        bool allInside;
        std::vector<std::vector<RunTuple>> taken;
    };
    const std::vector<RunTuple> partly = {{1, 2, 6}, {2, 2, 2}};
    const std::vector<RunTuple> inside = {{3, 7, 8}, {4, 7, 8}};
    const std::vector<RunTuple> dot = {{6, 5, 5}};
    const Case cases[] = {
        {0, false, {partly, inside, dot}},
        {0, true, {inside, dot}},
        {2, true, {inside}},
        {4, false, {partly, inside}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "minArea " << c.minArea << ", all inside " << c.allInside);
        // The subset ends with each pass, but the runs belong to the source and must survive it,
        // because the next case reads the same ones again.
        CConnectedComponents subset;
        ASSERT_TRUE(subset.CreateSubSet(source.get(), &polygon, c.minArea, c.allInside));
        EXPECT_EQ(AllRuns(subset), c.taken);
        EXPECT_EQ(subset.GetWidth(), source->GetWidth());
        EXPECT_EQ(subset.GetHeight(), source->GetHeight());
        EXPECT_EQ(source->GetCcCount(), 4);
        // The runs are the source's own, now naming the subset's components as owners.
        for (int i = 0; i < subset.GetCcCount(); ++i) {
            const CConnectedComponent* taken = subset.GetCC(i);
            for (int r = 0; r < taken->GetRunCount(); ++r)
                EXPECT_EQ(taken->GetRun(r)->GetCC(), taken);
        }
    }
    // Built again, a subset holds only what it took the second time.
    CConnectedComponents again;
    ASSERT_TRUE(again.CreateSubSet(source.get(), &polygon, 0, false));
    ASSERT_TRUE(again.CreateSubSet(source.get(), &polygon, 0, true));
    EXPECT_EQ(again.GetCcCount(), 2);
}

TEST(ConnectedComponentsQueriesTest, SizeSubSetCopiesTheRuns)
{
    auto source = Label({
        "#....###",
        ".....###",
        "..#..###",
        "..#.....",
        "..#.....",
        "..#.....",
    });
    ASSERT_EQ(source->GetCcCount(), 3); // sizes 1, 3, 2
    CConnectedComponents subset;
    // Both bounds are inclusive. The size is the truncated root of the box area, so the bar of 1 x
    // 4 has size 2 and not 4. Only the single pixel, size 1, is left out.
    ASSERT_TRUE(subset.CreateSubSet(source.get(), 2, 3));
    EXPECT_EQ(AllRuns(subset),
              (std::vector<std::vector<RunTuple>>{Runs(source->GetCC(1)), Runs(source->GetCC(2))}));
    // Component 0 of the source was skipped, so component i of the subset comes from i + 1.
    // Different pointers show that the runs were copied, unlike in the polygon subset.
    for (int i = 0; i < subset.GetCcCount(); ++i)
        for (int r = 0; r < subset.GetCC(i)->GetRunCount(); ++r)
            EXPECT_NE(subset.GetCC(i)->GetRun(r), source->GetCC(i + 1)->GetRun(r));
    // The argument is a row, not a component: row 0 holds two runs in the source, and only that of
    // the 3 x 3 block has come along.
    EXPECT_EQ(subset.GetRunCount(0), 1);

    CConnectedComponents none;
    // No component reaches size 4. An empty result still counts as success, whereas a set given as
    // its own source is refused.
    ASSERT_TRUE(none.CreateSubSet(source.get(), 4, 100));
    EXPECT_EQ(none.GetCcCount(), 0);
    EXPECT_FALSE(none.CreateSubSet(&none, 0, 100));
}

TEST(ConnectedComponentsQueriesTest, ComponentSubSetByShiftedPixels)
{
    // The shape: a ring whose hole is not part of it.
    auto shape = Label({
        "#####",
        "#...#",
        "#####",
    });
    // The same placed at (2, 1): on the ring's top row, on its right end, in its hole and one
    // sticking out to the right of its bottom row.
    auto source = Label({
        ".........",
        "..##..#..",
        "....#....",
        ".....###.",
    });
    ASSERT_EQ(source->GetCcCount(), 4);
    // Must exist before the call, since the offsets are printed while the subset is being built.
    TestSupport::DiagnosticsCapture printed;
    CConnectedComponents subset;
    // A source pixel (x, y) is looked up in the shape at (x - 2, y - 1). The run x 2 to 3 in row 1
    // becomes x 0 to 1 on the ring's top row; the pixel (4, 2) becomes (2, 1), in the hole; the
    // run x 5 to 7 in row 3 ends at x 5, one past the ring. The last two are not taken.
    ASSERT_TRUE(subset.CreateSubSet(source.get(), shape->GetCC(0), 2, 1));
    EXPECT_EQ(printed.Output(), "OffsetX = 2\tOffsetY = 1\n");
    EXPECT_EQ(AllRuns(subset), (std::vector<std::vector<RunTuple>>{{{1, 2, 3}}, {{1, 6, 6}}}));
}

TEST(ConnectedComponentsQueriesTest, FindOverlappingComponentPrefersTheCentre)
{
    auto set = Label({
        "..##.....",
        "..##.##..",
        ".........",
    });
    ASSERT_EQ(set->GetCcCount(), 2);
    CConnectedComponent* first = set->GetCC(0);
    CConnectedComponent* second = set->GetCC(1);
    // Overlaps both; its centre (5, 1) lies on the second only.
    auto probe = Label({
        ".........",
        "...#####.",
        ".......#.",
    });
    // The probe's box is x 3 to 7, y 1 to 2, and its centre is truncated to (5, 1).
    CConnectedComponent* p = probe->GetCC(0);
    // Without the preference for the centre, the first component in set order that shares a pixel
    // wins, here by (3, 1).
    EXPECT_EQ(set->FindOverlappingComponent(p, false, 0, 0), first);
    EXPECT_EQ(set->FindOverlappingComponent(p, true, 0, 0), second);
    // One to the left the centre (4, 1) lies on neither: the first overlapping one.
    EXPECT_EQ(set->FindOverlappingComponent(p, true, -1, 0), first);
    // Moved down by 5 the probe covers rows 6 and 7, where the set has nothing, so there is no
    // component to fall back on.
    EXPECT_EQ(set->FindOverlappingComponent(p, true, 0, 5), nullptr);
    EXPECT_EQ(set->FindOverlappingComponent(first, true, 0, 0), first);
}

TEST(ConnectedComponentsQueriesTest, FindComponentByPointAndArea)
{
    auto set = Label({
        "###..",
        "###.#",
        "###..",
    });
    EXPECT_EQ(set->FindComponent(1, 1, 0, 0, 0), set->GetCC(0));
    // The offset is added to the point, so (0, 0) with (4, 1) asks for the pixel (4, 1).
    EXPECT_EQ(set->FindComponent(0, 0, 4, 1, 0), set->GetCC(1));
    // The last argument is an upper limit that the box area must stay below, and 0 means no limit.
    // The block of 3 x 3 has area 9, so 9 rejects it and 10 lets it through.
    EXPECT_EQ(set->FindComponent(1, 1, 0, 0, 9), nullptr);
    EXPECT_EQ(set->FindComponent(1, 1, 0, 0, 10), set->GetCC(0));
    EXPECT_EQ(set->FindComponent(3, 1, 0, 0, 0), nullptr);
}

TEST(ConnectedComponentsQueriesTest, NearestNeighboursInPlaces)
{
    // Two components: of three places two stay empty.
    auto two = RunSet(10, 10, {{0, 0, 0}, {4, 3, 3}});
    ASSERT_TRUE(two->FindNearestNeighbours(3));
    EXPECT_EQ(Neighbours(*two), (std::vector<std::vector<int>>{{1, -1, -1}, {0, -1, -1}}));

    // Equal distances keep the order in which the components stand.
    auto ties = RunSet(20, 20, {{10, 10, 10}, {10, 14, 14}, {6, 10, 10}, {10, 6, 6}, {12, 10, 10}});
    ASSERT_TRUE(ties->FindNearestNeighbours(3));
    // Components 1, 2 and 3 lie at distance 4 and fill the places as 1, 2, 3. Component 4 at
    // distance 2 then goes to the front, and component 3 drops off the end.
    EXPECT_EQ(Neighbours(*ties)[0], (std::vector<int>{4, 1, 2}));

    // A set without an image size finds only neighbours at distance 0.
    CConnectedComponents sizeless;
    auto source = RunSet(10, 10, {{1, 1, 1}, {1, 3, 3}, {5, 0, 2}});
    // Clones are added one by one to a set whose size was not given, so its start distance is only
    // 1. The centres are at least 2 apart, and no place is filled.
    for (int i = 0; i < source->GetCcCount(); ++i)
        ASSERT_TRUE(sizeless.AddCC(source->GetCC(i)->Clone()));
    ASSERT_TRUE(sizeless.FindNearestNeighbours(2));
    EXPECT_EQ(Neighbours(sizeless), (std::vector<std::vector<int>>{{-1, -1}, {-1, -1}, {-1, -1}}));
    // The clones have runs of their own, which the set does not free with its components, so they
    // are deleted here.
    for (int i = 0; i < sizeless.GetCcCount(); ++i)
        for (int r = 0; r < sizeless.GetCC(i)->GetRunCount(); ++r)
            delete sizeless.GetCC(i)->GetRun(r);

    CConnectedComponents empty;
    // With no components there is nothing to search, and that is a success; a negative number of
    // places is refused.
    EXPECT_TRUE(empty.FindNearestNeighbours(4));
    EXPECT_FALSE(two->FindNearestNeighbours(-1));
}

// The grid search against the scan of all pairs, on sets with many equal distances.
TEST(ConnectedComponentsQueriesTest, NearestNeighboursMatchTheFullScan)
{
    // The fixed seed gives the same sets in each run, so a failing trial can be repeated by its
    // number.
    std::mt19937 random(11);
    for (int trial = 0; trial < 12; ++trial) {
        const int width = 40 + int(random() % 2000);
        const int height = 2 + int(random() % 600);
        const int count = 1 + int(random() % 1500);
        // Even rows only and a gap after every run, so that no two runs touch.
        std::vector<std::vector<bool>> used(static_cast<std::size_t>(height),
                                            std::vector<bool>(static_cast<std::size_t>(width)));
        std::vector<RunTuple> runs;
        for (int i = 0; i < count; ++i) {
            const int y = 2 * int(random() % std::uint32_t((height + 1) / 2));
            // Starts are multiples of 3 and runs at most 2 pixels long, so at least one white
            // column follows before the next start.
            const int x1 = 3 * int(random() % std::uint32_t(width / 3));
            const int x2 = std::min(width - 1, x1 + int(random() % 2));
            // A start already taken is skipped, so a set can hold fewer than count components, and
            // k can exceed the number of neighbours there are.
            if (used[std::size_t(y)][std::size_t(x1)])
                continue;
            used[std::size_t(y)][std::size_t(x1)] = true;
            runs.emplace_back(y, x1, x2);
        }
        auto set = RunSet(width, height, runs);
        const int k = 1 + int(random() % 6);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " k " << k);
        ASSERT_TRUE(set->FindNearestNeighbours(k));
        EXPECT_EQ(Neighbours(*set), ReferenceNeighbours(*set, k));
    }
}

TEST(ConnectedComponentsQueriesTest, NeighbourHistograms)
{
    // Centres (0, 0), (4, 0) and (0, 10). The third is as near (10, truncated) to both others
    // and takes the first; so the nearest neighbours lie right, left and up.
    auto set = RunSet(20, 20, {{0, 0, 0}, {0, 4, 4}, {10, 0, 0}});
    // Before the search no component has a neighbour. The angle histogram still has its 180 / 45 =
    // 4 bins, all zero, while the distance histogram has no bins, as its length comes from the
    // distances counted.
    std::unique_ptr<CHistogram> before(set->CreateNNAngleHist(45));
    EXPECT_EQ(Bins(before.get()), (std::vector<int>{0, 0, 0, 0}));
    std::unique_ptr<CHistogram> noDistances(set->CreateWithinLineNNDistHistogram(90, 10));
    EXPECT_EQ(noDistances->GetNoBins(), 0);
    ASSERT_TRUE(set->FindNearestNeighbours(1));

    // Bin widths from 1 to 180 degrees are valid; outside that range there is no histogram at all.
    EXPECT_EQ(set->CreateNNAngleHist(0), nullptr);
    EXPECT_EQ(set->CreateNNAngleHist(181), nullptr);
    EXPECT_EQ(set->CreateNNNewAngleHist(-5), nullptr);
    // Bearings 90, 270 and 0 fold to 90, 90 and 0.
    std::unique_ptr<CHistogram> quarters(set->CreateNNAngleHist(45));
    // Bins are 45 degrees wide, so the two bearings of 90 fall into bin 90 / 45 = 2 and the
    // bearing 0 into bin 0.
    EXPECT_EQ(Bins(quarters.get()), (std::vector<int>{1, 0, 2, 0}));
    std::unique_ptr<CHistogram> whole(set->CreateNNNewAngleHist(180));
    EXPECT_EQ(Bins(whole.get()), (std::vector<int>{3}));

    struct Case
    {
        double angle;
        double tolerance;
        bool newAngle;
        // Indexed by distance and ending at the largest one counted: five bins with a 1 at the end
        // mean one neighbour at distance 4, eleven mean one at distance 10. If no angle fits,
        // there are no bins.
        std::vector<int> bins;
    };
    // Screen angles 0, 180 and 90 fold to -270, 90 and -180.
    const Case cases[] = {
        {90, 10, false, {0, 0, 0, 0, 1}},
        {280, -10, false, {0, 0, 0, 0, 1}},
        {0, 0, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {45, 40, false, {}},
        {90, 0, true, {0, 0, 0, 0, 1}},
        {-180, 1, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {-270, 0, true, {0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.angle << " +- " << c.tolerance << ", new angle " << c.newAngle);
        // The histograms are handed over to the caller, who has to free them.
        std::unique_ptr<CHistogram> histogram(
            c.newAngle ? set->CreateBetweenLineNNDistHistogramWithNewAngle(c.angle, c.tolerance)
                       : set->CreateBetweenLineNNDistHistogram(c.angle, c.tolerance));
        EXPECT_EQ(Bins(histogram.get()), c.bins);
        // For these angles the histogram within lines must count the same neighbours as the one
        // between lines.
        if (!c.newAngle) {
            std::unique_ptr<CHistogram> within(
                set->CreateWithinLineNNDistHistogram(c.angle, c.tolerance));
            EXPECT_EQ(Bins(within.get()), c.bins);
        }
    }
}

TEST(ConnectedComponentsQueriesTest, ComponentSizeHistogram)
{
    auto set = Label({
        "#....###",
        ".....###",
        "..#..###",
        "..#.....",
        "..#.....",
        "..#.....",
    });
    std::unique_ptr<CHistogram> sizes(set->CreateComponentSizeHistogram());
    // The bin index is the size: one component each of size 1, 2 and 3, the 1 x 4 bar counting as
    // 2.
    EXPECT_EQ(Bins(sizes.get()), (std::vector<int>{0, 1, 1, 1}));
    CConnectedComponents empty;
    std::unique_ptr<CHistogram> none(empty.CreateComponentSizeHistogram());
    EXPECT_EQ(none->GetNoBins(), 0);
}

TEST(ConnectedComponentsQueriesTest, AveragesAndExtremes)
{
    CConnectedComponents empty;
    EXPECT_EQ(empty.GetAverageArea(0), 0.0);
    EXPECT_EQ(empty.GetAverageHeight(0), 0.0);
    EXPECT_EQ(empty.GetAverageWidth(-1), 0.0);
    EXPECT_EQ(empty.GetAverageAreaN(), 0.0);
    // If a limit is given and no component is above it, the average width is 1 and not 0.
    EXPECT_EQ(empty.GetAverageWidth(3), 1.0);
    // For an empty set the smallest coordinate is larger than the largest one, so the result
    // cannot be taken for a real box.
    EXPECT_EQ(empty.GetCCMinX(), 1000000);
    EXPECT_EQ(empty.GetCCMinY(), 1000000);
    EXPECT_EQ(empty.GetCCMaxX(), -1);
    EXPECT_EQ(empty.GetCCMaxY(), -1);

    auto set = Label({
        ".....",
        ".#..#",
        "....#",
        "###..",
        "###..",
    });
    // Boxes 1 x 1, 1 x 2 and 3 x 2.
    EXPECT_DOUBLE_EQ(set->GetAverageArea(0), 3.0);
    // The box areas are 1, 2 and 6, which average 3; the widths 1, 1, 3 and the heights 1, 2, 2
    // both average 5 / 3.
    EXPECT_DOUBLE_EQ(set->GetAverageAreaN(), 3.0);
    EXPECT_DOUBLE_EQ(set->GetAverageWidth(0), 5.0 / 3);
    EXPECT_DOUBLE_EQ(set->GetAverageHeight(0), 5.0 / 3);
    // The argument is a limit on the area that a component must exceed, also for widths and
    // heights. Above 1 remain areas 2 and 6, average 4; above 2 only the 3 x 2 block, width 3;
    // above 6 nothing, which gives 1.
    EXPECT_DOUBLE_EQ(set->GetAverageArea(1), 4.0);
    EXPECT_DOUBLE_EQ(set->GetAverageWidth(2), 3.0);
    EXPECT_DOUBLE_EQ(set->GetAverageHeight(6), 1.0);
    EXPECT_EQ(set->GetCCMinX(), 0);
    EXPECT_EQ(set->GetCCMinY(), 1);
    EXPECT_EQ(set->GetCCMaxX(), 4);
    EXPECT_EQ(set->GetCCMaxY(), 4);
}

TEST(ConnectedComponentsQueriesTest, SortsAreStable)
{
    // Keys x1 + x2: 8, 8, 2, 4.
    auto set = RunSet(10, 10, {{0, 4, 4}, {2, 4, 4}, {4, 0, 2}, {6, 1, 3}});
    ASSERT_EQ(set->GetCcCount(), 4);
    // The pointers are taken before sorting, because afterwards the indices name other components.
    CConnectedComponent* a = set->GetCC(0);
    CConnectedComponent* b = set->GetCC(1);
    CConnectedComponent* c = set->GetCC(2);
    CConnectedComponent* d = set->GetCC(3);
    set->SortComponentsX();
    EXPECT_EQ(set->GetCC(0), c);
    EXPECT_EQ(set->GetCC(1), d);
    // a and b have the same key, 8, and must stay in their old order behind c and d.
    EXPECT_EQ(set->GetCC(2), a);
    EXPECT_EQ(set->GetCC(3), b);
    // The index follows the new order, so it is not a lasting name for a component across a sort.
    EXPECT_EQ(set->GetIndex(a), 2);

    auto tall = Label({
        "#.#.#",
        "#.#..",
        "#....",
    });
    // Heights - 1: 2, 1, 0; average width 1: distances 1, 0, 1.
    CConnectedComponent* first = tall->GetCC(0);
    CConnectedComponent* second = tall->GetCC(1);
    CConnectedComponent* third = tall->GetCC(2);
    // Sorts by the distance from the average, smallest first. The second component, at distance 0,
    // moves to the front, and the other two, both at distance 1, keep their order.
    tall->SortComponentsSizeMedium();
    EXPECT_EQ(tall->GetCC(0), second);
    EXPECT_EQ(tall->GetCC(1), first);
    EXPECT_EQ(tall->GetCC(2), third);
}
