#include "view/LevelBands.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>

namespace Ostrel {

namespace {

// Edges one, two, three and more pixels wide.
constexpr int WIDTH_CLASSES = 4;

// Rectangles sorted by one worker.
constexpr std::size_t CHUNK_RECTS = 4096;

// The band of a row; rows above the scrolled area's origin lie in negative bands.
int BandOf(int row)
{
    return row >= 0 ? row / CBandedFrame::BAND_ROWS
                    : -((-row + CBandedFrame::BAND_ROWS - 1) / CBandedFrame::BAND_ROWS);
}

} // namespace

bool CLevelBands::Follows(const Key& key, const QRect& visible)
{
    const bool follows = key == m_LastKey && visible.intersects(m_LastVisible);
    m_LastKey = key;
    m_LastVisible = visible;
    return follows;
}

void CLevelBands::Reset(const Key& key, const QRect& area)
{
    m_Key = key;
    m_Area = area;
    m_Filled = false;
    m_Added.clear();
    m_Bins.rects.clear();
    m_Bins.bandStarts.clear();
    m_Lines.clear();
    m_Bins.firstBand = BandOf(area.top());
    m_BandCount = area.isEmpty() ? 0 : BandOf(area.bottom()) - m_Bins.firstBand + 1;
}

void CLevelBands::Add(const CZoomedOutlineCache::Strokes& strokes)
{
    m_Added.insert(m_Added.end(), strokes.rects.begin(), strokes.rects.end());
    m_Lines.insert(m_Lines.end(), strokes.lines.begin(), strokes.lines.end());
}

void CLevelBands::Finish()
{
    m_Filled = true;
    // A parallel counting sort: the image library's workers count the rectangles of their
    // chunks by bin (band and width), then write them to their places. One colour: the order
    // within a band changes no pixel. A band lists its edges one, two, three and more pixels
    // wide in turn, so that the fill's choice by width guesses right.
    const std::size_t bins = static_cast<std::size_t>(m_BandCount) * WIDTH_CLASSES;
    const int chunks = static_cast<int>((m_Added.size() + CHUNK_RECTS - 1) / CHUNK_RECTS);
    m_ChunkBins.assign(static_cast<std::size_t>(chunks) * bins, 0);
    const QRect area = m_Area;
    const int firstRow = m_Bins.firstBand * CBandedFrame::BAND_ROWS;
    // Calls place with each part of the chunk's rectangles, cut to the area and to its band,
    // and its bin. Rows from the first band's are never negative once cut to the area.
    const auto forEachPart = [&](int chunk, auto place) {
        const std::size_t first = static_cast<std::size_t>(chunk) * CHUNK_RECTS;
        const std::size_t last = std::min(first + CHUNK_RECTS, m_Added.size());
        std::uint32_t* counts = m_ChunkBins.data() + static_cast<std::size_t>(chunk) * bins;
        for (std::size_t i = first; i < last; ++i) {
            const QRect& rect = m_Added[i];
            const int x1 = std::max(rect.left(), area.left());
            const int x2 = std::min(rect.right(), area.right());
            const int y1 = std::max(rect.top(), area.top());
            const int y2 = std::min(rect.bottom(), area.bottom());
            if (x1 > x2 || y1 > y2)
                continue;
            const std::size_t width =
                static_cast<std::size_t>(std::min(x2 - x1, WIDTH_CLASSES - 1));
            const unsigned lastBand =
                static_cast<unsigned>(y2 - firstRow) / CBandedFrame::BAND_ROWS;
            for (unsigned band = static_cast<unsigned>(y1 - firstRow) / CBandedFrame::BAND_ROWS;
                 band <= lastBand; ++band) {
                const int top = firstRow + static_cast<int>(band) * CBandedFrame::BAND_ROWS;
                place(counts[std::size_t{band} * WIDTH_CLASSES + width],
                      CBandedFrame::Edges{x1, std::max(y1, top), x2,
                                          std::min(y2, top + CBandedFrame::BAND_ROWS - 1)});
            }
        }
    };
    cv::parallel_for_(cv::Range(0, chunks), [&](const cv::Range& range) {
        for (int chunk = range.start; chunk < range.end; ++chunk)
            forEachPart(chunk, [](std::uint32_t& count, const CBandedFrame::Edges&) { ++count; });
    });
    // Each chunk's count of a bin becomes where its rectangles of the bin start.
    m_Bins.bandStarts.resize(static_cast<std::size_t>(m_BandCount) + 1);
    std::uint32_t total = 0;
    for (std::size_t bin = 0; bin < bins; ++bin) {
        if (bin % WIDTH_CLASSES == 0)
            m_Bins.bandStarts[bin / WIDTH_CLASSES] = total;
        for (int chunk = 0; chunk < chunks; ++chunk) {
            std::uint32_t& count = m_ChunkBins[static_cast<std::size_t>(chunk) * bins + bin];
            const std::uint32_t start = total;
            total += count;
            count = start;
        }
    }
    m_Bins.bandStarts.back() = total;
    m_Bins.rects.resize(total);
    CBandedFrame::Edges* rects = m_Bins.rects.data();
    cv::parallel_for_(cv::Range(0, chunks), [&](const cv::Range& range) {
        for (int chunk = range.start; chunk < range.end; ++chunk)
            forEachPart(chunk, [rects](std::uint32_t& next, const CBandedFrame::Edges& part) {
                rects[next++] = part;
            });
    });
    m_Added.clear();
}

} // namespace Ostrel
