#include "view/LevelBands.h"

#include <algorithm>

namespace Ostrel {

namespace {

// The band of a row; rows above the scrolled area's origin lie in negative bands.
int BandOf(int row)
{
    return row >= 0 ? row / CBandedFrame::BAND_ROWS
                    : -((-row + CBandedFrame::BAND_ROWS - 1) / CBandedFrame::BAND_ROWS);
}

} // namespace

void CLevelBands::Reset(const Key& key, const QRect& area)
{
    m_Key = key;
    m_Area = area;
    m_Filled = false;
    m_Added.clear();
    m_Bins.rects.clear();
    m_Bins.bandStarts.clear();
    m_Lines.clear();
}

void CLevelBands::Add(const CZoomedOutlineCache::Strokes& strokes)
{
    for (const QRect& rect : strokes.rects) {
        const CBandedFrame::Edges cut{
            std::max(rect.left(), m_Area.left()), std::max(rect.top(), m_Area.top()),
            std::min(rect.right(), m_Area.right()), std::min(rect.bottom(), m_Area.bottom())};
        if (cut.x1 <= cut.x2 && cut.y1 <= cut.y2)
            m_Added.push_back(cut);
    }
    m_Lines.insert(m_Lines.end(), strokes.lines.begin(), strokes.lines.end());
}

void CLevelBands::Finish()
{
    m_Filled = true;
    if (m_Area.isEmpty())
        return;
    const int firstBand = BandOf(m_Area.top());
    const int bandCount = BandOf(m_Area.bottom()) - firstBand + 1;
    m_Bins.firstBand = firstBand;
    // Counted first, so that every band's rectangles lie together in drawing order.
    std::vector<std::uint32_t>& starts = m_Bins.bandStarts;
    starts.assign(static_cast<std::size_t>(bandCount) + 1, 0);
    for (const CBandedFrame::Edges& rect : m_Added)
        for (int band = BandOf(rect.y1); band <= BandOf(rect.y2); ++band)
            ++starts[static_cast<std::size_t>(band - firstBand) + 1];
    for (std::size_t band = 1; band < starts.size(); ++band)
        starts[band] += starts[band - 1];
    m_Bins.rects.resize(starts.back());
    std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
    for (const CBandedFrame::Edges& rect : m_Added)
        for (int band = BandOf(rect.y1); band <= BandOf(rect.y2); ++band) {
            const int top = band * CBandedFrame::BAND_ROWS;
            m_Bins.rects[next[static_cast<std::size_t>(band - firstBand)]++] = {
                rect.x1, std::max(rect.y1, top), rect.x2,
                std::min(rect.y2, top + CBandedFrame::BAND_ROWS - 1)};
        }
    // One colour: the order within a band changes no pixel. Edges of one width together let
    // the fill's choice by width guess right.
    for (std::size_t band = 0; band + 1 < starts.size(); ++band)
        std::sort(m_Bins.rects.begin() + starts[band], m_Bins.rects.begin() + starts[band + 1],
                  [](const CBandedFrame::Edges& a, const CBandedFrame::Edges& b) {
                      return std::min(a.x2 - a.x1, 3) < std::min(b.x2 - b.x1, 3);
                  });
    m_Added.clear();
}

} // namespace Ostrel
