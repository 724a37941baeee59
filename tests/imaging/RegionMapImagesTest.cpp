/*
 * Checks the two conversions out of a CRegionMap, to connected components and to a bi-level image,
 * against the map and against each other. Fixed maps pin down the empty, the full and the
 * corner-touching case as literal run lists. Random maps then compare direct extraction with
 * labelling the image made from the same map. RowRuns flattens a component set into tuples, so one
 * equality covers the position of each run and the component it belongs to.
 */
#include "geometry/RegionMap.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace Ostrel;

namespace {

// The first row sets the width, so there must be at least one row and the others must be no
// shorter.
void Paint(CRegionMap& map, const std::vector<std::string>& rows)
{
    ASSERT_TRUE(map.Create(int(rows[0].size()), int(rows.size()), 0, 0));
    map.SetAll(false);
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[0].size()); ++x)
            map.SetValueDirect(x, y, rows[std::size_t(y)][std::size_t(x)] == 'X');
}

using RunTuple = std::tuple<int, int, int, int>; // y, x1, x2, index of the component

// Lists runs by row and then by their order in the row. The index makes a comparison depend on how
// components are numbered, not only on their shape.
std::vector<RunTuple> RowRuns(const CConnectedComponents& set)
{
    std::vector<RunTuple> runs;
    for (int y = 0; y < set.GetHeight(); ++y)
        for (int i = 0; i < set.GetRunCount(y); ++i) {
            const CRun* run = set.GetRun(y, i);
            runs.emplace_back(run->GetY(), run->GetX1(), run->GetX2(), set.GetIndex(run->GetCC()));
        }
    return runs;
}

} // namespace

TEST(RegionMapImagesTest, ExtractComponentsOfEmptyAndFullMaps)
{
    CRegionMap map;
    // The last two arguments, 40 and 50, leave no trace in the runs expected below, which start at
    // column 0 and row 0.
    ASSERT_TRUE(map.Create(13, 3, 40, 50)); // 13: the last byte has bits beyond the map
    map.SetAll(false);
    // A map without set pixels still gives a set, one with the map's size and no components, not
    // nullptr.
    std::unique_ptr<CConnectedComponents> none(map.ExtractComponents());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetCcCount(), 0);
    EXPECT_EQ(none->GetWidth(), 13);
    EXPECT_EQ(none->GetHeight(), 3);

    map.SetAll(true);
    std::unique_ptr<CConnectedComponents> all(map.ExtractComponents());
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->GetCcCount(), 1);
    EXPECT_TRUE(all->GetFourConnected());
    // x2 is inclusive: 13 columns end at 12. A run that took in the spare bits of the last byte
    // would end later.
    EXPECT_EQ(RowRuns(*all), (std::vector<RunTuple>{{0, 0, 12, 0}, {1, 0, 12, 0}, {2, 0, 12, 0}}));
}

TEST(RegionMapImagesTest, CornerContactGivesTwoComponents)
{
    CRegionMap map;
    // (0, 0) and (1, 1) meet only at a corner, which does not join them under four-connection.
    Paint(map, {"X.........", ".XXXXXXXXX"});
    std::unique_ptr<CConnectedComponents> set(map.ExtractComponents());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetCcCount(), 2);
    EXPECT_EQ(RowRuns(*set), (std::vector<RunTuple>{{0, 0, 0, 0}, {1, 1, 9, 1}}));
}

TEST(RegionMapImagesTest, ImageAndComponentsAgreeWithTheMap)
{
    // Random maps of widths around byte boundaries: the image is black exactly where the map is
    // set, and labelling the image gives the same rows and components as extracting the map.
    std::mt19937 random(11);
    // Widths 8 and 16 fill their bytes exactly, 7 falls one bit short, and 9 and 33 spill one bit
    // into a further byte. The fixed seed gives the same maps on every run.
    for (int width : {1, 7, 8, 9, 16, 33}) {
        CRegionMap map;
        ASSERT_TRUE(map.Create(width, 11, -5, 3));
        map.SetAll(true);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < width; ++x)
                if (random() % 3 == 0)
                    map.SetValueDirect(x, y, false);

        std::unique_ptr<COpenCvBiLevelImage> image(map.CreateImage());
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->GetWidth(), width);
        ASSERT_EQ(image->GetHeight(), 11);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(image->IsBlack(x, y), map.GetValueDirect(x, y)) << x << "," << y;

        std::unique_ptr<CConnectedComponents> extracted(map.ExtractComponents());
        ASSERT_NE(extracted, nullptr);
        CConnectedComponents labelled;
        ASSERT_TRUE(labelled.CreateFromImage(image.get(), true, true, 0, nullptr, nullptr));
        EXPECT_EQ(extracted->GetCcCount(), labelled.GetCcCount()) << width;
        EXPECT_EQ(RowRuns(*extracted), RowRuns(labelled)) << width;
    }
}

TEST(RegionMapImagesTest, EmptyMapHasNoImage)
{
    CRegionMap map;
    EXPECT_EQ(map.CreateImage(), nullptr);
}
