#pragma once
// CCellMap: a pixel map (CRegionMap) whose pixels are alike within each cell of a grid, kept as
// one byte a cell. The grid's columns and rows are stretches of pixels of any width and height.
// Painting rectangles whose edges lie on cell edges, smearing (gap lengths counted in pixels),
// counting four-connected parts and filling holes give the pixel map's results cell for cell,
// in time that follows the number of cells rather than of pixels: the outline calculation works
// on it where large boxes have few distinct coordinates (words and lines in 1200 dpi units).
//
// Pixels are in direct coordinates of the pixel map: 0 ... width - 1, 0 ... height - 1.

#include "geometry/RegionMap.h"

#include <cstdint>
#include <vector>

namespace Ostrel {

class CCellMap
{
public:
    // Column c covers the pixel columns columnStarts[c] ... columnStarts[c + 1] - 1, row r the
    // pixel rows rowStarts[r] ... rowStarts[r + 1] - 1. Each list rises strictly from 0 to the
    // pixel width or height and holds at least two values. Every cell is clear.
    CCellMap(std::vector<int> columnStarts, std::vector<int> rowStarts);

    int GetColumnCount() const { return int(m_ColumnStarts.size()) - 1; }
    int GetRowCount() const { return int(m_RowStarts.size()) - 1; }
    // The first pixel column of each column, then the pixel width; so for the rows.
    const std::vector<int>& GetColumnStarts() const { return m_ColumnStarts; }
    const std::vector<int>& GetRowStarts() const { return m_RowStarts; }

    bool Get(int column, int row) const { return m_Cells[Index(column, row)] != 0; }
    void Set(int column, int row, bool value) { m_Cells[Index(column, row)] = value ? 1 : 0; }

    // Sets the pixels x1 ... x2 of the rows y1 ... y2 to value; the rectangle's edges lie on
    // cell edges (x1 and x2 + 1 are column starts or the width, and so for the rows).
    void Fill(int x1, int y1, int x2, int y2, bool value);
    // Clears every cell that is clear in `mask`, a map of the same grid.
    void ClearOutside(const CCellMap& mask);

    // Fills every gap of at most maxGap pixels between two set pixels along the columns
    // (SMEAR_VERTICAL) or the rows (SMEAR_HORIZONTAL), as CRegionMap::Smear with value true.
    void Smear(int maxGap, CRegionMap::SmearDir direction);
    // The number of four-connected parts of set pixels.
    int ComponentCount() const;
    // Sets every clear pixel that no four-connected path of clear pixels links to the border.
    void FillHoles();
    // Clears every part but the one with the largest bounding box in pixels (the first in row
    // order on a tie).
    void KeepLargestPart();
    // The shortest gap in pixels between two set pixels along a column or a row; 0 when there is
    // none. A smear by a shorter distance changes nothing.
    std::int64_t ShortestGap() const;

private:
    std::size_t Index(int column, int row) const
    {
        return std::size_t(row) * std::size_t(GetColumnCount()) + std::size_t(column);
    }
    // The column or row that starts at pixel `start`.
    static int CellAt(const std::vector<int>& starts, int start);

    std::vector<int> m_ColumnStarts;
    std::vector<int> m_RowStarts;
    std::vector<std::uint8_t> m_Cells;
};

} // namespace Ostrel
