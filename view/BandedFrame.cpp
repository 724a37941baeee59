#include "view/BandedFrame.h"

#include "view/FrameRows.h"
#include "view/OutlineMap.h"

#include <QImage>
#include <QPaintEngine>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace Ostrel {

namespace {

// The shift from painter to device pixels where the painter paints plainly on its image.
std::optional<QPoint> PlainShift(const QPainter& painter)
{
    if (painter.hasClipping() || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || painter.opacity() != 1.0)
        return std::nullopt;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx())
        || transform.dy() != std::floor(transform.dy()))
        return std::nullopt;
    return QPoint(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
}

// The edges of outlines are mostly one to three pixels wide: those rows are written pixel by
// pixel, without a loop per row. Inlined, as a band calls it for each of its edges.
[[gnu::always_inline]] inline void FillRect(uchar* first, qsizetype stride, int width, int height,
                                            QRgb pixel)
{
    const auto column = [&](auto write) {
        for (int y = 0; y < height; ++y, first += stride)
            write(reinterpret_cast<QRgb*>(first));
    };
    switch (width) {
    case 1:
        column([pixel](QRgb* row) { row[0] = pixel; });
        break;
    case 2:
        column([pixel](QRgb* row) { row[0] = row[1] = pixel; });
        break;
    case 3:
        column([pixel](QRgb* row) { row[0] = row[1] = row[2] = pixel; });
        break;
    default: {
        // Four pixels a store: the horizontal edges of words and lines are long.
        const std::array<QRgb, 4> quad{pixel, pixel, pixel, pixel};
        column([&quad, pixel, width](QRgb* row) {
            int x = 0;
            for (; x + 4 <= width; x += 4)
                std::memcpy(row + x, quad.data(), sizeof(quad));
            for (; x < width; ++x)
                row[x] = pixel;
        });
        break;
    }
    }
}

// Rectangles sorted into bands by one worker: enough that the part outweighs its hand-over, few
// enough that a page's outlines are shared among the workers.
constexpr std::size_t CHUNK_RECTS = 2048;

} // namespace

void CBandedFrame::Begin(QPainter& painter, int bandOrigin)
{
    m_Image = nullptr;
    m_Painter = &painter;
    m_Source = nullptr;
    m_Map = nullptr;
    m_Rects.clear();
    m_Batches.clear();
    m_Items.clear();
    QPaintEngine* engine = painter.paintEngine();
    const std::optional<QPoint> shift = PlainShift(painter);
    if (!engine || engine->type() != QPaintEngine::Raster || !shift)
        return;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied)
        return;
    const QRegion systemClip = engine->systemClip();
    const QRegion clip =
        systemClip.isEmpty() ? QRegion(image->rect()) : systemClip.intersected(image->rect());
    m_Clip.assign(clip.begin(), clip.end());
    m_Bounds = clip.boundingRect();
    if (m_Bounds.isEmpty())
        return;
    // The last band boundary at or above the bounds' top.
    const int below = (m_Bounds.top() - (bandOrigin + shift->y())) % BAND_ROWS;
    m_BandTop = m_Bounds.top() - (below < 0 ? below + BAND_ROWS : below);
    m_BandCount = (m_Bounds.bottom() - m_BandTop) / BAND_ROWS + 1;
    m_Image = image;
    m_Bits = image->bits();
    m_BytesPerLine = image->bytesPerLine();
}

bool CBandedFrame::AddImage(const uchar* bits, qsizetype bytesPerLine, int channels,
                            const QRect& target, const QRect& source)
{
    if (!m_Image || !bits || (channels != 1 && channels != 3) || target.size() != source.size())
        return false;
    const std::optional<QPoint> shift = PlainShift(*m_Painter);
    if (!shift)
        return false;
    // Only what is painted first can be copied band by band under what follows.
    if (m_Source || m_Map || !m_Items.empty())
        Flush();
    m_Source = bits;
    m_SourceBytesPerLine = bytesPerLine;
    m_Channels = channels;
    m_Target = target.translated(*shift);
    m_SourceOrigin = source.topLeft();
    return true;
}

bool CBandedFrame::AddRects(std::span<const QRect> rects, QPoint offset, const QColor& colour)
{
    if (!m_Image || colour.alpha() != 255)
        return false;
    const std::optional<QPoint> shift = PlainShift(*m_Painter);
    if (!shift)
        return false;
    if (rects.empty())
        return true;
    // Copied, as the caller's rectangles may move before Flush, where they are sorted.
    const QPoint move = offset + *shift;
    m_Batches.push_back({m_Rects.size(), move.x(), move.y(), colour.rgba()});
    if (m_Items.empty() || m_Items.back().binned)
        m_Items.push_back({m_Rects.size(), m_Rects.size(), 0, 0, nullptr, 0, 0, 0, 0, false});
    m_Rects.insert(m_Rects.end(), rects.begin(), rects.end());
    m_Items.back().last = m_Rects.size();
    return true;
}

