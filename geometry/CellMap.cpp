#include "geometry/CellMap.h"

#include "geometry/MapWork.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace Ostrel {

namespace {

// Calls change(column) for every column whose cell differs between two rows of cells (0 or 1
// each), eight columns at a time: the rows of a map differ in few places. change may write the
// cells of its own column.
template <typename Change>
void ForEachChange(const std::uint8_t* above, const std::uint8_t* cells, int columns,
                   Change&& change)
{
    int column = 0;
    for (; column + 8 <= columns; column += 8) {
        std::uint64_t upper;
        std::uint64_t lower;
        std::memcpy(&upper, above + column, 8);
        std::memcpy(&lower, cells + column, 8);
        for (std::uint64_t differ = upper ^ lower; differ != 0; differ &= differ - 1)
            change(column + __builtin_ctzll(differ) / 8);
    }
    for (; column < columns; ++column) {
        if (cells[column] != above[column])
            change(column);
    }
}

// Calls gap(column, start, end) for every run of clear cells down a column, rows start to
// end - 1, that set cells close above and below. Row by row for all columns: a gap starts below
// a set cell and ends above the next one, so only the cells that differ from the cell above are
// looked at. gap may set cells of rows already passed in its own column.
template <typename Gap>
void ForEachColumnGap(const std::uint8_t* map, int columns, int rows, Gap&& gap)
{
    std::vector<int> gapStart(std::size_t(columns), -1);
    for (int row = 1; row < rows; ++row) {
        const std::uint8_t* above = map + std::size_t(row - 1) * std::size_t(columns);
        const std::uint8_t* cells = above + columns;
        ForEachChange(above, cells, columns, [&](int column) {
            int& start = gapStart[std::size_t(column)];
            if (cells[column] == 0) {
                start = row;
                return;
            }
            if (start >= 0)
                gap(column, start, row);
            start = -1;
        });
    }
}

} // namespace

