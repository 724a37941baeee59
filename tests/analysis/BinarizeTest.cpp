/*
 * Checks ThresholdBinarize and OtsuBinarize on tiny images whose black and white pixels can be
 * worked out by hand. Sources are built from OpenCV matrices or from rows of text, and results are
 * compared as such rows, "#" for black and "." for white, or by counting pixels. Each result is a
 * raw pointer that the test takes into a unique_ptr.
 */
#include "analysis/Binarize.h"

#include "analysis/ToolTestSupport.h"
#include "imaging/OpenCvImage.h"
#include "imaging/RowImages.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using ToolTestSupport::Rows;

namespace {

std::unique_ptr<COpenCvImage> FromMat(int kind, const cv::Mat& pixels)
{
    return std::unique_ptr<COpenCvImage>(COpenCvImage::CreateFromMat(kind, pixels, false));
}

// One row of the grey values 0 ... 255.
std::unique_ptr<COpenCvImage> Ramp()
{
    // Column x holds grey x, so the first white column is the lowest grey value that turned white.
    cv::Mat pixels(1, 256, CV_8UC1);
    for (int x = 0; x < 256; ++x)
        pixels.at<unsigned char>(0, x) = static_cast<unsigned char>(x);
    return FromMat(COpenCvImage::KIND_GREY, pixels);
}

TEST(BinarizeTest, ThresholdMakesValuesUpToItBlackAndClampsIt)
{
    const auto ramp = Ramp();
    struct Case
    {
        int threshold;
        int firstWhite;
    };
    // Threshold 128 blackens 0 to 128, so white starts at 129. -5 must act like 0 and 300 like
    // 255; 256 means that no column is white.
    for (const Case c : {Case{128, 129}, Case{0, 1}, Case{255, 256}, Case{-5, 1}, Case{300, 256}}) {
        SCOPED_TRACE(c.threshold);
        const std::unique_ptr<COpenCvImage> result(ThresholdBinarize(ramp.get(), c.threshold));
        ASSERT_NE(dynamic_cast<COpenCvBiLevelImage*>(result.get()), nullptr);
        int firstWhite = 256;
        // Walks left from the last column while pixels are white, so firstWhite stays 256 if
        // column 255 is black.
        for (int x = 255; x >= 0 && result->IsWhite(x, 0); --x)
            firstWhite = x;
        EXPECT_EQ(firstWhite, c.firstWhite);
        // The count catches what the walk cannot see: a stray white pixel left of the white run.
        // For 128 it must be 127.
        EXPECT_EQ(cv::countNonZero(result->GetMat()), 256 - c.firstWhite);
    }
}

TEST(BinarizeTest, ColourIsConvertedWithTheTrueChannelOrder)
{
    // Pure blue, pure red: grey 29 and 76.
    const cv::Mat pixels =
        (cv::Mat_<cv::Vec3b>(1, 2) << cv::Vec3b(255, 0, 0), cv::Vec3b(0, 0, 255));
    const auto colour = FromMat(COpenCvImage::KIND_COLOUR, pixels);
    struct Case
    {
        int threshold;
        const char* row;
    };
    // Blue (29) turns black at threshold 29 and red (76) only at 76. With the channels swapped, 29
    // and 75 would give ".#" instead.
    for (const Case c : {Case{28, ".."}, Case{29, "#."}, Case{75, "#."}, Case{76, "##"}}) {
        SCOPED_TRACE(c.threshold);
        const std::unique_ptr<COpenCvImage> result(ThresholdBinarize(colour.get(), c.threshold));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetMat().channels(), 1);
        EXPECT_EQ(Rows(*result), std::vector<std::string>{c.row});
    }
}

TEST(BinarizeTest, OtsuSplitsTheTwoGreyLevelsAndKeepsABiLevelSource)
{
    const cv::Mat pixels = (cv::Mat_<unsigned char>(2, 3) << 40, 200, 200, 40, 40, 200);
    const auto grey = FromMat(COpenCvImage::KIND_GREY, pixels);
    // The two resolutions differ, so that a mix-up of x and y would show.
    const ImageFileInfo info{8, 300.0f, 150.0f, 0, {}, {}};
    grey->SetImageInfo(&info);
    const std::unique_ptr<COpenCvImage> result(OtsuBinarize(grey.get()));
    ASSERT_NE(dynamic_cast<COpenCvBiLevelImage*>(result.get()), nullptr);
    EXPECT_EQ(Rows(*result), (std::vector<std::string>{"#..", "##."}));
    ASSERT_NE(result->GetImageInfo(), nullptr);
    EXPECT_EQ(result->GetImageInfo()->xResolution, 300.0f);
    EXPECT_EQ(result->GetImageInfo()->yResolution, 150.0f);

    // A source that is already bi-level must come back pixel for pixel.
    const std::vector<std::string> page = {"#..#", ".##.", "...."};
    const auto biLevel = RowImages::Image(page);
    const std::unique_ptr<COpenCvImage> again(OtsuBinarize(biLevel.get()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Rows(*again), page);
}

TEST(BinarizeTest, RefusedSources)
{
    // A bi-level source is refused by the fixed threshold, although OtsuBinarize accepts one.
    const auto biLevel = RowImages::Image({"#."});
    EXPECT_EQ(ThresholdBinarize(biLevel.get(), 128), nullptr);
    EXPECT_EQ(ThresholdBinarize(nullptr, 128), nullptr);
    EXPECT_EQ(OtsuBinarize(nullptr), nullptr);
}

} // namespace
