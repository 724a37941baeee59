/*
 * Paints black boxes on a white page, labels them into components and checks the outline that the
 * generator draws round them. Components builds the set, SetPoints can give the outline an area to
 * work in, the generator replaces that outline with its result, and Cycle brings the result into a
 * comparable form. The outline is thus both input and output, so a case that needs an area has to
 * set it again before the call. Return value and GetLastError are checked separately, because a
 * call can succeed and still report that the smearing did not join the parts. The last test drives
 * the same work through the algorithm class, which also marks the outlines it holds.
 */
#include "imaging/ComponentOutlineGenerator.h"

#include "foundation/Algorithm.h"
#include "geometry/RegionPointList.h"
#include "imaging/ComponentOutlineGeneratorAlgorithm.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

using namespace Ostrel;

namespace {

using Points = std::vector<std::pair<int, int>>;
using Box = std::array<int, 4>; // x1, y1, x2, y2

// The components of a white page of the given size with the black boxes.
std::unique_ptr<CConnectedComponents> Components(int width, int height,
                                                 const std::vector<Box>& boxes)
{
    // Box corners are inclusive, so {10, 10, 19, 19} paints 10 x 10 pixels. Boxes that overlap or
    // touch are labelled as one component.
    std::unique_ptr<COpenCvBiLevelImage> image(
        COpenCvBiLevelImage::Create(width, height, RGBCOLOUR_WHITE));
    for (const Box& box : boxes)
        for (int y = box[1]; y <= box[3]; ++y)
            for (int x = box[0]; x <= box[2]; ++x)
                image->SetBlack(x, y);
    auto components = std::make_unique<CConnectedComponents>();
    // The image is freed on return while the components live on, so a test can use the set without
    // keeping the page.
    EXPECT_TRUE(components->CreateFromImage(image.get(), true, true, 0, nullptr, nullptr));
    return components;
}

// Old points are deleted first, so the outline holds exactly the given points whatever it held
// before.
void SetPoints(CRegionPointList& outline, const Points& points)
{
    outline.DeletePoints();
    for (const auto& [x, y] : points)
        outline.AddPoint(x, y);
}

// Keeps the list's own start and order, which lets a test see whether the head has moved; Cycle
// gives that up.
Points GetPoints(const CRegionPointList& outline)
{
    Points points;
    for (const CRegionPoint* p = outline.GetHeadPoint(); p != nullptr; p = p->GetNextPoint())
        points.emplace_back(p->x, p->y);
    return points;
}

// A traced outline as a cycle starting at its smallest point: simplifying the trace's closing
// duplicate can move the head along.
Points Cycle(const CRegionPointList& outline)
{
    // Pairs compare by x and then by y, so the leftmost point, and among those the one with the
    // smallest y, comes first. Rotating keeps the direction: an outline traced the other way round
    // still compares as different.
    Points points = GetPoints(outline);
    if (!points.empty())
        std::rotate(points.begin(), std::min_element(points.begin(), points.end()), points.end());
    return points;
}

// An algorithm whose stop signal is already set when it is handed over, so the generator meets the
// stop at its first check and the test needs no second thread or timing.
class CStopped : public CAlgorithm
{
public:
    CStopped() { SendStopSignal(); }

protected:
    void DoRun() override {}
};

// Adds nothing to the base class; the test only reads back the progress that the generator has
// reported to it.
class CMonitor : public CProgressMonitor
{
};

} // namespace

TEST(ComponentOutlineGeneratorTest, EmptyCollectionLeavesTheOutlineWithErrorOne)
{
    // Compared with GetPoints and not with Cycle: on this early exit not even the start of the
    // outline may move.
    CConnectedComponents none;
    CRegionPointList outline;
    SetPoints(outline, {{0, 0}, {9, 0}, {9, 9}, {0, 9}});
    CComponentOutlineGenerator generator;
    EXPECT_FALSE(generator.Generate(&none, &outline, true));
    EXPECT_EQ(generator.GetLastError(), CComponentOutlineGenerator::ERROR_NO_CONNECTED_COMPONENTS);
    EXPECT_EQ(GetPoints(outline), (Points{{0, 0}, {9, 0}, {9, 9}, {0, 9}}));
}

TEST(ComponentOutlineGeneratorTest, ComponentsFiftyPixelsApartAreJoinedAtTheFirstThreshold)
{
    // Columns 20 to 69 are white between the squares, a gap of 50, which the start threshold of
    // 100 already spans.
    const auto components = Components(100, 40, {{10, 10, 19, 19}, {70, 10, 79, 19}});
    CMonitor monitor;
    // Without an area the outline starts empty; with one it covers the whole page. Both must give
    // the same result.
    for (const bool withArea : {false, true}) {
        CRegionPointList outline;
        if (withArea)
            SetPoints(outline, {{0, 0}, {99, 0}, {99, 39}, {0, 39}});
        CComponentOutlineGenerator generator;
        ASSERT_TRUE(
            generator.Generate(components.get(), &outline, &monitor, 100, 100, true, nullptr));
        EXPECT_EQ(generator.GetLastError(), CComponentOutlineGenerator::ERROR_NONE);
        // Both squares fill rows 10 to 19, so the joined shape is a plain rectangle from x 10 to x
        // 79.
        EXPECT_EQ(Cycle(outline), (Points{{10, 10}, {79, 10}, {79, 19}, {10, 19}}));
        EXPECT_EQ(monitor.GetProgress(), 100);
    }
}

