/*
 * Tests CRegionMap, a bitmap with one bit per pixel and rows padded to whole bytes, whose pixels
 * are addressed either directly from (0,0) or by positions that include the map's offset. Small
 * maps are painted from rows of text and read back as text after an operation such as Smear. Run
 * finding is checked on random rows against runs collected while the pixels are set.
 */
#include "geometry/RegionMap.h"
#include "support/RegionMapRows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Ostrel;

namespace {

// Rows of 'X' (set) and '.' (clear).
void Paint(CRegionMap& map, const std::vector<std::string>& rows, int offsetX = 0, int offsetY = 0)
{
    // The first row sets the width for all, so the rows must be equally long. A failed assertion
    // here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(map.Create(int(rows[0].size()), int(rows.size()), offsetX, offsetY));
    map.SetAll(false);
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[std::size_t(y)].size()); ++x)
            map.SetValueDirect(x, y, rows[std::size_t(y)][std::size_t(x)] == 'X');
}

} // namespace

TEST(RegionMapTest, CreateAddressesPixelsDirectlyAndAtTheOffset)
{
    CRegionMap map;
    // 13 pixels take two bytes a row, with three bits unused, so the checks cross a byte boundary
    // and reach a row's last pixel.
    ASSERT_TRUE(map.Create(13, 3, 100, -20));
    EXPECT_EQ(map.GetWidth(), 13);
    EXPECT_EQ(map.GetHeight(), 3);
    EXPECT_EQ(map.GetOffsetX(), 100);
    EXPECT_EQ(map.GetOffsetY(), -20);
    map.SetAll(true);
    EXPECT_TRUE(map.GetValueDirect(12, 2));
    map.SetAll(false);

    map.SetValueOffset(108, -19, true); // direct (8, 1): the first pixel of the second byte
    EXPECT_TRUE(map.GetValueDirect(8, 1));
    EXPECT_TRUE(map.GetValueOffset(108, -19));
    EXPECT_EQ(TestSupport::MapRows(map, 'X'),
              (std::vector<std::string>{".............", "........X....", "............."}));
    map.SetValueDirect(8, 1, false);
    map.SetValueDirect(7, 1, true);
    EXPECT_EQ(TestSupport::MapRows(map, 'X')[1], ".......X.....");

    // Writes outside the map by one pixel change nothing.
    map.SetAll(false);
    // The valid positions are 100 to 112 across and -20 to -18 down. The first four writes miss by
    // one on each side in turn, and the last hits the bottom right pixel, direct (12,2).
    map.SetValueOffsetSave(99, -20, true);
    map.SetValueOffsetSave(100, -21, true);
    map.SetValueOffsetSave(113, -20, true);
    map.SetValueOffsetSave(100, -17, true);
    map.SetValueOffsetSave(112, -18, true);
    EXPECT_EQ(TestSupport::MapRows(map, 'X'),
              (std::vector<std::string>{".............", ".............", "............X"}));

    map.Delete();
    EXPECT_EQ(map.GetWidth(), 0);
    EXPECT_EQ(map.GetHeight(), 0);
}

