// The layout region merger: one outline around several layout regions.

#include "analysis/LayoutRegionMerger.h"
#include "geometry/RegionPointList.h"
#include "layout/PageBuilderSupport.h"
#include "support/PointLists.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;
using TestSupport::Points;
using TestSupport::ToPoints;

namespace {

// Runs the work directly, so that a stop signal sent before it is not cleared by Run.
class StoppedMerger : public CLayoutRegionMerger
{
public:
    using CLayoutRegionMerger::CLayoutRegionMerger;
    void RunStopped()
    {
        SendStopSignal();
        DoRun();
    }
};

std::unique_ptr<std::vector<CRegion*>> Objects(std::vector<CRegion*> objects)
{
    return std::make_unique<std::vector<CRegion*>>(std::move(objects));
}

TEST(LayoutRegionMerger, MergesTheOutlinesOfTheRegions)
{
    CDocumentLayout layout;
    CLayoutRegion* a = AddRegion(&layout, "a", 0, 0, 99, 49);
    CLayoutRegion* b = AddRegion(&layout, "b", 99, 0, 199, 79, CLayoutRegion::TYPE_IMAGE);
    CLayoutRegion* far = AddRegion(&layout, "far", 300, 300, 399, 399);
    struct Case
    {
        const char* name;
        std::vector<CRegion*> regions;
        bool success;
        Points outline;
    };
    const Case cases[] = {
        {"one region: a copy", {b}, true, {{99, 0}, {199, 0}, {199, 79}, {99, 79}}},
        {"a shared edge", {a, b}, true, {{0, 0}, {199, 0}, {199, 79}, {99, 79}, {99, 49}, {0, 49}}},
        // The outline of the part with the largest box is kept, but the run fails.
        {"parts that cannot be joined",
         {far, a},
         false,
         {{300, 300}, {399, 300}, {399, 399}, {300, 399}}},
        {"no regions", {}, false, {}},
    };
    for (const Case& c : cases) {
        CLayoutRegionMerger merger(&layout, Objects(c.regions));
        merger.Run();
        EXPECT_EQ(merger.IsSuccess(), c.success) << c.name;
        std::unique_ptr<CRegionPointList> outline = merger.GetMergedOutline();
        EXPECT_EQ(outline ? ToPoints(*outline) : Points{}, c.outline) << c.name;
        // Taken over: the merger holds it no longer.
        EXPECT_FALSE(merger.GetMergedOutline()) << c.name;
    }
}

TEST(LayoutRegionMerger, AStopLeavesNoOutline)
{
    CDocumentLayout layout;
    CLayoutRegion* a = AddRegion(&layout, "a", 0, 0, 99, 49);
    CLayoutRegion* b = AddRegion(&layout, "b", 150, 0, 199, 49);
    StoppedMerger merger(&layout, Objects({a, b}));
    merger.RunStopped();
    EXPECT_FALSE(merger.IsSuccess());
    EXPECT_FALSE(merger.GetMergedOutline());
}

TEST(LayoutRegionMerger, AnOutlineNotTakenOverIsFreedWithTheMerger)
{
    CDocumentLayout layout;
    CLayoutRegion* a = AddRegion(&layout, "a", 0, 0, 9, 9);
    CLayoutRegion* far = AddRegion(&layout, "far", 300, 300, 399, 399);
    auto merger = std::make_unique<CLayoutRegionMerger>(&layout, Objects({a, far}));
    merger->Run();
    EXPECT_FALSE(merger->IsSuccess());
    // The sanitizer build reports a leak if the failed run's outline outlives the merger.
    merger.reset();
}

} // namespace
