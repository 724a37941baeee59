#pragma once
// Preparing the page image for the engine: cutting out the clip rectangle and painting the
// part outside the clipping polygon as background.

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

// The part of the rectangle that lies on an image of the size; false, with rectangle
// unchanged, when nothing of it does.
bool IntersectWithImage(ClipRectangle& rectangle, int width, int height);

// A new image holding the rectangle's pixels (caller frees it with pixDestroy); null when the
// rectangle does not lie on the image.
Pix* ClipImageToRectangle(const ClipRectangle& rectangle, Pix* image);

// Paints every pixel of the image outside the polygon white (background), whatever the image's
// depth or colour map; pixels on the polygon's edges stay. The image's pixel (0, 0) lies at
// page (originX, originY). False, with the image unchanged, when the polygon has no points or
// its mask cannot be made.
bool ClearPixelsOutsidePolygon(CRegionPointList* polygon, Pix* image, int originX, int originY);

} // namespace Ostrel
