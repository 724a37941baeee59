#include "platform/gui/SubWindowArrangement.h"

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>
#include <cmath>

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

// The window at the size nearest to the place that it accepts, moved back into the area as
// far as its size allows. The window's frame does not bound its size by the content's largest
// size, so that bound is added here: a fixed-size content keeps its window's size.
void PlaceWindow(QMdiSubWindow* window, const QRect& place, const QRect& area)
{
    QSize wanted = place.size();
    if (const QWidget* content = window->widget())
        wanted = wanted.boundedTo((content->maximumSize() + window->size() - content->size())
                                      .boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)));
    const QSize size = QLayout::closestAcceptableSize(window, wanted);
    const int x = std::max(area.left(), std::min(place.left(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(place.top(), area.bottom() + 1 - size.height()));
    window->setGeometry(QRect(QPoint(x, y), size));
}

} // namespace

void TileSubWindows(QMdiArea& area)
{
    const QList<QMdiSubWindow*> windows = ArrangedWindows(area, QMdiArea::CreationOrder);
    const qsizetype count = windows.size();
    if (count == 0)
        return;
    const QRect domain = area.viewport()->rect();
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int longerColumns = static_cast<int>(count % columns);
    qsizetype next = 0;
    for (int column = 0; column < columns; ++column) {
        const int rows =
            static_cast<int>(count / columns) + (column >= columns - longerColumns ? 1 : 0);
        const int left = domain.left() + domain.width() * column / columns;
        const int right = domain.left() + domain.width() * (column + 1) / columns;
        for (int row = 0; row < rows; ++row) {
            const int top = domain.top() + domain.height() * row / rows;
            const int bottom = domain.top() + domain.height() * (row + 1) / rows;
            PlaceWindow(windows[next++], QRect(left, top, right - left, bottom - top), domain);
        }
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
