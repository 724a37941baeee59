#pragma once
// RegionFreq: one counter of the vote that decides which object a polyline drawn by the user
// belongs to, and the vote itself.

#include "foundation/ExtraArray.h"
#include "foundation/ExtraMath.h"
#include "geometry/RegionPoint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <memory>
#include <vector>

namespace Ostrel {

struct RegionFreq
{
    int region = -1;
    int count = 0;
};

// Segments longer than this are voted along at this many evenly spread positions instead of
// every pixel: a cut across an object whose points reach the ends of the int range would list
// billions of them.
constexpr std::int64_t MAX_VOTE_POSITIONS = std::int64_t(1) << 20;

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
    const auto tally = [&](int x, int y) {
        const int index = vote(x, y);
        if (index < 0)
            return;
        int entry = 0;
        while (entry < counters.GetNoItems() && counters.GetItem(entry).region != index)
            ++entry;
        if (entry < counters.GetNoItems())
            ++counters.GetItem(entry).count;
        else
            counters.AddItem(RegionFreq{index, 1});
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const CRegionPoint& from = points[i];
        const CRegionPoint& to = points[i + 1];
        const std::int64_t dx = std::int64_t(to.GetX()) - from.GetX();
        const std::int64_t dy = std::int64_t(to.GetY()) - from.GetY();
        if (std::max(std::llabs(dx), std::llabs(dy)) > MAX_VOTE_POSITIONS) {
            for (std::int64_t k = 0; k <= MAX_VOTE_POSITIONS; ++k) {
                const double t = double(k) / double(MAX_VOTE_POSITIONS);
                tally(static_cast<int>(std::llround(from.GetX() + t * double(dx))),
                      static_cast<int>(std::llround(from.GetY() + t * double(dy))));
            }
            continue;
        }
        const std::unique_ptr<std::list<Point>> pixels(
            CExtraMath::GetPointsOfLine(from.GetX(), from.GetY(), to.GetX(), to.GetY()));
        for (const Point& pixel : *pixels)
            tally(pixel.x, pixel.y);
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
