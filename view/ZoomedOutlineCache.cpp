/*
 * Maps closed outlines to strokes and appends them to two arrays shared by all entries, one of
 * rectangles and one of lines. An entry stores only where its strokes start and how many there
 * are. Prepare has to come first in a paint, because Map uses the zoom and margins it stored. Get
 * then calls Map when the entry's width differs from the one asked. A later Map can move the
 * arrays and so invalidate earlier spans, while start indexes hold until Prepare empties them.
 */
#include "view/ZoomedOutlineCache.h"

#include "geometry/RegionPointList.h"
#include "layout/Region.h"
#include "platform/CriticalSection.h"
#include "view/ClientCoordinates.h"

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
    // Entries hold indexes into both stroke arrays, so they are emptied together with them; a
    // surviving entry would name strokes that are gone.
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
    // Position 5 in an empty level creates six unmapped entries. Growing can move the level's
    // entries, so Entry pointers taken earlier may dangle.
    if (position >= static_cast<int>(entries.size()))
        entries.resize(static_cast<std::size_t>(position) + 1, Entry{0, -1, 0, 0, 0, 0});
    return &entries[static_cast<std::size_t>(position)];
}

bool CZoomedOutlineCache::NoteTemporary(Entry* entry, const CRegion* object)
{
    const bool temporary = object->IsTemporary();
    // Without an entry the answer is not kept, and the next question reads the object again.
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
    // Set even when no stroke was added, so an object without points is not read again at this
    // width.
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
    // Held until the function returns, since the walk follows the chain's links to its end.
    if (outline->IsSynchronized() && outline->GetCriticalSection())
        guard.emplace(*outline->GetCriticalSection());
    const CRegionPoint* head = outline->GetHeadPoint();
    if (!head)
        return;
    // Points and their zoomed positions: an edge reaching beyond the client bound is cut there.
    struct Mapped
    {
        QPointF zoomed;
        QPoint client;
    };
    const auto client = [=](QPointF zoomed) {
        return QPoint(ClientCoordinate(zoomed.x()) + marginX,
                      ClientCoordinate(zoomed.y()) + marginY);
    };
    const auto map = [=](const CRegionPoint* point) {
        // Adding 0.5 scales the pixel's centre: at zoom 2, coordinate 10 becomes 21, before
        // ClientCoordinate and the margin.
        const QPointF zoomed((point->GetX() + 0.5) * zoomFactor,
                             (point->GetY() + 0.5) * zoomFactor);
        return Mapped{zoomed, client(zoomed)};
    };
    const auto add = [&](const Mapped& from, const Mapped& to) {
        const QPoint a = from.client;
        const QPoint b = to.client;
        if (a.x() == b.x() || a.y() == b.y()) {
            // QRect includes both corners: at width 3, an edge from (10, 20) to (30, 20) covers
            // (8, 18) to (30, 20), three rows high.
            rects.emplace_back(
                QPoint(std::min(a.x(), b.x()) - width + 1, std::min(a.y(), b.y()) - width + 1),
                QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
        } else if (IsWithinClientBound(from.zoomed) && IsWithinClientBound(to.zoomed)) {
            lines.emplace_back(a, b);
        } else {
            QPointF start = from.zoomed;
            QPointF end = to.zoomed;
            if (ClipToClientBound(start, end))
                lines.emplace_back(client(start), client(end));
        }
    };
    const Mapped first = map(head);
    Mapped previous = first;
    bool drawn = false;
    for (const CRegionPoint* point = head->GetNextPoint(); point; point = point->GetNextPoint()) {
        const Mapped mapped = map(point);
        if (mapped.client != previous.client) {
            add(previous, mapped);
            previous = mapped;
            drawn = true;
        }
    }
    // Closes the outline unless the last kept point is already on the first pixel. If all points
    // merged, drawn is still false and the edge from first to itself becomes a rectangle, 1 by 1
    // at width 1.
    if (previous.client != first.client || !drawn)
        add(previous, first);
}

} // namespace Ostrel
