#pragma once
// CLevelBands: the outlines of a level whose objects are all drawn in one colour and width, over
// a part of the view's scrolled area (zoomed page pixels plus margins), their rectangles sorted
// into bands of rows, kept between paints. A paint that shows only what the part holds, at the
// same zoom, margins, index generation, colour and width, draws them without finding, reading or
// sorting any object; a scroll within the part changes nothing here. GUI thread only.

#include "view/BandedFrame.h"
#include "view/ZoomedOutlineCache.h"

#include <QLine>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <span>
#include <vector>

namespace Ostrel {

class CLevelBands
{
public:
    struct Key
    {
        double zoomFactor;
        int marginX;
        int marginY;
        std::uint64_t generation;
        QRgb colour;
        int width;
        bool operator==(const Key&) const = default;
    };

    // Whether the bands hold the outlines of key over the part visible (scrolled area pixels).
    bool Holds(const Key& key, const QRect& visible) const
    {
        return m_Filled && key == m_Key && m_Area.contains(visible);
    }
    // Whether a paint of key's outlines over the part visible follows the last one noted (the
    // same key, a part that meets its part); notes the paint. Every paint is to be noted, also
    // those the bands hold.
    bool Follows(const Key& key, const QRect& visible);
    // Forgets everything and starts the outlines of key over area.
    void Reset(const Key& key, const QRect& area);
    // Adds an object's strokes after those added before; its rectangles are cut to the area at
    // Finish.
    void Add(const CZoomedOutlineCache::Strokes& strokes);
    // Sorts the rectangles added into bands; Holds answers from now on.
    void Finish();
    // How many times any level's bands were filled so far.
    static std::uint64_t GetFillingCount();

    // The part, colour and filling (telling one filling of any level's bands from every other)
    // of the outlines the bands hold.
    const QRect& GetArea() const { return m_Area; }
    QRgb GetColour() const { return m_Key.colour; }
    std::uint64_t GetFilling() const { return m_Filling; }
    // The rectangles by bands of the scrolled area's rows, and the slanted edges, in the order
    // added.
    const CBandedFrame::BinnedRects& GetRects() const { return m_Bins; }
    const std::vector<QLine>& GetLines() const { return m_Lines; }

    // For levels that one frame draws from their bands, given in the order they are drawn (each
    // over the one before, in opaque colours): keeps of each level only the pixels of its
    // rectangles that no later level's rectangles cover, as few rectangles again (edges that
    // touch or overlap become one), so that the frame writes each pixel once. The levels' lines
    // are left whole. Done again only when a level was filled anew since, or a level's later
    // levels differ from the last call's. False, culling nothing, while a level was not drawn
    // from its bands in a paint before: paints that keep filling them anew (jumps by whole
    // windows) would pay for culling each time.
    static bool Cull(std::span<CLevelBands* const> levels);
    // The rectangles as the last Cull that took this level in left them; all of them where no
    // Cull did since the level was filled.
    const CBandedFrame::BinnedRects& GetCulledRects() const
    {
        return m_CulledFor.empty() ? m_Bins : m_Culled;
    }

private:
    // Of the last paint Follows was asked about.
    Key m_LastKey{};
    QRect m_LastVisible;
    Key m_Key{};
    QRect m_Area;
    bool m_Filled = false;
    // Rectangles added since Reset.
    std::vector<QRect> m_Added;
    // The count of bands, from m_Bins.firstBand on.
    int m_BandCount = 0;
    // By chunk of m_Added and bin (band and width): the count of rectangles, then where they
    // start in m_Bins, while they are sorted.
    std::vector<std::uint32_t> m_ChunkBins;
    CBandedFrame::BinnedRects m_Bins;
    std::vector<QLine> m_Lines;
    // Tells one filling of any level's bands from every other.
    std::uint64_t m_Filling = 0;
    // Whether Cull was asked about this filling before.
    bool m_Drawn = false;
    // The fillings of this level and the levels after it that m_Culled was cut for; empty while
    // it was not.
    std::vector<std::uint64_t> m_CulledFor;
    CBandedFrame::BinnedRects m_Culled;
};

} // namespace Ostrel
