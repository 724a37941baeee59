#include "analysis/SauvolaBinarize.h"

#include "foundation/Algorithm.h"
#include "imaging/OpenCvImage.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace Ostrel {

namespace {

bool Stopped(CAlgorithm* stopSource)
{
    return stopSource != nullptr && stopSource->HasStopSignal();
}

// Channel 0 of each pixel, reduced to its high byte when 16-bit.
template <typename T>
void GreyOfChannel0(const cv::Mat& source, cv::Mat& grey)
{
    const int channels = source.channels();
    const int shift = sizeof(T) == 1 ? 0 : 8;
    for (int y = 0; y < source.rows; ++y) {
        const T* from = source.ptr<T>(y);
        unsigned char* to = grey.ptr<unsigned char>(y);
        for (int x = 0; x < source.cols; ++x, from += channels)
            to[x] = static_cast<unsigned char>(from[0] >> shift);
    }
}

// 0.59 green + 0.3 red + 0.11 blue, truncated. The products come from tables holding exactly the
// products a per-pixel computation would make, summed in the same order.
template <typename T>
void GreyOfColour(const cv::Mat& source, cv::Mat& grey)
{
    double red[256];
    double green[256];
    double blue[256];
    for (int i = 0; i < 256; ++i) {
        red[i] = 0.3 * i;
        green[i] = 0.59 * i;
        blue[i] = 0.11 * i;
    }
    const int channels = source.channels();
    // A one-channel image has its value in red, green and blue alike.
    const int greenChannel = channels == 3 ? 1 : 0;
    const int redChannel = channels == 3 ? 2 : 0;
    const int shift = sizeof(T) == 1 ? 0 : 8;
    for (int y = 0; y < source.rows; ++y) {
        const T* from = source.ptr<T>(y);
        unsigned char* to = grey.ptr<unsigned char>(y);
        for (int x = 0; x < source.cols; ++x, from += channels)
            to[x] = static_cast<unsigned char>(green[from[greenChannel] >> shift]
                                               + red[from[redChannel] >> shift]
                                               + blue[from[0] >> shift]);
    }
}

cv::Mat GreyValues(const COpenCvImage* source)
{
    const cv::Mat pixels = source->GetMat();
    const bool grey = dynamic_cast<const COpenCvGreyScaleImage*>(source) != nullptr;
    if (grey && pixels.type() == CV_8UC1)
        return pixels;
    cv::Mat values(pixels.rows, pixels.cols, CV_8UC1);
    const bool eightBit = pixels.depth() == CV_8U;
    if (grey)
        eightBit ? GreyOfChannel0<unsigned char>(pixels, values)
                 : GreyOfChannel0<unsigned short>(pixels, values);
    else
        eightBit ? GreyOfColour<unsigned char>(pixels, values)
                 : GreyOfColour<unsigned short>(pixels, values);
    return values;
}

// Adds (sign 1) or removes (sign -1) a row's values and squares to the column sums. The sums of
// at most 1001 rows fit 32 bits.
void AddRow(const unsigned char* values, int width, std::uint32_t sign, std::uint32_t* sums,
            std::uint32_t* squares)
{
    for (int x = 0; x < width; ++x) {
        const std::uint32_t v = values[x];
        sums[x] += sign * v;
        squares[x] += sign * (v * v);
    }
}

// Judges one row from the column sums of its window's rows.
void JudgeRow(const unsigned char* values, unsigned char* result, int width, int h, int rows,
              double k, int white, const std::uint32_t* sums, const std::uint32_t* squares,
              std::int64_t* prefixSums, std::int64_t* prefixSquares)
{
    // prefix[x] holds the column sums of columns 0 ... x - 1.
    prefixSums[0] = 0;
    prefixSquares[0] = 0;
    for (int x = 0; x < width; ++x) {
        prefixSums[x + 1] = prefixSums[x] + sums[x];
        prefixSquares[x + 1] = prefixSquares[x] + squares[x];
    }
    for (int x = 0; x < width; ++x) {
        const int xs = std::max(x - h, 0);
        const int xe = std::min(x + h, width - 1);
        const int n = (xe - xs + 1) * rows;
        const double s = double(prefixSums[xe + 1] - prefixSums[xs]);
        const double q = double(prefixSquares[xe + 1] - prefixSquares[xs]);
        const double mean = s / n;
        const double deviation = std::sqrt((q - s * s / n) / (n - 1));
        const double threshold = mean * (k * (deviation * 0.0078125 - 1) + 1);
        result[x] = static_cast<unsigned char>(values[x] < threshold ? 0 : white);
    }
}

} // namespace

COpenCvImage* SauvolaBinarize(const COpenCvImage* source, CAlgorithm* stopSource, double k,
                              int windowSize)
{
    if (source == nullptr || dynamic_cast<const COpenCvBiLevelImage*>(source) != nullptr)
        return nullptr;
    if (!std::isnan(k))
        k = std::clamp(k, 0.05, 0.95);
    const int h = std::clamp(windowSize, 0, 1000) / 2;
    std::unique_ptr<COpenCvImage> result(COpenCvImage::Create(
        source->GetWidth(), source->GetHeight(), COpenCvImage::KIND_BILEVEL, RGBCOLOUR_WHITE));
    if (!result)
        return nullptr;
    result->SetImageInfo(source->GetImageInfo());
    try {
        const cv::Mat values = GreyValues(source);
        cv::Mat pixels = result->GetMat();
        const int width = values.cols;
        const int height = values.rows;
        const int white = result->GetWhiteValue();
        std::vector<std::uint32_t> sums(std::size_t(width), 0);
        std::vector<std::uint32_t> squares(std::size_t(width), 0);
        std::vector<std::int64_t> prefixSums(std::size_t(width) + 1);
        std::vector<std::int64_t> prefixSquares(std::size_t(width) + 1);
        if (Stopped(stopSource))
            return nullptr;
        // The column sums cover the window's rows top ... bottom.
        int top = 0;
        int bottom = -1;
        for (int y = 0; y < height; ++y) {
            const int ys = std::max(y - h, 0);
            const int ye = std::min(y + h, height - 1);
            while (bottom < ye)
                AddRow(values.ptr<unsigned char>(++bottom), width, 1, sums.data(), squares.data());
            for (; top < ys; ++top)
                AddRow(values.ptr<unsigned char>(top), width, std::uint32_t(-1), sums.data(),
                       squares.data());
            JudgeRow(values.ptr<unsigned char>(y), pixels.ptr<unsigned char>(y), width, h,
                     ye - ys + 1, k, white, sums.data(), squares.data(), prefixSums.data(),
                     prefixSquares.data());
            if (Stopped(stopSource))
                return nullptr;
        }
    } catch (const std::exception&) {
        // Out of memory for the grey values or the sums.
        return nullptr;
    }
    return result.release();
}

} // namespace Ostrel
