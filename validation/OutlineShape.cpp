/*
 * Reduces an outline to a point count, an inclusive bounding box and a rectangle flag in one pass
 * over its linked points, then answers containment questions from the box alone. Of hands the head
 * of the chain to OfChain, with null standing for no points.
 */
#include "validation/OutlineShape.h"

#include "geometry/RegionPointList.h"

#include <algorithm>
#include <array>

namespace Ostrel {

COutlineShape COutlineShape::Of(const CRegionPointList* outline)
{
    return OfChain(outline != nullptr ? outline->GetHeadPoint() : nullptr);
}

COutlineShape COutlineShape::OfChain(const CRegionPoint* head)
{
    COutlineShape shape;
    if (head == nullptr)
        return shape;
    std::array<QPoint, 4> corners;
    int left = head->x, right = head->x, top = head->y, bottom = head->y;
    for (const CRegionPoint* p = head; p != nullptr; p = p->GetNextPoint()) {
        // A fifth point is counted but not stored, and it rules the rectangle out even when it
        // repeats the first corner.
        if (shape.points < 4)
            corners[std::size_t(shape.points)] = QPoint(p->x, p->y);
        ++shape.points;
        left = std::min(left, p->x);
        right = std::max(right, p->x);
        top = std::min(top, p->y);
        bottom = std::max(bottom, p->y);
    }
    shape.box = QRect(QPoint(left, top), QPoint(right, bottom));
    if (shape.points == 4 && left < right && top < bottom) {
        const auto& [a, b, c, d] = corners;
        // Starting horizontally or vertically; with two distinct values on each axis the four
        // points are then the four corners of the box, each once.
        shape.rectangle = (a.y() == b.y() && b.x() == c.x() && c.y() == d.y() && d.x() == a.x())
                          || (a.x() == b.x() && b.y() == c.y() && c.x() == d.x() && d.y() == a.y());
    }
    return shape;
}

bool COutlineShape::LiesWithin(int left, int top, int right, int bottom) const
{
    return points == 0
           || (box.left() >= left && box.top() >= top && box.right() <= right
               && box.bottom() <= bottom);
}

bool COutlineShape::LiesWithinRectangle(const COutlineShape& container) const
{
    // A container without points has the default QRect, whose right edge -1 lies before its left
    // edge 0, so only an outline without points fits in it.
    return LiesWithin(container.box.left(), container.box.top(), container.box.right(),
                      container.box.bottom());
}

} // namespace Ostrel
