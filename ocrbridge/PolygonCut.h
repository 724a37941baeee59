#pragma once
// Cutting a polygon to a rectangle, for the part of a polygon that lies on an image.

#include <cstdint>

namespace Ostrel {

class CRegionPointList;

// Appends to cut the part of the polygon inside the rectangle (bounds inclusive), cut side after
// side (Sutherland-Hodgman). Inside the rectangle it has the polygon's edges, except that an edge
// cut at a side begins at the crossing rounded to a whole pixel; the edges it gains run along the
// sides. No points when nothing of the polygon lies inside.
void CutPolygonToRectangle(const CRegionPointList& polygon, std::int64_t left, std::int64_t top,
                           std::int64_t right, std::int64_t bottom, CRegionPointList& cut);

} // namespace Ostrel
