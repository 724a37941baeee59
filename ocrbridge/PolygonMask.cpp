#include "ocrbridge/PolygonMask.h"

#include "geometry/ImageLimits.h"
#include "geometry/RegionPointList.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace Ostrel {

namespace {

constexpr std::uint8_t OPEN = 0;
constexpr std::uint8_t EDGE = 1;
constexpr std::uint8_t OUTSIDE = 2;

// A plane of cells with a free margin of one cell around the mask.
struct Plane
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> cells;

    std::uint8_t& At(int x, int y)
    {
        return cells[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

// Marks the line's cells: a four-connected line, drawn from its left end, each step going along
// the longer axis while the error allows and sideways otherwise, so that both ends are cells of it
// and neighbouring cells always share a side.
void DrawEdge(Plane& plane, int x1, int y1, int x2, int y2)
{
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int longer = x2 - x1;
    int shorter = std::abs(y2 - y1);
    int alongX = 1, alongY = 0;
    int acrossX = 0, acrossY = y2 < y1 ? -1 : 1;
    if (shorter > longer) {
        std::swap(longer, shorter);
        std::swap(alongX, acrossX);
        std::swap(alongY, acrossY);
    }
    int x = x1;
    int y = y1;
    long long error = 0;
    for (int n = longer + shorter + 1; n > 0; --n) {
        plane.At(x, y) = EDGE;
        if (error < 0) {
            error += 2LL * longer;
            x += acrossX;
            y += acrossY;
        } else {
            error -= 2LL * shorter;
            x += alongX;
            y += alongY;
        }
    }
}

// Marks every open cell that the corner reaches through sides of open cells.
void FillOutsideFromCorner(Plane& plane)
{
    std::vector<std::uint32_t> pending{0};
    plane.cells[0] = OUTSIDE;
    const auto visit = [&](int x, int y) {
        std::uint8_t& cell = plane.At(x, y);
        if (cell == OPEN) {
            cell = OUTSIDE;
            pending.push_back(std::uint32_t(y) * std::uint32_t(plane.width) + std::uint32_t(x));
        }
    };
    while (!pending.empty()) {
        const std::uint32_t index = pending.back();
        pending.pop_back();
        const int x = int(index % std::uint32_t(plane.width));
        const int y = int(index / std::uint32_t(plane.width));
        if (x > 0)
            visit(x - 1, y);
        if (x + 1 < plane.width)
            visit(x + 1, y);
        if (y > 0)
            visit(x, y - 1);
        if (y + 1 < plane.height)
            visit(x, y + 1);
    }
}

} // namespace

bool MakePolygonMask(const CRegionPointList& polygon, PolygonMask& mask)
{
    if (polygon.GetHeadPoint() == nullptr)
        return false;
    polygon.RecalculateBoundingBox();
    const int left = polygon.GetBBX1();
    const int top = polygon.GetBBY1();
    // Taken in 64 bits: a box from a damaged file may span more than an int.
    const std::int64_t width = std::int64_t(polygon.GetBBX2()) - left + 1;
    const std::int64_t height = std::int64_t(polygon.GetBBY2()) - top + 1;
    if (!IsImageSizeSane(width + 2, height + 2))
        return false;
    try {
        // The margin lets the outside reach around the whole polygon from the corner.
        Plane plane{int(width) + 2, int(height) + 2, {}};
        plane.cells.assign(std::size_t(plane.width) * std::size_t(plane.height), OPEN);
        for (const CRegionPoint* p = polygon.GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
            const CRegionPoint* q = p->GetNextPoint(true);
            DrawEdge(plane, p->x - left + 1, p->y - top + 1, q->x - left + 1, q->y - top + 1);
        }
        FillOutsideFromCorner(plane);
        mask.left = left;
        mask.top = top;
        mask.width = int(width);
        mask.height = int(height);
        mask.inside.assign(std::size_t(width) * std::size_t(height), 0);
        for (int y = 0; y < mask.height; ++y) {
            for (int x = 0; x < mask.width; ++x)
                mask.inside[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                    plane.At(x + 1, y + 1) != OUTSIDE;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace Ostrel
