/*
 * Compares the binarizer with a slow reference that sums the window of each pixel afresh, both
 * written out as rows of text with '#' for black. Synthetic pages supply the pixels, and the
 * reference and the binarizer read the same wrapped image, so a difference in the rows is a
 * difference in judgement. Further tests pin down flat images, the reach of the window, the limits
 * of the parameters and the inputs that give no result.
 */
#include "analysis/SauvolaBinarize.h"

#include "analysis/SauvolaBinarizer.h"
#include "analysis/ToolTestSupport.h"
#include "imaging/OpenCvImage.h"
#include "imaging/RowImages.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Ostrel;
using ToolTestSupport::Rows;

namespace {

// The kind is given apart from the matrix type, so a three-channel matrix can also be wrapped as a
// grey image.
std::unique_ptr<COpenCvImage> FromMat(int kind, const cv::Mat& pixels)
{
    return std::unique_ptr<COpenCvImage>(COpenCvImage::CreateFromMat(kind, pixels, false));
}

// The judged value of a pixel, read through the image's own accessors: channel 0 of a grey
// image, reduced to 8 bits.
int Value(const COpenCvImage& image, int x, int y)
{
    // Shifting undoes the factor 257 that Page puts on 16-bit pixels: 200 is stored as 51400, and
    // 51400 >> 8 is 200 again.
    if (dynamic_cast<const COpenCvGreyScaleImage*>(&image) != nullptr)
        return image.GetMat().depth() == CV_8U ? image.GetValue(x, y) : image.GetValue(x, y) >> 8;
    // The cast drops the fraction: red 10, green 20 and blue 30 give 18.1, judged as 18.
    const RGBCOLOUR c = image.GetRGBColor(x, y);
    return int(0.59 * c.green + 0.3 * c.red + 0.11 * c.blue);
}

// Sauvola's threshold the slow way: every window summed pixel by pixel.
std::vector<std::string> Reference(const COpenCvImage& image, double k, int windowSize)
{
    // The integer division makes sizes 10 and 11 both reach 5 pixels each way, a window of 11 by
    // 11; a negative size ends as the pixel alone.
    const int h = std::clamp(windowSize, 0, 1000) / 2;
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    std::vector<std::string> rows(std::size_t(height), std::string(std::size_t(width), '.'));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::int64_t sum = 0;
            std::int64_t squares = 0;
            int n = 0;
            for (int wy = std::max(y - h, 0); wy <= std::min(y + h, height - 1); ++wy) {
                for (int wx = std::max(x - h, 0); wx <= std::min(x + h, width - 1); ++wx) {
                    const int v = Value(image, wx, wy);
                    sum += v;
                    // The sums are 64 bits wide because a window of 1001 by 1001 pixels of 255 has
                    // squares adding up to about 65 billion.
                    squares += v * v;
                    ++n;
                }
            }
            const double s = double(sum);
            const double q = double(squares);
            const double mean = s / n;
            // Dividing by n - 1 makes a one-pixel window 0 / 0; the threshold is then not a
            // number, the comparison below is false and the pixel stays white.
            const double deviation = std::sqrt((q - s * s / n) / (n - 1));
            // The factor 0.0078125 is 1/128: with k 0.3 and mean 200, a deviation of 64 gives 200
            // * (0.3 * (0.5 - 1) + 1) = 170, and a deviation of 0 gives 140.
            const double threshold = mean * (k * (deviation * 0.0078125 - 1) + 1);
            if (Value(image, x, y) < threshold)
                rows[std::size_t(y)][std::size_t(x)] = '#';
        }
    }
    return rows;
}

// A page in miniature: a shaded background with noise, dark strokes and a dark block.
cv::Mat Page(int width, int height, int type)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-25, 25);
    cv::Mat pixels(height, width, type);
    const int channels = pixels.channels();
    const int scale = pixels.depth() == CV_16U ? 257 : 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int base = 150 + x * 2 + y;
            // The strokes are two pixels wide, come back every 11 columns and move two columns
            // left with each row; the block fills columns 21 to 26 of rows 6 to 18.
            if ((x + 2 * y) % 11 < 2 || (x > 20 && x < 27 && y > 5 && y < 19))
                base = 40 + y;
            for (int c = 0; c < channels; ++c) {
                // Each further channel is 20 darker, so swapping channels or their weights would
                // change the judged value.
                const int value = std::clamp(base + noise(random) - 20 * c, 0, 255) * scale;
                const int at = x * channels + c;
                if (pixels.depth() == CV_16U)
                    pixels.ptr<unsigned short>(y)[at] = static_cast<unsigned short>(value);
                else
                    pixels.ptr<unsigned char>(y)[at] = static_cast<unsigned char>(value);
            }
        }
    }
    return pixels;
}

