// The image and outline rectangles written band by band: the pixels the painter gives for the
// same image draw and rectangles, and the painters it leaves to draw alone.

#include "view/BandedFrame.h"

#include <QImage>
#include <QPainter>

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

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
