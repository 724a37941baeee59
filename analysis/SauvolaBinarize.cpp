#include "analysis/SauvolaBinarize.h"

#include "analysis/GreyValues.h"

#include "foundation/Algorithm.h"
#include "imaging/OpenCvImage.h"
#include "imaging/ParallelPieces.h"

#include <opencv2/core.hpp>

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace Ostrel {

namespace {

// How far a threshold estimated with reciprocals may lie from Threshold's. Window sums are
// whole numbers, so a window that is not uniform has a variance of at least 1 / n (n <= 1001^2)
// and a deviation of at least 0.001; the estimate's variance is off by less than 1e-10, its
// threshold by less than 1e-7. A uniform window judges its pixels white either way (the value
// lies k times the mean above the threshold) except at mean 0, where the margin sends the pixel
// to Threshold.
constexpr double ESTIMATE_MARGIN = 1e-5;

// Rows of a stripe judged by one thread, at least.
constexpr int MIN_STRIPE_ROWS = 32;

bool Stopped(CAlgorithm* stopSource)
{
    return stopSource != nullptr && stopSource->HasStopSignal();
}

// Adds or removes a row's values and squares to the column sums. The sums of at most 1001 rows
// fit 32 bits.
template <bool Add>
void AddRow(const unsigned char* values, int width, std::uint32_t* sums, std::uint32_t* squares)
{
    const auto apply = [](auto sum, auto value) { return Add ? sum + value : sum - value; };
    int x = 0;
#if CV_SIMD128
    // Sixteen values at a time; a value's square fits 16 bits.
    for (; x + 16 <= width; x += 16) {
        cv::v_uint16x8 words[2];
        cv::v_expand(cv::v_load(values + x), words[0], words[1]);
        for (int half = 0; half < 2; ++half) {
            cv::v_uint32x4 v[2];
            cv::v_uint32x4 vv[2];
            cv::v_expand(words[half], v[0], v[1]);
            cv::v_expand(cv::v_mul_wrap(words[half], words[half]), vv[0], vv[1]);
            for (int quarter = 0; quarter < 2; ++quarter) {
                const int at = x + 8 * half + 4 * quarter;
                cv::v_store(sums + at, apply(cv::v_load(sums + at), v[quarter]));
                cv::v_store(squares + at, apply(cv::v_load(squares + at), vv[quarter]));
            }
        }
    }
#endif
    for (; x < width; ++x) {
        const std::uint32_t v = values[x];
        sums[x] = apply(sums[x], v);
        squares[x] = apply(squares[x], v * v);
    }
}

// The threshold of a window of n pixels with sum s and sum of squares q. The sums are whole
// numbers below 2^53, so they are exact as doubles.
inline double Threshold(double s, double q, double n, double k)
{
    const double mean = s / n;
    const double deviation = std::sqrt((q - s * s / n) / (n - 1));
    return mean * (k * (deviation * 0.0078125 - 1) + 1);
}

// Judges one row from the column sums of its window's rows. The window sums of a row come from
// prefix sums over the columns, kept as doubles (whole numbers, see Threshold).
void JudgeRow(const unsigned char* values, unsigned char* result, int width, int h, int rows,
              double k, int white, const std::uint32_t* sums, const std::uint32_t* squares,
              double* prefixSums, double* prefixSquares)
{
    // prefix[x] holds the column sums of columns 0 ... x - 1.
    std::int64_t s = 0;
    std::int64_t q = 0;
    prefixSums[0] = 0;
    prefixSquares[0] = 0;
    for (int x = 0; x < width; ++x) {
        s += sums[x];
        q += squares[x];
        prefixSums[x + 1] = double(s);
        prefixSquares[x + 1] = double(q);
    }
    const auto judge = [&](int x) {
        const int xs = std::max(x - h, 0);
        const int xe = std::min(x + h, width - 1);
        const double n = double((xe - xs + 1) * rows);
        const double threshold = Threshold(prefixSums[xe + 1] - prefixSums[xs],
                                           prefixSquares[xe + 1] - prefixSquares[xs], n, k);
        result[x] = static_cast<unsigned char>(values[x] < threshold ? 0 : white);
    };
    // Where the whole window lies inside the row, every window has the same pixel count n, and
    // the thresholds are estimated four at a time, multiplying by 1 / n and 1 / (n - 1) where
    // Threshold divides. Four pixels of which one lies within ESTIMATE_MARGIN of its estimate
    // are judged by Threshold itself, so every pixel is judged as Threshold judges it.
    const int interiorBegin = std::min(h, width);
    const int interiorEnd = std::max(interiorBegin, width - h);
    for (int x = 0; x < interiorBegin; ++x)
        judge(x);
    int x = interiorBegin;
    const double n = double((2 * h + 1) * rows);
#if CV_SIMD128_64F
    if (n >= 2 && !std::isnan(k)) {
        const cv::v_float64x2 perPixel = cv::v_setall_f64(1 / n);
        const cv::v_float64x2 perDegree = cv::v_setall_f64(1 / (n - 1));
        const cv::v_float64x2 weight = cv::v_setall_f64(k);
        const cv::v_float64x2 one = cv::v_setall_f64(1);
        const cv::v_float64x2 zero = cv::v_setzero_f64();
        const cv::v_float64x2 scale = cv::v_setall_f64(0.0078125);
        const cv::v_float64x2 margin = cv::v_setall_f64(ESTIMATE_MARGIN);
        const auto estimate = [&](int at) {
            const cv::v_float64x2 sum =
                cv::v_load(prefixSums + at + h + 1) - cv::v_load(prefixSums + at - h);
            const cv::v_float64x2 squares =
                cv::v_load(prefixSquares + at + h + 1) - cv::v_load(prefixSquares + at - h);
            const cv::v_float64x2 mean = sum * perPixel;
            const cv::v_float64x2 variance = cv::v_max((squares - sum * mean) * perDegree, zero);
            const cv::v_float64x2 deviation = cv::v_sqrt(variance);
            return mean * (weight * (deviation * scale - one) + one);
        };
        // The four result bytes of four pixels, by the bits of those below their estimate.
        std::uint32_t judged[16];
        for (int black = 0; black < 16; ++black) {
            unsigned char bytes[4];
            for (int i = 0; i < 4; ++i)
                bytes[i] = static_cast<unsigned char>((black >> i & 1) != 0 ? 0 : white);
            std::memcpy(&judged[black], bytes, sizeof bytes);
        }
        for (; x + 4 <= interiorEnd; x += 4) {
            const cv::v_float64x2 low = estimate(x);
            const cv::v_float64x2 high = estimate(x + 2);
            // Built lane by lane: the library's four-byte load reads an int from any address.
            const cv::v_int32x4 four(values[x], values[x + 1], values[x + 2], values[x + 3]);
            const cv::v_float64x2 lowValues = cv::v_cvt_f64(four);
            const cv::v_float64x2 highValues = cv::v_cvt_f64_high(four);
            const int black =
                cv::v_signmask(lowValues < low) | cv::v_signmask(highValues < high) << 2;
            std::memcpy(result + x, &judged[black], sizeof judged[black]);
            if (cv::v_check_any(cv::v_abs(lowValues - low) < margin)
                || cv::v_check_any(cv::v_abs(highValues - high) < margin)) {
                for (int i = 0; i < 4; ++i)
                    judge(x + i);
            }
        }
    }
#endif
    for (; x < width; ++x)
        judge(x);
}

// The work arrays of one stripe of rows.
struct CStripeSums
{
    explicit CStripeSums(int width)
        : sums(std::size_t(width)),
          squares(std::size_t(width)),
          prefixSums(std::size_t(width) + 1),
          prefixSquares(std::size_t(width) + 1)
    {
    }
    std::vector<std::uint32_t> sums;
    std::vector<std::uint32_t> squares;
    std::vector<double> prefixSums;
    std::vector<double> prefixSquares;
};

// Judges rows first ... last - 1, their column sums started afresh from the first row's window.
// False when the stop signal came.
bool JudgeRows(const cv::Mat& values, cv::Mat& pixels, int first, int last, int h, double k,
               int white, CStripeSums& work, CAlgorithm* stopSource, std::atomic<bool>& stopped)
{
    const int width = values.cols;
    const int height = values.rows;
    std::fill(work.sums.begin(), work.sums.end(), 0);
    std::fill(work.squares.begin(), work.squares.end(), 0);
    // The column sums cover the window's rows top ... bottom.
    int top = std::max(first - h, 0);
    int bottom = top - 1;
    for (int y = first; y < last; ++y) {
        const int ys = std::max(y - h, 0);
        const int ye = std::min(y + h, height - 1);
        while (bottom < ye)
            AddRow<true>(values.ptr<unsigned char>(++bottom), width, work.sums.data(),
                         work.squares.data());
        for (; top < ys; ++top)
            AddRow<false>(values.ptr<unsigned char>(top), width, work.sums.data(),
                          work.squares.data());
        JudgeRow(values.ptr<unsigned char>(y), pixels.ptr<unsigned char>(y), width, h, ye - ys + 1,
                 k, white, work.sums.data(), work.squares.data(), work.prefixSums.data(),
                 work.prefixSquares.data());
        if (stopped.load(std::memory_order_relaxed))
            return false;
        if (Stopped(stopSource)) {
            stopped = true;
            return false;
        }
    }
    return true;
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
        // Stripes of rows are judged in parallel (on the image library's threads), each
        // summing its first window afresh; every pixel gets the sums it would get in one pass.
        // A stripe is tall against the window so that the fresh start costs little.
        const int stripeRows = std::max(MIN_STRIPE_ROWS, 2 * h + 1);
        const int stripes = ParallelPieceCount(height, stripeRows);
        std::vector<CStripeSums> work(std::size_t(stripes), CStripeSums{width});
        if (Stopped(stopSource))
            return nullptr;
        std::atomic<bool> stopped(false);
        cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range& range) {
            for (int stripe = range.start; stripe < range.end; ++stripe) {
                const int first = int(ParallelPieceStart(height, stripe, stripes));
                const int last = int(ParallelPieceStart(height, stripe + 1, stripes));
                if (!JudgeRows(values, pixels, first, last, h, k, white, work[std::size_t(stripe)],
                               stopSource, stopped))
                    return;
            }
        });
        if (stopped)
            return nullptr;
    } catch (const std::exception&) {
        // Out of memory for the grey values or the sums.
        return nullptr;
    }
    return result.release();
}

} // namespace Ostrel
