#pragma once

// The view's client coordinates of page points. A page file may give points anywhere in the int
// range; zoomed and shifted by the margins and the scroll position they would leave it. Client
// coordinates are held within a bound far off any screen, which leaves the painter room for its
// own sums; an edge that crosses the bound is cut there, so that what lies on screen keeps its
// direction.

#include <QPointF>

#include <algorithm>
#include <cmath>

namespace Ostrel {

constexpr double CLIENT_COORDINATE_BOUND = 1 << 24;

// A zoomed page coordinate as the view draws it: truncated, and held within the bound.
inline int ClientCoordinate(double zoomed)
{
    return static_cast<int>(std::clamp(zoomed, -CLIENT_COORDINATE_BOUND, CLIENT_COORDINATE_BOUND));
}

inline bool IsWithinClientBound(const QPointF& zoomed)
{
    return std::abs(zoomed.x()) <= CLIENT_COORDINATE_BOUND
           && std::abs(zoomed.y()) <= CLIENT_COORDINATE_BOUND;
}

// Cuts the segment of zoomed points to the part within the bound; false if no part is.
bool ClipToClientBound(QPointF& from, QPointF& to);

} // namespace Ostrel
