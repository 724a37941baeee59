/*
 * Wraps OpenCV matrices in image objects and checks the kind chosen, pixel access, bitmap export,
 * combining, filling and copying. Most tests keep the matrix they pass in, because image and
 * matrix share pixels: a change made through the image is read back from the matrix. The concrete
 * class is checked with typeid, since the factories return a base pointer. Two results are cached
 * inside the image, the exported bitmap and the black pixel count, so the order of reading and
 * changing pixels matters in those tests.
 */
#include "imaging/OpenCvImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

using namespace Ostrel;

namespace {

// Takes ownership of the raw pointer from the factory; a refused matrix comes back as an empty
// pointer, which the tests compare with nullptr.
std::unique_ptr<COpenCvImage> FromMat(int kind, const cv::Mat& matrix, bool binarise = false)
{
    return std::unique_ptr<COpenCvImage>(COpenCvImage::CreateFromMat(kind, matrix, binarise));
}

// Three equal channels of 255, so one pixel painted later is the only thing that can move
// detection away from black and white.
cv::Mat WhiteBgr(int width, int height)
{
    return cv::Mat(height, width, CV_8UC3, cv::Scalar::all(255));
}

} // namespace

TEST(OpenCvImage, KindDetectionSamplesEverySecondRowWithCyclingStart)
{
    struct Case
    {
        const char* what;
        int width;
        int x;
        int y;
        cv::Vec3b pixel;
        const std::type_info& kind;
    };
    // Only even rows are read, so a pixel on row 1 goes unnoticed. The 5000-wide cases fit a step
    // of five columns with a start that moves by one on each sampled row: row 4 reads 2, 7, 12 and
    // misses 8, row 6 reads 3, 8, 13 and hits it. After start 5 on row 10 the start returns to 0,
    // so row 12 reads column 5.
    const Case cases[] = {
        {"black and white only", 40, 3, 4, {0, 0, 0}, typeid(COpenCvBiLevelImage)},
        {"grey on a sampled pixel", 40, 0, 0, {90, 90, 90}, typeid(COpenCvGreyScaleImage)},
        {"colour on a sampled pixel", 40, 2, 0, {255, 0, 0}, typeid(COpenCvColourImage)},
        {"colour on an odd row", 40, 2, 1, {255, 0, 0}, typeid(COpenCvBiLevelImage)},
        {"1999 wide: every second column", 1999, 1, 0, {0, 0, 255}, typeid(COpenCvBiLevelImage)},
        {"1999 wide: row 2 starts at column 1",
         1999,
         1,
         2,
         {0, 0, 255},
         typeid(COpenCvColourImage)},
        {"5000 wide: row 6 starts at column 3",
         5000,
         8,
         6,
         {7, 7, 7},
         typeid(COpenCvGreyScaleImage)},
        {"5000 wide: row 4 starts at column 2", 5000, 8, 4, {7, 7, 7}, typeid(COpenCvBiLevelImage)},
        {"5000 wide: row 12 starts at column 0 again",
         5000,
         5,
         12,
         {7, 7, 7},
         typeid(COpenCvGreyScaleImage)},
    };
    for (const Case& c : cases) {
        cv::Mat pixels = WhiteBgr(c.width, 16);
        // Matrix access takes the row first, the reverse of the x, y order in the image's own
        // methods.
        pixels.at<cv::Vec3b>(c.y, c.x) = c.pixel;
        auto image = FromMat(COpenCvImage::KIND_DETECT, pixels);
        ASSERT_NE(image, nullptr) << c.what;
        EXPECT_EQ(typeid(*image), c.kind) << c.what;
        EXPECT_EQ(image->GetMat().data, pixels.data) << c.what; // shared, three channels kept
    }
    // One-channel matrices are sampled as one value a pixel.
    cv::Mat grey(9, 9, CV_8UC1, cv::Scalar(255));
    EXPECT_EQ(typeid(*FromMat(COpenCvImage::KIND_DETECT, grey)), typeid(COpenCvBiLevelImage));
    // The starts run 0, 1, 2, 0, 1 over rows 0 to 8, so with a step of two this row reads columns
    // 1, 3, 5 and 7.
    grey.at<unsigned char>(8, 7) = 128; // row 8 starts at column 1
    EXPECT_EQ(typeid(*FromMat(COpenCvImage::KIND_DETECT, grey)), typeid(COpenCvGreyScaleImage));
}

