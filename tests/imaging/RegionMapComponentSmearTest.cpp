/*
 * Exercises CRegionMap::Smear with a distance and two connected components on small hand-drawn
 * maps. Each test draws its map with Make, extracts the components, finds the two it needs through
 * a pixel they hold and then smears the map itself. The result is read back from the map, as a
 * pixel list or count, or by extracting the components a second time.
 */
#include "geometry/RegionMap.h"
#include "imaging/ConnectedComponents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Ostrel;

namespace {

// A map of width x height with the given pixels set.
void Make(CRegionMap& map, int width, int height, const std::vector<std::pair<int, int>>& set)
{
    // A failed ASSERT leaves only this function, not the calling test, and needs a void return
    // type, so Make returns nothing.
    ASSERT_TRUE(map.Create(width, height, 0, 0));
    map.SetAll(false);
    for (const auto& [x, y] : set)
        map.SetValueDirect(x, y, true);
}

// Goes row by row, so expected lists must be sorted by y first and then by x.
std::vector<std::pair<int, int>> SetPixels(const CRegionMap& map)
{
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
            if (map.GetValueDirect(x, y))
                pixels.emplace_back(x, y);
    return pixels;
}

// The component of the map holding (x, y).
const CConnectedComponent* ComponentAt(const CConnectedComponents& components, int x, int y)
{
    // Gives nullptr for a pixel that is not set, as no component holds it.
    for (int i = 0; i < components.GetCcCount(); ++i)
        if (components.GetCC(i)->IsIn(x, y))
            return components.GetCC(i);
    return nullptr;
}

} // namespace

TEST(RegionMapComponentSmearTest, PaintsUpToTheFirstSetPixelWithinReach)
{
    // from (0, 0), to (9, 0), a set pixel three to the right of from.
    CRegionMap map;
    Make(map, 10, 1, {{0, 0}, {3, 0}, {9, 0}});
    std::unique_ptr<CConnectedComponents> parts(map.ExtractComponents());
    const CConnectedComponent* from = ComponentAt(*parts, 0, 0);
    const CConnectedComponent* to = ComponentAt(*parts, 9, 0);

    // The pixel at x = 3 is one step beyond a reach of 2, so nothing is painted.
    map.Smear(2, from, to);
    EXPECT_EQ(SetPixels(map), (std::vector<std::pair<int, int>>{{0, 0}, {3, 0}, {9, 0}}));

    // Now x = 3 is reached: 1 and 2 are filled, and the gap from 4 to 8 stays open because
    // painting ends there.
    map.Smear(3, from, to);
    EXPECT_EQ(SetPixels(map),
              (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {9, 0}}));
}

TEST(RegionMapComponentSmearTest, ReachIsMaxDistanceAndCoincidingCentresPaintNothing)
{
    // The probes from (5, 0) towards (0, 0) run left; that pixel lies at distance 5.
    CRegionMap map;
    Make(map, 12, 1, {{0, 0}, {5, 0}, {11, 0}});
    std::unique_ptr<CConnectedComponents> parts(map.ExtractComponents());
    const CConnectedComponent* left = ComponentAt(*parts, 0, 0);
    const CConnectedComponent* middle = ComponentAt(*parts, 5, 0);
    map.Smear(4, middle, left);
    EXPECT_EQ(SetPixels(map).size(), 3u);
    // Fills x = 1 to 4, which makes 3 + 4 = 7 set pixels.
    map.Smear(5, middle, left);
    EXPECT_EQ(SetPixels(map).size(), 7u);

    map.Smear(100, middle, middle);
    EXPECT_EQ(SetPixels(map).size(), 7u);
}

TEST(RegionMapComponentSmearTest, DiagonalLinesAreFourConnected)
{
    CRegionMap map;
    Make(map, 8, 8, {{0, 0}, {4, 4}, {7, 7}});
    std::unique_ptr<CConnectedComponents> before(map.ExtractComponents());
    ASSERT_EQ(before->GetCcCount(), 3);
    map.Smear(10, ComponentAt(*before, 0, 0), ComponentAt(*before, 7, 7));

    std::unique_ptr<CConnectedComponents> after(map.ExtractComponents());
    // (0, 0) now reaches (4, 4) through a staircase; (7, 7) stays apart.
    ASSERT_EQ(after->GetCcCount(), 2);
    EXPECT_EQ(ComponentAt(*after, 0, 0), ComponentAt(*after, 4, 4));
    // Both lie on the line to (7, 7) but behind (4, 4), where the painting ended.
    EXPECT_FALSE(map.GetValueDirect(5, 5));
    EXPECT_FALSE(map.GetValueDirect(6, 6));
}
