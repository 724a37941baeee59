#pragma once
// Test support: point lists written and compared as vectors of (x, y).

#include "geometry/PointList.h"
#include "geometry/RegionPoint.h"

#include <utility>
#include <vector>

namespace TestSupport {

using Points = std::vector<std::pair<int, int>>;

// Adds the points to the end of the list.
inline void Fill(Ostrel::CPointList& list, const Points& points)
{
    for (const auto& [x, y] : points)
        list.AddPoint(x, y);
}

// The list's points from head to tail.
inline Points ToPoints(const Ostrel::CPointList& list)
{
    Points points;
    for (const Ostrel::CRegionPoint* p = list.GetHeadPoint(); p != nullptr; p = p->GetNextPoint())
        points.emplace_back(p->x, p->y);
    return points;
}

} // namespace TestSupport
