// Labelling an image's pixels into connected components: the rows are scanned for runs in
// parallel by the image library's thread pool, so this file is an object of its own and programs
// that only build components run by run do not load that library.

#include "imaging/ConnectedComponents.h"

#include "imaging/BiLevelImage.h"
#include "imaging/ConnectedComponentsStripes.h"
#include "imaging/OpenCvImage.h"
#include "imaging/ParallelPieces.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace Ostrel {

namespace {

using RunList = std::vector<std::pair<int, int>>;

int FindZero(const unsigned char* row, int x, int width)
{
    const void* found = std::memchr(row + x, 0, std::size_t(width - x));
    return found == nullptr ? width : int(static_cast<const unsigned char*>(found) - row);
}

int FindNonZero(const unsigned char* row, int x, int width)
{
    for (; x + 8 <= width; x += 8) {
        std::uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        if (word != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return x + std::countr_zero(word) / 8;
            else
                return x + std::countl_zero(word) / 8;
        }
    }
    for (; x < width; ++x) {
        if (row[x] != 0)
            return x;
    }
    return width;
}

// Runs of a row of one byte a pixel, 0 black: stretches of zero bytes when black, of non-zero
// bytes otherwise.
void ScanByteRow(const unsigned char* row, int width, bool black, RunList& runs)
{
    int x = 0;
    while (x < width) {
        const int start = black ? FindZero(row, x, width) : FindNonZero(row, x, width);
        if (start >= width)
            break;
        const int end = black ? FindNonZero(row, start, width) : FindZero(row, start, width);
        runs.emplace_back(start, end - 1);
        x = end;
    }
}

// The same for any pixel type and channel count, testing channel 0.
template <class T>
void ScanRow(const T* row, int width, int channels, bool black, RunList& runs)
{
    int x = 0;
    while (x < width) {
        while (x < width && (row[std::size_t(x) * channels] == 0) != black)
            ++x;
        if (x >= width)
            break;
        const int start = x;
        while (x < width && (row[std::size_t(x) * channels] == 0) == black)
            ++x;
        runs.emplace_back(start, x - 1);
    }
}

// Rows of a stripe at least: fewer rows would spend more on starting a stripe than they save.
constexpr int MIN_STRIPE_ROWS = 64;

// The touching runs above of every run of the row, both rows left to right without overlaps.
void FindTouches(const std::pair<int, int>* row, int count, const std::pair<int, int>* above,
                 int aboveCount, int reach, std::pair<int, int>* touches)
{
    int first = 0;
    for (int i = 0; i < count; ++i) {
        const int left = row[i].first - reach;
        const int right = row[i].second + reach;
        while (first < aboveCount && above[first].second < left)
            ++first;
        int end = first;
        while (end < aboveCount && above[end].first <= right)
            ++end;
        touches[i] = {first, end};
    }
}

} // namespace

bool CConnectedComponents::CreateFromImage(const COpenCvImage* image, bool fourConnected,
                                           bool black, int minArea, CAlgorithm* algorithm,
                                           CProgressMonitor* progress)
{
    if (image == nullptr) {
        DeleteArrays(false);
        return false;
    }
    const cv::Mat mat = image->GetMat();
    const int width = mat.cols;
    const int channels = mat.channels();
    if (mat.depth() == CV_8U && channels == 1) {
        return Label(width, mat.rows, fourConnected, minArea, algorithm, progress,
                     [&](int y, RunList& runs) {
                         ScanByteRow(mat.ptr<unsigned char>(y), width, black, runs);
                     });
    }
    if (mat.depth() == CV_8U) {
        return Label(width, mat.rows, fourConnected, minArea, algorithm, progress,
                     [&](int y, RunList& runs) {
                         ScanRow(mat.ptr<unsigned char>(y), width, channels, black, runs);
                     });
    }
    return Label(width, mat.rows, fourConnected, minArea, algorithm, progress,
                 [&](int y, RunList& runs) {
                     ScanRow(mat.ptr<unsigned short>(y), width, channels, black, runs);
                 });
}

