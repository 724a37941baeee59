// The map of cells against the pixel map it stands for: random grids of cells one to six pixels
// wide and high, painted, smeared, counted and filled as cells and as pixels.

#include "geometry/CellMap.h"
#include "geometry/RegionMap.h"
#include "support/RegionMapRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

// The pixels of the cells as rows of '#' and '.'.
std::vector<std::string> CellRows(const CCellMap& cells)
{
    const std::vector<int>& columns = cells.GetColumnStarts();
    const std::vector<int>& rows = cells.GetRowStarts();
    std::vector<std::string> pixels;
    for (int r = 0; r < cells.GetRowCount(); ++r) {
        std::string row;
        for (int c = 0; c < cells.GetColumnCount(); ++c)
            row.append(std::size_t(columns[c + 1] - columns[c]), cells.Get(c, r) ? '#' : '.');
        pixels.insert(pixels.end(), std::size_t(rows[r + 1] - rows[r]), row);
    }
    return pixels;
}

// A pixel map of the cells' pixels.
void PaintPixels(const CCellMap& cells, CRegionMap& map)
{
    const std::vector<std::string> rows = CellRows(cells);
    map.Create(int(rows[0].size()), int(rows.size()), 0, 0);
    for (int y = 0; y < map.GetHeight(); ++y) {
        for (int x = 0; x < map.GetWidth(); ++x)
            map.SetValueDirect(x, y, rows[y][x] == '#');
    }
}

// A map of cells from rows of '#' and '.', each cell a pixel.
CCellMap CellsOfPixels(const std::vector<std::string>& rows)
{
    std::vector<int> columns;
    std::vector<int> lines;
    for (int x = 0; x <= int(rows[0].size()); ++x)
        columns.push_back(x);
    for (int y = 0; y <= int(rows.size()); ++y)
        lines.push_back(y);
    CCellMap cells(columns, lines);
    for (int y = 0; y < int(rows.size()); ++y) {
        for (int x = 0; x < int(rows[0].size()); ++x)
            cells.Set(x, y, rows[y][x] == '#');
    }
    return cells;
}

// The shortest run of '.' between two '#' along a row or a column of pixels; 0 when none.
std::int64_t PlainShortestGap(const std::vector<std::string>& pixels)
{
    std::int64_t shortest = 0;
    const auto scan = [&shortest](const std::string& line) {
        const std::size_t first = line.find('#');
        for (std::size_t at = first; at != std::string::npos;) {
            const std::size_t gap = line.find('.', at);
            at = gap == std::string::npos ? gap : line.find('#', gap);
            if (at != std::string::npos && (shortest == 0 || std::int64_t(at - gap) < shortest))
                shortest = std::int64_t(at - gap);
        }
    };
    for (const std::string& row : pixels)
        scan(row);
    for (std::size_t x = 0; x < pixels[0].size(); ++x) {
        std::string column;
        for (const std::string& row : pixels)
            column += row[x];
        scan(column);
    }
    return shortest;
}

} // namespace

