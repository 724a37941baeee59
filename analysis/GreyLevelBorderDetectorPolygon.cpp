// The second half of the grey-level border detection: from the rated profiles to the border.

#include "analysis/GreyLevelBorderDetector.h"

#include "geometry/CreateRegionFromPixelMap.h"
#include "geometry/RegionMap.h"
#include "geometry/RegionPointList.h"
#include "imaging/ConnectedComponents.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace Ostrel {

namespace {

// Leaves only the four-connected page area of largest bounding box set (the earliest on a
// tie). False when the map's image or its components cannot be had.
bool KeepLargestPageArea(CRegionMap& map)
{
    std::unique_ptr<COpenCvBiLevelImage> image(map.CreateImage());
    if (image == nullptr)
        return false;
    CConnectedComponents components;
    if (!components.CreateFromImage(image.get(), true, true, 0, nullptr, nullptr))
        return false;
    const CConnectedComponent* largest = nullptr;
    for (int i = 0; i < components.GetCcCount(); ++i) {
        const CConnectedComponent* component = components.GetCC(i);
        if (largest == nullptr || component->GetArea() > largest->GetArea())
            largest = component;
    }
    // An empty map is left as it is and counts as success here; the caller turns it down later,
    // when the outline has fewer than three points.
    if (largest == nullptr)
        return true;
    map.SetAll(false);
    for (int i = 0; i < largest->GetRunCount(); ++i) {
        const CRun* run = largest->GetRun(i);
        for (int x = run->GetX1(); x <= run->GetX2(); ++x)
            map.SetValueDirect(x, run->GetY(), true);
    }
    return true;
}

} // namespace

// Starts from a map that is all page, lets the four profiles paint background in from their sides,
// and traces what remains. The layout is changed only on the paths that return true.
bool CGreyLevelBorderDetector::CreateBorderFromScannerBackground()
{
    const int imageWidth = m_Image->GetWidth();
    const int imageHeight = m_Image->GetHeight();
    auto outline = std::make_unique<CRegionPointList>();
    // A negative level skips the profiles and the working image: the border is the whole image
    // with inclusive corners, so 2000 by 3000 pixels end at (1999, 2999).
    if (m_BackgroundGreyLevel < 0) {
        outline->AddPoint(0, 0);
        outline->AddPoint(imageWidth - 1, 0);
        outline->AddPoint(imageWidth - 1, imageHeight - 1);
        outline->AddPoint(0, imageHeight - 1);
        m_Layout->SetBorder(outline.release());
        SetProgress(100);
        return true;
    }

    const int width = m_WorkingImage->GetWidth();
    const int height = m_WorkingImage->GetHeight();
    CRegionMap map;
    if (!map.Create(width, height, 0, 0))
        return false;
    map.SetAll(true);
    SetProgress(55);

    // No side paints more than this share of the map (plus the extra pixel at right and bottom).
    const int factor = std::max(m_MaxProfileValueFactor, 1);
    // A map 900 rows high and a factor of 4 give a limit of 225 rows. A factor of 0 or less counts
    // as 1, which keeps the division defined.
    m_TopProfile->PaintBackground(map, CIntrusionProfile::SIDE_TOP, height / factor);
    SetProgress(60);
    m_RightProfile->PaintBackground(map, CIntrusionProfile::SIDE_RIGHT, width / factor);
    SetProgress(65);
    m_BottomProfile->PaintBackground(map, CIntrusionProfile::SIDE_BOTTOM, height / factor);
    SetProgress(70);
    m_LeftProfile->PaintBackground(map, CIntrusionProfile::SIDE_LEFT, width / factor);
    SetProgress(75);

    if (!KeepLargestPageArea(map))
        return false;
    SetProgress(85);

    // True stands for page in this map. Each pass works on the result of the one before, so
    // swapping the valley and peak passes can change the outline.
    map.Smear(m_FinalValleyRemovalThreshold, CRegionMap::SMEAR_VERTICAL, true);
    map.Smear(m_FinalValleyRemovalThreshold, CRegionMap::SMEAR_HORIZONTAL, true);
    SetProgress(90);
    map.Smear(m_FinalPeakRemovalThreshold, CRegionMap::SMEAR_VERTICAL, false);
    map.Smear(m_FinalPeakRemovalThreshold, CRegionMap::SMEAR_HORIZONTAL, false);
    SetProgress(95);

    CCreateRegionFromPixelMap(&map, outline.get(), 0, 0).Run();
    outline->SimplifyPolygon();
    const int scale = m_ImageDownsamplingFactor;
    // Back to the coordinates of the full image: with a scale of 4 and a width of 1998, x = 500
    // becomes 2000 and is cut to 1997, the last column.
    for (CRegionPoint* point = outline->GetHeadPoint(); point != nullptr;
         point = point->GetNextPoint())
        point->SetXY(std::min(scale * point->GetX(), imageWidth - 1),
                     std::min(scale * point->GetY(), imageHeight - 1));
    // The points were moved one by one, not through the list, so its bounding box has to be marked
    // as outdated.
    outline->SetBBOutdated();
    SetProgress(99);
    RemoveExcursionTips(*outline);

    // No page area, or one too thin to enclose anything, is no border.
    if (outline->GetNoPoints() < 3)
        return false;
    m_Layout->SetBorder(outline.release());
    SetProgress(100);
    return true;
}

// Walks the points in threes and drops the middle one when its two neighbours share an x or a y:
// of (10, 10), (10, 40), (10, 12) the point (10, 40) goes.
void CGreyLevelBorderDetector::RemoveExcursionTips(CPointList& outline)
{
    CRegionPoint* point = outline.GetHeadPoint();
    while (point != nullptr) {
        CRegionPoint* next = point->GetNextPoint();
        if (next == nullptr)
            break;
        CRegionPoint* afterNext = next->GetNextPoint();
        if (afterNext != nullptr
            && (point->GetX() == afterNext->GetX() || point->GetY() == afterNext->GetY())) {
            outline.DeletePoint(next);
            point = afterNext->GetNextPoint();
        } else {
            point = next;
        }
    }
    // Deletions make new neighbours, which the simplification before this call could not see.
    outline.SimplifyPolygon();
}

} // namespace Ostrel
