/*
 * Checks the mask that CRegionPointList::CreateMap draws from an outline: its size, its black
 * pixels and the outlines that give none. The tests build outlines from coordinate pairs, ask for
 * the mask and read it pixel by pixel. The mask is placed at the top left of the outline's box,
 * and both ends count, so coordinates 0 to 9 give 10 columns.
 */
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace Ostrel;

namespace {

std::unique_ptr<CRegionPointList> Outline(const std::vector<std::pair<int, int>>& points)
{
    auto outline = std::make_unique<CRegionPointList>();
    for (auto [x, y] : points)
        outline->AddPoint(x, y);
    return outline;
}

int CountBlack(const COpenCvImage& image)
{
    int black = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            black += image.IsBlack(x, y) ? 1 : 0;
    return black;
}

} // namespace

TEST(RegionPointListMapTest, RectangleIsBlackEverywhere)
{
    // The first corner is not repeated at the end; the edge from the last point back to it is
    // implied. All 10 * 5 = 50 pixels are black.
    const auto outline = Outline({{0, 0}, {9, 0}, {9, 4}, {0, 4}});
    std::unique_ptr<COpenCvBiLevelImage> mask(outline->CreateMap());
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetWidth(), 10);
    EXPECT_EQ(mask->GetHeight(), 5);
    EXPECT_EQ(CountBlack(*mask), 50);
}

TEST(RegionPointListMapTest, TriangleIsBlackOnAndInsideItsEdges)
{
    // At (100, 50) on the page and counter-clockwise: pixel (0, 0) of the mask is (100, 50).
    for (const auto& points : {std::vector<std::pair<int, int>>{{0, 0}, {9, 0}, {0, 9}},
                               std::vector<std::pair<int, int>>{{100, 50}, {100, 59}, {109, 50}}}) {
        // Both point lists describe the same triangle, shifted and in opposite order, so one set
        // of checks serves them.
        const auto outline = Outline(points);
        outline->SetSynchronized(true);
        std::unique_ptr<COpenCvBiLevelImage> mask(outline->CreateMap());
        ASSERT_NE(mask, nullptr);
        ASSERT_EQ(mask->GetWidth(), 10);
        ASSERT_EQ(mask->GetHeight(), 10);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                // The slanted edge runs along x + y = 9. Pixels with x + y = 10 are left
                // unchecked, since the staircase may cover them.
                if (x + y <= 9) {
                    EXPECT_TRUE(mask->IsBlack(x, y)) << x << "," << y;
                } else if (x + y >= 11) {
                    EXPECT_FALSE(mask->IsBlack(x, y)) << x << "," << y;
                }
            }
            // The slanted edge is a four-connected staircase: each row's black pixels reach at
            // least to the column where the next row's start.
            if (y > 0) {
                // A row without black keeps -1, so an empty row below one that reaches column 1 or
                // further fails the check.
                int lastAbove = -1, last = -1;
                for (int x = 0; x < 10; ++x) {
                    if (mask->IsBlack(x, y - 1))
                        lastAbove = x;
                    if (mask->IsBlack(x, y))
                        last = x;
                }
                EXPECT_LE(lastAbove - last, 1) << y;
            }
        }
    }
}

TEST(RegionPointListMapTest, NoPointsOrAnAbsurdBoxGiveNoMask)
{
    CRegionPointList empty;
    EXPECT_EQ(empty.CreateMap(), nullptr);
    // The box is 4000000001 columns wide, more than a 32-bit int can hold.
    const auto wide = Outline({{-2000000000, 0}, {2000000000, 0}, {2000000000, 3}});
    EXPECT_EQ(wide->CreateMap(), nullptr);
    // Here each side fits an int, but the area is about 10^10 pixels.
    const auto tall = Outline({{0, 0}, {100000, 0}, {100000, 100000}});
    EXPECT_EQ(tall->CreateMap(), nullptr);

    const auto point = Outline({{7, 8}});
    std::unique_ptr<COpenCvBiLevelImage> mask(point->CreateMap());
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetWidth(), 1);
    EXPECT_TRUE(mask->IsBlack(0, 0));
}
