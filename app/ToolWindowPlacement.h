#pragma once
// Where a tool window opens: the first time beside the document area, inside the part of the
// screen that windows may use and clear of the other tool windows; later at its remembered place
// while that stays clear. The window's frame (its title bar and borders) is counted in, so that
// the title bar is on the screen where it can be dragged.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace Ostrel {

// The frame of a window whose frame has the size frame (and can shrink to minimum), opened the
// first time. mainFrame: the main window's frame; documentArea: its document area; available:
// the screen's available part; others: the frames of the tool windows that show. All in screen
// coordinates. Tried in turn:
// 1. right of the main window, then left of it, at its size: in each column from the document
//    area's top down below the tool windows in the way, the columns stepping past those windows;
// 2. there, shrunk to the free room, not below its minimum;
// 3. where the screen beside the main window is wide enough for it, the place there that covers
//    the least of the tool windows: the page stays clear;
// 4. only without that room, inside the document area from its right edge leftwards, free or
//    else covering the least of the tool windows below the document area's top.
QRect FirstToolWindowPlace(QSize frame, QSize minimum, const QRect& mainFrame,
                           const QRect& documentArea, const QRect& available,
                           const std::vector<QRect>& others);

// The frame of a tool window that opens at its remembered frame, remembered, where first is its
// first place (above). The remembered frame is kept while it lies inside available and covers
// neither the main window's frame nor the other tool windows, or no more than the first place
// does: the main window counting first, then the area of the tool windows covered; else first.
QRect RememberedToolWindowPlace(const QRect& remembered, const QRect& first, const QRect& mainFrame,
                                const QRect& available, const std::vector<QRect>& others);

} // namespace Ostrel
