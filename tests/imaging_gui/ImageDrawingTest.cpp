/*
 * Draws small OpenCV images through DrawOpenCvImage onto a magenta canvas and compares single
 * pixels, so that a wrong colour order, smoothing or a skewed row shows at an exact coordinate.
 * Both tests go through Draw, and a pixel that is still magenta was not painted.
 */
#include "imaging/gui/ImageDrawing.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

using namespace Ostrel;

namespace {

QImage Draw(COpenCvImage* image, QRect dest, QRect source, int zoom)
{
    QImage target(8, 6, QImage::Format_RGB32);
    target.fill(Qt::magenta);
    QPainter painter(&target);
    DrawOpenCvImage(image, &painter, dest.x(), dest.y(), dest.width(), dest.height(), source.x(),
                    source.y(), source.width(), source.height(), zoom);
    painter.end();
    return target;
}

} // namespace

TEST(ImageDrawing, ScalesWithoutSmoothingInTrueColours)
{
    cv::Mat pixels(2, 3, CV_8UC3, cv::Scalar(255, 255, 255));
    // OpenCV colour pixels are in blue, green, red order, so 255 in the first channel is blue.
    pixels.at<cv::Vec3b>(0, 0) = cv::Vec3b(255, 0, 0); // blue
    pixels.at<cv::Vec3b>(1, 2) = cv::Vec3b(0, 0, 255); // red
    std::unique_ptr<COpenCvImage> image(
        COpenCvImage::CreateFromMat(COpenCvImage::KIND_COLOUR, pixels, false));
    // Each source pixel covers a 2 by 2 block: column 2 of row 1 fills x 4 to 5 and y 2 to 3.
    // Smoothing would mix white into the block edges.
    const QImage doubled = Draw(image.get(), QRect(0, 0, 6, 4), QRect(0, 0, 3, 2), 200);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            QColor expected = Qt::white;
            if (x < 2 && y < 2)
                expected = Qt::blue;
            if (x >= 4 && y >= 2)
                expected = Qt::red;
            EXPECT_EQ(doubled.pixelColor(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(doubled.pixelColor(6, 0), QColor(Qt::magenta)); // outside the destination

    // A source rectangle that starts inside the image, at 100 %.
    const QImage part = Draw(image.get(), QRect(1, 1, 2, 1), QRect(1, 1, 2, 1), 100);
    EXPECT_EQ(part.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(part.pixelColor(2, 1), QColor(Qt::red));
    EXPECT_EQ(part.pixelColor(0, 1), QColor(Qt::magenta));
}

TEST(ImageDrawing, GreyRowsThatNeedPadding)
{
    // QImage rows start on 4-byte boundaries, so five one-byte pixels need three bytes of padding.
    // A wrong stride would shift the marks in rows 1 and 2.
    cv::Mat pixels(3, 5, CV_8UC1, cv::Scalar(255));
    pixels.at<unsigned char>(2, 4) = 0;
    pixels.at<unsigned char>(1, 0) = 100;
    std::unique_ptr<COpenCvImage> image(
        COpenCvImage::CreateFromMat(COpenCvImage::KIND_GREY, pixels, false));
    const QImage target = Draw(image.get(), QRect(0, 0, 5, 3), QRect(0, 0, 5, 3), 100);
    EXPECT_EQ(target.pixelColor(4, 2), QColor(Qt::black));
    EXPECT_EQ(target.pixelColor(0, 1), QColor(100, 100, 100));
    EXPECT_EQ(target.pixelColor(4, 1), QColor(Qt::white));

    // A null image is accepted and leaves the canvas as it was.
    const QImage untouched = Draw(nullptr, QRect(0, 0, 5, 3), QRect(0, 0, 5, 3), 100);
    EXPECT_EQ(untouched.pixelColor(0, 0), QColor(Qt::magenta));
}
