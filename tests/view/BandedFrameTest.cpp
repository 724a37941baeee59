// The image and outline rectangles written band by band: the pixels the painter gives for the
// same image draw and rectangles, and the painters it leaves to draw alone.

#include "view/BandedFrame.h"
#include "view/FrameRows.h"
#include "view/LevelBands.h"
#include "view/OutlineMap.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Rows of random pixels, each padded to four bytes as the view's image rows are.
struct Rows
{
    Rows(int width, int height, int channels)
        : mat(height, width, channels == 1 ? CV_8UC1 : CV_8UC3),
          bytesPerLine((width * channels + 3) / 4 * 4),
          bits(bytesPerLine * height)
    {
        cv::randu(mat, 0, 256);
        for (int y = 0; y < height; ++y)
            std::copy_n(mat.ptr(y), width * channels, bits.data() + y * bytesPerLine);
    }
    QImage Image() const
    {
        return QImage(bits.data(), mat.cols, mat.rows, bytesPerLine,
                      mat.channels() == 1 ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    }
    cv::Mat mat;
    qsizetype bytesPerLine;
    std::vector<uchar> bits;
};

// Outline edges in two colours that overlap, crossing the 32-row bands, reaching into the first
// and the last (partial) band and out of the frame.
const std::vector<QRect> BLUE_RECTS = {{10, 5, 2, 60},    {12, 30, 40, 1},  {-5, 70, 30, 3},
                                       {250, -10, 3, 90}, {100, 95, 60, 2}, {130, 20, 7, 200},
                                       {0, 0, 1, 1}};
const std::vector<QRect> RED_RECTS = {{11, 40, 2, 40}, {120, 31, 30, 2}, {0, 106, 300, 1}};

} // namespace

TEST(BandedFrameTest, DrawsTheSamePixelsAsThePainter)
{
    const QColor untouched(1, 2, 3);
    const QPoint shift(7, -4);
    for (int channels : {1, 3})
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            const Rows rows(203, 150, channels);
            const QRect target(3, 2, 180, 99);
            const QRect source(15, 40, 180, 99);
            const auto draw = [&](QImage& frame, bool banded) {
                frame.fill(untouched);
                QPainter painter(&frame);
                painter.translate(shift);
                Ostrel::CBandedFrame bands;
                bands.Begin(painter);
                if (banded) {
                    ASSERT_TRUE(bands.IsActive());
                    ASSERT_TRUE(bands.AddImage(rows.bits.data(), rows.bytesPerLine, channels,
                                               target, source));
                    ASSERT_TRUE(bands.AddRects(BLUE_RECTS, QPoint(2, 3), Qt::blue));
                    ASSERT_TRUE(bands.AddRects(RED_RECTS, QPoint(2, 3), Qt::red));
                    bands.Flush();
                    return;
                }
                painter.drawImage(target, rows.Image(), source);
                painter.setPen(Qt::NoPen);
                painter.translate(2, 3);
                painter.setBrush(Qt::blue);
                painter.drawRects(BLUE_RECTS.data(), static_cast<int>(BLUE_RECTS.size()));
                painter.setBrush(Qt::red);
                painter.drawRects(RED_RECTS.data(), static_cast<int>(RED_RECTS.size()));
            };
            // Of a height that ends in a partial band.
            QImage expected(260, 107, format);
            QImage image(260, 107, format);
            draw(expected, false);
            draw(image, true);
            EXPECT_EQ(image, expected) << channels << ' ' << format;
        }
}

