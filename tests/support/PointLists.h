#pragma once
// Test support: point lists written and compared as vectors of (x, y).

#include "geometry/PointList.h"
#include "geometry/RegionPoint.h"

#include <gtest/gtest.h>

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

// Checks the chain's links, ends, parents and count against each other.
inline void ExpectConsistent(const Ostrel::CPointList& list)
{
    int count = 0;
    const Ostrel::CRegionPoint* previous = nullptr;
    for (const Ostrel::CRegionPoint* p = list.GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
        EXPECT_EQ(p->GetPrevPoint(), previous);
        EXPECT_EQ(p->GetParentList(), &list);
        previous = p;
        ++count;
    }
    EXPECT_EQ(list.GetTailPoint(), previous);
    EXPECT_EQ(list.GetNoPoints(), count);
}

} // namespace TestSupport
