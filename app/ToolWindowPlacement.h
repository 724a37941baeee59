#pragma once
// Where a tool window opens the first time: beside the document area, inside the part of the
// screen that windows may use and clear of the other tool windows. The window's frame (its title
// bar and borders) is counted in, so that the title bar is on the screen where it can be dragged.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace Ostrel {

// The top-left corner of the frame of a window whose frame has the size frame, opened the first
// time. mainFrame: the main window's frame; documentArea: its document area; available: the
// screen's available part; others: the frames of the tool windows that show. All in screen
// coordinates. Tried in turn: right of the main window, left of it, then inside the document
// area from its right edge leftwards; in each column from the document area's top down below the
// tool windows in the way. When every place covers a tool window, the place below the document
// area's top that covers the least of them.
QPoint FirstToolWindowPlace(QSize frame, const QRect& mainFrame, const QRect& documentArea,
                            const QRect& available, const std::vector<QRect>& others);

} // namespace Ostrel
