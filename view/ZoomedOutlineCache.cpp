#include "view/ZoomedOutlineCache.h"

#include "geometry/RegionPointList.h"
#include "layout/Region.h"
#include "platform/CriticalSection.h"

#include <algorithm>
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
    for (std::vector<Entry>& entries : m_Entries)
        entries.clear();
    m_Rects.clear();
    m_Lines.clear();
}

CZoomedOutlineCache::Entry* CZoomedOutlineCache::AddEntry(int level, int position)
{
    if (level < CRegion::TYPE_LAYOUT_REGION || level > CRegion::TYPE_GLYPH || position < 0)
        return nullptr;
    std::vector<Entry>& entries = m_Entries[level - 1];
    if (position >= static_cast<int>(entries.size()))
        entries.resize(static_cast<std::size_t>(position) + 1, Entry{0, -1, 0, 0, 0, 0});
    return &entries[static_cast<std::size_t>(position)];
}

bool CZoomedOutlineCache::NoteTemporary(Entry* entry, const CRegion* object)
{
    const bool temporary = object->IsTemporary();
    if (entry)
        entry->temporary = temporary ? 1 : 0;
    return temporary;
}

CZoomedOutlineCache::Strokes CZoomedOutlineCache::Map(Entry& entry, const CRegion* object,
                                                      int width)
{
    // A level drawn in another width maps the outline again; the old strokes stay unused.
    const auto firstRect = m_Rects.size();
    const auto firstLine = m_Lines.size();
    if (const CPointList* outline = object->GetCoords())
        MapOutline(outline, m_ZoomFactor, m_MarginX, m_MarginY, width, m_Rects, m_Lines);
    entry.width = width;
    entry.firstRect = static_cast<int>(firstRect);
    entry.rectCount = static_cast<int>(m_Rects.size() - firstRect);
    entry.firstLine = static_cast<int>(firstLine);
    entry.lineCount = static_cast<int>(m_Lines.size() - firstLine);
    return GetStrokes(entry);
}

void CZoomedOutlineCache::MapOutline(const CPointList* outline, double zoomFactor, int marginX,
                                     int marginY, int width, std::vector<QRect>& rects,
                                     std::vector<QLine>& lines)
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
    const auto add = [&](QPoint from, QPoint to) {
        if (from.x() == to.x() || from.y() == to.y())
            rects.emplace_back(QPoint(std::min(from.x(), to.x()) - width + 1,
                                      std::min(from.y(), to.y()) - width + 1),
                               QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
        else
            lines.emplace_back(from, to);
    };
    const QPoint first = map(head);
    QPoint previous = first;
    bool drawn = false;
    for (const CRegionPoint* point = head->GetNextPoint(); point; point = point->GetNextPoint()) {
        const QPoint mapped = map(point);
        if (mapped != previous) {
            add(previous, mapped);
            previous = mapped;
            drawn = true;
        }
    }
    if (previous != first || !drawn)
        add(previous, first);
}

} // namespace Ostrel
