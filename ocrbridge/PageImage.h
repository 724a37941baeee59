#pragma once
// Preparing the page image for the engine: reading it, cutting out the clip rectangle and
// painting the part outside the clipping polygon as background.

#include "foundation/UniString.h"

struct Pix;

namespace Ostrel {

class CRegionPointList;

// A rectangle of page pixels: left and top inclusive, right and bottom exclusive.
struct ClipRectangle
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The page image at the path, decoded by the engine's image library only once the file has
// passed the editor's checks of its format, its size and the decoder it would reach, and a PNM file
// also the check that the library reads the same size from its header (caller frees it with
// pixDestroy); of a TIFF file the first
// page, with its rows and columns as stored whatever orientation the file declares, as the
// editor shows it; a TIFF page in tiles, with its colour planes apart or in another layout that
// the engine's library does not decode, and a PNM file whose maximum sample value is not 255,
// which it misreads, are decoded as the editor decodes them. Null, with the reason in error, for a
// missing file, a format or size the checks refuse, or a file that does not decode.
Pix* ReadPageImage(const CUniString& path, CUniString& error);

// The part of the rectangle that lies on an image of the size; false, with rectangle
// unchanged, when nothing of it does.
bool IntersectWithImage(ClipRectangle& rectangle, int width, int height);

// A new image holding the rectangle's pixels (caller frees it with pixDestroy); null when the
// rectangle does not lie on the image.
Pix* ClipImageToRectangle(const ClipRectangle& rectangle, Pix* image);

// Paints every pixel of the image outside the polygon white (background), whatever the image's
// depth or colour map (a full map without white gives way to plain pixels of its colours); pixels
// on the polygon's edges stay. The image's pixel (0, 0) lies at
// page (originX, originY). False, with the image unchanged, when the polygon has no points or
// its mask cannot be made.
bool ClearPixelsOutsidePolygon(CRegionPointList* polygon, Pix* image, int originX, int originY);

} // namespace Ostrel