bool CBandedFrame::AddBinnedRects(const BinnedRects& rects, QPoint offset, const QColor& colour,
                                  bool mapped)
{
    if (!m_Image || colour.alpha() != 255)
        return false;
    const std::optional<QPoint> shift = PlainShift(*m_Painter);
    if (!shift)
        return false;
    const QPoint move = offset + *shift;
    // The rows of the binned bands, moved, must start where the frame's do.
    const int firstRow = rects.firstBand * BAND_ROWS + move.y();
    if ((firstRow - m_BandTop) % BAND_ROWS != 0)
        return false;
    if (rects.bandStarts.size() < 2)
        return true;
    m_Items.push_back({0, 0, 0, 0, &rects, move.x(), move.y(), colour.rgba(),
                       (m_BandTop - firstRow) / BAND_ROWS, mapped});
    return true;
}

bool CBandedFrame::AddOutlineMap(const COutlineMap& map, QPoint offset)
{
    if (!m_Image || !HasVectorRows() || !m_Items.empty() || map.GetArea().isEmpty())
        return false;
    const std::optional<QPoint> shift = PlainShift(*m_Painter);
    if (!shift)
        return false;
    m_Map = &map;
    m_MapOrigin = map.GetArea().topLeft() + offset + *shift;
    return true;
}

void CBandedFrame::Flush()
{
    if (!m_Image || (!m_Source && !m_Map && m_Items.empty()))
        return;
    // A chunk holds rectangles of one item, so that a band draws the items' lists in order.
    m_ChunkRanges.clear();
    for (Item& item : m_Items) {
        item.firstChunk = static_cast<int>(m_ChunkRanges.size());
        for (std::size_t first = item.first; first < item.last; first += CHUNK_RECTS)
            m_ChunkRanges.emplace_back(first, std::min(first + CHUNK_RECTS, item.last));
        item.lastChunk = static_cast<int>(m_ChunkRanges.size());
    }
    m_ChunkCount = static_cast<int>(m_ChunkRanges.size());
    if (m_Chunks.size() < static_cast<std::size_t>(m_ChunkCount))
        m_Chunks.resize(m_ChunkCount);
    for (int chunk = 0; chunk < m_ChunkCount; ++chunk)
        if (m_Chunks[chunk].size() < static_cast<std::size_t>(m_BandCount))
            m_Chunks[chunk].resize(m_BandCount);
    // Every chunk is sorted before any band is drawn: a band takes its fills from all chunks.
    if (m_ChunkCount > 0)
        cv::parallel_for_(cv::Range(0, m_ChunkCount), [this](const cv::Range& chunks) {
            for (int chunk = chunks.start; chunk < chunks.end; ++chunk)
                BinChunk(chunk);
        });
    cv::parallel_for_(cv::Range(0, m_BandCount), [this](const cv::Range& bands) {
        for (int band = bands.start; band < bands.end; ++band)
            DrawBand(band);
    });
    m_Source = nullptr;
    m_Map = nullptr;
    m_Rects.clear();
    m_Batches.clear();
    m_Items.clear();
}

void CBandedFrame::BinChunk(int chunk)
{
    const auto [first, last] = m_ChunkRanges[chunk];
    std::vector<Fill>* bands = m_Chunks[chunk].data();
    // The batch the chunk starts in, and where the next one starts.
    auto batch = std::upper_bound(m_Batches.begin(), m_Batches.end(), first,
                                  [](std::size_t index, const Batch& b) { return index < b.first; })
                 - 1;
    const auto batchEnd = [&] {
        return batch + 1 == m_Batches.end() ? m_Rects.size() : (batch + 1)->first;
    };
    std::size_t end = batchEnd();
    // Clipped with plain integer arithmetic: this runs for every edge of every outline.
    const int left = m_Bounds.left();
    const int top = m_Bounds.top();
    const int right = m_Bounds.right();
    const int bottom = m_Bounds.bottom();
    for (std::size_t i = first; i < last; ++i) {
        while (i == end) {
            ++batch;
            end = batchEnd();
        }
        const QRect& rect = m_Rects[i];
        const Fill fill{std::max(rect.left() + batch->dx, left),
                        std::max(rect.top() + batch->dy, top),
                        std::min(rect.right() + batch->dx, right),
                        std::min(rect.bottom() + batch->dy, bottom), batch->pixel};
        if (fill.x1 > fill.x2 || fill.y1 > fill.y2)
            continue;
        // Rows from the top of the first band, never negative here. Most edges lie in one band.
        const unsigned firstBand = static_cast<unsigned>(fill.y1 - m_BandTop) / BAND_ROWS;
        const unsigned lastBand = static_cast<unsigned>(fill.y2 - m_BandTop) / BAND_ROWS;
        for (unsigned band = firstBand; band <= lastBand; ++band)
            bands[band].push_back(fill);
    }
}

