// The region overlap engine on rectangles and an L shape: area, overlap rectangles, and the
// rectangles a region covers alone or shares.

#include "validation/RegionOverlap.h"

#include "imaging/IntervalRepresentation.h"
#include "layout/PageBuilderSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Ostrel;

namespace {

// The interval representation of a copy of the object's outline, owned by the object.
struct Representation
{
    explicit Representation(CRegion* object)
        : outline(static_cast<CRegionPointList*>(object->GetCoords()->Clone())),
          intervals(outline.get(), true, object)
    {
    }
    std::unique_ptr<CRegionPointList> outline;
    CIntervalRepresentation intervals;
};

QRect Rect(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

TEST(RegionOverlapTest, DisjointPixelsInOverlappingBoxesDoNotOverlap)
{
    CDocumentLayout layout;
    // An L shape and a square in the notch of the L: their boxes overlap, their pixels do not.
    CLayoutRegion* shape = PageBuilder::AddRegion(&layout, "l", 0, 0, 9, 9);
    auto* points = new CRegionPointList();
    for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {4, 5}, {9, 5}, {9, 9}, {0, 9}})
        points->AddPoint(x, y);
    shape->SetCoords(points);
    CLayoutRegion* square = PageBuilder::AddRegion(&layout, "s", 5, 0, 9, 4);
    Representation a(shape);
    Representation b(square);

    const CRegionOverlap overlap(&a.intervals, &b.intervals);
    EXPECT_FALSE(overlap.IsOverlapping());
    EXPECT_EQ(overlap.GetOverlapArea(), 0);
    EXPECT_TRUE(overlap.GetOverlapRects().empty());
    EXPECT_EQ(overlap.GetUniqueRects(square), std::vector<QRect>({Rect(5, 0, 9, 4)}));
}

TEST(RegionOverlapTest, IdenticalRectanglesOverlapOncePerCell)
{
    CDocumentLayout layout;
    CLayoutRegion* first = PageBuilder::AddRegion(&layout, "a", 0, 0, 9, 3);
    CLayoutRegion* second = PageBuilder::AddRegion(&layout, "b", 0, 0, 9, 3);
    CLayoutRegion* third =
        PageBuilder::AddRegion(&layout, "c", 0, 0, 9, 3, CLayoutRegion::TYPE_IMAGE);
    Representation a(first);
    Representation b(second);
    Representation c(third);

    const CRegionOverlap pair(&a.intervals, &b.intervals);
    EXPECT_TRUE(pair.IsOverlapping());
    EXPECT_EQ(pair.GetOverlapArea(), 40);
    EXPECT_EQ(pair.GetOverlapRects(), std::vector<QRect>({Rect(0, 0, 9, 3)}));
    EXPECT_TRUE(pair.GetUniqueRects(first).empty());

    // A third input covering the same pixels adds nothing to the area.
    const CRegionOverlap triple({&a.intervals, &b.intervals, &c.intervals});
    EXPECT_EQ(triple.GetOverlapArea(), 40);
    EXPECT_EQ(triple.GetRecalledRects(third, false), std::vector<QRect>({Rect(0, 0, 9, 3)}));
    // The image region shares its cell only with text regions.
    EXPECT_TRUE(triple.GetRecalledRects(third, true).empty());
    EXPECT_EQ(triple.GetRecalledRects(first, true), std::vector<QRect>({Rect(0, 0, 9, 3)}));
}

TEST(RegionOverlapTest, PartialOverlapCutsBandsAndCells)
{
    CDocumentLayout layout;
    CLayoutRegion* left = PageBuilder::AddRegion(&layout, "a", 0, 0, 9, 9);
    CLayoutRegion* right = PageBuilder::AddRegion(&layout, "b", 5, 5, 14, 14);
    Representation a(left);
    Representation b(right);

    const CRegionOverlap overlap(&a.intervals, &b.intervals);
    EXPECT_EQ(overlap.GetOverlapArea(), 25);
    EXPECT_EQ(overlap.GetOverlapRects(), std::vector<QRect>({Rect(5, 5, 9, 9)}));
    // Bands 0-4, 5-9 and 10-14.
    ASSERT_EQ(overlap.GetBandCount(), 3);
    EXPECT_EQ(overlap.FindRow(7, true), 1);
    EXPECT_EQ(overlap.FindRow(-1, true), -2);
    EXPECT_EQ(overlap.FindRow(15, true), -1);
    EXPECT_EQ(overlap.FindRow(7, false), -1);
    EXPECT_EQ(overlap.GetBand(1)->FindColumn(12, true), 2);
    EXPECT_EQ(overlap.GetUniqueRects(left),
              std::vector<QRect>({Rect(0, 0, 9, 4), Rect(0, 5, 4, 9)}));
    EXPECT_EQ(overlap.GetRecalledRects(right, false), std::vector<QRect>({Rect(5, 5, 9, 9)}));
}
