/*
 * Wraps an OpenCV matrix as a bi-level, grey or colour page image and offers pixel access,
 * drawing, masking and filling on it. The factories check size or format and end in NewOfKind,
 * which picks the subclass and takes the white value from the pixel depth. Matrix headers share
 * pixels, so an image made by CreateFromMat works on the caller's data, while clones and
 * sub-images get their own. GetBitmapBits hands out either the matrix data or a padded copy, so
 * code that replaces the matrix calls ReleaseBitmapBits first.
 */
#include "imaging/OpenCvImage.h"

#include "geometry/ImageLimits.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>

namespace Ostrel {

COpenCvImage::COpenCvImage() = default;

COpenCvImage::~COpenCvImage()
{
    ReleaseBitmapBits();
}

COpenCvImage* COpenCvImage::Create(int width, int height, int kind, RGBCOLOUR colour)
{
    if (!IsImageSizeSane(width, height))
        return nullptr;
    cv::Mat matrix;
    if (kind == KIND_BILEVEL || kind == KIND_GREY)
        matrix = cv::Mat(height, width, CV_8UC1, cv::Scalar(colour.red));
    else
        matrix = cv::Mat(height, width, CV_8UC3, cv::Scalar(colour.blue, colour.green, colour.red));
    return NewOfKind(kind == KIND_BILEVEL || kind == KIND_GREY ? kind : KIND_COLOUR, matrix);
}

COpenCvBiLevelImage* COpenCvBiLevelImage::Create(int width, int height, RGBCOLOUR colour)
{
    return static_cast<COpenCvBiLevelImage*>(
        COpenCvImage::Create(width, height, KIND_BILEVEL, colour));
}

COpenCvImage* COpenCvImage::CreateFromMat(int kind, cv::Mat matrix, bool binarise)
{
    if (kind < KIND_DETECT || kind > KIND_BILEVEL)
        return nullptr;
    if ((matrix.depth() != CV_8U && matrix.depth() != CV_16U)
        || (matrix.channels() != 1 && matrix.channels() != 3))
        return nullptr;
    // Binarising applies only to an explicit bi-level request. The matrix parameter is a header on
    // the caller's pixels, so Binarise changes the caller's matrix too.
    if (kind == KIND_DETECT)
        kind = DetectKind(matrix);
    else if (kind == KIND_BILEVEL && binarise)
        Binarise(matrix);
    return NewOfKind(kind, matrix);
}

COpenCvImage* COpenCvImage::NewOfKind(int kind, const cv::Mat& matrix)
{
    COpenCvImage* image = nullptr;
    if (kind == KIND_BILEVEL)
        image = new COpenCvBiLevelImage;
    else if (kind == KIND_GREY)
        image = new COpenCvGreyScaleImage;
    else
        image = new COpenCvColourImage;
    image->m_Mat = matrix;
    image->m_WhiteValue = WhiteValueFor(matrix);
    return image;
}

int COpenCvImage::WhiteValueFor(const cv::Mat& matrix)
{
    return matrix.depth() == CV_8U ? 255 : 65535;
}

namespace {

// The kind of one sampled pixel: 0 black or white, 1 grey, 2 colour.
template <typename T>
int SampleKind(const T* pixel, int channels, int white)
{
    for (int c = 1; c < channels; ++c)
        if (pixel[c] != pixel[0])
            return 2;
    return (pixel[0] != 0 && pixel[0] != white) ? 1 : 0;
}

template <typename T>
int DetectKindOf(const cv::Mat& matrix, int white)
{
    const int channels = matrix.channels();
    // Every second column is read up to 2999 columns and every fifth at 5000, which keeps a row to
    // at most 1500 samples.
    const int step = std::max(2, matrix.cols / 1000);
    int startColumn = 0;
    for (int y = 0; y < matrix.rows; y += 2) {
        const T* row = matrix.ptr<T>(y);
        for (int x = startColumn; x < matrix.cols; x += step) {
            const int kind =
                SampleKind(row + static_cast<std::size_t>(x) * channels, channels, white);
            if (kind == 2)
                return COpenCvImage::KIND_COLOUR;
            if (kind == 1)
                return COpenCvImage::KIND_GREY;
        }
        // The first column moves on by one each sampled row, so a thin vertical line cannot hide
        // between columns that are skipped all the way down. With step 2, rows 0, 2, 4 and 6 start
        // at columns 0, 1, 2 and 0.
        startColumn = startColumn + 1 > step ? 0 : startColumn + 1;
    }
    return COpenCvImage::KIND_BILEVEL;
}

template <typename T>
void BinariseOf(cv::Mat& matrix, int white)
{
    const int channels = matrix.channels();
    // Integer division gives 127 for 8 bits and 32767 for 16 bits, and the threshold itself turns
    // white: 126 becomes 0, 127 becomes 255.
    const int threshold = white / 2;
    for (int y = 0; y < matrix.rows; ++y) {
        T* p = matrix.ptr<T>(y);
        for (int x = 0; x < matrix.cols; ++x, p += channels) {
            // Channel 0 alone decides, and it is read before the loop below overwrites it; all
            // channels then get the same value.
            const T value = static_cast<T>(p[0] < threshold ? 0 : white);
            for (int c = 0; c < channels; ++c)
                p[c] = value;
        }
    }
}

} // namespace

int COpenCvImage::DetectKind(const cv::Mat& matrix)
{
    if (matrix.depth() == CV_8U)
        return DetectKindOf<unsigned char>(matrix, WhiteValueFor(matrix));
    return DetectKindOf<unsigned short>(matrix, WhiteValueFor(matrix));
}

void COpenCvImage::Binarise(cv::Mat& matrix)
{
    if (matrix.depth() == CV_8U)
        BinariseOf<unsigned char>(matrix, WhiteValueFor(matrix));
    else
        BinariseOf<unsigned short>(matrix, WhiteValueFor(matrix));
}

COpenCvImage* COpenCvImage::CreateSubImage(const COpenCvImage* source, int kind, int x, int y,
                                           int width, int height)
{
    const cv::Mat& pixels = source->m_Mat;
    if (x < 0 || y < 0 || x >= pixels.cols || y >= pixels.rows || width <= 0 || height <= 0)
        return nullptr;
    // Cutting at the edge keeps the rectangle inside the matrix: x 90 and width 20 in 100 columns
    // leave a width of 10.
    width = std::min(width, pixels.cols - x);
    height = std::min(height, pixels.rows - y);
    return CreateFromMat(kind, pixels(cv::Rect(x, y, width, height)).clone(), false);
}

COpenCvImage* COpenCvImage::CloneAs(COpenCvImage* source, int kind)
{
    // The copy of the pixels may run out of memory: the new image must not leak then.
    std::unique_ptr<COpenCvImage> image(NewOfKind(kind, cv::Mat()));
    CopyTo(source, image.get());
    return image.release();
}

void COpenCvImage::CopyTo(COpenCvImage* source, COpenCvImage* target)
{
    target->ReleaseBitmapBits();
    target->m_Mat = source->m_Mat.clone();
    // CloneAs builds its target around an empty matrix, which gives a white value of 255; without
    // this line a 16-bit clone would keep that.
    target->m_WhiteValue = source->m_WhiteValue;
    target->SetImageInfo(source->m_FileInfo.get());
}

void COpenCvImage::SetMat(const cv::Mat& matrix)
{
    // The bitmap copy may point into the pixels about to be let go.
    ReleaseBitmapBits();
    m_Mat = matrix;
}

void COpenCvImage::SetImageInfo(const ImageFileInfo* info)
{
    if (!info)
        return;
    if (!m_FileInfo)
        m_FileInfo = std::make_unique<ImageFileInfo>();
    m_FileInfo->xResolution = info->xResolution;
    m_FileInfo->yResolution = info->yResolution;
    m_FileInfo->resolutionUnit = info->resolutionUnit;
    m_FileInfo->tiffTags = info->tiffTags;
    m_FileInfo->incomplete = info->incomplete;
    if (m_FileInfo->bitsPerPixel == 0)
        m_FileInfo->bitsPerPixel = info->bitsPerPixel;
}

RGBCOLOUR COpenCvImage::GetRGBColor(int x, int y) const
{
    const int channels = m_Mat.channels();
    int value[3];
    if (m_Mat.depth() == CV_8U) {
        const unsigned char* p = m_Mat.ptr<unsigned char>(y) + x * channels;
        for (int c = 0; c < 3; ++c)
            value[c] = p[channels == 3 ? c : 0];
    } else {
        const unsigned short* p = m_Mat.ptr<unsigned short>(y) + x * channels;
        for (int c = 0; c < 3; ++c)
            value[c] = p[channels == 3 ? c : 0] >> 8;
    }
    return RGBCOLOUR{static_cast<unsigned char>(value[2]), static_cast<unsigned char>(value[1]),
                     static_cast<unsigned char>(value[0]), 0};
}

void COpenCvImage::SetRGBColor(int x, int y, RGBCOLOUR colour)
{
    const int channels = m_Mat.channels();
    const int value[3] = {colour.blue, colour.green, colour.red};
    if (m_Mat.depth() == CV_8U) {
        unsigned char* p = m_Mat.ptr<unsigned char>(y) + x * channels;
        if (channels == 1)
            p[0] = colour.red;
        else
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<unsigned char>(value[c]);
    } else {
        // The factor 256 is undone by the shift in GetRGBColor: 200 is stored as 51200 and read
        // back as 200.
        unsigned short* p = m_Mat.ptr<unsigned short>(y) + x * channels;
        if (channels == 1)
            p[0] = static_cast<unsigned short>(colour.red * 256);
        else
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<unsigned short>(value[c] * 256);
    }
}

void COpenCvImage::DrawLine(int x1, int y1, int x2, int y2, bool black, bool eightConnected)
{
    if (m_Mat.empty())
        return;
    cv::line(m_Mat, cv::Point(x1, y1), cv::Point(x2, y2), cv::Scalar::all(black ? 0 : m_WhiteValue),
             1, eightConnected ? cv::LINE_8 : cv::LINE_4);
}

void COpenCvImage::BitwiseOr(const COpenCvImage* other)
{
    if (!other || other->m_Mat.size() != m_Mat.size() || other->m_Mat.type() != m_Mat.type())
        return;
    cv::bitwise_or(m_Mat, other->m_Mat, m_Mat);
}

void COpenCvImage::ApplyMask(const COpenCvImage* mask, int dx, int dy)
{
    if (!mask)
        return;
    const int maskWidth = mask->GetWidth();
    const int maskHeight = mask->GetHeight();
    for (int y = 0; y < m_Mat.rows; ++y) {
        const int maskY = y - dy;
        const bool rowInside = maskY >= 0 && maskY < maskHeight;
        for (int x = 0; x < m_Mat.cols; ++x) {
            const int maskX = x - dx;
            // The range tests must come before IsWhite, which reads the mask unchecked. With dx
            // 10, column 12 tests mask column 2, while column 5 gives -5 and turns white.
            if (!rowInside || maskX < 0 || maskX >= maskWidth || mask->IsWhite(maskX, maskY))
                SetWhite(x, y);
        }
    }
}

void COpenCvImage::FloodFillFromCorner()
{
    if (m_Mat.empty())
        return;
    if (m_Mat.depth() == CV_8U) {
        // Zero lower and upper differences let the fill spread only between equal pixels, and the
        // 4 keeps it from crossing diagonally.
        cv::floodFill(m_Mat, cv::Point(0, 0), cv::Scalar::all(m_WhiteValue), nullptr, cv::Scalar(),
                      cv::Scalar(), 4);
        return;
    }
    // The library's flood fill takes no 16-bit pixels: fill a mask of the region instead.
    cv::Mat channel0;
    cv::extractChannel(m_Mat, channel0, 0);
    cv::Mat region = (channel0 == channel0.at<unsigned short>(0, 0));
    // The comparison left 255 for a match and 0 otherwise, so 128 afterwards marks exactly the
    // pixels reached from the corner; matches elsewhere stay 255 and are not whitened.
    cv::floodFill(region, cv::Point(0, 0), cv::Scalar(128), nullptr, cv::Scalar(), cv::Scalar(), 4);
    m_Mat.setTo(cv::Scalar::all(m_WhiteValue), region == 128);
}

void COpenCvImage::TrimMargin(int width, int height)
{
    // The rectangle starts at 1, so each side may be at most one less than the matrix: 100 columns
    // allow a width of 99.
    if (width <= 0 || height <= 0 || width > m_Mat.cols - 1 || height > m_Mat.rows - 1)
        return;
    ReleaseBitmapBits();
    // No pixels are copied: the new header keeps the old row stride and holds on to the full
    // buffer.
    m_Mat = m_Mat(cv::Rect(1, 1, width, height));
}

int COpenCvImage::GetBitmapBytesPerLine() const
{
    const int length = m_Mat.channels() * static_cast<int>(m_Mat.elemSize1()) * m_Mat.cols;
    // Rounds up to a multiple of four: 5 three-channel 8-bit pixels take 15 bytes and give 16,
    // while 8 pixels take 24 and stay at 24.
    return (length + 3) / 4 * 4;
}

const unsigned char* COpenCvImage::GetBitmapBits()
{
    if (m_BitmapBits)
        return m_BitmapBits;
    const std::size_t length =
        static_cast<std::size_t>(m_Mat.channels()) * m_Mat.elemSize1() * m_Mat.cols;
    // A trimmed matrix has gaps between its rows; only continuous data can be handed out as is.
    if (length % 4 == 0 && m_Mat.isContinuous()) {
        // Nothing is copied, so the pointer shows later pixel changes and is valid only while the
        // matrix keeps this buffer. The flag stops ReleaseBitmapBits from deleting memory that
        // belongs to the matrix.
        m_BitmapBits = m_Mat.data;
        m_BitmapBitsAreMatData = true;
        return m_BitmapBits;
    }
    const std::size_t padded = static_cast<std::size_t>(GetBitmapBytesPerLine());
    // The trailing parentheses zero the buffer, so the padding bytes at the row ends have a
    // defined value.
    m_BitmapBits = new unsigned char[padded * m_Mat.rows]();
    m_BitmapBitsAreMatData = false;
    for (int y = 0; y < m_Mat.rows; ++y)
        std::memcpy(m_BitmapBits + padded * y, m_Mat.ptr(y), length);
    return m_BitmapBits;
}

void COpenCvImage::ReleaseBitmapBits()
{
    if (!m_BitmapBitsAreMatData)
        delete[] m_BitmapBits;
    // Back to null, so that the next GetBitmapBits builds afresh and a repeated release, as from
    // the destructor, deletes nothing twice.
    m_BitmapBits = nullptr;
    m_BitmapBitsAreMatData = false;
}

COpenCvBiLevelImage* COpenCvBiLevelImage::Clone()
{
    // The cast holds because NewOfKind builds exactly this class for KIND_BILEVEL.
    return static_cast<COpenCvBiLevelImage*>(CloneAs(this, KIND_BILEVEL));
}

COpenCvBiLevelImage* COpenCvBiLevelImage::CreateSubImage(int x, int y, int width, int height)
{
    return static_cast<COpenCvBiLevelImage*>(
        COpenCvImage::CreateSubImage(this, KIND_BILEVEL, x, y, width, height));
}

int COpenCvBiLevelImage::CountBlackPixels()
{
    // -1 stands for not yet counted, since 0 is a real count for an image without black.
    if (m_BlackCount >= 0)
        return m_BlackCount;
    const cv::Mat pixels = GetMat();
    int black = 0;
    for (int y = 0; y < pixels.rows; ++y)
        for (int x = 0; x < pixels.cols; ++x)
            black += IsBlack(x, y) ? 1 : 0;
    m_BlackCount = black;
    // Whatever is not black counts as white here, including grey values in a matrix that was not
    // binarised.
    m_WhiteCount = pixels.rows * pixels.cols - black;
    return m_BlackCount;
}

COpenCvGreyScaleImage* COpenCvGreyScaleImage::Clone()
{
    return static_cast<COpenCvGreyScaleImage*>(CloneAs(this, KIND_GREY));
}

COpenCvGreyScaleImage* COpenCvGreyScaleImage::CreateSubImage(int x, int y, int width, int height)
{
    return static_cast<COpenCvGreyScaleImage*>(
        COpenCvImage::CreateSubImage(this, KIND_GREY, x, y, width, height));
}

COpenCvColourImage* COpenCvColourImage::Clone()
{
    return static_cast<COpenCvColourImage*>(CloneAs(this, KIND_COLOUR));
}

COpenCvColourImage* COpenCvColourImage::CreateSubImage(int x, int y, int width, int height)
{
    return static_cast<COpenCvColourImage*>(
        COpenCvImage::CreateSubImage(this, KIND_COLOUR, x, y, width, height));
}

} // namespace Ostrel