void CBandedFrame::DrawBand(int band)
{
    const int top = m_BandTop + band * BAND_ROWS;
    const QRect rows(QPoint(m_Bounds.left(), std::max(top, m_Bounds.top())),
                     QPoint(m_Bounds.right(), std::min(top + BAND_ROWS - 1, m_Bounds.bottom())));
    for (const QRect& clip : m_Clip) {
        const QRect area = clip.intersected(rows);
        if (area.isEmpty())
            continue;
        // The levels the map holds, drawn right after the image, are written with it.
        bool mapped = m_Map && DrawMappedRows(area);
        if (!mapped && m_Source)
            CopyImageRows(area.intersected(m_Target));
        const auto fill = [&](const auto& rect, int dx, int dy, QRgb pixel) {
            const int x1 = std::max(rect.x1 + dx, area.left());
            const int x2 = std::min(rect.x2 + dx, area.right());
            const int y1 = std::max(rect.y1 + dy, area.top());
            const int y2 = std::min(rect.y2 + dy, area.bottom());
            if (x1 <= x2 && y1 <= y2)
                FillRect(m_Bits + y1 * m_BytesPerLine + x1 * qsizetype(sizeof(QRgb)),
                         m_BytesPerLine, x2 - x1 + 1, y2 - y1 + 1, pixel);
        };
        for (const Item& item : m_Items) {
            mapped = mapped && item.mapped;
            if (mapped)
                continue;
            if (!item.binned) {
                for (int chunk = item.firstChunk; chunk < item.lastChunk; ++chunk)
                    for (const Fill& rect : m_Chunks[chunk][band])
                        fill(rect, 0, 0, rect.pixel);
                continue;
            }
            const BinnedRects& binned = *item.binned;
            const int index = band + item.bandShift;
            if (index < 0 || static_cast<std::size_t>(index) + 1 >= binned.bandStarts.size())
                continue;
            const Edges* rect = binned.rects.data() + binned.bandStarts[index];
            const Edges* end = binned.rects.data() + binned.bandStarts[index + 1];
            for (; rect != end; ++rect)
                fill(*rect, item.dx, item.dy, item.pixel);
        }
    }
    // Each band's lists are this band's alone.
    for (int chunk = 0; chunk < m_ChunkCount; ++chunk)
        m_Chunks[chunk][band].clear();
}

const uchar* CBandedFrame::SourceRow(int y, int x) const
{
    return m_Source + (m_SourceOrigin.y() + y - m_Target.top()) * m_SourceBytesPerLine
           + (m_SourceOrigin.x() + x - m_Target.left()) * m_Channels;
}

bool CBandedFrame::DrawMappedRows(const QRect& area) const
{
    const QRect mapped = m_Map->GetArea().translated(m_MapOrigin - m_Map->GetArea().topLeft());
    if (!mapped.contains(area))
        return false;
    const QRect image = m_Source ? area.intersected(m_Target) : QRect();
    const QRgb(&colours)[MAP_COLOURS] = m_Map->GetColours();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(m_Bits + y * m_BytesPerLine);
        const std::uint8_t* mapRow = m_Map->Row(y - m_MapOrigin.y() + m_Map->GetArea().top());
        const auto map = [&](int x) { return mapRow + (x - m_MapOrigin.x()); };
        if (image.isEmpty() || y < image.top() || y > image.bottom()) {
            PaintMapRow(row + area.left(), area.width(), map(area.left()), colours);
            continue;
        }
        // The margins beside the image, then the image's part.
        PaintMapRow(row + area.left(), image.left() - area.left(), map(area.left()), colours);
        PaintMapRow(row + image.right() + 1, area.right() - image.right(), map(image.right() + 1),
                    colours);
        ConvertRow(SourceRow(y, image.left()), m_Channels, row + image.left(), image.width(),
                   map(image.left()), colours);
    }
    return true;
}

void CBandedFrame::CopyImageRows(const QRect& area) const
{
    if (area.isEmpty())
        return;
    // The image library's vectorised conversion, in calls small enough that it stays on this
    // thread: it splits work of more than about 1.5 x 65,536 pixels over its own threads.
    const int rowsPerCall = std::max(1, 65536 / area.width());
    const int code = m_Channels == 1 ? cv::COLOR_GRAY2BGRA : cv::COLOR_BGR2BGRA;
    for (int y = area.top(); y <= area.bottom(); y += rowsPerCall) {
        const int rows = std::min(rowsPerCall, area.bottom() - y + 1);
        const cv::Mat source(rows, area.width(), m_Channels == 1 ? CV_8UC1 : CV_8UC3,
                             const_cast<uchar*>(SourceRow(y, area.left())), m_SourceBytesPerLine);
        cv::Mat target(rows, area.width(), CV_8UC4,
                       m_Bits + y * m_BytesPerLine + area.left() * qsizetype(sizeof(QRgb)),
                       m_BytesPerLine);
        cv::cvtColor(source, target, code);
    }
}

} // namespace Ostrel
