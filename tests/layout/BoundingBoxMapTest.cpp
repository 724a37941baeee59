// The grid index of region boxes: its rows and columns, the interval search and the regions
// that share a cell with a box.

#include "geometry/RegionPointList.h"
#include "layout/BoundingBoxMap.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/RegionIterator.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace Ostrel;

namespace {

// Builds regions in a layout and a map over them. Map reads the layout when it is called, so a
// test adds its regions first.
class BoundingBoxMapTest : public testing::Test
{
protected:
    CLayoutRegion* Add(int x1, int y1, int x2, int y2)
    {
        auto* region = new CLayoutRegion(&layout, false);
        auto* outline = new CRegionPointList();
        outline->AddPoint(x1, y1);
        outline->AddPoint(x2, y1);
        outline->AddPoint(x2, y2);
        outline->AddPoint(x1, y2);
        region->SetCoords(outline);
        layout.AddRegion(region);
        return region;
    }

    std::unique_ptr<CBoundingBoxMap> Map()
    {
        CLayoutRegionIterator regions(&layout, -1);
        return std::make_unique<CBoundingBoxMap>(&regions);
    }

    static std::set<CRegion*> Overlapping(const CBoundingBoxMap& map, CRegion* region)
    {
        // The caller owns the returned set; the pointer frees it once the copy is made.
        std::unique_ptr<std::set<CRegion*>> found(map.GetOverlappingRegions(region));
        return *found;
    }

    CDocumentLayout layout;
};

TEST_F(BoundingBoxMapTest, RowsLieBetweenTheTopsAndBottoms)
{
    Add(0, 0, 5, 10);
    Add(0, 10, 5, 20);
    std::unique_ptr<CBoundingBoxMap> map = Map();
    ASSERT_EQ(map->GetRowCount(), 3);
    // The sorted edges 0, 10, 10 and 20 give one row between neighbours, so the shared edge makes
    // a row of no height.
    const int rows[][2] = {{0, 10}, {10, 10}, {10, 20}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(map->GetRow(r)->GetFrom(), rows[r][0]);
        EXPECT_EQ(map->GetRow(r)->GetTo(), rows[r][1]);
    }
    // An edge shared by rows belongs to the last of them: 10 gives row 2. The final bottom, 20, is
    // still inside. Beyond it the result is -1, and before the first top it is -2.
    const int finds[][2] = {{0, 0}, {9, 0}, {10, 2}, {15, 2}, {20, 2}, {25, -1}, {-5, -2}};
    for (const auto& [y, row] : finds)
        EXPECT_EQ(map->FindRow(y), row) << y;
}

TEST_F(BoundingBoxMapTest, OverlappingRegionsShareACell)
{
    CLayoutRegion* a = Add(0, 0, 10, 10);
    CLayoutRegion* b = Add(5, 5, 15, 15);
    CLayoutRegion* c = Add(100, 100, 110, 110);
    CLayoutRegion* d = Add(100, 0, 110, 8);
    std::unique_ptr<CBoundingBoxMap> map = Map();
    EXPECT_EQ(Overlapping(*map, a), (std::set<CRegion*>{a, b}));
    EXPECT_EQ(Overlapping(*map, c), (std::set<CRegion*>{c}));
    // d shares rows with a and columns with c, but a cell needs both, so it finds only itself.
    EXPECT_EQ(Overlapping(*map, d), (std::set<CRegion*>{d}));

    // Not in the map: above the first row it starts at the first row; below the last, nothing.
    CDocumentLayout other;
    auto* probe = new CLayoutRegion(&other, false);
    other.AddRegion(probe);
    auto* outline = new CRegionPointList();
    outline->AddPoint(0, -50);
    outline->AddPoint(12, 3);
    probe->SetCoords(outline);
    // The probe spans 0 to 12 across, into b's columns, but ends at y 3, above b's top at 5.
    EXPECT_EQ(Overlapping(*map, probe), (std::set<CRegion*>{a}));
    // The probe still uses this outline, so moving it moves the probe: its top goes from -50 to
    // 450, past the last bottom at 110.
    outline->Move(0, 500);
    EXPECT_TRUE(Overlapping(*map, probe).empty());

    const CBoundingBoxMap copy(*map);
    EXPECT_EQ(Overlapping(copy, a), (std::set<CRegion*>{a, b}));
}

TEST_F(BoundingBoxMapTest, AnEmptyLayoutGivesNoRows)
{
    std::unique_ptr<CBoundingBoxMap> map = Map();
    EXPECT_EQ(map->GetRowCount(), 0);
    EXPECT_EQ(map->FindRow(0), -1);
}

} // namespace
