#pragma once
// RegionFreq: one counter of the vote that decides which object a polyline drawn by the user
// belongs to, and the vote itself.

#include "foundation/ExtraArray.h"
#include "foundation/ExtraMath.h"
#include "geometry/RegionPoint.h"

#include <list>
#include <memory>
#include <vector>

namespace Ostrel {

struct RegionFreq
{
    int region = -1;
    int count = 0;
};

// Rasterises each segment between consecutive points (both ends included, so a joint is visited
// once for each of its segments) and asks vote(x, y) for every point: an index of at least 0
// adds a vote for that index. Returns the index with the most votes, the first hit on equal
// counts; -1 for fewer than two points or no vote.
template <typename Vote>
int VoteAlongLine(const std::vector<CRegionPoint>& points, Vote vote)
{
    if (points.size() < 2)
        return -1;
    CExtraArray<RegionFreq> counters;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const std::unique_ptr<std::list<Point>> pixels(CExtraMath::GetPointsOfLine(
            points[i].GetX(), points[i].GetY(), points[i + 1].GetX(), points[i + 1].GetY()));
        for (const Point& pixel : *pixels) {
            const int index = vote(pixel.x, pixel.y);
            if (index < 0)
                continue;
            int entry = 0;
            while (entry < counters.GetNoItems() && counters.GetItem(entry).region != index)
                ++entry;
            if (entry < counters.GetNoItems())
                ++counters.GetItem(entry).count;
            else
                counters.AddItem(RegionFreq{index, 1});
        }
    }
    int best = -1;
    int bestCount = 0;
    for (int entry = 0; entry < counters.GetNoItems(); ++entry) {
        if (counters.GetItem(entry).count > bestCount) {
            best = counters.GetItem(entry).region;
            bestCount = counters.GetItem(entry).count;
        }
    }
    return best;
}

} // namespace Ostrel
