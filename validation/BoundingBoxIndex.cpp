#include "validation/BoundingBoxIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Ostrel {

namespace {

// Written out rather than QRect::intersects, whose width arithmetic overflows on extreme
// coordinates.
bool Meet(const QRect& a, const QRect& b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom()
           && b.top() <= a.bottom();
}

} // namespace

CBoundingBoxIndex::CBoundingBoxIndex(std::vector<QRect> boxes)
    : m_Boxes(std::move(boxes)), m_LastQuery(m_Boxes.size(), 0)
{
    int left = std::numeric_limits<int>::max();
    int top = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    int bottom = std::numeric_limits<int>::min();
    std::size_t valid = 0;
    for (const QRect& box : m_Boxes) {
        if (box.isValid()) {
            left = std::min(left, box.left());
            top = std::min(top, box.top());
            right = std::max(right, box.right());
            bottom = std::max(bottom, box.bottom());
            ++valid;
        }
    }
    if (valid == 0)
        return;
    m_Left = left;
    m_Top = top;
    // About one cell per box, so that a box meets a few cells and a cell holds a few boxes;
    // never more than a few cells per box however thin the extent is.
    const double width = double(std::int64_t(right) - left + 1);
    const double height = double(std::int64_t(bottom) - top + 1);
    const double count = double(valid);
    const double size =
        std::max({std::ceil(std::sqrt(width * height / count)), std::ceil(width / (4.0 * count)),
                  std::ceil(height / (4.0 * count)), 1.0});
    m_CellSize = int(std::min(size, double(std::numeric_limits<int>::max())));
    m_Columns = int(std::ceil(width / m_CellSize));
    m_Rows = int(std::ceil(height / m_CellSize));
    // Count the boxes of each cell, then place them, so that all cells share one array.
    const std::size_t cells = std::size_t(m_Columns) * std::size_t(m_Rows);
    m_CellStart.assign(cells + 1, 0);
    const auto forCells = [this](const QRect& box, auto visit) {
        int column1, row1, column2, row2;
        CellRange(box, column1, row1, column2, row2);
        for (int row = row1; row <= row2; ++row) {
            for (int column = column1; column <= column2; ++column)
                visit(std::size_t(row) * std::size_t(m_Columns) + std::size_t(column));
        }
    };
    for (const QRect& box : m_Boxes) {
        if (box.isValid())
            forCells(box, [this](std::size_t cell) { ++m_CellStart[cell]; });
    }
    // Each cell's end, then the boxes placed from the last one backwards, which leaves every
    // cell's start in place of its end and its boxes in ascending order.
    for (std::size_t cell = 1; cell <= cells; ++cell)
        m_CellStart[cell] += m_CellStart[cell - 1];
    m_CellBoxes.resize(m_CellStart[cells]);
    for (std::size_t i = m_Boxes.size(); i-- > 0;) {
        if (m_Boxes[i].isValid())
            forCells(m_Boxes[i],
                     [&](std::size_t cell) { m_CellBoxes[--m_CellStart[cell]] = int(i); });
    }
}

void CBoundingBoxIndex::CellRange(const QRect& box, int& column1, int& row1, int& column2,
                                  int& row2) const
{
    auto cell = [this](int value, int origin, int count) {
        const std::int64_t index = (std::int64_t(value) - origin) / m_CellSize;
        return int(std::clamp<std::int64_t>(index, 0, count - 1));
    };
    column1 = cell(box.left(), m_Left, m_Columns);
    column2 = cell(box.right(), m_Left, m_Columns);
    row1 = cell(box.top(), m_Top, m_Rows);
    row2 = cell(box.bottom(), m_Top, m_Rows);
}

const std::vector<int>& CBoundingBoxIndex::FindMeeting(const QRect& box)
{
    std::vector<int>& found = m_Found;
    found.clear();
    if (m_CellBoxes.empty() || !box.isValid())
        return found;
    if (++m_Query == 0) {
        std::fill(m_LastQuery.begin(), m_LastQuery.end(), 0);
        m_Query = 1;
    }
    int column1, row1, column2, row2;
    CellRange(box, column1, row1, column2, row2);
    for (int row = row1; row <= row2; ++row) {
        for (int column = column1; column <= column2; ++column) {
            const std::size_t cell =
                std::size_t(row) * std::size_t(m_Columns) + std::size_t(column);
            for (std::size_t k = m_CellStart[cell]; k < m_CellStart[cell + 1]; ++k) {
                const int i = m_CellBoxes[k];
                if (m_LastQuery[std::size_t(i)] == m_Query)
                    continue;
                m_LastQuery[std::size_t(i)] = m_Query;
                if (Meet(m_Boxes[std::size_t(i)], box))
                    found.push_back(i);
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace Ostrel