TEST(BandedFrameTest, LeavesToThePainterWhatItCannotCopyPlainly)
{
    const Rows rows(40, 30, 3);
    const QRect whole(0, 0, 40, 30);
    const std::vector<QRect> rects = {{1, 1, 5, 5}};
    struct Case
    {
        const char* name;
        QImage::Format format;
        void (*prepare)(QPainter&);
        bool image;
        bool rects;
    };
    const Case cases[] = {
        {"plain", QImage::Format_RGB32, [](QPainter&) {}, true, true},
        {"16-bit pixels", QImage::Format_RGB16, [](QPainter&) {}, false, false},
        {"scaled", QImage::Format_RGB32, [](QPainter& p) { p.scale(2, 2); }, false, false},
        {"half-pixel shift", QImage::Format_RGB32, [](QPainter& p) { p.translate(0.5, 0); }, false,
         false},
        {"own clip", QImage::Format_RGB32, [](QPainter& p) { p.setClipRect(0, 0, 10, 10); }, false,
         false},
        {"half opaque", QImage::Format_RGB32, [](QPainter& p) { p.setOpacity(0.5); }, false, false},
        {"other composition", QImage::Format_RGB32,
         [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }, false,
         false},
    };
    for (const Case& test : cases) {
        QImage frame(50, 40, test.format);
        frame.fill(Qt::white);
        QPainter painter(&frame);
        Ostrel::CBandedFrame bands;
        bands.Begin(painter);
        test.prepare(painter);
        EXPECT_EQ(bands.AddImage(rows.bits.data(), rows.bytesPerLine, 3, whole, whole), test.image)
            << test.name;
        EXPECT_EQ(bands.AddRects(rects, QPoint(), Qt::blue), test.rects) << test.name;
        bands.Flush();
    }
    // Rows of another kind, a scaled copy and a colour that is not opaque, on a plain painter.
    QImage frame(50, 40, QImage::Format_RGB32);
    QPainter painter(&frame);
    Ostrel::CBandedFrame bands;
    bands.Begin(painter);
    EXPECT_FALSE(bands.AddImage(rows.bits.data(), rows.bytesPerLine, 4, whole, whole));
    EXPECT_FALSE(
        bands.AddImage(rows.bits.data(), rows.bytesPerLine, 3, QRect(0, 0, 80, 60), whole));
    EXPECT_FALSE(bands.AddRects(rects, QPoint(), QColor(0, 0, 255, 128)));
}

// A page's worth of edges in several colours, added in runs of every length so that runs and
// the chunks the frame sorts in parallel start and end anywhere, drawn within a repaint area of
// several rectangles: the later edge wins wherever two overlap, as with the painter.
TEST(BandedFrameTest, ManyEdgesLookAsThroughThePainterWhereverTheirRunsAndChunksEnd)
{
    cv::RNG random(7);
    std::vector<QRect> rects;
    for (int i = 0; i < 9000; ++i) {
        const bool vertical = random.uniform(0, 2) == 1;
        const int length = random.uniform(1, 70);
        const int thickness = random.uniform(1, 4);
        rects.emplace_back(random.uniform(-20, 400), random.uniform(-20, 300),
                           vertical ? thickness : length, vertical ? length : thickness);
    }
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, QColor(50, 205, 50)};
    QRegion repaint(QRect(0, 0, 380, 120));
    repaint += QRect(40, 150, 200, 97);
    repaint += QRect(300, 200, 80, 81);
    const QRect target(5, 3, 300, 250);
    const Rows rows(320, 260, 1);
    const QPoint offset(-3, 5);
    const auto draw = [&](QImage& frame, bool banded) {
        frame.fill(Qt::white);
        frame.paintEngine()->setSystemClip(repaint);
        QPainter painter(&frame);
        Ostrel::CBandedFrame bands;
        bands.Begin(painter);
        if (banded)
            ASSERT_TRUE(bands.AddImage(rows.bits.data(), rows.bytesPerLine, 1, target,
                                       QRect(QPoint(10, 4), target.size())));
        else
            painter.drawImage(target, rows.Image(), QRect(QPoint(10, 4), target.size()));
        painter.setPen(Qt::NoPen);
        if (!banded)
            painter.translate(offset);
        std::size_t first = 0;
        for (int run = 0; first < rects.size(); ++run) {
            const std::size_t count =
                std::min<std::size_t>(1 + run * 37 % 3001, rects.size() - first);
            const std::span<const QRect> part(rects.data() + first, count);
            const QColor& colour = colours[run % 4];
            if (banded) {
                ASSERT_TRUE(bands.AddRects(part, offset, colour));
            } else {
                painter.setBrush(colour);
                painter.drawRects(part.data(), static_cast<int>(count));
            }
            first += count;
        }
        bands.Flush();
    };
    QImage expected(390, 290, QImage::Format_RGB32);
    QImage image(390, 290, QImage::Format_RGB32);
    draw(expected, false);
    draw(image, true);
    EXPECT_EQ(image, expected);
}

