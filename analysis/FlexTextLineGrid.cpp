/*
 * Buckets boxes into a row-major array of 64-pixel cells, so that a lookup reads only the nearby
 * ones. The constructor fixes the extent once from the lines' boxes; filing, removal and lookup
 * then share one conversion from rectangle to cell range. The box recorded on filing leads removal
 * back to the same cells and gives a lookup its exact test.
 */
#include "analysis/FlexTextLineGrid.h"

#include "analysis/FlexTextLine.h"

#include <algorithm>
#include <climits>

namespace Ostrel {

CFlexTextLineGrid::CFlexTextLineGrid(const std::vector<const CFlexTextLine*>& lines)
    : m_Boxes(lines.size(), CBox{0, 0, -1, -1}), m_Seen(lines.size(), 0)
{
    if (lines.empty())
        return;
    int x1 = INT_MAX;
    int y1 = INT_MAX;
    int x2 = INT_MIN;
    int y2 = INT_MIN;
    for (const CFlexTextLine* line : lines) {
        x1 = std::min(x1, line->GetLeft());
        y1 = std::min(y1, line->GetTop());
        x2 = std::max(x2, line->GetRight());
        y2 = std::max(y2, line->GetBottom());
    }
    m_Left = x1;
    m_Top = y1;
    // Widened so that far-apart coordinates do not overflow; a span from 100 to 300 gives 200 / 64
    // + 1 = 4 columns.
    m_Columns = int((static_cast<long long>(x2) - x1) / CELL + 1);
    m_Rows = int((static_cast<long long>(y2) - y1) / CELL + 1);
    m_Cells.resize(std::size_t(m_Columns) * std::size_t(m_Rows));
    for (std::size_t i = 0; i < lines.size(); ++i)
        Insert(int(i), *lines[i]);
}

bool CFlexTextLineGrid::Cells(int x1, int y1, int x2, int y2, int& c1, int& r1, int& c2,
                              int& r2) const
{
    const auto cell = [](long long v, int origin, int count) {
        return int(std::clamp<long long>((v - origin) / CELL, 0, count - 1));
    };
    // Rectangles wholly outside must leave here, because the clamping below would pull them into a
    // border cell.
    if (m_Cells.empty() || x2 < m_Left || y2 < m_Top
        || (static_cast<long long>(x1) - m_Left) / CELL >= m_Columns
        || (static_cast<long long>(y1) - m_Top) / CELL >= m_Rows)
        return false;
    c1 = cell(std::max(x1, m_Left), m_Left, m_Columns);
    c2 = cell(x2, m_Left, m_Columns);
    r1 = cell(std::max(y1, m_Top), m_Top, m_Rows);
    r2 = cell(y2, m_Top, m_Rows);
    return true;
}

void CFlexTextLineGrid::Insert(int key, const CFlexTextLine& line)
{
    const CBox box{line.GetLeft(), line.GetTop(), line.GetRight(), line.GetBottom()};
    // Overwrites the recorded box, so a key already filed has to go through Remove first or its
    // earlier entries stay behind.
    m_Boxes[std::size_t(key)] = box;
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!Cells(box.x1, box.y1, box.x2, box.y2, c1, r1, c2, r2))
        return;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            m_Cells[std::size_t(r) * std::size_t(m_Columns) + std::size_t(c)].push_back(key);
}

void CFlexTextLineGrid::Remove(int key)
{
    // The recorded box, not the line's present one, names the cells to clear, even after the line
    // has grown.
    const CBox box = m_Boxes[std::size_t(key)];
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!Cells(box.x1, box.y1, box.x2, box.y2, c1, r1, c2, r2))
        return;
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            std::vector<int>& cell =
                m_Cells[std::size_t(r) * std::size_t(m_Columns) + std::size_t(c)];
            cell.erase(std::remove(cell.begin(), cell.end(), key), cell.end());
        }
    }
}

void CFlexTextLineGrid::Find(int x1, int y1, int x2, int y2, std::vector<int>& keys)
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!Cells(x1, y1, x2, y2, c1, r1, c2, r2))
        return;
    // A new search number outdates all marks at once; they need clearing only when the counter
    // wraps to 0.
    if (++m_Search == 0) {
        std::fill(m_Seen.begin(), m_Seen.end(), 0);
        m_Search = 1;
    }
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            for (int key : m_Cells[std::size_t(r) * std::size_t(m_Columns) + std::size_t(c)]) {
                unsigned& seen = m_Seen[std::size_t(key)];
                if (seen == m_Search)
                    continue;
                seen = m_Search;
                const CBox& b = m_Boxes[std::size_t(key)];
                // Sharing a cell is not enough: spans 0 to 10 and 50 to 60 can lie in one cell
                // without meeting.
                if (b.x1 <= x2 && x1 <= b.x2 && b.y1 <= y2 && y1 <= b.y2)
                    keys.push_back(key);
            }
        }
    }
}

} // namespace Ostrel