TEST(RegionMapTest, SizesAreCheckedBeforeAllocation)
{
    struct Case
    {
        std::int64_t width, height;
        bool allowed;
    };
    // The limit applies to bytes, with each row rounded up: 65536 pixels make 8192 bytes, times
    // 65536 rows is 2^29. Width 9 needs two bytes a row and so doubles the size of width 8. A side
    // of 2^31 is refused although it would need only 2^28 bytes, since it no longer fits an int.
    const Case cases[] = {
        {0, 0, true},
        {1, 1, true},
        {65536, 65536, true}, // exactly the limit
        {65536, 65537, false},
        {1, std::int64_t(1) << 29, true}, // a byte a row, whatever the width up to 8
        {8, std::int64_t(1) << 29, true},
        {1, (std::int64_t(1) << 29) + 1, false},
        {9, std::int64_t(1) << 29, false},
        {-1, 10, false},
        {10, -1, false},
        {std::int64_t(1) << 31, 1, false},
        {2000000001, 2000000001, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRegionMap::IsSizeAllowed(c.width, c.height), c.allowed)
            << c.width << "x" << c.height;

    CRegionMap map;
    ASSERT_TRUE(map.Create(4, 4, 0, 0));
    EXPECT_FALSE(map.Create(-5, 4, 0, 0));
    EXPECT_EQ(map.GetWidth(), 0); // the previous map is gone, no new one is made
    // Each side fits an int here, but not their product, so the check has to calculate in 64 bits.
    EXPECT_FALSE(map.Create(2000000000, 2000000000, 0, 0));
    EXPECT_EQ(map.GetHeight(), 0);
}

TEST(RegionMapTest, Smear)
{
    struct Case
    {
        std::vector<std::string> in;
        int maxGap;
        CRegionMap::SmearDir direction;
        bool value;
        std::vector<std::string> out;
    };
    // A gap counts only the pixels between two pixels of the given value. The first row has gaps
    // of 1, 2 and 3, so a limit of 2 closes the first two. Stretches touching the border have no
    // second end and stay. With value false the roles swap: set runs of 1 and 2 are cleared and
    // the run of 3 remains. A direction that is neither of the two changes nothing.
    const Case cases[] = {
        {{"X.X..X...X"}, 0, CRegionMap::SMEAR_HORIZONTAL, true, {"X.X..X...X"}},
        {{"X.X..X...X"}, 2, CRegionMap::SMEAR_HORIZONTAL, true, {"XXXXXX...X"}},
        {{"X.X..X...X"}, 3, CRegionMap::SMEAR_HORIZONTAL, true, {"XXXXXXXXXX"}},
        {{"..X......."}, 9, CRegionMap::SMEAR_HORIZONTAL, true, {"..X......."}},
        {{".XX.XXX.X."}, 2, CRegionMap::SMEAR_HORIZONTAL, false, {"....XXX..."}},
        {{"X.", "..", "X.", ".X", ".X"},
         1,
         CRegionMap::SMEAR_VERTICAL,
         true,
         {"X.", "X.", "X.", ".X", ".X"}},
        {{"X.", "..", "..", "X.", ".."},
         1,
         CRegionMap::SMEAR_VERTICAL,
         true,
         {"X.", "..", "..", "X.", ".."}},
        {{"X.X"}, 5, CRegionMap::SMEAR_VERTICAL, true, {"X.X"}},
        {{"X.X"}, 5, static_cast<CRegionMap::SmearDir>(2), true, {"X.X"}},
    };
    for (const Case& c : cases) {
        CRegionMap map;
        Paint(map, c.in);
        map.Smear(c.maxGap, c.direction, c.value);
        EXPECT_EQ(TestSupport::MapRows(map, 'X'), c.out) << c.in[0] << " gap " << c.maxGap;
    }
}

TEST(RegionMapTest, RowRunsAreTheStretchesOfSetPixels)
{
    std::mt19937 random(39);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 600; ++round) {
        // Wide rows with long stretches too, which are passed a word at a time.
        const int width = round % 2 == 1 ? uniform(60, 400) : uniform(1, 90);
        const int density = round % 2 == 1 ? (uniform(0, 1) == 1 ? uniform(0, 2) : uniform(98, 100))
                                           : uniform(0, 100);
        CRegionMap map;
        ASSERT_TRUE(map.Create(width, 1, 0, 0));
        // The bits beyond the last column are no pixels, whatever they hold.
        map.SetAll(uniform(0, 1) == 1);
        // Each pair holds the first and last column of a run, both included, so a single pixel at
        // 4 is (4,4).
        std::vector<std::pair<int, int>> expected;
        for (int x = 0; x < width; ++x) {
            const bool set = uniform(0, 99) < density;
            map.SetValueDirect(x, 0, set);
            // A set pixel opens a new run unless the last one ended directly before it.
            if (set && (expected.empty() || expected.back().second != x - 1))
                expected.emplace_back(x, x);
            else if (set)
                expected.back().second = x;
        }
        // The vector starts with a leftover entry, so the call must replace the contents instead
        // of appending to them.
        std::vector<std::pair<int, int>> runs{{-1, -1}};
        map.GetRowRuns(0, runs);
        ASSERT_EQ(runs, expected) << "round " << round << ", width " << width;
    }
}
