// The outline's mask image.

#include "geometry/ImageLimits.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"

#include <cstdint>

namespace Ostrel {

COpenCvBiLevelImage* CRegionPointList::CreateMap() const
{
    CSingleLock lock = LockIfSynchronized();
    if (GetHeadPoint() == nullptr)
        return nullptr;
    RecalculateBoundingBox();
    const int x1 = GetBBX1();
    const int y1 = GetBBY1();
    // The extent is taken in 64 bits: a box from a damaged file may span more than an int.
    const std::int64_t width = std::int64_t(GetBBX2()) - x1 + 1;
    const std::int64_t height = std::int64_t(GetBBY2()) - y1 + 1;
    if (!IsImageSizeSane(width + 2, height + 2))
        return nullptr;
    // A margin of one pixel lets the flood fill from the corner reach around the outline.
    COpenCvBiLevelImage* image =
        COpenCvBiLevelImage::Create(int(width) + 2, int(height) + 2, RGBCOLOUR_BLACK);
    if (image == nullptr)
        return nullptr;
    const int dx = 1 - x1;
    const int dy = 1 - y1;
    const auto drawEdges = [&](bool black) {
        for (const CRegionPoint* p = GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
            const CRegionPoint* q = p->GetNextPoint(true);
            image->DrawLine(p->x + dx, p->y + dy, q->x + dx, q->y + dy, black, false);
        }
    };
    drawEdges(false);
    image->FloodFillFromCorner();
    drawEdges(true);
    image->TrimMargin(int(width), int(height));
    return image;
}

} // namespace Ostrel