CCellMap::CCellMap(std::vector<int> columnStarts, std::vector<int> rowStarts)
    : m_ColumnStarts(std::move(columnStarts)),
      m_RowStarts(std::move(rowStarts)),
      m_Cells(std::size_t(GetColumnCount()) * std::size_t(GetRowCount()), 0)
{
    AddMapWork(std::int64_t(m_Cells.size()));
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
    AddMapWork(std::int64_t(m_Cells.size()));
    const int columns = GetColumnCount();
    const int rows = GetRowCount();
    if (direction == CRegionMap::SMEAR_VERTICAL) {
        ForEachColumnGap(m_Cells.data(), columns, rows, [&](int column, int start, int end) {
            if (m_RowStarts[end] - m_RowStarts[start] <= maxGap) {
                for (int fill = start; fill < end; ++fill)
                    Set(column, fill, true);
            }
        });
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

namespace {

// The runs of cells of one value, row by row, joined with the overlapping runs of the row above
// in a union-find forest: the runs of one four-connected part have one root.
class CLinkedRuns
{
public:
    struct CRun
    {
        int row;
        int first;
        int last;
    };

    CLinkedRuns(const std::vector<std::uint8_t>& cells, int columns, int rows, std::uint8_t value)
    {
        std::size_t above = 0;
        for (int row = 0; row < rows; ++row) {
            const std::uint8_t* line = cells.data() + std::size_t(row) * std::size_t(columns);
            const std::uint8_t* end = line + columns;
            const std::size_t begin = m_Runs.size();
            for (const std::uint8_t* at = line; at < end;) {
                const auto* first =
                    static_cast<const std::uint8_t*>(std::memchr(at, value, std::size_t(end - at)));
                if (first == nullptr)
                    break;
                const auto* other = static_cast<const std::uint8_t*>(
                    std::memchr(first, value ^ 1, std::size_t(end - first)));
                const std::uint8_t* after = other != nullptr ? other : end;
                m_Runs.push_back({row, int(first - line), int(after - line) - 1});
                m_Parents.push_back(int(m_Parents.size()));
                ++m_Parts;
                at = after;
            }
            for (std::size_t r = begin, a = above; r < m_Runs.size(); ++r) {
                while (a < begin && m_Runs[a].last < m_Runs[r].first)
                    ++a;
                for (std::size_t b = a; b < begin && m_Runs[b].first <= m_Runs[r].last; ++b)
                    Join(int(b), int(r));
            }
            above = begin;
        }
    }

    const std::vector<CRun>& GetRuns() const { return m_Runs; }
    int GetPartCount() const { return m_Parts; }
    int Root(int run)
    {
        while (m_Parents[std::size_t(run)] != run) {
            m_Parents[std::size_t(run)] = m_Parents[std::size_t(m_Parents[std::size_t(run)])];
            run = m_Parents[std::size_t(run)];
        }
        return run;
    }

private:
    void Join(int upper, int lower)
    {
        const int upperRoot = Root(upper);
        const int lowerRoot = Root(lower);
        if (upperRoot != lowerRoot) {
            m_Parents[std::size_t(lowerRoot)] = upperRoot;
            --m_Parts;
        }
    }

    std::vector<CRun> m_Runs;
    std::vector<int> m_Parents;
    int m_Parts = 0;
};

} // namespace

int CCellMap::ComponentCount() const
{
    return CLinkedRuns(m_Cells, GetColumnCount(), GetRowCount(), 1).GetPartCount();
}

void CCellMap::FillHoles()
{
    const int columns = GetColumnCount();
    const int rows = GetRowCount();
    CLinkedRuns clear(m_Cells, columns, rows, 0);
    const std::vector<CLinkedRuns::CRun>& runs = clear.GetRuns();
    // Whether a part of clear cells touches the border, by its root.
    std::vector<std::uint8_t> open(runs.size(), 0);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const CLinkedRuns::CRun& run = runs[r];
        if (run.row == 0 || run.row == rows - 1 || run.first == 0 || run.last == columns - 1)
            open[std::size_t(clear.Root(int(r)))] = 1;
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (open[std::size_t(clear.Root(int(r)))] == 0) {
            std::uint8_t* cells = m_Cells.data() + Index(runs[r].first, runs[r].row);
            std::fill(cells, cells + (runs[r].last - runs[r].first + 1), 1);
        }
    }
}

void CCellMap::KeepLargestPart()
{
    CLinkedRuns set(m_Cells, GetColumnCount(), GetRowCount(), 1);
    if (set.GetPartCount() < 2)
        return;
    const std::vector<CLinkedRuns::CRun>& runs = set.GetRuns();
    struct CBox
    {
        int left = INT_MAX;
        int top = INT_MAX;
        int right = INT_MIN;
        int bottom = INT_MIN;
    };
    std::vector<CBox> boxes(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
        CBox& box = boxes[std::size_t(set.Root(int(r)))];
        box.left = std::min(box.left, m_ColumnStarts[std::size_t(runs[r].first)]);
        box.right = std::max(box.right, m_ColumnStarts[std::size_t(runs[r].last) + 1] - 1);
        box.top = std::min(box.top, m_RowStarts[std::size_t(runs[r].row)]);
        box.bottom = std::max(box.bottom, m_RowStarts[std::size_t(runs[r].row) + 1] - 1);
    }
    // Runs come in row order, so the first run of a part met decides its place on a tie.
    int largest = -1;
    std::int64_t largestArea = -1;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const int root = set.Root(int(r));
        const CBox& box = boxes[std::size_t(root)];
        const std::int64_t area =
            std::int64_t(box.right - box.left + 1) * std::int64_t(box.bottom - box.top + 1);
        if (area > largestArea) {
            largest = root;
            largestArea = area;
        }
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (set.Root(int(r)) != largest) {
            std::uint8_t* cells = m_Cells.data() + Index(runs[r].first, runs[r].row);
            std::fill(cells, cells + (runs[r].last - runs[r].first + 1), 0);
        }
    }
}

std::int64_t CCellMap::ShortestGap() const
{
    const int columns = GetColumnCount();
    const int rows = GetRowCount();
    std::int64_t shortest = 0;
    const auto take = [&shortest](std::int64_t gap) {
        if (shortest == 0 || gap < shortest)
            shortest = gap;
    };
    // A gap runs from the first clear pixel after a set one to the last before the next. Along
    // a row: from the end of each run of set cells to the start of the next.
    for (int row = 0; row < rows; ++row) {
        const std::uint8_t* cells = m_Cells.data() + Index(0, row);
        const std::uint8_t* const end = cells + columns;
        const auto* at = static_cast<const std::uint8_t*>(std::memchr(cells, 1, std::size_t(columns)));
        while (at != nullptr) {
            const auto* gap =
                static_cast<const std::uint8_t*>(std::memchr(at, 0, std::size_t(end - at)));
            if (gap == nullptr)
                break;
            at = static_cast<const std::uint8_t*>(std::memchr(gap, 1, std::size_t(end - gap)));
            if (at != nullptr)
                take(m_ColumnStarts[std::size_t(at - cells)]
                     - m_ColumnStarts[std::size_t(gap - cells)]);
        }
    }
    // Along the columns.
    ForEachColumnGap(m_Cells.data(), columns, rows, [&](int, int start, int end) {
        take(m_RowStarts[std::size_t(end)] - m_RowStarts[std::size_t(start)]);
    });
    return shortest;
}

} // namespace Ostrel
