#include "platform/gui/PopupPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace Ostrel {

QPoint PopupPlaceBelow(const QRect& anchor, QSize popup, const QRect& available)
{
    // One coordinate: the preferred start, else the flipped one, else the preferred one moved as
    // far in as the room allows (the start edge kept when the pop-up is larger than the room).
    const auto place = [](int preferred, int flipped, int size, int first, int last) {
        const auto fits = [&](int start) { return start >= first && start + size - 1 <= last; };
        if (fits(preferred))
            return preferred;
        if (fits(flipped))
            return flipped;
        return std::clamp(preferred, first, std::max(first, last + 1 - size));
    };
    const int x = place(anchor.left(), anchor.right() + 1 - popup.width(), popup.width(),
                        available.left(), available.right());
    const int y = place(anchor.bottom() + 1, anchor.top() - popup.height(), popup.height(),
                        available.top(), available.bottom());
    return QPoint(x, y);
}

QPoint PopupPlaceBelow(const QWidget& anchor, QSize popup)
{
    const QRect global(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
    const QScreen* screen = QGuiApplication::screenAt(global.center());
    if (!screen)
        screen = anchor.screen();
    const QRect available = screen ? screen->availableGeometry() : global;
    return PopupPlaceBelow(global, popup, available);
}

} // namespace Ostrel