// A null result fails the expectation and becomes an empty list, which keeps Rows from
// dereferencing it.
std::vector<std::string> Sauvola(const COpenCvImage* image, double k, int windowSize)
{
    const std::unique_ptr<COpenCvImage> result(SauvolaBinarize(image, nullptr, k, windowSize));
    EXPECT_NE(dynamic_cast<COpenCvBiLevelImage*>(result.get()), nullptr);
    return result ? Rows(*result) : std::vector<std::string>{};
}

int CountBlack(const std::vector<std::string>& rows)
{
    int count = 0;
    for (const std::string& row : rows)
        count += int(std::count(row.begin(), row.end(), '#'));
    return count;
}

TEST(SauvolaBinarizeTest, AgreesWithTheWindowsSummedPixelByPixel)
{
    struct Source
    {
        const char* name;
        int kind;
        int type;
    };
    const Source sources[] = {
        {"grey", COpenCvImage::KIND_GREY, CV_8UC1},
        {"grey read in colour", COpenCvImage::KIND_GREY, CV_8UC3},
        {"grey of 16 bits", COpenCvImage::KIND_GREY, CV_16UC1},
        {"colour", COpenCvImage::KIND_COLOUR, CV_8UC3},
        {"colour of 16 bits", COpenCvImage::KIND_COLOUR, CV_16UC3},
    };
    struct Setting
    {
        double k;
        int windowSize;
    };
    // Size 1 leaves single pixels, 200 reaches over the whole 37 by 29 page from any pixel, 10 and
    // 11 must give equal results, and 0.05 and 0.95 are the ends of the range for k.
    const Setting settings[] = {{0.3, 40},  {0.3, 10},  {0.3, 11},  {0.3, 3}, {0.3, 1},
                                {0.3, 200}, {0.05, 10}, {0.95, 10}, {0.5, 25}};
    for (const Source& source : sources) {
        const auto image = FromMat(source.kind, Page(37, 29, source.type));
        for (const Setting& setting : settings) {
            SCOPED_TRACE(std::string(source.name) + " k " + std::to_string(setting.k) + " window "
                         + std::to_string(setting.windowSize));
            const std::vector<std::string> expected =
                Reference(*image, setting.k, setting.windowSize);
            EXPECT_EQ(Sauvola(image.get(), setting.k, setting.windowSize), expected);
            // More than 40 pixels of each colour are required here, so that the agreement cannot
            // come from a page judged all white or all black.
            if (setting.windowSize == 10) {
                EXPECT_GT(CountBlack(expected), 40);
                EXPECT_LT(CountBlack(expected), 37 * 29 - 40);
            }
        }
    }
}

TEST(SauvolaBinarizeTest, APageOfManyStripesAgreesWithTheWindowsSummedPixelByPixel)
{
    // Tall enough to be judged in several stripes of rows, wide enough for whole windows.
    for (const int kind : {COpenCvImage::KIND_GREY, COpenCvImage::KIND_COLOUR}) {
        const auto image =
            FromMat(kind, Page(157, 131, kind == COpenCvImage::KIND_GREY ? CV_8UC1 : CV_8UC3));
        for (const int windowSize : {10, 40}) {
            SCOPED_TRACE(std::to_string(kind) + " window " + std::to_string(windowSize));
            EXPECT_EQ(Sauvola(image.get(), 0.3, windowSize), Reference(*image, 0.3, windowSize));
        }
    }
}

TEST(SauvolaBinarizeTest, NearlyUniformWindowsAreJudgedLikeTheWindowsSummedPixelByPixel)
{
    // Flat paper with single pixels one grey level off and a black patch: windows of no or the
    // least variance, and means of 0, where thresholds lie closest to the values.
    cv::Mat pixels(140, 90, CV_8UC1, cv::Scalar(200));
    pixels.at<unsigned char>(30, 40) = 201;
    pixels.at<unsigned char>(70, 45) = 199;
    pixels(cv::Rect(10, 90, 30, 40)).setTo(0);
    // This pixel lies inside the black patch, at x 25 and y 110. With size 20 its window holds 441
    // pixels of mean 1/441, and the threshold is about 0.0016: the zeros around it turn black,
    // while zeros whose window is all 0 have threshold 0 and stay white.
    pixels.at<unsigned char>(110, 25) = 1;
    const auto image = FromMat(COpenCvImage::KIND_GREY, pixels);
    for (const int windowSize : {6, 20}) {
        SCOPED_TRACE(windowSize);
        EXPECT_EQ(Sauvola(image.get(), 0.3, windowSize), Reference(*image, 0.3, windowSize));
    }
}

