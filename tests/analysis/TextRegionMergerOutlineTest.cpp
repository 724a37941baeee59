// The text region merger's outline calculation and polygon fills.

#include "TextRegionMergerReference.h"
#include "analysis/TextRegionMerger.h"
#include "geometry/MapWork.h"
#include "geometry/RegionMap.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/PageBuilderSupport.h"
#include "support/PointLists.h"
#include "support/RegionMapRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Ostrel;
using TestSupport::Points;
using TestSupport::ToPoints;

namespace {

std::unique_ptr<CRegionPointList> Polygon(const Points& points)
{
    auto polygon = std::make_unique<CRegionPointList>();
    TestSupport::Fill(*polygon, points);
    return polygon;
}

std::unique_ptr<CRegionPointList> Rectangle(int left, int top, int right, int bottom)
{
    return Polygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

// Outlines owned by the test, handed to the calculation as plain pointers.
struct Outlines
{
    void Add(std::unique_ptr<CRegionPointList> outline)
    {
        pointers.push_back(outline.get());
        owned.push_back(std::move(outline));
    }
    std::vector<std::unique_ptr<CRegionPointList>> owned;
    std::vector<CRegionPointList*> pointers;
};

// Sends its stop signal on construction; never run.
class StoppedAlgorithm : public CAlgorithm
{
public:
    StoppedAlgorithm() { SendStopSignal(); }

protected:
    void DoRun() override {}
};

// Asserts that the fast and the plain calculation give the same outline and error code; returns
// the code.
int CompareWithPlain(const Outlines& input, int start, int increment,
                     const std::vector<CRegion*>* keepClear, CRegionPointList* bounding, int scene)
{
    int fastError = -1;
    int plainError = -1;
    auto fast = CTextRegionMerger::CalculateOutline(input.pointers, start, increment, keepClear,
                                                    bounding, fastError, nullptr, nullptr);
    auto plain = MergerReference::CalculateOutline(input.pointers, start, increment, keepClear,
                                                   bounding, plainError);
    EXPECT_EQ(fastError, plainError) << "scene " << scene;
    EXPECT_EQ(fast ? ToPoints(*fast) : Points{}, plain ? ToPoints(*plain) : Points{})
        << "scene " << scene;
    return fastError;
}

} // namespace

TEST(TextRegionMergerOutline, OneOutlineGivesACopyAndKeepsTheErrorCode)
{
    auto outline = Polygon({{5, 5}, {20, 9}, {7, 30}});
    int errorCode = 42;
    auto result =
        CTextRegionMerger::CalculateOutline(std::vector<CRegionPointList*>{outline.get()}, 100, 100,
                                            nullptr, nullptr, errorCode, nullptr, nullptr);
    ASSERT_TRUE(result);
    EXPECT_NE(result.get(), outline.get());
    EXPECT_EQ(ToPoints(*result), ToPoints(*outline));
    EXPECT_EQ(errorCode, 42);
}

TEST(TextRegionMergerOutline, InputWithoutPointsGivesNoOutline)
{
    CRegionPointList empty;
    const std::vector<std::vector<CRegionPointList*>> inputs = {
        {}, {nullptr}, {&empty}, {&empty, nullptr, &empty}};
    for (const auto& input : inputs) {
        int errorCode = 0;
        EXPECT_FALSE(CTextRegionMerger::CalculateOutline(input, 100, 100, nullptr, nullptr,
                                                         errorCode, nullptr, nullptr));
        EXPECT_EQ(errorCode, CTextRegionMerger::ERRORCODE_INVALID_INPUT_DATA) << input.size();
    }
}

TEST(TextRegionMergerOutline, AnAbsurdOutlineFailsCleanly)
{
    Outlines input;
    input.Add(Rectangle(0, 0, 10, 10));
    input.Add(Rectangle(2000000000, 0, 2000000010, 10));
    int errorCode = 0;
    EXPECT_FALSE(CTextRegionMerger::CalculateOutline(input.pointers, 100, 100, nullptr, nullptr,
                                                     errorCode, nullptr, nullptr));
    EXPECT_EQ(errorCode, CTextRegionMerger::ERRORCODE_INVALID_INPUT_DATA);
}

TEST(TextRegionMergerOutline, TouchingObjectsAreStillSmearedOnce)
{
    // A U of three touching bars: the first smear closes it into a rectangle.
    Outlines input;
    input.Add(Rectangle(0, 0, 9, 49));
    input.Add(Rectangle(10, 40, 59, 49));
    input.Add(Rectangle(60, 0, 69, 49));
    int errorCode = -1;
    auto result = CTextRegionMerger::CalculateOutline(input.pointers, 100, 100, nullptr, nullptr,
                                                      errorCode, nullptr, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(errorCode, CTextRegionMerger::ERRORCODE_NO_ERROR);
    EXPECT_EQ(ToPoints(*result), (Points{{0, 0}, {69, 0}, {69, 49}, {0, 49}}));
}

TEST(TextRegionMergerOutline, ARingsHoleIsFilled)
{
    // Four bars of a frame, far too wide apart for a smear of 5 to close the inside.
    Outlines input;
    input.Add(Rectangle(0, 0, 99, 9));
    input.Add(Rectangle(90, 10, 99, 99));
    input.Add(Rectangle(0, 90, 89, 99));
    input.Add(Rectangle(0, 10, 9, 89));
    int errorCode = -1;
    auto result = CTextRegionMerger::CalculateOutline(input.pointers, 5, 5, nullptr, nullptr,
                                                      errorCode, nullptr, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(errorCode, CTextRegionMerger::ERRORCODE_NO_ERROR);
    EXPECT_EQ(ToPoints(*result), (Points{{0, 0}, {99, 0}, {99, 99}, {0, 99}}));
}

TEST(TextRegionMergerOutline, TheTraceGoesOnPastAStartThatJoinsTwoArms)
{
    // Two one-pixel lines meeting at their top-left ends: the walk comes back to the start from
    // the horizontal arm and must go on down the vertical one.
    Outlines input;
    input.Add(Polygon({{0, 0}, {30, 0}}));
    input.Add(Polygon({{0, 0}, {0, 20}}));
    int errorCode = -1;
    auto result = CTextRegionMerger::CalculateOutline(input.pointers, 100, 100, nullptr, nullptr,
                                                      errorCode, nullptr, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(errorCode, CTextRegionMerger::ERRORCODE_NO_ERROR);
    EXPECT_EQ(ToPoints(*result), (Points{{0, 0}, {30, 0}, {0, 0}, {0, 20}}));
}

TEST(TextRegionMergerOutline, PartsThatCannotBeJoinedGiveTheLargestPart)
{
    struct Case
    {
        const char* name;
        int span;
        int smallSide;
        int largeSide;
        Points expected;
    };
    // Two squares in opposite corners: no row or column holds both, and neither reaches the
    // other along the line between their centres. Far apart, the map is too large to join them
    // on its pixels: the largest part is chosen on cells, without a map of pixels.
    const Case cases[] = {
        {"lower part larger", 300, 10, 30, {{270, 270}, {299, 270}, {299, 299}, {270, 299}}},
        {"equal parts: the first found", 300, 10, 10, {{0, 0}, {9, 0}, {9, 9}, {0, 9}}},
        {"far apart, lower part larger",
         12000,
         10,
         30,
         {{11970, 11970}, {11999, 11970}, {11999, 11999}, {11970, 11999}}},
        {"far apart, equal parts", 12000, 10, 10, {{0, 0}, {9, 0}, {9, 9}, {0, 9}}},
    };
    for (const Case& c : cases) {
        Outlines input;
        input.Add(Rectangle(0, 0, c.smallSide - 1, c.smallSide - 1));
        input.Add(Rectangle(c.span - c.largeSide, c.span - c.largeSide, c.span - 1, c.span - 1));
        int errorCode = -1;
        const std::int64_t before = MapWork();
        auto result = CTextRegionMerger::CalculateOutline(input.pointers, 100, 100, nullptr,
                                                          nullptr, errorCode, nullptr, nullptr);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(errorCode, CTextRegionMerger::ERRORCODE_COULD_NOT_CONNECT_ALL_REGIONS) << c.name;
        EXPECT_EQ(ToPoints(*result), c.expected) << c.name;
        if (c.span > 1000)
            EXPECT_LT(MapWork() - before, 1000) << c.name;
    }
}

TEST(TextRegionMergerOutline, APartSmearedTowardsTheLargestIsJoined)
{
    // Diagonal neighbours: no row or column holds both, but the smear along the line between
    // the centres reaches across the gap.
    Outlines input;
    input.Add(Rectangle(0, 0, 19, 19));
    input.Add(Rectangle(30, 30, 79, 79));
    int errorCode = -1;
    auto result = CTextRegionMerger::CalculateOutline(input.pointers, 20, 20, nullptr, nullptr,
                                                      errorCode, nullptr, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(errorCode, CTextRegionMerger::ERRORCODE_NO_ERROR);
    EXPECT_EQ(result->GetBBX1(), 0);
    EXPECT_EQ(result->GetBBY1(), 0);
    EXPECT_EQ(result->GetBBX2(), 79);
    EXPECT_EQ(result->GetBBY2(), 79);
}

TEST(TextRegionMergerOutline, KeepClearObjectsAndTheBoundingOutlineCut)
{
    CDocumentLayout layout;
    CLayoutRegion* cut = PageBuilder::AddRegion(&layout, "cut", 0, 40, 99, 44);
    CLayoutRegion* everything = PageBuilder::AddRegion(&layout, "all", -5, -5, 200, 200);
    Outlines input;
    input.Add(Rectangle(0, 0, 99, 29));
    input.Add(Rectangle(0, 50, 99, 99));

    struct Case
    {
        const char* name;
        std::vector<CRegion*> keepClear;
        Points bounding;
        int errorCode;
        Points expected;
    };
    const Case cases[] = {
        {"cut in two: the larger lower part", {cut}, {}, 1, {{0, 45}, {99, 45}, {99, 99}, {0, 99}}},
        {"clipped by the bounding outline",
         {},
         {{10, 10}, {60, 10}, {60, 70}, {10, 70}},
         0,
         {{10, 10}, {60, 10}, {60, 70}, {10, 70}}},
        {"everything cut away", {everything}, {}, 3, {}},
        {"bounding outline elsewhere", {}, {{500, 500}, {600, 500}, {600, 600}, {500, 600}}, 3, {}},
    };
    for (const Case& c : cases) {
        auto bounding = c.bounding.empty() ? nullptr : Polygon(c.bounding);
        int errorCode = -1;
        auto result = CTextRegionMerger::CalculateOutline(
            input.pointers, 100, 100, &c.keepClear, bounding.get(), errorCode, nullptr, nullptr);
        EXPECT_EQ(errorCode, c.errorCode) << c.name;
        EXPECT_EQ(result ? ToPoints(*result) : Points{}, c.expected) << c.name;
    }
}

TEST(TextRegionMergerOutline, TheStopSignalEndsTheCalculation)
{
    Outlines input;
    input.Add(Rectangle(0, 0, 9, 9));
    input.Add(Rectangle(20, 0, 29, 9));
    StoppedAlgorithm stopped;
    int errorCode = -1;
    EXPECT_FALSE(CTextRegionMerger::CalculateOutline(input.pointers, 100, 100, nullptr, nullptr,
                                                     errorCode, nullptr, &stopped));
    EXPECT_EQ(errorCode, CTextRegionMerger::ERRORCODE_CANCELLED_BY_USER);
}

TEST(TextRegionMergerOutline, TheMonitorEndsAt100AndTheInputStaysAsItWas)
{
    Outlines input;
    input.Add(Polygon({{0, 0}, {30, 10}, {5, 20}}));
    input.Add(Rectangle(40, 0, 49, 9));
    const Points before = ToPoints(*input.owned[0]);
    CProgressMonitor monitor;
    int errorCode = -1;
    auto result = CTextRegionMerger::CalculateOutline(input.pointers, 100, 100, nullptr, nullptr,
                                                      errorCode, &monitor, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(monitor.GetProgress(), 100);
    EXPECT_EQ(ToPoints(*input.owned[0]), before);
}

TEST(TextRegionMergerOutline, ObjectsGiveTheOutlineOfTheirOutlines)
{
    CDocumentLayout layout;
    std::vector<CRegion*> objects = {PageBuilder::AddRegion(&layout, "a", 0, 0, 9, 9),
                                     PageBuilder::AddRegion(&layout, "b", 15, 0, 24, 9)};
    int errorCode = -1;
    auto result =
        CTextRegionMerger::CalculateOutline(objects, 100, 100, errorCode, nullptr, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(ToPoints(*result), (Points{{0, 0}, {24, 0}, {24, 9}, {0, 9}}));
}

// The fast calculation against the plain one on random scenes: rectangles (some one pixel thin),
// lines and slanted polygons, small smear distances so that joining by component and the cuts come
// into play.
TEST(TextRegionMergerOutline, AgreesWithThePlainCalculation)
{
    std::mt19937 random(19);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    CDocumentLayout layout;
    int cutScenes = 0;
    int unjoinedScenes = 0;
    for (int scene = 0; scene < 500; ++scene) {
        const int size = uniform(20, 160);
        Outlines input;
        const int count = uniform(2, 6);
        for (int i = 0; i < count; ++i) {
            const int x = uniform(0, size);
            const int y = uniform(0, size);
            const int shape = uniform(0, 5);
            if (shape == 0)
                input.Add(Polygon({{x, y},
                                   {x + uniform(1, 30), y + uniform(-10, 10)},
                                   {x + uniform(-10, 10), y + uniform(1, 30)}}));
            else if (shape == 1)
                input.Add(Polygon({{x, y}, {x + uniform(-30, 30), y + uniform(-30, 30)}}));
            else
                input.Add(Rectangle(x, y, x + uniform(0, 25), y + uniform(0, 25)));
        }
        std::vector<CRegion*> keepClear;
        if (uniform(0, 3) == 0) {
            const int x = uniform(0, size);
            const int y = uniform(0, size);
            keepClear.push_back(
                PageBuilder::AddRegion(&layout, "k", x, y, x + uniform(0, 20), y + uniform(0, 60)));
        }
        std::unique_ptr<CRegionPointList> bounding;
        if (uniform(0, 3) == 0)
            bounding = Polygon({{uniform(0, 20), uniform(0, 20)},
                                {size + uniform(0, 20), uniform(0, 40)},
                                {uniform(size / 2, size), size + uniform(0, 20)}});
        const int start = uniform(2, 30);
        const int increment = uniform(1, 30);
        int errorCode = -1;
        errorCode = CompareWithPlain(input, start, increment, &keepClear, bounding.get(), scene);
        ASSERT_FALSE(HasFailure());
        cutScenes += !keepClear.empty() || bounding ? 1 : 0;
        unjoinedScenes += errorCode == CTextRegionMerger::ERRORCODE_COULD_NOT_CONNECT_ALL_REGIONS;
    }
    // The scenes reach the paths they are meant to compare.
    EXPECT_GT(cutScenes, 50);
    EXPECT_GT(unjoinedScenes, 5);
}

// Isothetic outlines are painted without their loops removed where nothing cuts into them: on
// outlines that cross and touch themselves, and on traced word outlines as text lines are made
// of, the result stays that of the plain calculation, also when parts must be joined one by one.
TEST(TextRegionMergerOutline, IsotheticOutlinesWithLoopsAgreeWithThePlainCalculation)
{
    std::mt19937 random(41);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Random corners joined by a horizontal, then a vertical edge: a closed isothetic walk that
    // crosses itself and runs back over its own edges.
    const auto loopy = [&](int x, int y) {
        Points corners;
        for (int i = uniform(2, 6); i > 0; --i) {
            const int nextX = x + uniform(-20, 20);
            corners.push_back({nextX, y});
            y += uniform(-20, 20);
            x = nextX;
            corners.push_back({x, y});
        }
        corners.push_back({corners.front().first, y});
        return Polygon(corners);
    };
    // A word as the bridge outlines it: the outline around a row of glyph boxes.
    const auto word = [&](int x, int y) {
        Outlines glyphs;
        for (int i = uniform(2, 6); i > 0; --i) {
            const int top = y + uniform(-8, 8);
            glyphs.Add(Rectangle(x, top, x + uniform(2, 12), top + uniform(4, 24)));
            x += uniform(3, 16);
        }
        int errorCode = -1;
        return CTextRegionMerger::CalculateOutline(glyphs.pointers, 100, 100, nullptr, nullptr,
                                                   errorCode, nullptr, nullptr);
    };
    CDocumentLayout layout;
    int unjoinedScenes = 0;
    for (int scene = 0; scene < 400; ++scene) {
        const int size = uniform(20, 200);
        Outlines input;
        for (int i = uniform(2, 6); i > 0; --i) {
            const int x = uniform(0, size);
            const int y = uniform(20, size);
            input.Add(uniform(0, 1) == 0 ? loopy(x, y) : word(x, y));
        }
        std::vector<CRegion*> keepClear;
        std::unique_ptr<CRegionPointList> bounding;
        if (uniform(0, 5) == 0)
            keepClear.push_back(
                PageBuilder::AddRegion(&layout, "k", size / 2, 0, size / 2 + 3, size));
        else if (uniform(0, 5) == 0)
            bounding = Rectangle(uniform(0, 30), uniform(0, 30), size, size);
        const bool small = uniform(0, 2) == 0;
        int errorCode = -1;
        const int start = small ? uniform(2, 10) : 100;
        const int increment = small ? uniform(1, 5) : 100;
        errorCode = CompareWithPlain(input, start, increment, &keepClear, bounding.get(), scene);
        ASSERT_FALSE(HasFailure());
        unjoinedScenes += errorCode == CTextRegionMerger::ERRORCODE_COULD_NOT_CONNECT_ALL_REGIONS;
    }
    EXPECT_GT(unjoinedScenes, 5);
}

// Simple isothetic outlines (fitted lines, as a text block is fitted to them) are cut and filled
// as they are, without their loops removed: against the plain calculation, which removes them,
// on rows of bars of random heights, some a pixel wide or a pixel apart, walked from any corner
// either way round, and beside them on bars whose edges cross or touch another (which must lose
// their loops), with areas to keep clear and a bounding outline.
TEST(TextRegionMergerOutline, SimpleOutlinesCutAsTheyAreAgreeWithThePlainCalculation)
{
    std::mt19937 random(2600);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Bars side by side: the top edge steps from bar to bar to the right, the bottom edge back.
    const auto bars = [&](int x, int y) {
        std::vector<std::pair<int, int>> tops;
        std::vector<std::pair<int, int>> bottoms;
        for (int i = uniform(1, 6); i > 0; --i) {
            const int next = x + uniform(1, 20);
            tops.push_back({x, y + uniform(-6, 6)});
            bottoms.push_back({next, y + uniform(8, 30)});
            x = next;
        }
        Points corners;
        for (std::size_t i = 0; i < tops.size(); ++i) {
            corners.push_back(tops[i]);
            corners.push_back({bottoms[i].first, tops[i].second});
        }
        for (std::size_t i = bottoms.size(); i-- > 0;) {
            corners.push_back(bottoms[i]);
            corners.push_back({tops[i].first, bottoms[i].second});
        }
        // Any corner first, either way round.
        std::rotate(corners.begin(), corners.begin() + uniform(0, int(corners.size()) - 1),
                    corners.end());
        if (uniform(0, 1) == 0)
            std::reverse(corners.begin(), corners.end());
        return Polygon(corners);
    };
    // Two rows of bars in one outline, the second drawn across the first.
    const auto crossed = [&](int x, int y) {
        std::unique_ptr<CRegionPointList> first = bars(x, y);
        std::unique_ptr<CRegionPointList> second = bars(x + uniform(0, 20), y + uniform(-10, 10));
        Points corners = ToPoints(*first);
        const Points more = ToPoints(*second);
        corners.insert(corners.end(), more.begin(), more.end());
        corners.push_back(corners.front());
        corners.push_back({corners.front().first, more.front().second});
        return Polygon(corners);
    };
    CDocumentLayout layout;
    int unjoinedScenes = 0;
    for (int scene = 0; scene < 200; ++scene) {
        const int size = uniform(30, 200);
        Outlines input;
        for (int i = uniform(2, 6); i > 0; --i) {
            const int x = uniform(-10, size);
            const int y = uniform(-10, size);
            input.Add(uniform(0, 3) == 0 ? crossed(x, y) : bars(x, y));
        }
        std::vector<CRegion*> keepClear;
        for (int i = uniform(1, 3); i > 0; --i) {
            const int x = uniform(0, size);
            const int y = uniform(0, size);
            keepClear.push_back(
                PageBuilder::AddRegion(&layout, "k", x, y, x + uniform(0, 30), y + uniform(0, 40)));
        }
        std::unique_ptr<CRegionPointList> bounding;
        if (uniform(0, 3) == 0)
            bounding = bars(uniform(-20, 0), size / 2);
        const bool small = uniform(0, 1) == 0;
        const int start = small ? uniform(2, 10) : 100;
        const int increment = small ? uniform(1, 10) : 100;
        const int errorCode =
            CompareWithPlain(input, start, increment, &keepClear, bounding.get(), scene);
        ASSERT_FALSE(HasFailure());
        unjoinedScenes += errorCode == CTextRegionMerger::ERRORCODE_COULD_NOT_CONNECT_ALL_REGIONS;
    }
    EXPECT_GT(unjoinedScenes, 5);
}

// Imported text blocks: lines of word boxes, whose few coordinates in a large box let the
// calculation work on cells of the grid they span rather than on pixels. Against the plain
// calculation on random blocks at the page's edge, at negative coordinates and inside the page,
// with one-pixel-thin boxes, single points and two-point outlines among the words, a word with
// its hyphen's box, areas to keep clear and a bounding outline.
TEST(TextRegionMergerOutline, BlocksOfWordBoxesAgreeWithThePlainCalculation)
{
    std::mt19937 random(1911);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    CDocumentLayout layout;
    int unjoinedScenes = 0;
    for (int scene = 0; scene < 150; ++scene) {
        const int placement = uniform(0, 2);
        const int left = placement == 0 ? 0 : placement == 1 ? -uniform(1, 60) : uniform(1, 3000);
        const int top = placement == 0 ? 0 : placement == 1 ? -uniform(1, 60) : uniform(1, 3000);
        Outlines input;
        int y = top;
        for (int line = uniform(1, 4); line > 0; --line) {
            int x = left + uniform(0, 40);
            for (int word = uniform(1, 6); word > 0; --word) {
                const int shape = uniform(0, 9);
                const int width = shape == 0 ? 0 : uniform(1, 60);
                const int height = shape == 1 ? 0 : uniform(1, 30);
                if (shape == 2)
                    input.Add(Polygon({{x, y}}));
                else if (shape == 3)
                    input.Add(Polygon({{x, y}, {x + width, y + height}}));
                else
                    input.Add(Rectangle(x, y + uniform(0, 6), x + width, y + height));
                x += width + uniform(1, 70);
            }
            y += uniform(20, 80);
        }
        if (uniform(0, 4) == 0) {
            const CRegionPointList* word = input.owned.back().get();
            const int x = word->GetBBX2() + 1;
            input.Add(Rectangle(x, word->GetBBY1(), x + uniform(1, 8), word->GetBBY2()));
        }
        std::vector<CRegion*> keepClear;
        std::unique_ptr<CRegionPointList> bounding;
        const int cut = uniform(0, 5);
        if (cut == 0) {
            const int x = left + uniform(0, 200);
            keepClear.push_back(
                PageBuilder::AddRegion(&layout, "k", x, top - 5, x + uniform(0, 40), y));
        } else if (cut == 1) {
            bounding = Rectangle(left + uniform(0, 30), top + uniform(0, 30),
                                 left + uniform(100, 400), y + uniform(-20, 20));
        }
        const bool small = uniform(0, 3) == 0;
        const int start = small ? uniform(2, 20) : 100;
        const int increment = small ? uniform(1, 20) : 100;
        const int errorCode =
            CompareWithPlain(input, start, increment, &keepClear, bounding.get(), scene);
        ASSERT_FALSE(HasFailure());
        unjoinedScenes += errorCode == CTextRegionMerger::ERRORCODE_COULD_NOT_CONNECT_ALL_REGIONS;
    }
    EXPECT_GT(unjoinedScenes, 3);
}

TEST(TextRegionMergerFill, FillsTheInsideOfAPolygonAsFarAsItLiesInTheMap)
{
    CRegionMap map;
    ASSERT_TRUE(map.Create(6, 4, 10, 20));
    map.SetAll(false);
    // A notched shape hanging over the left and the bottom edge of the map.
    auto polygon =
        Polygon({{8, 21}, {11, 21}, {11, 22}, {13, 22}, {13, 21}, {14, 21}, {14, 30}, {8, 30}});
    CTextRegionMerger::FillRegionIntoMap(polygon.get(), &map, true);
    EXPECT_EQ(TestSupport::MapRows(map),
              (std::vector<std::string>{"......", "##.##.", "#####.", "#####."}));

    CTextRegionMerger::FillRegionIntoMap(Rectangle(12, 20, 12, 23).get(), &map, false);
    EXPECT_EQ(TestSupport::MapRows(map),
              (std::vector<std::string>{"......", "##.##.", "##.##.", "##.##."}));
}

TEST(TextRegionMergerFill, InverseFillSetsTheOutsideOnly)
{
    CRegionMap map;
    ASSERT_TRUE(map.Create(5, 3, 0, 0));
    map.SetAll(true);
    CTextRegionMerger::InverseFillRegionIntoMap(Rectangle(1, 0, 3, 1).get(), &map, false);
    EXPECT_EQ(TestSupport::MapRows(map), (std::vector<std::string>{".###.", ".###.", "....."}));

    // Fewer than three points: nothing happens.
    map.SetAll(true);
    CTextRegionMerger::InverseFillRegionIntoMap(Polygon({{1, 0}, {3, 0}}).get(), &map, false);
    EXPECT_EQ(TestSupport::MapRows(map), (std::vector<std::string>{"#####", "#####", "#####"}));
}
