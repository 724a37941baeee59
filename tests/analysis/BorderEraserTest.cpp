/*
 * Erases an all-black image outside various outlines and compares the pixels left over with drawn
 * rows. A run with a usable outline must also report full progress and hand out the components of
 * the erased image; without one, image, progress and components must show that nothing was done.
 * Image and outline belong to the test, and the eraser gets plain pointers to them, so both must
 * live until the checks are over.
 */
#include "analysis/BorderEraser.h"

#include "analysis/ToolTestSupport.h"
#include "geometry/RegionPointList.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/RowImages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Ostrel;
using ToolTestSupport::Rows;

namespace {

// Eight columns by six rows, all black, so each white pixel after a run was made by the eraser.
const std::vector<std::string> kBlack(6, "########");

std::unique_ptr<CRegionPointList> Outline(const std::vector<std::pair<int, int>>& points)
{
    auto outline = std::make_unique<CRegionPointList>();
    for (const auto& [x, y] : points)
        outline->AddPoint(x, y);
    return outline;
}

TEST(BorderEraserTest, WhitensEverythingOutsideTheBorderAndKeepsTheOutline)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> border;
        std::vector<std::string> expected;
    };
    // Outline points count as inside: the rectangle from (2, 1) to (5, 4) keeps four columns and
    // four rows. Points outside the image are allowed, so an outline from (-3, -2) to (5, 3) keeps
    // columns 0 to 5 of rows 0 to 3.
    const Case cases[] = {
        {"rectangle",
         {{2, 1}, {5, 1}, {5, 4}, {2, 4}},
         {"........", "..####..", "..####..", "..####..", "..####..", "........"}},
        {"L shape inside its box",
         {{1, 1}, {6, 1}, {6, 2}, {3, 2}, {3, 4}, {1, 4}},
         {"........", ".######.", ".######.", ".###....", ".###....", "........"}},
        {"the image edge", {{0, 0}, {7, 0}, {7, 5}, {0, 5}}, kBlack},
        {"beyond the top left",
         {{-3, -2}, {5, -2}, {5, 3}, {-3, 3}},
         {"######..", "######..", "######..", "######..", "........", "........"}},
        {"around the whole image", {{-9, -9}, {20, -9}, {20, 20}, {-9, 20}}, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = RowImages::Image(kBlack);
        auto border = Outline(c.border);
        CBorderEraser eraser(image.get(), border.get());
        eraser.Run();

        EXPECT_TRUE(eraser.IsSuccess());
        EXPECT_EQ(eraser.GetProgress(), 100);
        EXPECT_EQ(Rows(*image), c.expected);
        // The caller owns the returned collection. Each outline leaves one connected black piece,
        // hence the count of 1.
        std::unique_ptr<CConnectedComponents> components(eraser.GetConnectedComponents());
        ASSERT_NE(components, nullptr);
        EXPECT_EQ(components->GetCcCount(), 1);
    }
}

TEST(BorderEraserTest, NoUsableBorderChangesNothing)
{
    auto twoPoints = Outline({{2, 1}, {5, 4}});
    // Two points enclose no area, and null stands for no border at all. The cast gives both list
    // elements one type, without which the loop's list would not compile.
    for (CRegionPointList* border : {twoPoints.get(), static_cast<CRegionPointList*>(nullptr)}) {
        auto image = RowImages::Image(kBlack);
        CBorderEraser eraser(image.get(), border);
        eraser.Run();

        EXPECT_FALSE(eraser.IsSuccess());
        EXPECT_EQ(eraser.GetProgress(), 0);
        EXPECT_EQ(Rows(*image), kBlack);
        EXPECT_EQ(eraser.GetConnectedComponents(), nullptr);
    }
}

} // namespace
