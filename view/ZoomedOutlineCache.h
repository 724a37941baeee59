#pragma once
// CZoomedOutlineCache: the outlines of layout objects as segments in zoomed page pixels (the
// view's scrolled area: page point times zoom plus margin), kept between paints so that a repaint
// at the same zoom maps no point again and reads no object's point chain. An outline is mapped on
// its first request; everything is forgotten when the zoom, the margins or the generation of the
// layout's index change. GUI thread only; objects are borrowed and never dereferenced once
// cached.

#include <QLine>

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace Ostrel {

class CPointList;
class CRegion;

class CZoomedOutlineCache
{
public:
    // Starts a paint: forgets the cached outlines when any argument differs from the last call's.
    void Prepare(double zoomFactor, int marginX, int marginY, std::uint64_t generation);
    // The object's closed outline as segments; empty without points. Valid until the next call.
    std::span<const QLine> Get(const CRegion* object);

    // The closed outline as segments at the zoom and margins given: consecutive points that land
    // on one pixel merge; a single pixel is one segment from it to itself.
    static void MapOutline(const CPointList* outline, double zoomFactor, int marginX, int marginY,
                           std::vector<QLine>& segments);

private:
    struct Range
    {
        int first;
        int count;
    };

    double m_ZoomFactor = 0.0;
    int m_MarginX = 0;
    int m_MarginY = 0;
    std::uint64_t m_Generation = 0;
    std::unordered_map<const CRegion*, Range> m_Ranges;
    std::vector<QLine> m_Segments;
};

} // namespace Ostrel
