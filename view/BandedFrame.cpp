#include "view/BandedFrame.h"

#include <QImage>
#include <QPaintEngine>
#include <QThreadPool>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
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
// pixel, without a loop per row.
void FillRect(uchar* first, qsizetype stride, int width, int height, QRgb pixel)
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

// The bands not yet taken and not yet drawn; shared with the pool's tasks, which may start
// after the frame is drawn and then find nothing left to take.
struct BandJob
{
    explicit BandJob(int count) : count(count) {}
    const int count;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
};

} // namespace

void CBandedFrame::Begin(QPainter& painter)
{
    m_Image = nullptr;
    m_Painter = &painter;
    m_Source = nullptr;
    ClearFills();
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !PlainShift(painter))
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
    m_Bands.resize((m_Bounds.height() + BAND_ROWS - 1) / BAND_ROWS);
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
    if (m_Source || m_HasFills)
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
    const QPoint move = offset + *shift;
    const QRgb pixel = colour.rgba();
    // Clipped with plain integer arithmetic: this runs for every edge of every outline.
    const int left = m_Bounds.left();
    const int top = m_Bounds.top();
    const int right = m_Bounds.right();
    const int bottom = m_Bounds.bottom();
    const int dx = move.x();
    const int dy = move.y();
    std::vector<Fill>* bands = m_Bands.data();
    bool added = false;
    for (const QRect& rect : rects) {
        const Fill fill{std::max(rect.left() + dx, left), std::max(rect.top() + dy, top),
                        std::min(rect.right() + dx, right), std::min(rect.bottom() + dy, bottom),
                        pixel};
        if (fill.x1 > fill.x2 || fill.y1 > fill.y2)
            continue;
        // Rows from the top of the bounds, never negative here. Most edges lie in one band.
        const unsigned first = static_cast<unsigned>(fill.y1 - top) / BAND_ROWS;
        const unsigned last = static_cast<unsigned>(fill.y2 - top) / BAND_ROWS;
        if (first == last)
            bands[first].push_back(fill);
        else
            AddToBands(bands + first, last - first + 1, fill);
        added = true;
    }
    m_HasFills = m_HasFills || added;
    return true;
}

// Apart from the loop over single-band edges, which keeps its state in registers.
[[gnu::noinline]] void CBandedFrame::AddToBands(std::vector<Fill>* bands, unsigned count,
                                                const Fill& fill)
{
    for (unsigned band = 0; band < count; ++band)
        bands[band].push_back(fill);
}

void CBandedFrame::ClearFills()
{
    if (!m_HasFills)
        return;
    for (std::vector<Fill>& band : m_Bands)
        band.clear();
    m_HasFills = false;
}

void CBandedFrame::Flush()
{
    if (!m_Image || (!m_Source && !m_HasFills))
        return;
    const int bands = static_cast<int>(m_Bands.size());
    auto job = std::make_shared<BandJob>(bands);
    const auto work = [this](BandJob& shared) {
        for (int band = shared.next.fetch_add(1); band < shared.count;
             band = shared.next.fetch_add(1)) {
            DrawBand(band);
            if (shared.done.fetch_add(1) + 1 == shared.count)
                shared.done.notify_all();
        }
    };
    // The pool's threads help where they are free; this thread draws whatever they do not take.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int helpers = std::min(pool->maxThreadCount(), bands) - 1;
    for (int i = 0; i < helpers; ++i)
        if (!pool->tryStart([job, work] { work(*job); }))
            break;
    work(*job);
    for (int done = job->done.load(); done != bands; done = job->done.load())
        job->done.wait(done);
    m_Source = nullptr;
    ClearFills();
}

void CBandedFrame::DrawBand(int band) const
{
    const int top = m_Bounds.top() + band * BAND_ROWS;
    const int bottom = std::min(top + BAND_ROWS - 1, m_Bounds.bottom());
    for (const QRect& clip : m_Clip) {
        const QRect area =
            clip.intersected(QRect(QPoint(clip.left(), top), QPoint(clip.right(), bottom)));
        if (area.isEmpty())
            continue;
        if (m_Source)
            CopyImageRows(area.intersected(m_Target));
        for (const Fill& fill : m_Bands[static_cast<std::size_t>(band)]) {
            const int x1 = std::max(fill.x1, area.left());
            const int x2 = std::min(fill.x2, area.right());
            const int y1 = std::max(fill.y1, area.top());
            const int y2 = std::min(fill.y2, area.bottom());
            if (x1 <= x2 && y1 <= y2)
                FillRect(m_Bits + y1 * m_BytesPerLine + x1 * qsizetype(sizeof(QRgb)),
                         m_BytesPerLine, x2 - x1 + 1, y2 - y1 + 1, fill.pixel);
        }
    }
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
        const cv::Mat source(
            rows, area.width(), m_Channels == 1 ? CV_8UC1 : CV_8UC3,
            const_cast<uchar*>(m_Source
                               + (m_SourceOrigin.y() + y - m_Target.top()) * m_SourceBytesPerLine
                               + (m_SourceOrigin.x() + area.left() - m_Target.left()) * m_Channels),
            m_SourceBytesPerLine);
        cv::Mat target(rows, area.width(), CV_8UC4,
                       m_Bits + y * m_BytesPerLine + area.left() * qsizetype(sizeof(QRgb)),
                       m_BytesPerLine);
        cv::cvtColor(source, target, code);
    }
}

} // namespace Ostrel
