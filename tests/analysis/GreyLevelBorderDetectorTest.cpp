/*
 * Tests for finding the page's outline in a grey or colour scan, on whole scans and on single
 * steps fed by hand. The whole-scan tests go through Detection, which gives the detector a layout
 * with a border already set, so a test can tell a replaced border from one left alone. The step
 * tests call the static methods for the background vote, the rejection of sections and the
 * clean-up of the outline directly, with grey levels chosen on either side of a limit. Points
 * turns a linked outline into a vector, so results compare by value and order.
 */
#include "analysis/GreyLevelBorderDetector.h"
#include "foundation/ProgressMonitor.h"
#include "geometry/RegionPointList.h"
#include "support/DiagnosticsCapture.h"

#include "BorderScans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Ostrel;
using BorderScans::GreyRows;
using BorderScans::HandProfile;
using BorderScans::Margins;
using BorderScans::PageScan;
using BorderScans::Repeat;

namespace {

using PointVector = std::vector<std::pair<int, int>>;

// Copies the outline from head to tail. A null list gives an empty vector, so a missing border
// shows up as a failed comparison and not as a crash.
PointVector Points(const CPointList* list)
{
    PointVector points;
    if (list == nullptr)
        return points;
    for (CRegionPoint* p = list->GetHeadPoint(); p != nullptr; p = p->GetNextPoint())
        points.emplace_back(p->GetX(), p->GetY());
    return points;
}

// The list comes from new and is returned as a bare pointer, so the caller must see to its
// ownership: Detection hands it to the layout, the excursion test wraps it in a unique_ptr.
CRegionPointList* MakeOutline(const PointVector& points)
{
    auto* outline = new CRegionPointList;
    for (auto [x, y] : points)
        outline->AddPoint(x, y);
    return outline;
}

// A detector on a layout that starts with a small border of its own.
struct Detection
{
    CGreyLevelBorderDetector detector;
    SmartPtr<CDocumentLayout> layout{new CDocumentLayout};
    // Kept beside the layout so that tests can compare addresses. Once a run has replaced the
    // border, only the address is compared and the points are not read.
    CRegionPointList* oldBorder = MakeOutline({{1, 1}, {5, 1}, {5, 5}});
    CProgressMonitor monitor;

    Detection()
    {
        layout->SetBorder(oldBorder);
        detector.SetDocumentLayout(layout);
        detector.SetProgressMonitor(&monitor);
    }

    // Ownership moves from the unique_ptr to the SmartPtr. A null image passes through as a null
    // SmartPtr, which the "no image" case relies on.
    bool Run(std::unique_ptr<COpenCvImage> image)
    {
        detector.SetImage(SmartPtr<COpenCvImage>(image.release()));
        return detector.DetectBorder();
    }
};

// How far the point lies from the outline of the rectangle.
int DistanceToEdge(int x, int y, int left, int top, int right, int bottom)
{
    // Each term is 0 while the coordinate lies within its span. For the rectangle 10, 10, 50, 40
    // the point (7, 45) gives dx 3 and dy 5, so the distance is 5; the inner point (12, 30) falls
    // through to the nearest side, 2 away.
    const int dx = std::max({left - x, 0, x - right});
    const int dy = std::max({top - y, 0, y - bottom});
    if (dx > 0 || dy > 0)
        return std::max(dx, dy);
    return std::min({x - left, right - x, y - top, bottom - y});
}

} // namespace

