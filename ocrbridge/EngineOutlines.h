#pragma once
// Outlines made from what the engine reports for an element: its box or its mask image.

struct Pix;

namespace Ostrel {

class CRegionPointList;

// The four corners (left, top), (right, top), (right, bottom), (left, bottom); caller owns.
CRegionPointList* CreateRectangleOutline(int left, int top, int right, int bottom);

// The traced outline of the mask's foreground, in page coordinates (the mask's pixel (0, 0)
// lies at left, top); caller owns. Null when fewer than a tenth of the pixels are foreground
// or the mask is too large for a region map. A pixel is foreground unless its colour is white;
// a one-bit mask without colour map reads 0 and 1 as black, so all its pixels count.
CRegionPointList* CreateOutlineFromMask(Pix* mask, int left, int top);

} // namespace Ostrel
