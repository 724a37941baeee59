#include "analysis/GreyValues.h"

#include "imaging/OpenCvImage.h"
#include "imaging/ParallelPieces.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cstdint>

namespace Ostrel {

namespace {

// Rows converted by one thread, at least.
constexpr int MIN_STRIPE_ROWS = 32;

// 0.59 green + 0.3 red + 0.11 blue, truncated, the way a computation per pixel in doubles makes
// it: the products come from tables holding exactly those products, summed in the same order.
class CColourToGrey
{
public:
    CColourToGrey()
    {
        for (int i = 0; i < 256; ++i) {
            m_red[i] = 0.3 * i;
            m_green[i] = 0.59 * i;
            m_blue[i] = 0.11 * i;
        }
    }

    unsigned char operator()(int blue, int green, int red) const
    {
        return static_cast<unsigned char>(m_green[green] + m_red[red] + m_blue[blue]);
    }

    // One row of 8-bit blue, green, red pixels.
    void Row(const unsigned char* from, unsigned char* to, int width) const
    {
        int x = 0;
#if CV_SIMD128
        // In whole numbers the value is (59 green + 30 red + 11 blue) / 100, at most 25500, and
        // the doubles' sum lies within 1e-12 of it: it truncates to the same quotient unless the
        // division leaves no remainder, where it may fall just below. Those pixels take the
        // doubles' way. The quotient is a multiply by 2^22 / 100 rounded up, exact up to 25500.
        const cv::v_uint16x8 greenWeight = cv::v_setall_u16(59);
        const cv::v_uint16x8 redWeight = cv::v_setall_u16(30);
        const cv::v_uint16x8 blueWeight = cv::v_setall_u16(11);
        const cv::v_uint16x8 reciprocal = cv::v_setall_u16(41944);
        const cv::v_uint16x8 hundred = cv::v_setall_u16(100);
        for (; x + 16 <= width; x += 16) {
            cv::v_uint8x16 blue;
            cv::v_uint8x16 green;
            cv::v_uint8x16 red;
            cv::v_load_deinterleave(from + 3 * x, blue, green, red);
            cv::v_uint16x8 b[2];
            cv::v_uint16x8 g[2];
            cv::v_uint16x8 r[2];
            cv::v_expand(blue, b[0], b[1]);
            cv::v_expand(green, g[0], g[1]);
            cv::v_expand(red, r[0], r[1]);
            cv::v_uint16x8 quotient[2];
            bool whole = false;
            for (int half = 0; half < 2; ++half) {
                const cv::v_uint16x8 total = cv::v_mul_wrap(g[half], greenWeight)
                                             + cv::v_mul_wrap(r[half], redWeight)
                                             + cv::v_mul_wrap(b[half], blueWeight);
                quotient[half] = cv::v_mul_hi(total, reciprocal) >> 6;
                whole |= cv::v_check_any(cv::v_mul_wrap(quotient[half], hundred) == total);
            }
            cv::v_store(to + x, cv::v_pack(quotient[0], quotient[1]));
            if (whole)
                for (int i = x; i < x + 16; ++i)
                    to[i] = (*this)(from[3 * i], from[3 * i + 1], from[3 * i + 2]);
        }
#endif
        for (; x < width; ++x)
            to[x] = (*this)(from[3 * x], from[3 * x + 1], from[3 * x + 2]);
    }

private:
    double m_red[256];
    double m_green[256];
    double m_blue[256];
};

template <typename T>
void GreyOfColour(const cv::Mat& source, cv::Mat& grey, int first, int last,
                  const CColourToGrey& toGrey)
{
    const int channels = source.channels();
    if (sizeof(T) == 1 && channels == 3) {
        for (int y = first; y < last; ++y)
            toGrey.Row(source.ptr<unsigned char>(y), grey.ptr<unsigned char>(y), source.cols);
        return;
    }
    // A one-channel image has its value in red, green and blue alike.
    const int greenChannel = channels == 3 ? 1 : 0;
    const int redChannel = channels == 3 ? 2 : 0;
    const int shift = sizeof(T) == 1 ? 0 : 8;
    for (int y = first; y < last; ++y) {
        const T* from = source.ptr<T>(y);
        unsigned char* to = grey.ptr<unsigned char>(y);
        for (int x = 0; x < source.cols; ++x, from += channels)
            to[x] =
                toGrey(from[0] >> shift, from[greenChannel] >> shift, from[redChannel] >> shift);
    }
}

// Channel 0 of each pixel, reduced to its high byte when 16-bit.
template <typename T>
void GreyOfChannel0(const cv::Mat& source, cv::Mat& grey, int first, int last)
{
    const int channels = source.channels();
    const int shift = sizeof(T) == 1 ? 0 : 8;
    for (int y = first; y < last; ++y) {
        const T* from = source.ptr<T>(y);
        unsigned char* to = grey.ptr<unsigned char>(y);
        for (int x = 0; x < source.cols; ++x, from += channels)
            to[x] = static_cast<unsigned char>(from[0] >> shift);
    }
}

} // namespace

// Converted in stripes of rows on the image library's threads.
cv::Mat GreyValues(const COpenCvImage* source)
{
    const cv::Mat pixels = source->GetMat();
    const bool grey = dynamic_cast<const COpenCvGreyScaleImage*>(source) != nullptr;
    if (grey && pixels.type() == CV_8UC1)
        return pixels;
    cv::Mat values(pixels.rows, pixels.cols, CV_8UC1);
    const bool eightBit = pixels.depth() == CV_8U;
    const CColourToGrey toGrey;
    const int stripes = ParallelPieceCount(pixels.rows, MIN_STRIPE_ROWS);
    cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range& range) {
        const int first = int(ParallelPieceStart(pixels.rows, range.start, stripes));
        const int last = int(ParallelPieceStart(pixels.rows, range.end, stripes));
        if (grey)
            eightBit ? GreyOfChannel0<unsigned char>(pixels, values, first, last)
                     : GreyOfChannel0<unsigned short>(pixels, values, first, last);
        else
            eightBit ? GreyOfColour<unsigned char>(pixels, values, first, last, toGrey)
                     : GreyOfColour<unsigned short>(pixels, values, first, last, toGrey);
    });
    return values;
}

} // namespace Ostrel
