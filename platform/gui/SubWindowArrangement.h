#pragma once
// Tile and cascade for a document area that keep the main window as large as it is: a window
// that cannot take the size of its place (such as a fixed-size window) keeps the size nearest
// to it that it accepts and is only moved, inside the area where it fits. Minimised and
// hidden windows stay where they are; maximised ones are restored first.

class QMdiArea;

namespace Ostrel {

// Side by side in a grid of about as many columns as rows; the later columns take one window
// more when the count does not divide evenly. Windows go in the order they were made. A window
// that cannot be as small as its place (such as a fixed-size window) takes no place and goes
// behind the others, unless none of them fits.
void TileSubWindows(QMdiArea& area);

// Overlapping, each a title bar's height below and right of the one under it, in the order
// they are stacked so that the front window stays in front. The windows are as large as the
// area less the steps; after a third of the area's height in steps they start again at the top.
void CascadeSubWindows(QMdiArea& area);

} // namespace Ostrel