// Rectangles kept sorted into bands of the scrolled area's rows (cut to the part kept) drawn
// between rectangles added as they come, on a shifted painter whose bands start at a scroll
// position that is no multiple of a band: the same pixels as the painter gives; an offset that
// would move the kept bands off the frame's is refused.
TEST(BandedFrameTest, RectanglesKeptInBandsDrawInTheirPlaceAmongTheOthers)
{
    const QPoint scroll(23, 45);
    const QPoint shift(7, -4);
    const QRect kept(QPoint(-40, -20) + scroll, QSize(330, 170));
    Ostrel::CLevelBands bands;
    bands.Reset({1.0, 0, 0, 1, qRgb(0, 0, 255), 1}, kept);
    bands.Add({BLUE_RECTS, {}, -1});
    bands.Add({RED_RECTS, {}, -1});
    bands.Finish();
    ASSERT_TRUE(bands.Holds({1.0, 0, 0, 1, qRgb(0, 0, 255), 1}, QRect(scroll, QSize(260, 107))));
    const Rows rows(203, 150, 3);
    const QRect target(3, 2, 180, 99);
    const QRect source(15, 40, 180, 99);
    const std::vector<QRect> before = {{0, 30, 260, 5}, {20, 0, 4, 107}};
    const std::vector<QRect> after = {{15, 10, 3, 90}};
    const auto draw = [&](QImage& frame, bool banded) {
        frame.fill(QColor(1, 2, 3));
        frame.paintEngine()->setSystemClip(QRegion(5, 0, 250, 100) + QRegion(0, 60, 60, 47));
        QPainter painter(&frame);
        painter.translate(shift);
        Ostrel::CBandedFrame frameBands;
        frameBands.Begin(painter, -scroll.y());
        if (banded) {
            ASSERT_TRUE(
                frameBands.AddImage(rows.bits.data(), rows.bytesPerLine, 3, target, source));
            ASSERT_TRUE(frameBands.AddRects(before, QPoint(), Qt::darkGreen));
            EXPECT_FALSE(
                frameBands.AddBinnedRects(bands.GetRects(), -scroll + QPoint(0, 1), Qt::blue));
            ASSERT_TRUE(frameBands.AddBinnedRects(bands.GetRects(), -scroll, Qt::blue));
            ASSERT_TRUE(frameBands.AddRects(after, QPoint(), Qt::yellow));
            frameBands.Flush();
            return;
        }
        painter.drawImage(target, rows.Image(), source);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::darkGreen);
        painter.drawRects(before.data(), static_cast<int>(before.size()));
        painter.translate(-scroll);
        painter.setBrush(Qt::blue);
        painter.drawRects(BLUE_RECTS.data(), static_cast<int>(BLUE_RECTS.size()));
        painter.drawRects(RED_RECTS.data(), static_cast<int>(RED_RECTS.size()));
        painter.translate(scroll);
        painter.setBrush(Qt::yellow);
        painter.drawRects(after.data(), static_cast<int>(after.size()));
    };
    QImage expected(260, 107, QImage::Format_RGB32);
    QImage image(260, 107, QImage::Format_RGB32);
    draw(expected, false);
    draw(image, true);
    EXPECT_EQ(image, expected);
}

