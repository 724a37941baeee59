#pragma once
// CBandedFrame: the page image copied at 100 % and the opaque outline rectangles of the levels,
// written straight into the image a raster painter paints on, band of rows by band of rows, so
// that each band is still in the cache when its rectangles are filled. The rectangles are only
// recorded as they come; at Flush they are sorted into bands by chunks, and the bands drawn,
// both shared out over the image library's worker threads, whose waiting workers take up a part
// far sooner than a sleeping thread wakes. The pixels are those the painter gives for the same
// image draw and drawRects without a pen. Owned and called on the GUI thread; the workers only
// sort their chunks and write rows of their bands, while Flush waits.

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <span>
#include <vector>

class QImage;

namespace Ostrel {

class CBandedFrame
{
public:
    static constexpr int BAND_ROWS = 32;

    // Starts collecting for the painter; nothing is collected (every Add returns false) where
    // the painter does not paint plainly on a 32-bit raster image: another engine or pixel
    // format, a transform other than a whole-pixel shift, a clip of the painter's own, another
    // composition mode or opacity.
    void Begin(QPainter& painter);
    bool IsActive() const { return m_Image != nullptr; }

    // The image rows (8-bit grey, or blue, green, red), borrowed until Flush, copied unscaled to
    // the rectangle target (painter coordinates) from the rectangle source of the rows (the same
    // size). False, recording nothing, where the frame is not active, the rows are of another
    // kind or the sizes differ.
    bool AddImage(const uchar* bits, qsizetype bytesPerLine, int channels, const QRect& target,
                  const QRect& source);
    // The rectangles (copied) moved by offset (painter coordinates) in an opaque colour, after
    // what was added before. False, recording nothing, where the frame is not active or the colour
    // is not opaque.
    bool AddRects(std::span<const QRect> rects, QPoint offset, const QColor& colour);

    // Draws what was added, within the painter's system clip and the image; to be called before
    // the painter draws anything over it.
    void Flush();

private:
    struct Fill
    {
        int x1, y1, x2, y2;
        QRgb pixel;
    };
    // Rectangles added in one call: those from first on in m_Rects, moved by dx, dy.
    struct Batch
    {
        std::size_t first;
        int dx, dy;
        QRgb pixel;
    };
    // Sorts the chunk's share of m_Rects into its lists of fills by band.
    void BinChunk(int chunk);
    void DrawBand(int band);
    void CopyImageRows(const QRect& area) const;

    // Of the painter begun with: its image (null while nothing is collected), the image's rows,
    // the system clip's rectangles and their bounding box.
    QImage* m_Image = nullptr;
    QPainter* m_Painter = nullptr;
    uchar* m_Bits = nullptr;
    qsizetype m_BytesPerLine = 0;
    std::vector<QRect> m_Clip;
    QRect m_Bounds;
    int m_BandCount = 0;
    // The image copy, when added.
    const uchar* m_Source = nullptr;
    qsizetype m_SourceBytesPerLine = 0;
    int m_Channels = 0;
    QRect m_Target;
    QPoint m_SourceOrigin;
    // The rectangles added since the last Flush, as given, and their batches in order.
    std::vector<QRect> m_Rects;
    std::vector<Batch> m_Batches;
    // At Flush: the rectangles in device pixels, clipped to the clip's bounding box, listed by
    // the chunk of m_Rects they come from and under every band they reach, each list in drawing
    // order; kept with their capacity between frames.
    std::vector<std::vector<std::vector<Fill>>> m_Chunks;
    int m_ChunkCount = 0;
};

} // namespace Ostrel
