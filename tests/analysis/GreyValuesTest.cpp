#include "analysis/GreyValues.h"

#include "imaging/OpenCvImage.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <memory>

using namespace Ostrel;

namespace {

int Formula(int blue, int green, int red)
{
    return int(0.59 * green + 0.3 * red + 0.11 * blue);
}

// The pixels of a colour image converted, with the number that differ from the formula.
int CountWrong(const cv::Mat& colours, int shift)
{
    const std::unique_ptr<COpenCvImage> image(
        COpenCvImage::CreateFromMat(COpenCvImage::KIND_COLOUR, colours, false));
    const cv::Mat grey = GreyValues(image.get());
    EXPECT_EQ(grey.type(), CV_8UC1);
    EXPECT_EQ(grey.size(), colours.size());
    int wrong = 0;
    for (int y = 0; y < colours.rows; ++y) {
        for (int x = 0; x < colours.cols; ++x) {
            const int at = 3 * x;
            const auto channel = [&](int c) {
                return colours.depth() == CV_8U ? int(colours.ptr<unsigned char>(y)[at + c])
                                                : colours.ptr<unsigned short>(y)[at + c] >> shift;
            };
            wrong += grey.at<unsigned char>(y, x) != Formula(channel(0), channel(1), channel(2));
        }
    }
    return wrong;
}

} // namespace

TEST(GreyValuesTest, EveryColourGetsTheTruncatedWeightedSumOfADoubleComputation)
{
    // All 2^24 colours of 8 bits, in rows of 4096 pixels and in rows of 4093, whose last pixels
    // fall outside a whole block of 16; many make whole numbers, where the doubles' sum may fall
    // just below.
    for (const int width : {4096, 4093}) {
        SCOPED_TRACE(width);
        const int count = 1 << 24;
        cv::Mat colours((count + width - 1) / width, width, CV_8UC3, cv::Scalar(0, 0, 0));
        for (int i = 0; i < count; ++i)
            colours.at<cv::Vec3b>(i / width, i % width) =
                cv::Vec3b(static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8),
                          static_cast<unsigned char>(i >> 16));
        EXPECT_EQ(CountWrong(colours, 0), 0);
    }
    // 16-bit colours judged by their high bytes.
    cv::Mat colours(61, 67, CV_16UC3);
    cv::randu(colours, 0, 65536);
    EXPECT_EQ(CountWrong(colours, 8), 0);
}
