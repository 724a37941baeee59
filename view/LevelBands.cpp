#include "view/LevelBands.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <array>
#include <bit>

namespace Ostrel {

namespace {

// Counts the fillings of all levels' bands (GUI thread only).
std::uint64_t g_Fillings = 0;

// Edges one, two, three and more pixels wide.
constexpr int WIDTH_CLASSES = 4;

// Rectangles sorted by one worker.
constexpr std::size_t CHUNK_RECTS = 4096;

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
    m_CulledFor.clear();
    m_Drawn = false;
    m_Added.clear();
    m_Bins.rects.clear();
    m_Bins.bandStarts.clear();
    m_Lines.clear();
    m_Bins.firstBand = CBandedFrame::BandOf(area.top());
    m_BandCount = area.isEmpty() ? 0 : CBandedFrame::BandOf(area.bottom()) - m_Bins.firstBand + 1;
}

void CLevelBands::Add(const CZoomedOutlineCache::Strokes& strokes)
{
    m_Added.insert(m_Added.end(), strokes.rects.begin(), strokes.rects.end());
    m_Lines.insert(m_Lines.end(), strokes.lines.begin(), strokes.lines.end());
}

std::uint64_t CLevelBands::GetFillingCount()
{
    return g_Fillings;
}

void CLevelBands::Finish()
{
    m_Filled = true;
    m_Filling = ++g_Fillings;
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

namespace {

// Pixels of a band's rows, one bit a pixel, from a left column to a right one.
class CBandPixels
{
public:
    void Start(int left, int right)
    {
        m_Left = left;
        m_Last = right - left;
        m_Words = static_cast<std::size_t>(m_Last / 64 + 1);
        m_Bits.assign(m_Words * CBandedFrame::BAND_ROWS, 0);
    }
    void Clear() { std::fill(m_Bits.begin(), m_Bits.end(), 0); }

    // Sets the pixels of rows y1 to y2 (of the band) and columns x1 to x2, and in fresh those
    // of them that were not set before.
    void Take(int y1, int y2, int x1, int x2, CBandPixels& fresh)
    {
        const int first = x1 - m_Left;
        const int last = x2 - m_Left;
        for (int word = first / 64; word <= last / 64; ++word) {
            const int from = std::max(first, word * 64) - word * 64;
            const int to = std::min(last, word * 64 + 63) - word * 64;
            const std::uint64_t mask =
                (~std::uint64_t{0} >> (63 - to)) & (~std::uint64_t{0} << from);
            std::uint64_t* bits = Row(y1) + word;
            std::uint64_t* freshBits = fresh.Row(y1) + word;
            for (int y = y1; y <= y2; ++y, bits += m_Words, freshBits += m_Words) {
                *freshBits |= mask & ~*bits;
                *bits |= mask;
            }
        }
    }
    // Calls run(x1, x2) with each run of set pixels of row, left to right.
    template <typename Run>
    void ForEachSet(int row, Run run) const
    {
        const std::uint64_t* bits = m_Bits.data() + static_cast<std::size_t>(row) * m_Words;
        for (int x = Next(bits, 0, m_Last, true); x <= m_Last;) {
            const int end = Next(bits, x, m_Last, false);
            run(x + m_Left, end - 1 + m_Left);
            x = end > m_Last ? end : Next(bits, end, m_Last, true);
        }
    }

private:
    std::uint64_t* Row(int row) { return m_Bits.data() + static_cast<std::size_t>(row) * m_Words; }
    // The first column from x to last whose bit is set or not; last + 1 if none.
    static int Next(const std::uint64_t* bits, int x, int last, bool set)
    {
        const std::uint64_t flip = set ? 0 : ~std::uint64_t{0};
        int word = x / 64;
        std::uint64_t rest = (bits[word] ^ flip) & (~std::uint64_t{0} << (x % 64));
        while (rest == 0) {
            if (++word > last / 64)
                return last + 1;
            rest = bits[word] ^ flip;
        }
        return std::min(word * 64 + std::countr_zero(rest), last + 1);
    }

    int m_Left = 0;
    int m_Last = -1;
    std::size_t m_Words = 0;
    std::vector<std::uint64_t> m_Bits;
};

} // namespace

bool CLevelBands::Cull(std::span<CLevelBands* const> levels)
{
    bool drawn = true;
    for (CLevelBands* level : levels) {
        drawn = drawn && level->m_Drawn;
        level->m_Drawn = true;
    }
    if (!drawn)
        return false;
    // Each level's pixels depend on its own filling and those of the levels drawn after it.
    const auto culledFor = [levels](std::size_t i, const std::vector<std::uint64_t>& fillings) {
        if (fillings.size() != levels.size() - i)
            return false;
        for (std::size_t j = i; j < levels.size(); ++j)
            if (fillings[j - i] != levels[j]->m_Filling)
                return false;
        return true;
    };
    bool current = true;
    for (std::size_t i = 0; i < levels.size() && current; ++i)
        current = levels[i]->m_Filled && culledFor(i, levels[i]->m_CulledFor);
    if (current)
        return true;
    int left = 0;
    int right = -1;
    int firstBand = 0;
    int endBand = 0;
    bool any = false;
    for (const CLevelBands* level : levels) {
        if (!level->m_Filled || level->m_BandCount == 0)
            continue;
        const int levelEnd = level->m_Bins.firstBand + level->m_BandCount;
        left = any ? std::min(left, level->m_Area.left()) : level->m_Area.left();
        right = any ? std::max(right, level->m_Area.right()) : level->m_Area.right();
        firstBand = any ? std::min(firstBand, level->m_Bins.firstBand) : level->m_Bins.firstBand;
        endBand = any ? std::max(endBand, levelEnd) : levelEnd;
        any = true;
    }
    for (CLevelBands* level : levels) {
        level->m_Culled.firstBand = level->m_Bins.firstBand;
        level->m_Culled.bandStarts.assign(level->m_Bins.bandStarts.size(), 0);
        level->m_Culled.rects.clear();
    }
    // What the levels drawn later cover, and what is left to the level at hand.
    CBandPixels covered;
    CBandPixels own;
    if (any) {
        covered.Start(left, right);
        own.Start(left, right);
    }
    // A band's rectangles by width, listed as Finish lists them.
    std::array<std::vector<CBandedFrame::Edges>, WIDTH_CLASSES> widths;
    // The rectangles that the row above ended with, and those of this row.
    struct Open
    {
        int x1, x2, top;
    };
    std::vector<Open> open;
    std::vector<Open> next;
    const auto close = [&widths](const Open& piece, int bottom) {
        widths[static_cast<std::size_t>(std::min(piece.x2 - piece.x1, WIDTH_CLASSES - 1))]
            .push_back({piece.x1, piece.top, piece.x2, bottom});
    };
    for (int band = firstBand; band < endBand; ++band) {
        covered.Clear();
        const int top = band * CBandedFrame::BAND_ROWS;
        // From the level drawn last down: what it covers hides the pixels of those below.
        for (std::size_t i = levels.size(); i-- > 0;) {
            CLevelBands& level = *levels[i];
            const int index = band - level.m_Bins.firstBand;
            if (!level.m_Filled || index < 0 || index >= level.m_BandCount)
                continue;
            own.Clear();
            const CBandedFrame::Edges* rect =
                level.m_Bins.rects.data() + level.m_Bins.bandStarts[index];
            const CBandedFrame::Edges* end =
                level.m_Bins.rects.data() + level.m_Bins.bandStarts[index + 1];
            for (; rect != end; ++rect)
                covered.Take(rect->y1 - top, rect->y2 - top, rect->x1, rect->x2, own);
            // The level's pixels anew as rectangles: each row's runs, a rectangle going on down
            // while the same run follows. Edges that touch (a glyph's right and the next one's
            // left, the tops of a word's glyphs) become one.
            open.clear();
            for (int row = 0; row < CBandedFrame::BAND_ROWS; ++row) {
                const int y = top + row;
                next.clear();
                std::size_t o = 0;
                own.ForEachSet(row, [&](int x1, int x2) {
                    while (o < open.size() && open[o].x1 < x1)
                        close(open[o++], y - 1);
                    if (o < open.size() && open[o].x1 == x1 && open[o].x2 == x2)
                        next.push_back(open[o++]);
                    else
                        next.push_back({x1, x2, y});
                });
                for (; o < open.size(); ++o)
                    close(open[o], y - 1);
                std::swap(open, next);
            }
            for (const Open& piece : open)
                close(piece, top + CBandedFrame::BAND_ROWS - 1);
            std::vector<CBandedFrame::Edges>& culled = level.m_Culled.rects;
            level.m_Culled.bandStarts[static_cast<std::size_t>(index)] =
                static_cast<std::uint32_t>(culled.size());
            for (std::vector<CBandedFrame::Edges>& width : widths) {
                culled.insert(culled.end(), width.begin(), width.end());
                width.clear();
            }
        }
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        CLevelBands& level = *levels[i];
        if (!level.m_Culled.bandStarts.empty())
            level.m_Culled.bandStarts.back() =
                static_cast<std::uint32_t>(level.m_Culled.rects.size());
        level.m_CulledFor.clear();
        if (level.m_Filled)
            for (std::size_t j = i; j < levels.size(); ++j)
                level.m_CulledFor.push_back(levels[j]->m_Filling);
    }
    return true;
}

} // namespace Ostrel
