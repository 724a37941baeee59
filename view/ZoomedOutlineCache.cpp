#include "view/ZoomedOutlineCache.h"

#include "geometry/RegionPointList.h"
#include "layout/Region.h"
#include "platform/CriticalSection.h"

#include <mutex>
#include <optional>

namespace Ostrel {

void CZoomedOutlineCache::Prepare(double zoomFactor, int marginX, int marginY,
                                  std::uint64_t generation)
{
    if (zoomFactor == m_ZoomFactor && marginX == m_MarginX && marginY == m_MarginY
        && generation == m_Generation)
        return;
    m_ZoomFactor = zoomFactor;
    m_MarginX = marginX;
    m_MarginY = marginY;
    m_Generation = generation;
    m_Ranges.clear();
    m_Segments.clear();
}

std::span<const QLine> CZoomedOutlineCache::Get(const CRegion* object)
{
    auto [found, added] = m_Ranges.try_emplace(object, Range{0, 0});
    if (added) {
        const auto first = m_Segments.size();
        if (const CPointList* outline = object->GetCoords())
            MapOutline(outline, m_ZoomFactor, m_MarginX, m_MarginY, m_Segments);
        found->second = {static_cast<int>(first), static_cast<int>(m_Segments.size() - first)};
    }
    return {m_Segments.data() + found->second.first, static_cast<std::size_t>(found->second.count)};
}

void CZoomedOutlineCache::MapOutline(const CPointList* outline, double zoomFactor, int marginX,
                                     int marginY, std::vector<QLine>& segments)
{
    std::optional<std::lock_guard<CCriticalSection>> guard;
    if (outline->IsSynchronized() && outline->GetCriticalSection())
        guard.emplace(*outline->GetCriticalSection());
    const CRegionPoint* head = outline->GetHeadPoint();
    if (!head)
        return;
    const auto map = [=](const CRegionPoint* point) {
        return QPoint(static_cast<int>((point->GetX() + 0.5) * zoomFactor) + marginX,
                      static_cast<int>((point->GetY() + 0.5) * zoomFactor) + marginY);
    };
    const QPoint first = map(head);
    QPoint previous = first;
    bool drawn = false;
    for (const CRegionPoint* point = head->GetNextPoint(); point; point = point->GetNextPoint()) {
        const QPoint mapped = map(point);
        if (mapped != previous) {
            segments.emplace_back(previous, mapped);
            previous = mapped;
            drawn = true;
        }
    }
    if (previous != first || !drawn)
        segments.emplace_back(previous, first);
}

} // namespace Ostrel
