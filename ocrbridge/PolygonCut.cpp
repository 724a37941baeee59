#include "ocrbridge/PolygonCut.h"

#include "geometry/RegionPointList.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace Ostrel {

namespace {

struct Point64
{
    std::int64_t x;
    std::int64_t y;
};

// a * b / c rounded to the nearest whole number; c is not 0. The product of two page distances
// may not fit in 64 bits.
std::int64_t MulDivRounded(std::int64_t a, std::int64_t b, std::int64_t c)
{
    __int128 numerator = __int128(a) * b;
    __int128 divisor = c;
    if (divisor < 0) {
        numerator = -numerator;
        divisor = -divisor;
    }
    const __int128 half = divisor / 2;
    return std::int64_t(numerator >= 0 ? (numerator + half) / divisor
                                       : -((-numerator + half) / divisor));
}

// One side of a rectangle: the points whose coordinate along the axis is at least (or at most)
// the bound lie inside.
struct Side
{
    bool alongX;
    std::int64_t bound;
    bool atLeast;

    bool Keeps(const Point64& p) const
    {
        const std::int64_t value = alongX ? p.x : p.y;
        return atLeast ? value >= bound : value <= bound;
    }
    // Where the edge from p to q crosses the side's line; p and q lie on different sides of it.
    Point64 Crossing(const Point64& p, const Point64& q) const
    {
        if (alongX)
            return {bound, p.y + MulDivRounded(q.y - p.y, bound - p.x, q.x - p.x)};
        return {p.x + MulDivRounded(q.x - p.x, bound - p.y, q.y - p.y), bound};
    }
};

std::vector<Point64> CutPoints(std::vector<Point64> points, std::int64_t left, std::int64_t top,
                               std::int64_t right, std::int64_t bottom)
{
    const Side sides[] = {
        {true, left, true}, {true, right, false}, {false, top, true}, {false, bottom, false}};
    for (const Side& side : sides) {
        std::vector<Point64> kept;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point64& previous = points[(i + points.size() - 1) % points.size()];
            const Point64& current = points[i];
            if (side.Keeps(current) != side.Keeps(previous))
                kept.push_back(side.Crossing(previous, current));
            if (side.Keeps(current))
                kept.push_back(current);
        }
        points = std::move(kept);
    }
    return points;
}

} // namespace

void CutPolygonToRectangle(const CRegionPointList& polygon, std::int64_t left, std::int64_t top,
                           std::int64_t right, std::int64_t bottom, CRegionPointList& cut)
{
    std::vector<Point64> points;
    for (const CRegionPoint* p = polygon.GetHeadPoint(); p != nullptr; p = p->GetNextPoint())
        points.push_back({p->x, p->y});
    for (const Point64& p : CutPoints(std::move(points), left, top, right, bottom))
        cut.AddPoint(int(p.x), int(p.y));
}

} // namespace Ostrel
