/*
 * Answers where an arrow of the reading-order graph enters or leaves an element. Both public calls
 * go through GetPoint, which remembers its answers separately for entry and exit and sends groups
 * to GetGroupPoint and references to GetRegionCentre. GetGroupPoint calls GetPoint again for its
 * members, so nested groups are resolved from the inside out.
 */
#include "view/ReadingOrderPositions.h"

#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"

namespace Ostrel {

namespace {

QPoint CentreOf(const CRegion* region)
{
    const CPointList* outline = region ? region->GetCoords() : nullptr;
    if (!outline || outline->GetNoPoints() == 0)
        return {0, 0};
    return {outline->GetCenterX(), outline->GetCenterY()};
}

} // namespace

CReadingOrderPositions::CReadingOrderPositions(CDocumentLayout* layout) : m_Layout(layout) {}

std::optional<QPoint> CReadingOrderPositions::GetEntryPoint(CReadingOrderElement* element)
{
    return GetPoint(element, false);
}

std::optional<QPoint> CReadingOrderPositions::GetExitPoint(CReadingOrderElement* element)
{
    return GetPoint(element, true);
}

std::optional<QPoint> CReadingOrderPositions::GetPoint(CReadingOrderElement* element, bool exit)
{
    auto& known = m_Points[exit ? 1 : 0];
    if (const auto found = known.find(element); found != known.end())
        return found->second;
    // An empty answer is remembered too, so a group without a position is not walked again. The
    // store comes after the recursion, which adds entries to the same map.
    std::optional<QPoint> point;
    if (element->GetType() == CReadingOrderElement::TYPE_GROUP)
        point = GetGroupPoint(static_cast<CReadingOrderGroup*>(element), exit);
    else
        point = GetRegionCentre(element->GetId());
    known.emplace(element, point);
    return point;
}

std::optional<QPoint> CReadingOrderPositions::GetGroupPoint(CReadingOrderGroup* group, bool exit)
{
    const int size = group->GetSize();
    if (group->IsSorted()) {
        // The exit search runs backwards: when the last member is an empty group, the one before
        // it gives the point.
        for (int i = 0; i < size; ++i)
            if (std::optional<QPoint> point =
                    GetPoint(group->GetElement(exit ? size - 1 - i : i), exit))
                return point;
        return std::nullopt;
    }
    // Members at (100, 200) and (300, 400) sum to (400, 600) and give (200, 300). The sums are
    // wider than int so that thousands of coordinates fit.
    long long sumX = 0;
    long long sumY = 0;
    int count = 0;
    for (int i = 0; i < size; ++i)
        if (std::optional<QPoint> point = GetPoint(group->GetElement(i), exit)) {
            sumX += point->x();
            sumY += point->y();
            ++count;
        }
    if (count == 0 || (sumX == 0 && sumY == 0))
        return std::nullopt;
    return QPoint(static_cast<int>(sumX / count), static_cast<int>(sumY / count));
}

QPoint CReadingOrderPositions::GetRegionCentre(const QString& id)
{
    // A flag and not an empty hash marks the fill as done, so a layout without regions is not
    // scanned at each request.
    if (!m_CentresFilled) {
        m_CentresFilled = true;
        for (int i = 0; i < m_Layout->GetRegionCount(); ++i) {
            CLayoutRegion* region = m_Layout->GetRegion(i);
            // QHash::insert replaces an existing entry; the test keeps the first region of a
            // repeated id.
            if (!m_Centres.contains(region->GetId()))
                m_Centres.insert(region->GetId(), CentreOf(region));
        }
    }
    if (const auto found = m_Centres.constFind(id); found != m_Centres.constEnd())
        return *found;
    // A table cell is referenced like any region but lies inside its table.
    const QPoint centre =
        CentreOf(m_Layout->FindRegionOrNested(CRegion::TYPE_LAYOUT_REGION, CUniString(id)));
    // Stored even when nothing was found, so an unknown id costs one search.
    m_Centres.insert(id, centre);
    return centre;
}

} // namespace Ostrel
