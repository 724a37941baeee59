/*
 * Paints part of an image by laying a QImage over its cached bitmap bytes and letting QPainter
 * scale it.
 */
#include "imaging/gui/ImageDrawing.h"

#include <QImage>
#include <QPainter>

namespace Ostrel {

void DrawOpenCvImage(COpenCvImage* image, QPainter* painter, int xDest, int yDest, int destWidth,
                     int destHeight, int xSrc, int ySrc, int srcWidth, int srcHeight, int)
{
    if (!image || !painter)
        return;
    const cv::Mat pixels = image->GetMat();
    if (pixels.empty() || pixels.depth() != CV_8U)
        return;
    // Three channels are blue, green, red, as the bitmap copy holds them.
    const QImage::Format format =
        pixels.channels() == 1 ? QImage::Format_Grayscale8 : QImage::Format_BGR888;
    // QImage copies nothing here: the bitmap bytes must stay in place until the drawing below is
    // done.
    const QImage rows(image->GetBitmapBits(), pixels.cols, pixels.rows,
                      image->GetBitmapBytesPerLine(), format);
    painter->save();
    // Switched off between save and restore, so the caller's own hint comes back.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(QRect(xDest, yDest, destWidth, destHeight), rows,
                       QRect(xSrc, ySrc, srcWidth, srcHeight));
    painter->restore();
}

} // namespace Ostrel