TEST(CellMap, SmearsLikeThePixelMapItStandsFor)
{
    std::mt19937 random(7);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const auto starts = [&](int count) {
        std::vector<int> starts = {0};
        for (int i = 0; i < count; ++i)
            starts.push_back(starts.back() + uniform(1, 6));
        return starts;
    };
    for (int round = 0; round < 400; ++round) {
        const std::vector<int> columns = starts(uniform(1, 40));
        const std::vector<int> rows = starts(uniform(1, 30));
        CCellMap cells(columns, rows);
        const int density = uniform(2, 60);
        for (int r = 0; r + 1 < int(rows.size()); ++r) {
            for (int c = 0; c + 1 < int(columns.size()); ++c)
                cells.Set(c, r, uniform(0, 99) < density);
        }
        // A rectangle painted on cell edges, set or cleared.
        const int c1 = uniform(0, int(columns.size()) - 2);
        const int c2 = uniform(c1, int(columns.size()) - 2);
        const int r1 = uniform(0, int(rows.size()) - 2);
        const int r2 = uniform(r1, int(rows.size()) - 2);
        cells.Fill(columns[c1], rows[r1], columns[c2 + 1] - 1, rows[r2 + 1] - 1,
                   uniform(0, 1) == 1);

        // A smear shorter than the shortest gap changes nothing; one by it closes that gap.
        const std::int64_t shortest = cells.ShortestGap();
        ASSERT_EQ(shortest, PlainShortestGap(CellRows(cells))) << "round " << round;
        if (shortest > 0) {
            const std::vector<std::string> before = CellRows(cells);
            CCellMap shorter = cells;
            shorter.Smear(int(shortest) - 1, CRegionMap::SMEAR_VERTICAL);
            shorter.Smear(int(shortest) - 1, CRegionMap::SMEAR_HORIZONTAL);
            ASSERT_EQ(CellRows(shorter), before) << "round " << round;
            CCellMap closing = cells;
            closing.Smear(int(shortest), CRegionMap::SMEAR_VERTICAL);
            closing.Smear(int(shortest), CRegionMap::SMEAR_HORIZONTAL);
            ASSERT_NE(CellRows(closing), before) << "round " << round;
        }

        CRegionMap pixels;
        PaintPixels(cells, pixels);
        const int gap = uniform(0, 25);
        const auto direction =
            uniform(0, 1) == 0 ? CRegionMap::SMEAR_VERTICAL : CRegionMap::SMEAR_HORIZONTAL;
        cells.Smear(gap, direction);
        pixels.Smear(gap, direction, true);
        ASSERT_EQ(CellRows(cells), TestSupport::MapRows(pixels))
            << "round " << round << ", gap " << gap << ", direction " << direction;
    }
}

TEST(CellMap, CountsFourConnectedParts)
{
    struct Case
    {
        std::vector<std::string> rows;
        int parts;
    };
    const Case cases[] = {
        {{"....", "...."}, 0},
        {{"#..#", "#..#", "####"}, 1},
        // Touching at a corner only.
        {{"#.", ".#"}, 2},
        // A run below joins two above, a run above two below.
        {{"#.#.#", "#####", "..#..", "#.#.#", "#####"}, 1},
        {{"##..##", "......", "#.##.#"}, 5},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(CellsOfPixels(test.rows).ComponentCount(), test.parts) << test.rows[0];
    }
}

TEST(CellMap, KeepsThePartWithTheLargestBox)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"one part stays", {"##.", ".##"}, {"##.", ".##"}},
        // The L's box (3 x 3) outgrows the bar's (6 x 1), though it has fewer pixels.
        {"by the box, not the pixels",
         {"#.......", "#.......", "###.....", "........", "..######"},
         {"#.......", "#.......", "###.....", "........", "........"}},
        {"the first in row order on a tie",
         {"..##", "....", "##..", "...."},
         {"..##", "....", "....", "...."}},
        {"nothing set", {"...", "..."}, {"...", "..."}},
    };
    for (const Case& test : cases) {
        CCellMap cells = CellsOfPixels(test.rows);
        cells.KeepLargestPart();
        EXPECT_EQ(CellRows(cells), test.kept) << test.name;
    }
}

TEST(CellMap, FillsHolesButNotBaysOpenToTheBorder)
{
    // Cells of different sizes: the hole is a 3 x 2 pixel cell.
    CCellMap cells({0, 1, 4, 5, 7}, {0, 2, 4, 5});
    cells.Fill(0, 0, 4, 1, true);
    cells.Fill(0, 2, 0, 3, true);
    cells.Fill(4, 2, 4, 4, true);
    cells.Fill(0, 4, 4, 4, true);
    // The last column's bay is open to the right border.
    cells.Fill(5, 0, 6, 1, true);
    cells.FillHoles();
    EXPECT_EQ(CellRows(cells),
              (std::vector<std::string>{"#######", "#######", "#####..", "#####..", "#####.."}));

    // A ring whose inside reaches the border through a gap of one pixel stays open.
    CCellMap open = CellsOfPixels({"###", "#..", "###"});
    open.FillHoles();
    EXPECT_EQ(CellRows(open), (std::vector<std::string>{"###", "#..", "###"}));
}
