#include "geometry/SimpleIsothetic.h"

#include "geometry/PointList.h"
#include "geometry/RegionPoint.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace Ostrel {

namespace {

struct CCorner
{
    int x;
    int y;
};

// An edge from corner `from` to the next corner, both ends included.
struct CEdge
{
    int fixed; // the row of a horizontal edge, the column of a vertical one
    int low;
    int high;
    int index;
};

// The corners of the outline with repeated points and the middle points of straight runs left
// out; false for a slanted edge, a spike (an edge turning straight back) or fewer than four
// corners.
bool Corners(const CPointList& outline, std::vector<CCorner>& corners)
{
    std::vector<CCorner> points;
    for (const CRegionPoint* p = outline.GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
        if (points.empty() || points.back().x != p->x || points.back().y != p->y)
            points.push_back({p->x, p->y});
    }
    while (points.size() > 1 && points.back().x == points.front().x
           && points.back().y == points.front().y)
        points.pop_back();
    const std::size_t n = points.size();
    if (n < 4)
        return false;
    // Direction of the edge from point i: 0 right, 1 down, 2 left, 3 up.
    std::vector<int> direction(n);
    for (std::size_t i = 0; i < n; ++i) {
        const CCorner& a = points[i];
        const CCorner& b = points[(i + 1) % n];
        if (a.x != b.x && a.y != b.y)
            return false;
        direction[i] = a.y == b.y ? (b.x > a.x ? 0 : 2) : (b.y > a.y ? 1 : 3);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const int before = direction[(i + n - 1) % n];
        if (before == direction[i])
            continue; // the middle of a straight run
        if ((before + 2) % 4 == direction[i])
            return false;
        corners.push_back(points[i]);
    }
    return corners.size() >= 4;
}

// Whether two edges of one orientation on the same row or column share a pixel.
bool Overlap(std::vector<CEdge> edges)
{
    std::sort(edges.begin(), edges.end(), [](const CEdge& a, const CEdge& b) {
        return a.fixed != b.fixed ? a.fixed < b.fixed : a.low < b.low;
    });
    for (std::size_t i = 1; i < edges.size(); ++i) {
        if (edges[i].fixed == edges[i - 1].fixed && edges[i].low <= edges[i - 1].high)
            return true;
    }
    return false;
}

} // namespace

bool IsSimpleIsothetic(const CPointList& outline)
{
    std::vector<CCorner> corners;
    if (!Corners(outline, corners))
        return false;
    const int n = int(corners.size());
    // Corners alternate between the ends of horizontal and vertical edges.
    std::vector<CEdge> horizontal;
    std::vector<CEdge> vertical;
    for (int i = 0; i < n; ++i) {
        const CCorner& a = corners[std::size_t(i)];
        const CCorner& b = corners[std::size_t((i + 1) % n)];
        if (a.y == b.y)
            horizontal.push_back({a.y, std::min(a.x, b.x), std::max(a.x, b.x), i});
        else
            vertical.push_back({a.x, std::min(a.y, b.y), std::max(a.y, b.y), i});
    }
    if (Overlap(horizontal) || Overlap(vertical))
        return false;

    // A sweep from left to right: the horizontal edges that cover the column, by row, against
    // every vertical edge in it. Only the two edges joined to a vertical edge may meet it, at its
    // ends.
    std::vector<std::pair<int, const CEdge*>> starts;
    std::vector<std::pair<int, const CEdge*>> ends;
    for (const CEdge& edge : horizontal) {
        starts.emplace_back(edge.low, &edge);
        ends.emplace_back(edge.high, &edge);
    }
    const auto byColumn = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::sort(starts.begin(), starts.end(), byColumn);
    std::sort(ends.begin(), ends.end(), byColumn);
    std::sort(vertical.begin(), vertical.end(),
              [](const CEdge& a, const CEdge& b) { return a.fixed < b.fixed; });
    std::set<std::pair<int, int>> active; // (row, edge index)
    std::size_t s = 0;
    std::size_t e = 0;
    for (const CEdge& edge : vertical) {
        for (; s < starts.size() && starts[s].first <= edge.fixed; ++s)
            active.insert({starts[s].second->fixed, starts[s].second->index});
        for (; e < ends.size() && ends[e].first < edge.fixed; ++e)
            active.erase({ends[e].second->fixed, ends[e].second->index});
        const int before = (edge.index + n - 1) % n;
        const int after = (edge.index + 1) % n;
        for (auto hit = active.lower_bound({edge.low, -1});
             hit != active.end() && hit->first <= edge.high; ++hit) {
            if (hit->second != before && hit->second != after)
                return false;
        }
    }
    return true;
}

} // namespace Ostrel
