// The region map's run-length smearing, which works a byte or a word of pixels at a time, against
// a plain pixel-by-pixel smear on random maps: narrow ones with pixels everywhere, and wide ones
// like an outline's map, whose rows repeat the row above and hold long empty or full stretches.

#include "geometry/RegionMap.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

using Pixels = std::vector<std::vector<bool>>;

// Fills every gap of at most maxGap pixels between two pixels equal to value, column by column
// or row by row, one pixel at a time.
void PlainSmear(Pixels& pixels, int maxGap, bool vertical, bool value)
{
    const int height = int(pixels.size());
    const int width = int(pixels[0].size());
    const int lines = vertical ? width : height;
    const int length = vertical ? height : width;
    for (int line = 0; line < lines; ++line) {
        int last = -1;
        for (int i = 0; i < length; ++i) {
            auto at = [&](int k) { return vertical ? pixels[k][line] : pixels[line][k]; };
            if (at(i) != value)
                continue;
            if (last >= 0 && i - last - 1 <= maxGap) {
                for (int k = last + 1; k < i; ++k)
                    (vertical ? pixels[k][line] : pixels[line][k]) = value;
            }
            last = i;
        }
    }
}

} // namespace

TEST(RegionMapSmear, AgreesWithAPlainSmear)
{
    std::mt19937 random(120);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 800; ++round) {
        const bool wide = round % 2 == 1;
        const int width = wide ? uniform(60, 400) : uniform(1, 70);
        const int height = uniform(1, 40);
        const int density =
            wide ? (uniform(0, 1) == 1 ? uniform(0, 3) : uniform(97, 100)) : uniform(1, 99);
        // In a wide map, the share of rows that repeat the row above, and whether rows are
        // instead wholly set or wholly clear, so that a row can be the reverse of the one above.
        const int repeated = wide ? uniform(0, 90) : 0;
        const bool whole = wide && uniform(0, 2) == 0;
        const bool value = uniform(0, 1) == 1;
        const bool vertical = uniform(0, 1) == 1;
        const int maxGap = uniform(-1, 12);
        Pixels pixels(std::size_t(height), std::vector<bool>(std::size_t(width), false));
        CRegionMap map;
        ASSERT_TRUE(map.Create(width, height, 5, -3));
        // The bits beyond the last column start as garbage: the smear must not read them.
        map.SetAll(uniform(0, 1) == 1);
        for (int y = 0; y < height; ++y) {
            const bool repeat = y > 0 && uniform(0, 99) < repeated;
            const bool set = uniform(0, 1) == 1;
            for (int x = 0; x < width; ++x) {
                pixels[y][x] = repeat  ? bool(pixels[y - 1][x])
                               : whole ? set
                                       : uniform(0, 99) < density;
                map.SetValueDirect(x, y, pixels[y][x]);
            }
        }
        PlainSmear(pixels, maxGap, vertical, value);
        map.Smear(maxGap, vertical ? CRegionMap::SMEAR_VERTICAL : CRegionMap::SMEAR_HORIZONTAL,
                  value);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(map.GetValueDirect(x, y), pixels[y][x])
                    << "round " << round << " at " << x << "," << y;
        }
    }
}
