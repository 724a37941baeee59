#include "geometry/CellMap.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Ostrel {

CCellMap::CCellMap(std::vector<int> columnStarts, std::vector<int> rowStarts)
    : m_ColumnStarts(std::move(columnStarts)),
      m_RowStarts(std::move(rowStarts)),
      m_Cells(std::size_t(GetColumnCount()) * std::size_t(GetRowCount()), 0)
{
}

int CCellMap::CellAt(const std::vector<int>& starts, int start)
{
    return int(std::lower_bound(starts.begin(), starts.end(), start) - starts.begin());
}

void CCellMap::Fill(int x1, int y1, int x2, int y2, bool value)
{
    const int firstColumn = CellAt(m_ColumnStarts, x1);
    const int endColumn = CellAt(m_ColumnStarts, x2 + 1);
    const int endRow = CellAt(m_RowStarts, y2 + 1);
    for (int row = CellAt(m_RowStarts, y1); row < endRow; ++row) {
        std::uint8_t* cells = m_Cells.data() + Index(firstColumn, row);
        std::fill(cells, cells + (endColumn - firstColumn), value ? 1 : 0);
    }
}

void CCellMap::ClearOutside(const CCellMap& mask)
{
    for (std::size_t i = 0; i < m_Cells.size(); ++i)
        m_Cells[i] &= mask.m_Cells[i];
}

void CCellMap::Smear(int maxGap, CRegionMap::SmearDir direction)
{
    if (maxGap < 1)
        return;
    const int columns = GetColumnCount();
    const int rows = GetRowCount();
    if (direction == CRegionMap::SMEAR_VERTICAL) {
        // Row by row for all columns: a gap starts below a set cell and ends above the next one,
        // so only the cells that differ from the cell above are looked at (eight at a time where
        // none differs). The fills reach only rows already passed, never the row above before
        // its row below has been compared with it.
        std::vector<int> gapStart(std::size_t(columns), -1);
        for (int row = 1; row < rows; ++row) {
            const std::uint8_t* above = m_Cells.data() + Index(0, row - 1);
            const std::uint8_t* cells = above + columns;
            for (int column = 0; column < columns; ++column) {
                if (column + 8 <= columns && std::memcmp(cells + column, above + column, 8) == 0) {
                    column += 7;
                    continue;
                }
                if (cells[column] == above[column])
                    continue;
                int& start = gapStart[std::size_t(column)];
                if (cells[column] == 0) {
                    start = row;
                    continue;
                }
                if (start >= 0 && m_RowStarts[row] - m_RowStarts[start] <= maxGap) {
                    for (int fill = start; fill < row; ++fill)
                        Set(column, fill, true);
                }
                start = -1;
            }
        }
    } else if (direction == CRegionMap::SMEAR_HORIZONTAL) {
        for (int row = 0; row < rows; ++row) {
            std::uint8_t* cells = m_Cells.data() + Index(0, row);
            std::uint8_t* const end = cells + columns;
            // From the end of each run of set cells to the start of the next.
            std::uint8_t* at =
                static_cast<std::uint8_t*>(std::memchr(cells, 1, std::size_t(columns)));
            while (at != nullptr) {
                std::uint8_t* gap =
                    static_cast<std::uint8_t*>(std::memchr(at, 0, std::size_t(end - at)));
                if (gap == nullptr)
                    break;
                at = static_cast<std::uint8_t*>(std::memchr(gap, 1, std::size_t(end - gap)));
                if (at != nullptr
                    && m_ColumnStarts[at - cells] - m_ColumnStarts[gap - cells] <= maxGap)
                    std::fill(gap, at, 1);
            }
        }
    }
}

int CCellMap::ComponentCount() const
{
    // The runs of set cells of each row are joined with the overlapping runs of the row above in
    // a union-find forest.
    struct CRun
    {
        int first;
        int last;
        int label;
    };
    std::vector<int> parents;
    const auto root = [&parents](int label) {
        while (parents[std::size_t(label)] != label) {
            parents[std::size_t(label)] = parents[std::size_t(parents[std::size_t(label)])];
            label = parents[std::size_t(label)];
        }
        return label;
    };
    const int columns = GetColumnCount();
    std::vector<CRun> above;
    std::vector<CRun> runs;
    int count = 0;
    for (int row = 0; row < GetRowCount(); ++row) {
        const std::uint8_t* cells = m_Cells.data() + Index(0, row);
        const std::uint8_t* end = cells + columns;
        runs.clear();
        for (const std::uint8_t* at = cells; at < end;) {
            const auto* first =
                static_cast<const std::uint8_t*>(std::memchr(at, 1, std::size_t(end - at)));
            if (first == nullptr)
                break;
            const auto* clear =
                static_cast<const std::uint8_t*>(std::memchr(first, 0, std::size_t(end - first)));
            const std::uint8_t* after = clear != nullptr ? clear : end;
            runs.push_back({int(first - cells), int(after - cells) - 1, int(parents.size())});
            parents.push_back(int(parents.size()));
            ++count;
            at = after;
        }
        std::size_t a = 0;
        for (const CRun& run : runs) {
            while (a < above.size() && above[a].last < run.first)
                ++a;
            for (std::size_t b = a; b < above.size() && above[b].first <= run.last; ++b) {
                const int upper = root(above[b].label);
                const int lower = root(run.label);
                if (upper != lower) {
                    parents[std::size_t(lower)] = upper;
                    --count;
                }
            }
        }
        std::swap(above, runs);
    }
    return count;
}

void CCellMap::FillHoles()
{
    const int columns = GetColumnCount();
    const int rows = GetRowCount();
    // The clear cells reached from the border.
    std::vector<std::uint8_t> outside(m_Cells.size(), 0);
    std::vector<std::pair<int, int>> stack;
    const auto reach = [&](int column, int row) {
        const std::size_t i = Index(column, row);
        if (m_Cells[i] == 0 && outside[i] == 0) {
            outside[i] = 1;
            stack.emplace_back(column, row);
        }
    };
    for (int column = 0; column < columns; ++column) {
        reach(column, 0);
        reach(column, rows - 1);
    }
    for (int row = 0; row < rows; ++row) {
        reach(0, row);
        reach(columns - 1, row);
    }
    while (!stack.empty()) {
        const auto [c, r] = stack.back();
        stack.pop_back();
        if (c > 0)
            reach(c - 1, r);
        if (c + 1 < columns)
            reach(c + 1, r);
        if (r > 0)
            reach(c, r - 1);
        if (r + 1 < rows)
            reach(c, r + 1);
    }
    for (std::size_t i = 0; i < m_Cells.size(); ++i)
        m_Cells[i] = outside[i] == 0 ? 1 : 0;
}

} // namespace Ostrel
