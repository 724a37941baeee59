#include "platform/gui/SubWindowArrangement.h"

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Ostrel {

namespace {

QList<QMdiSubWindow*> ArrangedWindows(QMdiArea& area, QMdiArea::WindowOrder order)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area.subWindowList(order)) {
        if (!window->isVisible() || window->isMinimized())
            continue;
        if (window->isMaximized())
            window->showNormal();
        windows.append(window);
    }
    return windows;
}

// The size nearest to the place's that the window accepts. The window's frame does not bound
// its size by the content's largest size, so that bound is added here: a fixed-size content
// keeps its window's size.
QSize SizeFor(QMdiSubWindow* window, const QRect& place)
{
    QSize wanted = place.size();
    if (const QWidget* content = window->widget())
        wanted = wanted.boundedTo((content->maximumSize() + window->size() - content->size())
                                      .boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)));
    return QLayout::closestAcceptableSize(window, wanted);
}

// The window at its size for the place, moved back into the area as far as that size allows.
void PlaceWindow(QMdiSubWindow* window, const QRect& place, const QRect& area)
{
    const QSize size = SizeFor(window, place);
    const int x = std::max(area.left(), std::min(place.left(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(place.top(), area.bottom() + 1 - size.height()));
    window->setGeometry(QRect(QPoint(x, y), size));
}

// The places of count windows side by side in the domain, in the order of TileSubWindows.
std::vector<QRect> TilePlaces(qsizetype count, const QRect& domain)
{
    std::vector<QRect> places;
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int longerColumns = static_cast<int>(count % columns);
    for (int column = 0; column < columns; ++column) {
        const int rows =
            static_cast<int>(count / columns) + (column >= columns - longerColumns ? 1 : 0);
        const int left = domain.left() + domain.width() * column / columns;
        const int right = domain.left() + domain.width() * (column + 1) / columns;
        for (int row = 0; row < rows; ++row) {
            const int top = domain.top() + domain.height() * row / rows;
            const int bottom = domain.top() + domain.height() * (row + 1) / rows;
            places.emplace_back(left, top, right - left, bottom - top);
        }
    }
    return places;
}

} // namespace

void TileSubWindows(QMdiArea& area)
{
    QList<QMdiSubWindow*> tiled = ArrangedWindows(area, QMdiArea::CreationOrder);
    if (tiled.isEmpty())
        return;
    const QRect domain = area.viewport()->rect();
    // A window that cannot be as small as its tile would cover its neighbours: it is left out
    // and the others share the area, unless no window fits.
    QList<QMdiSubWindow*> leftOut;
    std::vector<QRect> places;
    for (;;) {
        places = TilePlaces(tiled.size(), domain);
        QList<QMdiSubWindow*> tooLarge;
        for (qsizetype i = 0; i < tiled.size(); ++i) {
            const QSize size = SizeFor(tiled[i], places[static_cast<std::size_t>(i)]);
            if (size.width() > places[static_cast<std::size_t>(i)].width()
                || size.height() > places[static_cast<std::size_t>(i)].height())
                tooLarge << tiled[i];
        }
        if (tooLarge.isEmpty() || tooLarge.size() == tiled.size())
            break;
        for (QMdiSubWindow* window : tooLarge)
            tiled.removeOne(window);
        leftOut << tooLarge;
    }
    for (qsizetype i = 0; i < tiled.size(); ++i)
        PlaceWindow(tiled[i], places[static_cast<std::size_t>(i)], domain);
    if (leftOut.isEmpty())
        return;
    // The keyboard goes to the tiled window in front. First: the document area raises the
    // window that loses the activation.
    if (leftOut.contains(area.activeSubWindow())) {
        const QList<QMdiSubWindow*> stacked = area.subWindowList(QMdiArea::StackingOrder);
        const auto front = std::find_if(stacked.rbegin(), stacked.rend(),
                                        [&tiled](auto* window) { return tiled.contains(window); });
        area.setActiveSubWindow(*front);
    }
    // Inside the area, behind the tiles.
    for (QMdiSubWindow* window : leftOut) {
        PlaceWindow(window, window->geometry(), domain);
        window->lower();
    }
}

void CascadeSubWindows(QMdiArea& area)
{
    const QList<QMdiSubWindow*> windows = ArrangedWindows(area, QMdiArea::StackingOrder);
    if (windows.isEmpty())
        return;
    const QRect domain = area.viewport()->rect();
    QStyle* style = area.style();
    const int step = std::max(
        1, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows[0])
               + style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, windows[0]));
    const int staggers = std::max(1, domain.height() / (3 * step));
    const QSize size(std::max(1, domain.width() - staggers * step),
                     std::max(1, domain.height() - staggers * step));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const int offset = static_cast<int>(i % (staggers + 1)) * step;
        PlaceWindow(windows[i], QRect(domain.topLeft() + QPoint(offset, offset), size), domain);
    }
}

} // namespace Ostrel