TEST(GreyLevelBorderDetector, FindsThePageOnADarkerBackground)
{
    struct Case
    {
        std::string name;
        int width;
        int height;
        Margins margins;
        bool colour;
        int factor;
    };
    const std::vector<Case> cases = {
        {"grey scan", 400, 300, {37, 24, 51, 30}, false, 2},
        {"colour scan", 360, 420, {50, 41, 20, 33}, true, 2},
        {"odd sizes", 401, 299, {37, 24, 51, 30}, false, 2},
        {"reduced by 3", 402, 300, {37, 24, 51, 30}, false, 3},
    };
    for (const Case& c : cases) {
        Detection detection;
        detection.detector.SetImageDownsamplingFactor(c.factor);
        ASSERT_TRUE(detection.Run(PageScan(c.width, c.height, c.margins, c.colour))) << c.name;
        EXPECT_NEAR(detection.detector.GetBackgroundGreyLevel(), 70, 5) << c.name;
        EXPECT_EQ(detection.monitor.GetProgress(), 100) << c.name;

        const CRegionPointList* border = detection.layout->GetBorder();
        ASSERT_NE(border, nullptr);
        ASSERT_NE(border, detection.oldBorder);
        ASSERT_GE(border->GetNoPoints(), 4) << c.name;
        const int left = c.margins.left;
        const int top = c.margins.top;
        // Edges are inclusive pixel coordinates, hence the 1: a right margin of 51 in a width of
        // 400 puts the edge at 348.
        const int right = c.width - 1 - c.margins.right;
        const int bottom = c.height - 1 - c.margins.bottom;
        // Two reduced pixels in full-size units: 4 for a factor of 2, 6 for a factor of 3.
        const int tolerance = 2 * c.factor;
        // The noise filters round the page's corners off by a few reduced pixels.
        auto nearCorner = [&](int x, int y) {
            // Both a vertical and a horizontal side must be near, so a point that strays along the
            // middle of one side is not excused as a rounded corner.
            return std::min(std::abs(x - left), std::abs(x - right)) <= 2 * tolerance
                   && std::min(std::abs(y - top), std::abs(y - bottom)) <= 2 * tolerance;
        };
        for (auto [x, y] : Points(border))
            EXPECT_TRUE(DistanceToEdge(x, y, left, top, right, bottom) <= tolerance
                        || nearCorner(x, y))
                << c.name << ": " << x << "," << y;
        // The point checks alone would accept an outline hugging a single side; the bounding box
        // makes it reach all four.
        EXPECT_NEAR(border->GetBBX1(), left, tolerance) << c.name;
        EXPECT_NEAR(border->GetBBY1(), top, tolerance) << c.name;
        EXPECT_NEAR(border->GetBBX2(), right, tolerance) << c.name;
        EXPECT_NEAR(border->GetBBY2(), bottom, tolerance) << c.name;
    }
}

TEST(GreyLevelBorderDetector, WithoutScannerBackgroundTheBorderIsTheImage)
{
    // A page filling the scan: every walk ends on text at jagged depths, so every section is
    // rejected and no grey class gains weight.
    Detection detection;
    ASSERT_TRUE(detection.Run(PageScan(400, 300, {0, 0, 0, 0}, false)));
    // -1 stands for no background found. The run still succeeds and sets the image's own corners
    // as the border.
    EXPECT_EQ(detection.detector.GetBackgroundGreyLevel(), -1);
    EXPECT_EQ(Points(detection.layout->GetBorder()),
              (PointVector{{0, 0}, {399, 0}, {399, 299}, {0, 299}}));
    EXPECT_EQ(detection.monitor.GetProgress(), 100);
}

TEST(GreyLevelBorderDetector, EarlyEndsLeaveTheLayoutAlone)
{
    struct Case
    {
        std::string name;
        std::unique_ptr<COpenCvImage> image;
        std::string output;
        int factor = 2;
    };
    // Filled by push_back because a Case holds a unique_ptr and cannot be copied out of an
    // initializer list.
    std::vector<Case> cases;
    cases.push_back({"no image", nullptr, ""});
    cases.push_back({"smaller than the reduction", GreyRows({{100}}), "Error resizing image\n"});
    cases.push_back({"reduction factor 0", PageScan(100, 100, {10, 10, 10, 10}, false),
                     "Error resizing image\n", 0});
    // All of a uniform scan is background: the sides paint the whole map.
    cases.push_back(
        {"no page area", GreyRows(std::vector<std::vector<int>>(60, Repeat(80, 128))), ""});
    // The reference is not const, since the image is moved out of the case.
    for (Case& c : cases) {
        Detection detection;
        detection.detector.SetImageDownsamplingFactor(c.factor);
        TestSupport::DiagnosticsCapture printed;
        EXPECT_FALSE(detection.Run(std::move(c.image))) << c.name;
        EXPECT_EQ(printed.Output(), c.output) << c.name;
        EXPECT_EQ(detection.layout->GetBorder(), detection.oldBorder) << c.name;
        // The address alone would miss points changed in place, so the contents are checked too.
        EXPECT_EQ(Points(detection.oldBorder), (PointVector{{1, 1}, {5, 1}, {5, 5}})) << c.name;
    }

    CGreyLevelBorderDetector withoutLayout;
    withoutLayout.SetImage(
        SmartPtr<COpenCvImage>(PageScan(100, 100, {10, 10, 10, 10}, false).release()));
    EXPECT_FALSE(withoutLayout.DetectBorder());
}