TEST(OpenCvImage, FactoriesRefuseWhatTheyCannotHold)
{
    EXPECT_EQ(FromMat(0, WhiteBgr(2, 2)), nullptr);
    EXPECT_EQ(FromMat(5, WhiteBgr(2, 2)), nullptr);
    EXPECT_EQ(FromMat(COpenCvImage::KIND_GREY, cv::Mat(2, 2, CV_32FC1)), nullptr);
    EXPECT_EQ(FromMat(COpenCvImage::KIND_GREY, cv::Mat(2, 2, CV_8UC4)), nullptr);
    EXPECT_EQ(COpenCvImage::Create(-1, 10, COpenCvImage::KIND_GREY, RGBCOLOUR_WHITE), nullptr);
    // 2^40 pixels of three bytes would need about 3 TB; the expected answer is a null pointer, not
    // an exception that escapes.
    EXPECT_EQ(COpenCvImage::Create(1 << 20, 1 << 20, COpenCvImage::KIND_COLOUR, RGBCOLOUR_WHITE),
              nullptr);

    std::unique_ptr<COpenCvImage> grey(
        COpenCvImage::Create(3, 2, COpenCvImage::KIND_GREY, RGBCOLOUR_BLACK));
    EXPECT_EQ(typeid(*grey), typeid(COpenCvGreyScaleImage));
    EXPECT_EQ(grey->GetMat().type(), CV_8UC1);
    EXPECT_TRUE(grey->IsBlack(2, 1));
    // Create turns the kind value 7 into a colour image, whereas CreateFromMat above refuses 0 and
    // 5.
    std::unique_ptr<COpenCvImage> colour(COpenCvImage::Create(3, 2, 7, RGBCOLOUR_WHITE));
    EXPECT_EQ(typeid(*colour), typeid(COpenCvColourImage));
    EXPECT_EQ(colour->GetMat().type(), CV_8UC3);
    std::unique_ptr<COpenCvBiLevelImage> biLevel(
        COpenCvBiLevelImage::Create(3, 2, RGBCOLOUR_WHITE));
    EXPECT_TRUE(biLevel->IsWhite(0, 0));
    // The white value follows the matrix depth: 65535 for 16 bits. The matrix content is unset and
    // plays no part.
    EXPECT_EQ(FromMat(COpenCvImage::KIND_GREY, cv::Mat(2, 2, CV_16UC1))->GetWhiteValue(), 65535);
}

