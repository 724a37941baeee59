#pragma once
// CBandedFrame: the page image copied at 100 % and the opaque outline rectangles of the levels,
// written straight into the image a raster painter paints on, band of rows by band of rows, so
// that each band is still in the cache when its rectangles are filled. The rectangles are only
// recorded as they come; at Flush they are sorted into bands by chunks, and the bands drawn,
// both shared out over the image library's worker threads, whose waiting workers take up a part
// far sooner than a sleeping thread wakes. Rectangles a caller keeps already sorted into bands
// (BinnedRects) are drawn from its lists, sorting nothing. A map of the outlines of levels kept
// in bands (COutlineMap) is written in the same pass as the image where the processor has the
// vector rows, and the levels it holds that follow the image are not drawn again. The pixels are
// those the painter gives for the same image draw and drawRects without a pen. Owned and called on
// the GUI thread; the workers only sort their chunks and write rows of their bands, while Flush
// waits.

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class QImage;

namespace Ostrel {

class COutlineMap;

class CBandedFrame
{
public:
    static constexpr int BAND_ROWS = 32;
    // The band of a row counted from row 0; rows above it lie in negative bands.
    static int BandOf(int row)
    {
        return row >= 0 ? row / BAND_ROWS : -((-row + BAND_ROWS - 1) / BAND_ROWS);
    }

    // A rectangle's inclusive corners.
    struct Edges
    {
        int x1, y1, x2, y2;
    };
    // Rectangles of one colour sorted into bands of BAND_ROWS rows: band i lists, in any order,
    // those that reach rows (firstBand + i) * BAND_ROWS to that plus BAND_ROWS - 1, each cut to
    // those rows.
    struct BinnedRects
    {
        int firstBand = 0;
        // Where each band's rectangles start in rects, and one past the last band's end.
        std::vector<std::uint32_t> bandStarts;
        std::vector<Edges> rects;
    };

    // Starts collecting for the painter; nothing is collected (every Add returns false) where
    // the painter does not paint plainly on a 32-bit raster image: another engine or pixel
    // format, a transform other than a whole-pixel shift, a clip of the painter's own, another
    // composition mode or opacity. The frame's bands start at painter row bandOrigin, and at
    // every BAND_ROWS rows above and below it.
    void Begin(QPainter& painter, int bandOrigin = 0);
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
    // The binned rectangles (borrowed until Flush) moved by offset in an opaque colour, after
    // what was added before. False, recording nothing, where the frame is not active, the colour
    // is not opaque or offset.y() does not move the bands onto the frame's.
    // Where the outline map was added and no other rectangles came between, the rectangles are
    // not drawn again when mapped: those of a level the map holds.
    bool AddBinnedRects(const BinnedRects& rects, QPoint offset, const QColor& colour,
                        bool mapped = false);
    // The map (borrowed until Flush) moved by offset (painter coordinates), written over the
    // image and under what is added after it. False, recording nothing, where the frame is not
    // active, the processor lacks the vector rows or rectangles were added since the last Flush.
    bool AddOutlineMap(const COutlineMap& map, QPoint offset);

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
    // What is drawn, in order: the rectangles of m_Rects from first to last, sorted at Flush in
    // the chunks from firstChunk to lastChunk, or binned rectangles moved by dx, dy (device
    // pixels), whose band is the frame's plus bandShift.
    struct Item
    {
        std::size_t first, last;
        int firstChunk, lastChunk;
        const BinnedRects* binned;
        int dx, dy;
        QRgb pixel;
        int bandShift;
        bool mapped;
    };
    // Sorts the chunk's share of m_Rects into its lists of fills by band.
    void BinChunk(int chunk);
    void DrawBand(int band);
    void CopyImageRows(const QRect& area) const;
    // Writes the map over the area, the image's part of it converted in the same pass; false,
    // writing nothing, where the map does not cover the area.
    bool DrawMappedRows(const QRect& area) const;
    const uchar* SourceRow(int y, int x) const;

    // Of the painter begun with: its image (null while nothing is collected), the image's rows,
    // the system clip's rectangles and their bounding box.
    QImage* m_Image = nullptr;
    QPainter* m_Painter = nullptr;
    uchar* m_Bits = nullptr;
    qsizetype m_BytesPerLine = 0;
    std::vector<QRect> m_Clip;
    QRect m_Bounds;
    // The device row the first band starts at (at or above the bounds) and the bands' count.
    int m_BandTop = 0;
    int m_BandCount = 0;
    // The image copy, when added.
    const uchar* m_Source = nullptr;
    qsizetype m_SourceBytesPerLine = 0;
    int m_Channels = 0;
    QRect m_Target;
    QPoint m_SourceOrigin;
    // The outline map, when added, and the device pixel of its part's top left.
    const COutlineMap* m_Map = nullptr;
    QPoint m_MapOrigin;
    // The rectangles added since the last Flush, as given, their batches and the items in order.
    std::vector<QRect> m_Rects;
    std::vector<Batch> m_Batches;
    std::vector<Item> m_Items;
    // At Flush: the range of m_Rects of each chunk, and its rectangles in device pixels, clipped
    // to the clip's bounding box, listed under every band they reach, each list in drawing
    // order; kept with their capacity between frames.
    std::vector<std::pair<std::size_t, std::size_t>> m_ChunkRanges;
    std::vector<std::vector<std::vector<Fill>>> m_Chunks;
    int m_ChunkCount = 0;
};

} // namespace Ostrel