TEST(ComponentOutlineGeneratorTest, SingleComponentIsFollowed)
{
    // An L: the smearing fills no gap of it, so the outline keeps the inner corner.
    const auto components = Components(20, 20, {{0, 0, 2, 9}, {0, 7, 9, 9}});
    // The two boxes share the pixels x 0 to 2, y 7 to 9, and so form a single component. Its inner
    // corner is the point (2, 7).
    CRegionPointList outline;
    CComponentOutlineGenerator generator;
    ASSERT_TRUE(generator.Generate(components.get(), &outline, true));
    EXPECT_EQ(Cycle(outline), (Points{{0, 0}, {2, 0}, {2, 7}, {9, 7}, {9, 9}, {0, 9}}));
}

TEST(ComponentOutlineGeneratorTest, DiagonalComponentsAreJoinedByDirectedSmearing)
{
    // No column or row holds both squares, so only the directed smearing can join them.
    const auto components = Components(80, 80, {{0, 0, 9, 9}, {60, 60, 69, 69}});
    CRegionPointList outline;
    CComponentOutlineGenerator generator;
    ASSERT_TRUE(generator.Generate(components.get(), &outline, true));
    EXPECT_EQ(generator.GetLastError(), CComponentOutlineGenerator::ERROR_NONE);
    // The points are corners of both squares and (35, 35), which lies on the bridge between them.
    for (const auto& [x, y] : Points{{0, 0}, {9, 9}, {35, 35}, {69, 69}, {60, 60}})
        EXPECT_TRUE(outline.IsPointInside(x, y, true)) << x << "," << y;
    // The bounding box of both squares would contain (60, 5). That it lies outside shows that the
    // outline follows the diagonal.
    EXPECT_FALSE(outline.IsPointInside(60, 5, true));
}

TEST(ComponentOutlineGeneratorTest, ZeroSmearIncrementStillEnds)
{
    // A threshold that never grew would repeat the smearing for ever; it grows by 1. The squares
    // lie 72 apart, beyond the directed smearing's last reach (70), so the first one is kept.
    const auto components = Components(80, 80, {{0, 0, 9, 9}, {60, 60, 69, 69}});
    CRegionPointList outline;
    CComponentOutlineGenerator generator;
    // Start threshold 60, increment 0. From corner (9, 9) to (60, 60) it is 51 pixels each way,
    // and 51 times the root of 2 is about 72. The call still returns true, since one square has
    // been outlined.
    EXPECT_TRUE(generator.Generate(components.get(), &outline, nullptr, 60, 0, true, nullptr));
    EXPECT_EQ(generator.GetLastError(), CComponentOutlineGenerator::ERROR_SMEARING_NOT_SUCCESSFUL);
    EXPECT_EQ(Cycle(outline), (Points{{0, 0}, {9, 0}, {9, 9}, {0, 9}}));
}

TEST(ComponentOutlineGeneratorTest, UnjoinablePartsKeepTheLargestWithErrorTwo)
{
    // Too far apart along the diagonal for any threshold below the limit.
    const auto components = Components(400, 400, {{390, 390, 399, 399}, {0, 0, 11, 11}});
    CRegionPointList outline;
    CComponentOutlineGenerator generator;
    // The corners (11, 11) and (390, 390) lie 379 pixels apart in each direction. Of the two parts
    // the 12 x 12 square, with 144 pixels against 100, is the one whose outline remains.
    ASSERT_TRUE(generator.Generate(components.get(), &outline, true));
    EXPECT_EQ(generator.GetLastError(), CComponentOutlineGenerator::ERROR_SMEARING_NOT_SUCCESSFUL);
    EXPECT_EQ(Cycle(outline), (Points{{0, 0}, {11, 0}, {11, 11}, {0, 11}}));
}

