/*
 * Checks the image helpers of the border detection on images of a few pixels, whose results can be
 * worked out by hand. It covers the conversion to grey for each image class, the reduction in
 * size, and the minimum and maximum filters. Apart from a grey image passed to the conversion,
 * which comes back as it is, the helpers return new images that the caller owns, and null for a
 * null input.
 */
#include "analysis/BorderImageFunctions.h"
#include "imaging/OpenCvImage.h"

#include "BorderScans.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Ostrel;
using BorderScans::GreyRows;

TEST(BorderImageFunctions, GreyVersionOfEachImageClass)
{
    std::unique_ptr<COpenCvImage> grey = GreyRows({{10, 20}});
    // A grey image comes back as the same pointer, not as a copy. The result is therefore not put
    // into a second unique_ptr, which would free the image twice.
    EXPECT_EQ(ConvertToGreyScale(grey.get()), grey.get());
    EXPECT_EQ(ConvertToGreyScale(nullptr), nullptr);

    std::unique_ptr<COpenCvBiLevelImage> bilevel(
        COpenCvBiLevelImage::Create(2, 1, RGBCOLOUR_WHITE));
    bilevel->SetBlack(1, 0);
    ImageFileInfo info;
    info.bitsPerPixel = 1;
    info.xResolution = 300.0f;
    bilevel->SetImageInfo(&info);
    // For other classes the result is a new image that the caller must free. White becomes 255 and
    // black 0, and the image info, here the resolution, is carried over.
    std::unique_ptr<COpenCvGreyScaleImage> fromBilevel(ConvertToGreyScale(bilevel.get()));
    ASSERT_NE(fromBilevel, nullptr);
    EXPECT_EQ(fromBilevel->GetValue(0, 0), 255);
    EXPECT_EQ(fromBilevel->GetValue(1, 0), 0);
    ASSERT_NE(fromBilevel->GetImageInfo(), nullptr);
    EXPECT_EQ(fromBilevel->GetImageInfo()->xResolution, 300.0f);

    // 0.587 green + 0.299 red + 0.114 blue, truncated.
    struct Case
    {
        RGBCOLOUR colour;
        int grey;
    };
    // The first case also fixes the channel order: 58.7 + 59.8 + 5.7 = 124.2 gives 124, while red
    // and blue exchanged would give 96. Pure green tells truncation from rounding: 0.587 * 255 =
    // 149.685 must give 149, not 150.
    const std::vector<Case> cases = {
        {{200, 100, 50, 0}, 124},
        {{255, 255, 255, 0}, 255},
        {{0, 0, 0, 0}, 0},
        {{0, 255, 0, 0}, 149},
    };
    // One row with one pixel for each case, so a pixel's column is the index of its case.
    std::unique_ptr<COpenCvImage> colour(
        COpenCvImage::Create(int(cases.size()), 1, COpenCvImage::KIND_COLOUR, RGBCOLOUR_WHITE));
    for (std::size_t i = 0; i < cases.size(); ++i)
        colour->SetRGBColor(int(i), 0, cases[i].colour);
    std::unique_ptr<COpenCvGreyScaleImage> fromColour(ConvertToGreyScale(colour.get()));
    ASSERT_NE(fromColour, nullptr);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(fromColour->GetValue(int(i), 0), cases[i].grey) << i;

    // 16-bit pixels are taken by their high byte.
    cv::Mat deep(1, 1, CV_16UC3, cv::Scalar(50 * 256 + 255, 100 * 256, 200 * 256 + 7));
    // The matrix holds blue, green and red in that order. Their high bytes are 50, 100 and 200,
    // the first colour of the table above, so the same grey of 124 is expected; the low bytes 255
    // and 7 drop out.
    std::unique_ptr<COpenCvImage> deepColour(
        COpenCvImage::CreateFromMat(COpenCvImage::KIND_COLOUR, deep, false));
    std::unique_ptr<COpenCvGreyScaleImage> fromDeep(ConvertToGreyScale(deepColour.get()));
    EXPECT_EQ(fromDeep->GetValue(0, 0), 124);
}

