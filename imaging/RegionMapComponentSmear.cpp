// The region map's smearing from one connected component towards another.

#include "geometry/RegionMap.h"
#include "imaging/ConnectedComponent.h"

#include <cmath>
#include <vector>

namespace Ostrel {

namespace {

// The pixel of a floating-point position: 0.5 added, truncated toward zero. False when it lies
// outside a map of that size (checked before the conversion, so no position overflows an int).
bool PixelOf(double x, double y, int width, int height, int& pixelX, int& pixelY)
{
    const double shiftedX = x + 0.5;
    const double shiftedY = y + 0.5;
    if (!(shiftedX > -1.0 && shiftedX < width && shiftedY > -1.0 && shiftedY < height))
        return false;
    pixelX = int(shiftedX);
    pixelY = int(shiftedY);
    return true;
}

struct Hit
{
    int x;
    int y;
    int k;
};

} // namespace

void CRegionMap::Smear(int maxDistance, const CConnectedComponent* from,
                       const CConnectedComponent* to)
{
    if (from == nullptr || to == nullptr || maxDistance <= 2)
        return;
    const double vx = double(to->GetCenterX()) - from->GetCenterX();
    const double vy = double(to->GetCenterY()) - from->GetCenterY();
    const double length = std::sqrt(vx * vx + vy * vy);
    // Coinciding centres give no direction; every probe would be outside the map.
    if (length == 0.0)
        return;
    const double dx = vx / length;
    const double dy = vy / length;

    std::vector<Hit> hits;
    for (int r = 0; r < from->GetRunCount(); ++r) {
        const CRun* run = from->GetRun(r);
        const int y = run->GetY();
        for (int x = run->GetX1(); x <= run->GetX2(); ++x) {
            for (int k = 2; k < maxDistance; ++k) {
                int px = 0;
                int py = 0;
                if (!PixelOf(x + (k + 1) * dx, y + (k + 1) * dy, m_Width, m_Height, px, py))
                    break;
                if (GetValueDirect(px, py)) {
                    hits.push_back({x, y, k});
                    break;
                }
            }
        }
    }

    for (const Hit& hit : hits) {
        double posX = hit.x;
        double posY = hit.y;
        int previousX = hit.x;
        int previousY = hit.y;
        for (int t = 0; t <= hit.k; ++t) {
            posX += dx;
            posY += dy;
            int px = 0;
            int py = 0;
            // The steps stay between two pixels of the map; the check only guards rounding.
            if (!PixelOf(posX, posY, m_Width, m_Height, px, py))
                break;
            SetValueDirect(px, py, true);
            if (px != previousX && py != previousY)
                SetValueDirect(previousX, py, true);
            previousX = px;
            previousY = py;
        }
    }
}

} // namespace Ostrel
