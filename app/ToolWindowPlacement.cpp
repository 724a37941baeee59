#include "app/ToolWindowPlacement.h"

#include <algorithm>
#include <utility>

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

// The screen beside the main window on one side.
struct Side
{
    QRect room;
    bool right;
};

// The lefts of the columns in the room for a window of the width: at the main window's edge,
// then stepping past the tool windows in the room.
std::vector<int> ColumnsIn(const Side& side, int width, const std::vector<QRect>& others)
{
    std::vector<int> columns;
    const auto add = [&](int left) {
        if (left >= side.room.left() && left + width - 1 <= side.room.right()
            && std::find(columns.begin(), columns.end(), left) == columns.end())
            columns.push_back(left);
    };
    add(side.right ? side.room.left() : side.room.right() + 1 - width);
    for (const QRect& other : others)
        if (other.intersects(side.room))
            add(side.right ? other.right() + 1 : other.left() - width);
    return columns;
}

// The largest frame up to the size whose corner nearest the main window is at (x, top) and that
// lies in the room clear of the others; empty when none of the minimum size fits.
QRect ShrunkAt(const Side& side, int x, int top, QSize frame, QSize minimum,
               const std::vector<QRect>& others)
{
    // Grown away from the main window: rightwards on the right, leftwards on the left.
    int width =
        std::min(frame.width(), side.right ? side.room.right() + 1 - x : x + 1 - side.room.left());
    int height = std::min(frame.height(), side.room.bottom() + 1 - top);
    for (;;) {
        if (width < minimum.width() || height < minimum.height() || width <= 0 || height <= 0)
            return QRect();
        const QRect candidate(QPoint(side.right ? x : x + 1 - width, top), QSize(width, height));
        const auto in = std::find_if(others.begin(), others.end(), [&candidate](const QRect& o) {
            return o.intersects(candidate);
        });
        if (in == others.end())
            return candidate;
        if (in->top() > top)
            height = in->top() - top;
        else if (side.right && in->left() > x)
            width = in->left() - x;
        else if (!side.right && in->right() < x)
            width = x - in->right();
        else
            return QRect();
    }
}

} // namespace

QRect FirstToolWindowPlace(QSize frame, QSize minimum, const QRect& mainFrame,
                           const QRect& documentArea, const QRect& available,
                           const std::vector<QRect>& others)
{
    minimum = minimum.boundedTo(frame);
    const auto within = [](int value, int first, int last) {
        return std::clamp(value, first, std::max(first, last));
    };
    const int lastLeft = available.right() + 1 - frame.width();
    const int top =
        within(documentArea.top(), available.top(), available.bottom() + 1 - frame.height());

    std::vector<Side> sides;
    if (mainFrame.right() < available.right())
        sides.push_back(
            {QRect(QPoint(mainFrame.right() + 1, available.top()), available.bottomRight()), true});
    if (mainFrame.left() > available.left())
        sides.push_back(
            {QRect(available.topLeft(), QPoint(mainFrame.left() - 1, available.bottom())), false});

    // 1. Beside, at its size.
    for (const Side& side : sides)
        for (int left : ColumnsIn(side, frame.width(), others))
            if (QPoint place; FreePlaceInColumn(left, top, frame, available, others, place))
                return QRect(place, frame);
    // 2. Beside, shrunk to the room: from the tops the others leave, nearest the page first.
    for (const Side& side : sides) {
        std::vector<int> tops = {top, side.room.top()};
        for (const QRect& other : others)
            if (other.intersects(side.room))
                tops.push_back(other.bottom() + 1);
        std::vector<int> corners = {side.right ? side.room.left() : side.room.right()};
        for (const QRect& other : others)
            if (other.intersects(side.room))
                corners.push_back(side.right ? other.right() + 1 : other.left() - 1);
        QRect best;
        for (int y : tops)
            for (int x : corners) {
                if (!side.room.contains(x, y))
                    continue;
                const QRect shrunk = ShrunkAt(side, x, y, frame, minimum, others);
                if (qint64(shrunk.width()) * shrunk.height() > qint64(best.width()) * best.height())
                    best = shrunk;
            }
        if (!best.isEmpty())
            return best;
    }
    // 3. Beside, wide enough: covering the least of the tool windows, not the page.
    for (const Side& side : sides) {
        if (side.room.width() < minimum.width())
            continue;
        const QSize size = frame.boundedTo(side.room.size());
        const int first = side.room.left();
        const int last = side.room.right() + 1 - size.width();
        const int lastTop = std::max(top, side.room.bottom() + 1 - size.height());
        QRect best(QPoint(side.right ? first : last, std::min(top, lastTop)), size);
        qint64 least = Covered(best, others);
        for (int y = side.room.top(); y <= lastTop; y += GRID)
            for (int x = first; x <= last; x += GRID)
                if (const QRect candidate(QPoint(x, y), size); Covered(candidate, others) < least) {
                    least = Covered(candidate, others);
                    best = candidate;
                }
        return best;
    }
    // 4. Over the document area, from its right edge leftwards.
    std::vector<int> columns;
    const int inside = within(documentArea.right() + 1 - frame.width(), available.left(), lastLeft);
    for (int left = inside; left >= available.left(); left -= frame.width())
        columns.push_back(left);
    for (int left : columns)
        if (QPoint place; FreePlaceInColumn(left, top, frame, available, others, place))
            return QRect(place, frame);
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
    return QRect(best, frame);
}

QRect RememberedToolWindowPlace(const QRect& remembered, const QRect& first, const QRect& mainFrame,
                                const QRect& available, const std::vector<QRect>& others)
{
    // What a place covers, the page before the tool windows: a remembered place over most of
    // another window is no better than a first place that only touches one.
    const auto covers = [&mainFrame, &others](const QRect& place) {
        return std::pair(place.intersects(mainFrame), Covered(place, others));
    };
    return available.contains(remembered) && covers(remembered) <= covers(first) ? remembered
                                                                                 : first;
}

} // namespace Ostrel