TEST(BorderImageFunctions, DownsamplingKeepsTheClassWithoutBinarising)
{
    // The left column is black and the other three are white, so after halving both sides the left
    // pixel mixes black and white and the right one is pure white.
    std::unique_ptr<COpenCvBiLevelImage> bilevel(
        COpenCvBiLevelImage::Create(4, 2, RGBCOLOUR_WHITE));
    bilevel->SetBlack(0, 0);
    bilevel->SetBlack(0, 1);
    std::unique_ptr<COpenCvImage> reduced(DownsampleImage(bilevel.get(), 1, 2));
    ASSERT_NE(reduced, nullptr);
    // The reduced image is still of the bi-level class although it may now hold values between 0
    // and 255. Code that takes such an image must not count on pure black and white.
    EXPECT_NE(dynamic_cast<COpenCvBiLevelImage*>(reduced.get()), nullptr);
    EXPECT_EQ(reduced->GetWidth(), 2);
    EXPECT_EQ(reduced->GetHeight(), 1);
    // Linear interpolation at half size averages pixel pairs: (0 + 255) / 2.
    EXPECT_NEAR(reduced->GetValue(0, 0), 128, 1);
    EXPECT_EQ(reduced->GetValue(1, 0), 255);

    std::unique_ptr<COpenCvImage> grey = GreyRows({{10, 30}, {50, 70}});
    std::unique_ptr<COpenCvImage> greyReduced(DownsampleImage(grey.get(), 1, 1));
    EXPECT_NE(dynamic_cast<COpenCvGreyScaleImage*>(greyReduced.get()), nullptr);
    // All four pixels go into the one that is left: (10 + 30 + 50 + 70) / 4 = 40.
    EXPECT_EQ(greyReduced->GetValue(0, 0), 40);

    EXPECT_EQ(DownsampleImage(nullptr, 1, 1), nullptr);
    // A zero in either size argument gives null instead of an empty image, so callers have to
    // check the result.
    EXPECT_EQ(DownsampleImage(grey.get(), 0, 1), nullptr);
    EXPECT_EQ(DownsampleImage(grey.get(), 1, 0), nullptr);
}

TEST(BorderImageFunctions, FiltersTakeTheFourEdgeNeighbours)
{
    // A dark corner pixel and a bright pixel in the middle of a 5 x 4 grey image.
    std::unique_ptr<COpenCvImage> image = GreyRows({{0, 100, 100, 100, 100},
                                                    {100, 100, 100, 100, 100},
                                                    {100, 100, 200, 100, 100},
                                                    {100, 100, 100, 100, 100}});
    // The cast is unchecked and relies on GreyRows creating its images with KIND_GREY.
    auto* grey = static_cast<COpenCvGreyScaleImage*>(image.get());
    std::unique_ptr<COpenCvGreyScaleImage> minimum(MinimumFilter(grey));
    std::unique_ptr<COpenCvGreyScaleImage> maximum(MaximumFilter(grey));
    ASSERT_NE(minimum, nullptr);
    ASSERT_NE(maximum, nullptr);
    // The dark corner spreads to (1, 0) and (0, 1) but not to the diagonal (1, 1). The other edge
    // pixels stay at 100, so what lies beyond the image does not count as black.
    const std::vector<std::vector<int>> expectedMinimum = {{0, 0, 100, 100, 100},
                                                           {0, 100, 100, 100, 100},
                                                           {100, 100, 100, 100, 100},
                                                           {100, 100, 100, 100, 100}};
    // The bright pixel at (2, 2) grows into a cross of five pixels. The corner rises from 0 to
    // 100, the value of its neighbours, and not to white, so the outside does not count as bright
    // either.
    const std::vector<std::vector<int>> expectedMaximum = {{100, 100, 100, 100, 100},
                                                           {100, 100, 200, 100, 100},
                                                           {100, 200, 200, 200, 100},
                                                           {100, 100, 200, 100, 100}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(minimum->GetValue(x, y), expectedMinimum[y][x]) << x << "," << y;
            EXPECT_EQ(maximum->GetValue(x, y), expectedMaximum[y][x]) << x << "," << y;
        }
    // The filters write to a new image; the source keeps its dark corner.
    EXPECT_EQ(image->GetValue(0, 0), 0);
    EXPECT_EQ(MinimumFilter(nullptr), nullptr);
}
