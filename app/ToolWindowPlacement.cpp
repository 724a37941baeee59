#include "app/ToolWindowPlacement.h"

#include <algorithm>

namespace Ostrel {

namespace {

// The place in a column from top down, below the rectangles in the way; none when the column
// runs out of the screen first.
bool FreePlaceInColumn(int left, int top, QSize frame, const QRect& available,
                       const std::vector<QRect>& others, QPoint& place)
{
    for (;;) {
        const QRect candidate(QPoint(left, top), frame);
        if (candidate.bottom() > available.bottom() && top > available.top())
            return false;
        const auto in = std::find_if(others.begin(), others.end(), [&candidate](const QRect& o) {
            return o.intersects(candidate);
        });
        if (in == others.end()) {
            place = candidate.topLeft();
            return true;
        }
        top = in->bottom() + 1;
    }
}

// How much of the other windows the rectangle covers.
qint64 Covered(const QRect& candidate, const std::vector<QRect>& others)
{
    qint64 covered = 0;
    for (const QRect& other : others) {
        const QRect both = candidate.intersected(other);
        covered += qint64(both.width()) * both.height();
    }
    return covered;
}

// The grid the places that cover the least are looked for on, in pixels.
constexpr int GRID = 16;

} // namespace

QPoint FirstToolWindowPlace(QSize frame, const QRect& mainFrame, const QRect& documentArea,
                            const QRect& available, const std::vector<QRect>& others)
{
    const auto within = [](int value, int first, int last) {
        return std::clamp(value, first, std::max(first, last));
    };
    const int lastLeft = available.right() + 1 - frame.width();
    const int top =
        within(documentArea.top(), available.top(), available.bottom() + 1 - frame.height());
    std::vector<int> columns;
    if (mainFrame.right() + 1 <= lastLeft)
        columns.push_back(mainFrame.right() + 1);
    if (mainFrame.left() - frame.width() >= available.left())
        columns.push_back(mainFrame.left() - frame.width());
    const int inside = within(documentArea.right() + 1 - frame.width(), available.left(), lastLeft);
    for (int left = inside; left >= available.left(); left -= frame.width())
        columns.push_back(left);
    for (int left : columns)
        if (QPoint place; FreePlaceInColumn(left, top, frame, available, others, place))
            return place;
    // No free place: the one below the ribbon that covers the least of the others, nearest to
    // the document area's top right.
    QPoint best(columns.front(), top);
    qint64 least = Covered(QRect(best, frame), others);
    const int lastTop = std::max(top, available.bottom() + 1 - frame.height());
    for (int y = top; y <= lastTop; y += GRID)
        for (int x = std::max(available.left(), lastLeft); x >= available.left(); x -= GRID)
            if (const qint64 covered = Covered(QRect(QPoint(x, y), frame), others);
                covered < least) {
                least = covered;
                best = QPoint(x, y);
            }
    return best;
}
} // namespace Ostrel