// Two levels kept in bands whose outline map is written with the image, in the margins beside
// it and under a clip of two parts, with other rectangles between the levels: the pixels the
// painter gives for the image and every rectangle drawn in turn, for a colour and a grey image
// and without an image. Without the vector rows the map is refused and the rectangles drawn.
TEST(BandedFrameTest, AnOutlineMapWrittenWithTheImageLooksAsItsLevelsDrawnInTurn)
{
    const QPoint scroll(23, 45);
    const QPoint shift(7, -4);
    const QRect kept(QPoint(-40, -20) + scroll, QSize(330, 170));
    const auto level = [&](QRgb colour, const std::vector<QRect>& rects) {
        auto bands = std::make_unique<Ostrel::CLevelBands>();
        bands->Reset({1.0, 0, 0, 1, colour, 1}, kept);
        bands->Add({rects, {}, -1});
        bands->Finish();
        return bands;
    };
    const auto blue = level(qRgb(0, 0, 255), BLUE_RECTS);
    const auto red = level(qRgb(255, 0, 0), RED_RECTS);
    Ostrel::CLevelBands* levels[] = {blue.get(), red.get()};
    Ostrel::COutlineMap map;
    ASSERT_TRUE(map.Update(levels));
    const std::vector<QRect> between = {{0, 30, 260, 5}, {20, 0, 4, 107}};
    for (int channels : {0, 1, 3})
        for (bool vector : {true, false}) {
            Ostrel::EnableVectorRows(vector);
            const Rows rows(203, 150, channels == 0 ? 3 : channels);
            // The image leaves margins on every side.
            const QRect target(9, 6, 180, 80);
            const QRect source(15, 40, 180, 80);
            const auto draw = [&](QImage& frame, bool banded, bool otherFirst) {
                frame.fill(QColor(1, 2, 3));
                frame.paintEngine()->setSystemClip(QRegion(5, 0, 250, 100)
                                                   + QRegion(0, 60, 60, 47));
                QPainter painter(&frame);
                painter.translate(shift);
                const auto rects = [&](const std::vector<QRect>& list, QColor colour,
                                       QPoint offset) {
                    painter.save();
                    painter.translate(offset);
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(colour);
                    painter.drawRects(list.data(), static_cast<int>(list.size()));
                    painter.restore();
                };
                Ostrel::CBandedFrame frameBands;
                frameBands.Begin(painter, -scroll.y());
                if (!banded) {
                    if (channels != 0)
                        painter.drawImage(target, rows.Image(), source);
                    if (otherFirst)
                        rects(between, Qt::darkGreen, QPoint());
                    rects(BLUE_RECTS, Qt::blue, -scroll);
                    if (!otherFirst)
                        rects(between, Qt::darkGreen, QPoint());
                    rects(RED_RECTS, Qt::red, -scroll);
                    return;
                }
                if (channels != 0) {
                    ASSERT_TRUE(frameBands.AddImage(rows.bits.data(), rows.bytesPerLine, channels,
                                                    target, source));
                }
                EXPECT_EQ(frameBands.AddOutlineMap(map, -scroll), Ostrel::HasVectorRows());
                if (otherFirst) {
                    ASSERT_TRUE(frameBands.AddRects(between, QPoint(), Qt::darkGreen));
                }
                ASSERT_TRUE(frameBands.AddBinnedRects(blue->GetRects(), -scroll, Qt::blue, true));
                if (!otherFirst) {
                    ASSERT_TRUE(frameBands.AddRects(between, QPoint(), Qt::darkGreen));
                }
                ASSERT_TRUE(frameBands.AddBinnedRects(red->GetRects(), -scroll, Qt::red, true));
                EXPECT_FALSE(frameBands.AddOutlineMap(map, -scroll));
                frameBands.Flush();
            };
            for (bool otherFirst : {false, true}) {
                QImage expected(260, 107, QImage::Format_RGB32);
                QImage image(260, 107, QImage::Format_RGB32);
                draw(expected, false, otherFirst);
                draw(image, true, otherFirst);
                EXPECT_EQ(image, expected) << channels << ' ' << vector << ' ' << otherFirst;
            }
        }
    Ostrel::EnableVectorRows(true);
}
