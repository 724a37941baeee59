#pragma once
// Where a pop-up opens beside the control that opens it, so that the whole pop-up lies in the part
// of the screen that windows may use: below the control, its left edges aligned; flipped to end at
// the control's right edge (or to open above it) where it would overflow, and moved inside the
// screen when even that does not fit. All in screen coordinates.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace Ostrel {

// The top-left corner of a pop-up of the size opened below anchor, within available.
QPoint PopupPlaceBelow(const QRect& anchor, QSize popup, const QRect& available);

// The same for a pop-up opened below the widget, within the available part of the screen the
// widget is on (the pop-up's own size as laid out).
QPoint PopupPlaceBelow(const QWidget& anchor, QSize popup);

} // namespace Ostrel
