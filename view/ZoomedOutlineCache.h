#pragma once
// CZoomedOutlineCache: the outlines of layout objects as strokes in zoomed page pixels (the
// view's scrolled area: page point times zoom plus margin), kept between paints so that a repaint
// at the same zoom maps no point again and reads no object's point chain. An outline is mapped on
// its first request; everything is forgotten when the zoom, the margins or the generation of the
// layout's index change. Outlines are kept by the object's level and its position in the index,
// which the generation keeps valid. GUI thread only; objects are borrowed and never dereferenced
// once cached.

#include <QLine>
#include <QRect>

#include <cstdint>
#include <span>
#include <vector>

namespace Ostrel {

class CPointList;
class CRegion;

class CZoomedOutlineCache
{
public:
    // A closed outline drawn width pixels wide: its axis-parallel edges as the rectangles they
    // cover (the one-pixel line and the width - 1 lines above and to the left of it, end points
    // included), its slanted edges as one-pixel lines to be drawn width times, each pass shifted
    // one pixel up and to the left.
    struct Strokes
    {
        std::span<const QRect> rects;
        std::span<const QLine> lines;
        // Where rects start among the cache's rectangles (GetRects), so that a paint can keep
        // the place instead of a copy; -1 for strokes the cache does not hold.
        int rectIndex = -1;
    };

    // Starts a paint: forgets the cached outlines when any argument differs from the last call's.
    void Prepare(double zoomFactor, int marginX, int marginY, std::uint64_t generation);
    // The outline of object, found at position of its level (CRegion::TYPE_LAYOUT_REGION to
    // TYPE_GLYPH) in the index, at the width; empty without points. Valid until the next call.
    Strokes Get(int level, int position, const CRegion* object, int width);

    // The count rectangles from first of those Get returned (rectIndex), valid until the next
    // Get or Prepare.
    std::span<const QRect> GetRects(int first, int count) const
    {
        return {m_Rects.data() + first, static_cast<std::size_t>(count)};
    }

    // Whether the object at position of its level is one of the layout's temporary holders,
    // noted on the first question, so that a repaint need not read the object.
    bool IsTemporary(int level, int position, const CRegion* object);

    // Appends the strokes of the outline at the zoom, margins and width given. Consecutive
    // points that land on one pixel merge; a single pixel is a stroke from it to itself.
    static void MapOutline(const CPointList* outline, double zoomFactor, int marginX, int marginY,
                           int width, std::vector<QRect>& rects, std::vector<QLine>& lines);

private:
    struct Entry;
    // The entry of position in level (created unmapped); null for a level out of range.
    Entry* GetEntry(int level, int position);
    Entry* AddEntry(int level, int position);
    Strokes GetStrokes(const Entry& entry) const;
    Strokes Map(Entry& entry, const CRegion* object, int width);
    static bool NoteTemporary(Entry* entry, const CRegion* object);

    struct Entry
    {
        // 0 while the outline is not mapped.
        int width;
        // -1 while not asked.
        int temporary;
        int firstRect;
        int rectCount;
        int firstLine;
        int lineCount;
    };

    double m_ZoomFactor = 0.0;
    int m_MarginX = 0;
    int m_MarginY = 0;
    std::uint64_t m_Generation = 0;
    // By level - 1 and position.
    std::vector<Entry> m_Entries[4];
    std::vector<QRect> m_Rects;
    std::vector<QLine> m_Lines;
};

inline CZoomedOutlineCache::Strokes CZoomedOutlineCache::GetStrokes(const Entry& entry) const
{
    return {{m_Rects.data() + entry.firstRect, static_cast<std::size_t>(entry.rectCount)},
            {m_Lines.data() + entry.firstLine, static_cast<std::size_t>(entry.lineCount)},
            entry.firstRect};
}

inline CZoomedOutlineCache::Strokes CZoomedOutlineCache::Get(int level, int position,
                                                             const CRegion* object, int width)
{
    Entry* entry = GetEntry(level, position);
    if (!entry)
        return {};
    return entry->width == width ? GetStrokes(*entry) : Map(*entry, object, width);
}

inline bool CZoomedOutlineCache::IsTemporary(int level, int position, const CRegion* object)
{
    Entry* entry = GetEntry(level, position);
    return entry && entry->temporary >= 0 ? entry->temporary == 1 : NoteTemporary(entry, object);
}

// Asked twice for every object of every paint: the common case stays inline.
inline CZoomedOutlineCache::Entry* CZoomedOutlineCache::GetEntry(int level, int position)
{
    const unsigned index = static_cast<unsigned>(level - 1);
    if (index < 4 && static_cast<unsigned>(position) < m_Entries[index].size())
        return &m_Entries[index][static_cast<std::size_t>(position)];
    return AddEntry(level, position);
}

} // namespace Ostrel