TEST(GreyLevelBorderDetector, BackgroundIsTheHeaviestGreyClass)
{
    const int E = CIntrusionProfileSection::CLASS_EDGE;
    const int P = CIntrusionProfileSection::CLASS_PLATEAU;
    const int X = CIntrusionProfileSection::CLASS_REJECTED;
    struct Section
    {
        int grey;
        int count;
        int sectionClass;
    };
    struct Case
    {
        std::string name;
        std::vector<Section> sections;
        int background;
    };
    // Edge sections count for their grey class, plateaus and rejected ones against it, and a class
    // must end above zero to win. In the first case an averaged level would be 120, not 130.
    const std::vector<Case> cases = {
        // 100 joins the class of 130 (distance 30), which stays at 130.
        {"a class keeps its level", {{130, 10, E}, {100, 5, E}}, 130},
        {"plateaus weigh against", {{100, 20, P}, {100, 10, E}}, -1},
        {"the earlier class wins a tie", {{50, 10, E}, {200, 10, E}}, 50},
        // 160 is 60 from 100: a class of its own, so its weight does not reach 100.
        {"distance 60 founds a class", {{100, 5, E}, {160, 10, X}}, 100},
        // 140 is nearer to 170 than to 100, though within range of both.
        {"the nearest class takes the section", {{100, 5, E}, {170, 5, E}, {140, 20, X}}, 100},
        // 135 is 35 from both: the earlier class takes it.
        {"a tie goes to the earlier class", {{100, 5, E}, {170, 5, E}, {135, 20, X}}, 170},
        {"nothing rated positively", {{90, 10, X}, {200, 3, P}}, -1},
    };
    for (const Case& c : cases) {
        // The last section goes into a second profile: the vote runs across the profiles.
        HandProfile first;
        HandProfile second;
        // Each case has at least two sections, so neither profile is empty. The first profile is
        // passed first, which keeps the order that ties depend on.
        for (std::size_t i = 0; i < c.sections.size(); ++i)
            (i + 1 < c.sections.size() ? first : second)
                .Add(0, Repeat(c.sections[i].count, 3), c.sections[i].grey,
                     c.sections[i].sectionClass);
        EXPECT_EQ(CGreyLevelBorderDetector::FindBackgroundGreyLevel(
                      {&first.profile, &second.profile}, 60),
                  c.background)
            << c.name;
    }
}

// The limit of 60 is exclusive: against 100, the levels 159 and 41 are 59 away and stay, 160 and
// 40 are rejected. The unrated section keeps its class although it is 90 away.
TEST(GreyLevelBorderDetector, SectionsFarFromTheBackgroundAreRejected)
{
    const int U = CIntrusionProfileSection::CLASS_UNRATED;
    const int P = CIntrusionProfileSection::CLASS_PLATEAU;
    const int E = CIntrusionProfileSection::CLASS_EDGE;
    const int X = CIntrusionProfileSection::CLASS_REJECTED;
    // Grey level and class.
    const std::vector<std::pair<int, int>> sections = {
        {159, E}, {160, E}, {41, P}, {40, P}, {10, U}};
    struct Case
    {
        int background;
        std::vector<int> classes;
    };
    // Without a background the rated sections are rejected whatever their level. Taking -1 as a
    // grey level would wrongly keep 41, which is only 42 away from it.
    for (const Case& c : {Case{100, {E, X, P, X, U}}, Case{-1, {X, X, X, X, U}}}) {
        HandProfile hand;
        for (auto [grey, sectionClass] : sections)
            hand.Add(0, {1}, grey, sectionClass);
        CGreyLevelBorderDetector::RejectForeignSections({&hand.profile}, c.background, 60);
        std::vector<int> classes;
        for (const auto& section : hand.profile.GetSections())
            classes.push_back(section->GetClass());
        EXPECT_EQ(classes, c.classes) << c.background;
    }
}

// A tip is a point whose two neighbours coincide, such as (5, 14) between two points (5, 10). Both
// of those go with it here, as (5, 10) lies on the straight edge from (10, 10) to (0, 10). In the
// double excursion (4, 0) survives although (0, 0) stands on both sides of it.
TEST(GreyLevelBorderDetector, ExcursionTipsAreRemoved)
{
    struct Case
    {
        std::string name;
        PointVector outline;
        PointVector result;
    };
    const std::vector<Case> cases = {
        {"out and back",
         {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 14}, {5, 10}, {0, 10}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"rectangle", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        // The walk goes on behind the second successor, so the second tip of a double
        // excursion stays.
        {"two tips in a row",
         {{0, 0}, {0, 4}, {0, 0}, {4, 0}, {0, 0}, {9, 9}},
         {{0, 0}, {4, 0}, {0, 0}, {9, 9}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CRegionPointList> outline(MakeOutline(c.outline));
        CGreyLevelBorderDetector::RemoveExcursionTips(*outline);
        EXPECT_EQ(Points(outline.get()), c.result) << c.name;
    }
}