bool CConnectedComponents::CreateFromImage(const CBiLevelImage* image, bool fourConnected,
                                           bool black, int minArea, CAlgorithm* algorithm,
                                           CProgressMonitor* progress)
{
    if (image == nullptr) {
        DeleteArrays(false);
        return false;
    }
    const unsigned char* const* lines = image->GetLineArray();
    const int width = image->GetWidth();
    return Label(width, image->GetHeight(), fourConnected, minArea, algorithm, progress,
                 [&](int y, RunList& runs) { ScanByteRow(lines[y], width, black, runs); });
}

template <class RowScanner>
bool CConnectedComponents::Label(int width, int height, bool fourConnected, int minArea,
                                 CAlgorithm* algorithm, CProgressMonitor* progress,
                                 const RowScanner& scanRow)
{
    if (!SetSize(width, height))
        return false;
    m_FourConnected = fourConnected;
    const int reach = fourConnected ? 0 : 1;
    // The runs of every row and what they touch above are found in parallel, stripe by stripe;
    // linking them then does only what depends on the order of the rows.
    const int stripeCount = ParallelPieceCount(height, MIN_STRIPE_ROWS);
    std::vector<CStripeRuns> stripes;
    std::atomic<bool> outOfMemory(false);
    try {
        stripes.resize(std::size_t(stripeCount));
        for (int s = 0; s < stripeCount; ++s)
            stripes[std::size_t(s)].firstRow = int(ParallelPieceStart(height, s, stripeCount));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const auto stripeEnd = [&](int s) {
        return s + 1 < stripeCount ? stripes[std::size_t(s) + 1].firstRow : height;
    };
    cv::parallel_for_(cv::Range(0, stripeCount), [&](const cv::Range& range) {
        try {
            for (int s = range.start; s < range.end; ++s) {
                CStripeRuns& stripe = stripes[std::size_t(s)];
                RunList found;
                for (int y = stripe.firstRow; y < stripeEnd(s); ++y) {
                    stripe.rowStart.push_back(int(stripe.runs.size()));
                    found.clear();
                    scanRow(y, found);
                    stripe.runs.insert(stripe.runs.end(), found.begin(), found.end());
                }
                stripe.rowStart.push_back(int(stripe.runs.size()));
            }
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    if (outOfMemory)
        return false;
    const auto rowRuns = [&](int y, int& count) {
        int s = int(std::int64_t(y) * stripeCount / height);
        while (s + 1 < stripeCount && stripes[std::size_t(s) + 1].firstRow <= y)
            ++s;
        while (stripes[std::size_t(s)].firstRow > y)
            --s;
        return stripes[std::size_t(s)].Row(y, count);
    };
    cv::parallel_for_(cv::Range(0, stripeCount), [&](const cv::Range& range) {
        try {
            for (int s = range.start; s < range.end; ++s) {
                CStripeRuns& stripe = stripes[std::size_t(s)];
                stripe.touches.resize(stripe.runs.size());
                for (int y = std::max(stripe.firstRow, 1); y < stripeEnd(s); ++y) {
                    int count = 0;
                    int aboveCount = 0;
                    const std::pair<int, int>* row = stripe.Row(y, count);
                    const std::pair<int, int>* above = rowRuns(y - 1, aboveCount);
                    FindTouches(row, count, above, aboveCount, reach,
                                stripe.touches.data() + (row - stripe.runs.data()));
                }
            }
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    if (outOfMemory)
        return false;
    return minArea > 0 ? LinkTracked(stripes, height, minArea, algorithm, progress)
                       : LinkInTables(stripes, height, algorithm, progress);
}

// Adds a component made for the image, which gives the components' area.
bool CConnectedComponents::AddNewCC(CConnectedComponent* component, const COpenCvImage* image)
{
    m_Width = image->GetWidth();
    m_Height = image->GetHeight();
    return AddCC(component);
}

} // namespace Ostrel