// Without deviation the threshold is 0.7 times the value, 89.6 for 128, and for 0 it is 0, which 0
// is not below.
TEST(SauvolaBinarizeTest, AUniformImageBecomesWhite)
{
    for (const int value : {0, 128, 255}) {
        SCOPED_TRACE(value);
        const auto image =
            FromMat(COpenCvImage::KIND_GREY, cv::Mat(9, 12, CV_8UC1, cv::Scalar(value)));
        EXPECT_EQ(CountBlack(Sauvola(image.get(), 0.3, 40)), 0);
    }
}

TEST(SauvolaBinarizeTest, TheWindowReachesHalfTheSizeEachWay)
{
    // The middle pixel turns black once the window reaches the bright ends, six pixels away;
    // an odd size judges on the window of the even size below it.
    cv::Mat row(1, 13, CV_8UC1, cv::Scalar(100));
    row.at<unsigned char>(0, 0) = 255;
    row.at<unsigned char>(0, 12) = 255;
    row.at<unsigned char>(0, 6) = 95;
    const auto image = FromMat(COpenCvImage::KIND_GREY, row);
    // The window covers columns 1 to 11, whose mean is about 99.5 and deviation 1.5; the threshold
    // of about 70 leaves 95 white.
    EXPECT_EQ(Sauvola(image.get(), 0.3, 10)[0][6], '.');
    EXPECT_EQ(Sauvola(image.get(), 0.3, 11)[0][6], '.');
    // Now both 255s are inside: the mean rises to about 123.5 and the deviation to 58.4, so the
    // threshold is about 103 and 95 falls below it.
    EXPECT_EQ(Sauvola(image.get(), 0.3, 12)[0][6], '#');
}

TEST(SauvolaBinarizeTest, ParametersAreClamped)
{
    const auto image = FromMat(COpenCvImage::KIND_GREY, Page(37, 29, CV_8UC1));
    EXPECT_EQ(Sauvola(image.get(), 2.0, 10), Sauvola(image.get(), 0.95, 10));
    EXPECT_EQ(Sauvola(image.get(), 0.0, 10), Sauvola(image.get(), 0.05, 10));
    EXPECT_EQ(Sauvola(image.get(), 0.3, 1500), Sauvola(image.get(), 0.3, 1000));
    // One-pixel windows and a weight that is not a number judge nothing black.
    EXPECT_EQ(CountBlack(Sauvola(image.get(), 0.3, -7)), 0);
    EXPECT_EQ(CountBlack(Sauvola(image.get(), std::numeric_limits<double>::quiet_NaN(), 10)), 0);
}

TEST(SauvolaBinarizeTest, KeepsTheFileInfoAndRefusesWhatItCannotRunOn)
{
    const auto image = FromMat(COpenCvImage::KIND_COLOUR, Page(8, 6, CV_8UC3));
    const ImageFileInfo info{24, 600.0f, 600.0f, 0, {}, {}};
    image->SetImageInfo(&info);
    const std::unique_ptr<COpenCvImage> result(SauvolaBinarize(image.get(), nullptr, 0.3, 40));
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result->GetImageInfo(), nullptr);
    EXPECT_EQ(result->GetImageInfo()->xResolution, 600.0f);

    const auto biLevel = RowImages::Image({"#."});
    EXPECT_EQ(SauvolaBinarize(biLevel.get(), nullptr, 0.3, 40), nullptr);
    EXPECT_EQ(SauvolaBinarize(nullptr, nullptr, 0.3, 40), nullptr);

    CSauvolaBinarizer stopped(nullptr);
    // The signal is raised before the run starts, and the image is the one that gave a result
    // above, so the null comes from the signal alone.
    stopped.SendStopSignal();
    EXPECT_EQ(SauvolaBinarize(image.get(), &stopped, 0.3, 40), nullptr);
}

} // namespace
