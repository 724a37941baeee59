/*
 * Fills rectangles by writing pixels straight into the image behind a painter, bypassing the
 * painter's own drawing. The checks come first and each returns false before any pixel is written,
 * so after a false result the caller can still draw the rectangles another way. After them, the
 * rectangles are shifted to device pixels and clipped to each part of the clip region.
 */
#include "view/DirectRectFill.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace Ostrel {

namespace {

// The edges of outlines are mostly one to three pixels wide: those rows are written pixel by
// pixel, without a loop per row.
void FillRect(uchar* first, qsizetype stride, int width, int height, QRgb pixel)
{
    // Steps down one row at a time by the stride in bytes; write gets the first pixel of the row.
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
    default:
        column([pixel, width](QRgb* row) { std::fill_n(row, width, pixel); });
        break;
    }
}

} // namespace

bool FillRectsDirectly(QPainter& painter, std::span<const QRect> rects, QPoint offset,
                       const QColor& colour)
{
    // Pixels are overwritten, not blended, so the colour has to be opaque.
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter.hasClipping()
        || colour.alpha() != 255)
        return false;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    // The cast relies on the device type check above; the formats let through hold one QRgb a
    // pixel.
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    // Only a shift by whole pixels keeps the rectangles on the pixel grid; scaling, rotation or a
    // fraction would not.
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx())
        || transform.dy() != std::floor(transform.dy()))
        return false;
    const QPoint shift =
        offset + QPoint(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    // An empty system clip means that none is set, so the whole image is open.
    const QRegion systemClip = engine->systemClip();
    const QRegion clip =
        systemClip.isEmpty() ? QRegion(image->rect()) : systemClip.intersected(image->rect());
    const QRgb pixel = colour.rgba();
    uchar* bits = image->bits();
    // Taken from the image, since a row may be padded beyond its pixels.
    const qsizetype stride = image->bytesPerLine();
    // Clipped with plain integer arithmetic: this runs for every edge of every outline.
    for (const QRect& area : clip) {
        const int left = area.left();
        const int top = area.top();
        const int right = area.right();
        const int bottom = area.bottom();
        for (const QRect& rect : rects) {
            // Right and bottom are inclusive, hence the + 1 in the sizes below. A rectangle from 5
            // to 7 shifted by 10 spans 15 to 17; clipped at left 16, it is 2 wide. An empty or
            // fully clipped one has x1 > x2 or y1 > y2 and is skipped.
            const int x1 = std::max(rect.left() + shift.x(), left);
            const int x2 = std::min(rect.right() + shift.x(), right);
            const int y1 = std::max(rect.top() + shift.y(), top);
            const int y2 = std::min(rect.bottom() + shift.y(), bottom);
            if (x1 <= x2 && y1 <= y2)
                FillRect(bits + y1 * stride + x1 * qsizetype(sizeof(QRgb)), stride, x2 - x1 + 1,
                         y2 - y1 + 1, pixel);
        }
    }
    return true;
}

} // namespace Ostrel