TEST(ComponentOutlineGeneratorTest, IncludeAllPixelsDecidesAboutComponentsPartlyOutside)
{
    // The outline covers x 0 ... 40; the second square reaches to x 49.
    const auto components = Components(60, 30, {{10, 10, 19, 19}, {35, 10, 49, 19}});
    const Points area{{0, 0}, {40, 0}, {40, 29}, {0, 29}};
    struct Case
    {
        bool entirelyInside;
        Points expected;
    };
    // With true the second square is dropped whole because it reaches past x 40, and only the
    // first is outlined. With false its part from x 35 to 40 counts, and the gap from x 20 to 34
    // is closed, which gives one rectangle from x 10 to x 40.
    for (const Case& c : {Case{true, {{10, 10}, {19, 10}, {19, 19}, {10, 19}}},
                          Case{false, {{10, 10}, {40, 10}, {40, 19}, {10, 19}}}}) {
        CRegionPointList outline;
        SetPoints(outline, area);
        CComponentOutlineGenerator generator;
        ASSERT_TRUE(generator.GenerateSubset(components.get(), &outline, c.entirelyInside));
        EXPECT_EQ(Cycle(outline), c.expected) << c.entirelyInside;
    }
}

TEST(ComponentOutlineGeneratorTest, ExcludedComponentsAreCutOut)
{
    const auto components = Components(40, 20, {{0, 0, 29, 9}});
    // The excluded component comes from a second set over a page of the same size, so its
    // coordinates mean the same place. The list holds plain pointers into that set, which has to
    // live until the call is over.
    const auto other = Components(40, 20, {{20, 0, 29, 9}});
    const std::vector<CConnectedComponent*> excluded{other->GetCC(0)};
    CRegionPointList outline;
    CComponentOutlineGenerator generator;
    ASSERT_TRUE(generator.Generate(components.get(), &outline, &excluded, true));
    // The bar reaches from x 0 to 29; taking out x 20 to 29 leaves its right edge at x 19.
    EXPECT_EQ(Cycle(outline), (Points{{0, 0}, {19, 0}, {19, 9}, {0, 9}}));
}

TEST(ComponentOutlineGeneratorTest, StopLeavesTheOutlineUnchanged)
{
    // The component lies well inside the area, so a run that was not stopped would shrink the
    // outline to the small square and the comparison below would fail.
    const auto components = Components(20, 20, {{2, 2, 5, 5}});
    CRegionPointList outline;
    SetPoints(outline, {{0, 0}, {19, 0}, {19, 19}, {0, 19}});
    CStopped stop;
    CComponentOutlineGenerator generator;
    EXPECT_FALSE(generator.Generate(components.get(), &outline, nullptr, 100, 100, true, &stop));
    // Building the area from the outline retraces it, so only its start may have moved.
    EXPECT_EQ(Cycle(outline), (Points{{0, 0}, {19, 0}, {19, 19}, {0, 19}}));
}

TEST(ComponentOutlineGeneratorTest, AlgorithmRunsOverItsOutlines)
{
    const auto components = Components(60, 30, {{10, 10, 19, 19}, {35, 10, 49, 19}});
    CRegionPointList first;
    SetPoints(first, {{0, 0}, {40, 0}, {40, 29}, {0, 29}});
    // The constructor marks the outline as synchronized, and it stays marked for as long as the
    // algorithm holds it.
    CComponentOutlineGeneratorAlgorithm algorithm(components.get(), {&first});
    EXPECT_TRUE(first.IsSynchronized());
    EXPECT_TRUE(algorithm.CanRun());
    EXPECT_TRUE(algorithm.IsStoppable());
    EXPECT_EQ(algorithm.GetLogMessage(),
              QStringLiteral("ComponentOutlineGenerator CAlgorithm SmearStart=100 SmearInc=100 "
                             "IncludeAllPixels=false"));
    algorithm.Run();
    EXPECT_TRUE(algorithm.IsSuccess());
    EXPECT_EQ(algorithm.GetLastError(), CComponentOutlineGenerator::ERROR_NONE);
    // The second square reaches past x 40 and is left out, the same result as GenerateSubset gives
    // with true for these boxes and this area.
    EXPECT_EQ(Cycle(first), (Points{{10, 10}, {19, 10}, {19, 19}, {10, 19}}));

    // Performance risk: two outlines, or one of 100 points or more.
    CRegionPointList many;
    // 99 points are one below the limit; the point added further down is the hundredth and turns
    // the answer round.
    for (int i = 0; i < 99; ++i)
        many.AddPoint(i, i % 2);
    // Changing the outlines releases the old one and marks the new one, so an outline no longer in
    // use does not stay marked.
    algorithm.SetCoords(&many);
    EXPECT_FALSE(first.IsSynchronized());
    EXPECT_TRUE(many.IsSynchronized());
    EXPECT_FALSE(algorithm.IsPerformanceRisk());
    many.AddPoint(0, 5);
    EXPECT_TRUE(algorithm.IsPerformanceRisk());
    algorithm.SetCoords(nullptr);
    EXPECT_FALSE(many.IsSynchronized());
    EXPECT_FALSE(algorithm.CanRun());
    // The run before this one succeeded. A run without outlines must clear that success and not
    // leave the old answer standing.
    algorithm.Run();
    EXPECT_FALSE(algorithm.IsSuccess());
}
