#pragma once
// CBoundingBoxIndex: finds, among a fixed list of boxes, those that meet a given box, without
// comparing it with every box of the list. The boxes are spread over a uniform grid whose cells
// hold about one box each on average; a query looks only at the cells its box covers.
//
// Boxes are inclusive (right = last column, bottom = last row); two boxes meet when they share
// at least one pixel. An index is used by one thread at a time.

#include <QRect>

#include <vector>

namespace Ostrel {

class CBoundingBoxIndex
{
public:
    // Boxes that are not valid (QRect::isValid false) are never found.
    explicit CBoundingBoxIndex(std::vector<QRect> boxes);

    // The indexes of the boxes that meet box, ascending; box's own entry included when it is
    // one of the list. The list belongs to the index and holds until the next query.
    const std::vector<int>& FindMeeting(const QRect& box);
    // Box i of the list as it was given.
    const QRect& GetBox(std::size_t i) const { return m_Boxes[i]; }

private:
    // The grid cells that box covers, clamped to the grid.
    void CellRange(const QRect& box, int& column1, int& row1, int& column2, int& row2) const;

    std::vector<QRect> m_Boxes;
    int m_Left = 0;
    int m_Top = 0;
    int m_CellSize = 1;
    int m_Columns = 0;
    int m_Rows = 0;
    // The box indexes of cell c, cells counted row by row, are m_CellBoxes[m_CellStart[c]] up to
    // m_CellBoxes[m_CellStart[c + 1]] (exclusive).
    std::vector<std::size_t> m_CellStart;
    std::vector<int> m_CellBoxes;
    // The query that last reported each box, so that a box spread over several cells is
    // reported once.
    std::vector<unsigned> m_LastQuery;
    unsigned m_Query = 0;
    std::vector<int> m_Found;
};

} // namespace Ostrel
