#pragma once
// The pixels of a polygon, its edges included, as a plain mask over its bounding box.

#include <cstdint>
#include <vector>

namespace Ostrel {

class CRegionPointList;

struct PolygonMask
{
    // The page position of the mask's pixel (0, 0): the polygon's bounding box's top left.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Row after row, 1 for a pixel inside the polygon or on an edge.
    std::vector<std::uint8_t> inside;

    // True for a page pixel inside the polygon or on an edge; false off the mask.
    bool Contains(int x, int y) const
    {
        x -= left;
        y -= top;
        return x >= 0 && y >= 0 && x < width && y < height
               && inside[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0;
    }
};

// The polygon's mask: its edges drawn four-connected, and every pixel that the area outside the
// polygon cannot reach without crossing an edge. False when the polygon has no points, its box
// is too large for an image, or memory runs out.
bool MakePolygonMask(const CRegionPointList& polygon, PolygonMask& mask);

} // namespace Ostrel