TEST(OpenCvImage, BinarisingThresholdsAtHalfTheWhiteValue)
{
    // Half of 255, rounded down, is 127. That value itself already turns white, and 126 turns
    // black.
    cv::Mat pixels = (cv::Mat_<unsigned char>(1, 4) << 0, 126, 127, 255);
    auto image = FromMat(COpenCvImage::KIND_BILEVEL, pixels, true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(typeid(*image), typeid(COpenCvBiLevelImage));
    EXPECT_EQ(pixels.at<unsigned char>(0, 1), 0); // in place, on the shared pixels
    EXPECT_EQ(pixels.at<unsigned char>(0, 2), 255);
    cv::Mat deep = (cv::Mat_<unsigned short>(1, 2) << 32766, 32767);
    // The returned image is dropped at once, yet the result stays in deep because the pixels are
    // shared. Half of 65535 rounds down to 32767, the first value to turn white.
    FromMat(COpenCvImage::KIND_BILEVEL, deep, true);
    EXPECT_EQ(deep.at<unsigned short>(0, 0), 0);
    EXPECT_EQ(deep.at<unsigned short>(0, 1), 65535);
}

TEST(OpenCvImage, ColoursUseTheTrueChannelOrder)
{
    cv::Mat pixels = WhiteBgr(2, 1);
    pixels.at<cv::Vec3b>(0, 0) = cv::Vec3b(255, 0, 0); // blue, as the image library stores it
    auto image = FromMat(COpenCvImage::KIND_COLOUR, pixels);
    // The library stores blue first, while RGBCOLOUR starts with red, so the stored 255, 0, 0 is
    // read as 0, 0, 255. The fourth field comes back as 0.
    EXPECT_EQ(image->GetRGBColor(0, 0), (RGBCOLOUR{0, 0, 255, 0}));
    image->SetRGBColor(1, 0, RGBCOLOUR{200, 100, 50, 255});
    EXPECT_EQ(pixels.at<cv::Vec3b>(0, 1), cv::Vec3b(50, 100, 200));
    // On a colour image GetValue reads the first stored channel, here the blue 50.
    EXPECT_EQ(image->GetValue(1, 0), 50);

    cv::Mat grey(1, 1, CV_8UC1, cv::Scalar(77));
    auto greyImage = FromMat(COpenCvImage::KIND_GREY, grey);
    EXPECT_EQ(greyImage->GetRGBColor(0, 0), (RGBCOLOUR{77, 77, 77, 0}));
    // A grey image takes the red part alone: 9 is stored, not an average with the two 200s.
    greyImage->SetRGBColor(0, 0, RGBCOLOUR{9, 200, 200, 0});
    EXPECT_EQ(greyImage->GetValue(0, 0), 9);

    cv::Mat deep(1, 1, CV_16UC3, cv::Scalar(0x1234, 0x5678, 0x9ABC));
    auto deepImage = FromMat(COpenCvImage::KIND_COLOUR, deep);
    // From 16-bit channels only the high byte is returned, and the order is swapped as well:
    // 0x9ABC, stored last, gives red 0x9A.
    EXPECT_EQ(deepImage->GetRGBColor(0, 0), (RGBCOLOUR{0x9A, 0x56, 0x12, 0}));
    deepImage->SetWhite(0, 0);
    EXPECT_TRUE(deepImage->IsWhite(0, 0));
    deepImage->SetRGBColor(0, 0, RGBCOLOUR{1, 2, 3, 0});
    // Writing shifts each part into the high byte, so red 1 becomes 256 in the last channel and
    // blue 3 becomes 768 in the first.
    EXPECT_EQ(deep.at<cv::Vec3w>(0, 0), cv::Vec3w(768, 512, 256));
}

TEST(OpenCvImage, BitmapCopyIsPaddedToFourBytes)
{
    struct Case
    {
        int width;
        int type;
        bool ownData;
        int bytesPerLine;
    };
    // Lines are rounded up to a multiple of four bytes: 1001 becomes 1004, and 10 pixels of three
    // bytes become 32. When a line needs no padding, as with 1000 or 4 * 3 = 12, the matrix's own
    // memory is handed out instead of a copy.
    for (const Case& c : {Case{1000, CV_8UC1, true, 1000}, Case{1001, CV_8UC1, false, 1004},
                          Case{10, CV_8UC3, false, 32}, Case{4, CV_8UC3, true, 12}}) {
        cv::Mat pixels(3, c.width, c.type);
        cv::randu(pixels, 0, 256);
        auto image = FromMat(COpenCvImage::KIND_COLOUR, pixels);
        const unsigned char* bits = image->GetBitmapBits();
        EXPECT_EQ(bits == pixels.data, c.ownData) << c.width;
        EXPECT_EQ(image->GetBitmapBytesPerLine(), c.bytesPerLine);
        EXPECT_EQ(image->GetBitmapBits(), bits); // cached
        // Compares only the real pixel bytes of each line; the padding bytes after them are not
        // checked.
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(std::memcmp(bits + y * c.bytesPerLine, pixels.ptr(y),
                                  pixels.cols * pixels.elemSize()),
                      0);
        image->SetBlack(0, 0);
        EXPECT_EQ(bits[0] == 0, c.ownData); // a copy shows changes only once released
        // Drops the cached bitmap, so the next call builds it from the current pixels and shows
        // the black one.
        image->ReleaseBitmapBits();
        EXPECT_EQ(image->GetBitmapBits()[0], 0);
    }
    // A trimmed matrix has gaps between its rows; the copy leaves them out.
    cv::Mat pixels(6, 6, CV_8UC1);
    cv::randu(pixels, 0, 256);
    auto image = FromMat(COpenCvImage::KIND_GREY, pixels);
    // Cuts 6 by 6 down to the middle 4 by 4, one pixel off each side. Rows remain 6 bytes apart in
    // the matrix but 4 apart in the bitmap, so bits[4] is the trimmed image's second row, which is
    // row 2, column 1 of the original.
    image->TrimMargin(4, 4);
    ASSERT_EQ(image->GetWidth(), 4);
    const unsigned char* bits = image->GetBitmapBits();
    EXPECT_EQ(bits[4], pixels.at<unsigned char>(2, 1));
    image->TrimMargin(9, 9); // does not fit: nothing happens
    EXPECT_EQ(image->GetWidth(), 4);

    // A new matrix drops a copy that pointed into the old pixels.
    auto shared = FromMat(COpenCvImage::KIND_GREY, cv::Mat(2, 4, CV_8UC1, cv::Scalar(1)));
    ASSERT_NE(shared->GetBitmapBits(), nullptr);
    // Four-byte lines need no padding, so the bitmap handed out before was the old matrix's
    // memory. SetMat must forget that pointer, and the last byte then reads 7.
    shared->SetMat(cv::Mat(2, 4, CV_8UC1, cv::Scalar(7)));
    EXPECT_EQ(shared->GetBitmapBits()[7], 7);
}

TEST(OpenCvImage, BlackCountIsCachedIncludingZero)
{
    std::unique_ptr<COpenCvBiLevelImage> image(COpenCvBiLevelImage::Create(7, 3, RGBCOLOUR_WHITE));
    EXPECT_EQ(image->CountBlackPixels(), 0);
    image->SetBlack(1, 1);
    // Still 0 after a pixel turned black: a count of zero is kept as a valid cached result and not
    // taken for "not counted yet".
    EXPECT_EQ(image->CountBlackPixels(), 0);
    std::unique_ptr<COpenCvBiLevelImage> clone(image->Clone());
    // The clone copies the pixels but not the cached count, so it counts afresh and finds the
    // black pixel.
    EXPECT_EQ(clone->CountBlackPixels(), 1);
}

TEST(OpenCvImage, CombiningImages)
{
    cv::Mat a = (cv::Mat_<unsigned char>(2, 2) << 0, 0, 255, 255);
    cv::Mat b = (cv::Mat_<unsigned char>(2, 2) << 0, 255, 0, 255);
    auto first = FromMat(COpenCvImage::KIND_BILEVEL, a);
    auto second = FromMat(COpenCvImage::KIND_BILEVEL, b);
    // A null image and one of a different size are both ignored; a keeps its two white pixels.
    first->BitwiseOr(nullptr);
    first->BitwiseOr(
        FromMat(COpenCvImage::KIND_BILEVEL, cv::Mat(3, 3, CV_8UC1, cv::Scalar(255))).get());
    EXPECT_EQ(cv::countNonZero(a), 2);
    // White is the nonzero value, so a pixel turns white if either image has it white. The result
    // is written into a, the first image's shared matrix.
    first->BitwiseOr(second.get());
    EXPECT_EQ(a.at<unsigned char>(0, 0), 0); // black only where both are black
    EXPECT_EQ(cv::countNonZero(a), 3);

    std::unique_ptr<COpenCvImage> page(
        COpenCvImage::Create(5, 4, COpenCvImage::KIND_COLOUR, RGBCOLOUR_BLACK));
    std::unique_ptr<COpenCvImage> mask(
        COpenCvImage::Create(2, 2, COpenCvImage::KIND_BILEVEL, RGBCOLOUR_BLACK));
    mask->SetWhite(1, 1);
    // Places the mask's corner at (1, 2). Page pixels survive only under black mask pixels; the
    // mask's white pixel whitens (2, 3), and the page outside the mask turns white too.
    page->ApplyMask(mask.get(), 1, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool keeps = (x == 1 && y == 2) || (x == 2 && y == 2) || (x == 1 && y == 3);
            EXPECT_EQ(page->IsBlack(x, y), keeps) << x << "," << y;
        }

    std::unique_ptr<COpenCvImage> lines(
        COpenCvImage::Create(5, 5, COpenCvImage::KIND_BILEVEL, RGBCOLOUR_WHITE));
    lines->DrawLine(0, 0, 3, 3, true, true);
    EXPECT_EQ(cv::countNonZero(lines->GetMat() == 0), 4);
    lines->DrawLine(0, 0, 3, 3, false, true);
    lines->DrawLine(0, 0, 3, 3, true, false);
    // With the last flag false the line moves only sideways or up and down. The four diagonal
    // pixels then need one more at each of the three steps, which gives 7 instead of 4.
    EXPECT_EQ(cv::countNonZero(lines->GetMat() == 0), 7);
    lines->DrawLine(-10, 4, 10, 4, true, false); // clipped by the library
    EXPECT_TRUE(lines->IsBlack(4, 4));
}

TEST(OpenCvImage, FloodFillFromCornerWhitensTheCornerRegion)
{
    // Both depths are tried because OpenCV's own flood fill does not accept 16-bit unsigned
    // pixels.
    for (int type : {CV_8UC1, CV_16UC1}) {
        cv::Mat pixels(4, 4, type, cv::Scalar(0));
        auto image = FromMat(COpenCvImage::KIND_BILEVEL, pixels);
        // A black 2 x 2 corner fenced by white; (2, 2) touches it only diagonally.
        for (auto [x, y] : {std::pair{2, 0}, {2, 1}, {0, 2}, {1, 2}})
            image->SetWhite(x, y);
        image->FloodFillFromCorner();
        for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
            EXPECT_TRUE(image->IsWhite(x, y)) << x << "," << y;
        // The fill spreads through sides only. If it also went diagonally, it would pass from (1,
        // 1) to (2, 2) and on through the remaining black pixels, including (3, 0).
        EXPECT_TRUE(image->IsBlack(2, 2));
        EXPECT_TRUE(image->IsBlack(3, 0));
    }
}

TEST(OpenCvImage, SubImagesAndClones)
{
    cv::Mat pixels(4, 6, CV_8UC3);
    cv::randu(pixels, 0, 256);
    auto image = FromMat(COpenCvImage::KIND_COLOUR, pixels);
    const ImageFileInfo info{8, 300.0f, 200.0f, 0, {}, {}};
    image->SetImageInfo(&info);
    image->SetFileName("page.png");

    // The requested 10 by 10 is clipped at the image's edge: from (4, 2) in a 6 by 4 image, 2 by 2
    // pixels remain. Pixel (1, 1) of the part is (5, 3) of the whole.
    std::unique_ptr<COpenCvImage> sub(image->CreateSubImage(4, 2, 10, 10));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(typeid(*sub), typeid(COpenCvColourImage));
    EXPECT_EQ(sub->GetWidth(), 2);
    EXPECT_EQ(sub->GetHeight(), 2);
    EXPECT_EQ(sub->GetRGBColor(1, 1), image->GetRGBColor(5, 3));
    // A part carries no image info, while a clone below gets it but not the file name.
    EXPECT_EQ(sub->GetImageInfo(), nullptr);
    // Clipping applies only to the far edges. A negative start, a start at the width or height, or
    // a zero size gives a null pointer.
    for (auto [x, y, w, h] : {std::tuple{-1, 0, 2, 2}, {6, 0, 1, 1}, {0, 4, 1, 1}, {0, 0, 0, 1}})
        EXPECT_EQ(image->CreateSubImage(x, y, w, h), nullptr);

    std::unique_ptr<COpenCvImage> clone(image->Clone());
    EXPECT_EQ(typeid(*clone), typeid(COpenCvColourImage));
    // Different memory with equal content: unlike CreateFromMat, Clone does not share pixels.
    EXPECT_NE(clone->GetMat().data, pixels.data);
    EXPECT_EQ(cv::norm(clone->GetMat(), pixels, cv::NORM_INF), 0.0);
    ASSERT_NE(clone->GetImageInfo(), nullptr);
    EXPECT_EQ(clone->GetImageInfo()->bitsPerPixel, 8);
    EXPECT_EQ(clone->GetImageInfo()->yResolution, 200.0f);
    EXPECT_TRUE(clone->GetFileName().isEmpty());

    const ImageFileInfo other{24, 72.0f, 72.0f, 0, {}, {}};
    clone->SetImageInfo(&other); // resolutions follow, the known bit depth stays
    EXPECT_EQ(clone->GetImageInfo()->bitsPerPixel, 8);
    EXPECT_EQ(clone->GetImageInfo()->xResolution, 72.0f);
    // Passing null leaves the stored info in place and does not clear it.
    clone->SetImageInfo(nullptr);
    EXPECT_EQ(clone->GetImageInfo()->xResolution, 72.0f);

    std::unique_ptr<COpenCvBiLevelImage> biLevel(
        COpenCvBiLevelImage::Create(3, 3, RGBCOLOUR_WHITE));
    // On the bi-level class the result converts to a bi-level pointer without a cast, and the
    // pixels stay one-channel.
    std::unique_ptr<COpenCvBiLevelImage> biLevelSub(biLevel->CreateSubImage(1, 1, 1, 1));
    ASSERT_NE(biLevelSub, nullptr);
    EXPECT_EQ(biLevelSub->GetMat().type(), CV_8UC1);
}
