/*
 * Counts things into bins and looks for structure in the counts. The bins come from black pixels
 * by row or column, from component heights or from the distances between baselines, and can be
 * smoothed. One analysis goes from FindPeaks or FindValleys to the meta versions, then through
 * BreakProfile and FindBaseLines, each step reading the lists the earlier ones left; the other
 * takes gradients and records where their sign turns. These lists hold positions, not values, and
 * are not renewed when the bins change, so the searches must be run again after a new profile.
 * LocateRuns needs nothing but the bins.
 */
#include "imaging/Histogram.h"

#include "imaging/BiLevelImage.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace Ostrel {

namespace {

// Row pointers of either image family, channel 0 of each pixel tested for black (0).
struct CBlackView
{
    // Borrowed pointers: no pixels are copied, so a view is for use only while its image keeps its
    // rows.
    std::vector<const unsigned char*> rows;
    std::size_t pixelBytes = 1;
    bool wide = false;
    int width = 0;
    int height = 0;

    bool IsBlack(const unsigned char* row, int x) const
    {
        // Stepping by the whole pixel lands on its first channel: with three channels of 16 bits a
        // pixel takes 6 bytes, and pixel 10 starts at byte 60.
        const unsigned char* p = row + std::size_t(x) * pixelBytes;
        // Both bytes must be tested together: a value such as 256 has one byte of 0 without being
        // black.
        if (wide)
            return *reinterpret_cast<const std::uint16_t*>(p) == 0;
        return *p == 0;
    }
};

CBlackView View(const COpenCvImage& image)
{
    CBlackView view;
    const cv::Mat mat = image.GetMat();
    view.width = mat.cols;
    view.height = mat.rows;
    view.wide = mat.depth() == CV_16U;
    view.pixelBytes = mat.elemSize();
    view.rows.resize(std::size_t(mat.rows));
    for (int y = 0; y < mat.rows; ++y)
        view.rows[std::size_t(y)] = mat.ptr<unsigned char>(y);
    return view;
}

CBlackView View(const CBiLevelImage& image)
{
    // The defaults of one byte a pixel and not wide stay as they are for this image family.
    CBlackView view;
    view.width = image.GetWidth();
    view.height = image.GetHeight();
    const unsigned char* const* lines = image.GetLineArray();
    view.rows.assign(lines, lines + view.height);
    return view;
}

int Sign(double value)
{
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

} // namespace

CHistogram::CHistogram(int n)
{
    // A count of 0 or less leaves the histogram without bins.
    if (n > 0)
        m_Bins.assign(std::size_t(n), 0);
}

int CHistogram::GetValue(int i) const
{
    return i >= 0 && i < GetNoBins() ? m_Bins[std::size_t(i)] : -1;
}

bool CHistogram::SetValue(int i, int value)
{
    if (i < 0 || i >= GetNoBins())
        return false;
    m_Bins[std::size_t(i)] = value;
    return true;
}

bool CHistogram::Increment(int i)
{
    if (i < 0 || i >= GetNoBins())
        return false;
    ++m_Bins[std::size_t(i)];
    return true;
}

bool CHistogram::Resize(int n)
{
    try {
        // A negative size counts as 0. Bins that remain keep their values, so callers that want
        // only zeros clear the bins first.
        m_Bins.resize(std::size_t(std::max(n, 0)), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CHistogram::Add(const CHistogram* other)
{
    // Only the bins both histograms have are added; further bins of the other are left out.
    const int n = std::min(GetNoBins(), other->GetNoBins());
    for (int i = 0; i < n; ++i)
        m_Bins[std::size_t(i)] += other->m_Bins[std::size_t(i)];
    return true;
}

int CHistogram::GetMaxVal()
{
    m_Max = m_Bins.empty() ? 0 : *std::max_element(m_Bins.begin(), m_Bins.end());
    return m_Max;
}

int CHistogram::GetMaxIndex() const
{
    if (m_Bins.size() < 2)
        return 0;
    // Among equal maxima the first wins: bins 3, 7, 7 give 1.
    return int(std::max_element(m_Bins.begin(), m_Bins.end()) - m_Bins.begin());
}

int CHistogram::GetAverageValue() const
{
    if (m_Bins.empty())
        return 0;
    // The sum is kept in 64 bits, since many large counts can pass the range of int; the average
    // is then cut to a whole number.
    std::int64_t sum = 0;
    for (int value : m_Bins)
        sum += value;
    return int(sum / std::int64_t(m_Bins.size()));
}

template <class View>
bool CHistogram::Profile(const View& view, bool perRow, int x1, int y1, int x2, int y2)
{
    // The old bins go first, so a refused rectangle or a failed allocation leaves the histogram
    // empty rather than with an earlier profile.
    m_Bins.clear();
    // An area reaching outside is refused, not clipped. An image without rows or columns is
    // refused here as well, as its last index is -1.
    if (x1 < 0 || y1 < 0 || x2 < x1 || y2 < y1 || x2 >= view.width || y2 >= view.height)
        return false;
    std::vector<int> bins;
    try {
        // Both ends of the range count, and bins are numbered from the area's own edge: rows 10 to
        // 19 give 10 bins, with row 10 in bin 0.
        bins.assign(std::size_t(perRow ? y2 - y1 + 1 : x2 - x1 + 1), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The image is walked row by row for column profiles too, which follows the order of the
    // pixels in memory; each row then adds to all the column bins in turn.
    for (int y = y1; y <= y2; ++y) {
        const unsigned char* row = view.rows[std::size_t(y)];
        if (perRow) {
            int count = 0;
            for (int x = x1; x <= x2; ++x)
                count += view.IsBlack(row, x) ? 1 : 0;
            bins[std::size_t(y - y1)] = count;
        } else {
            for (int x = x1; x <= x2; ++x)
                bins[std::size_t(x - x1)] += view.IsBlack(row, x) ? 1 : 0;
        }
    }
    m_Bins.swap(bins);
    return true;
}

bool CHistogram::CreateHorzProjProf(const COpenCvImage* image)
{
    const CBlackView view = View(*image);
    return Profile(view, true, 0, 0, view.width - 1, view.height - 1);
}

bool CHistogram::CreateHorzProjProf(const CBiLevelImage* image)
{
    const CBlackView view = View(*image);
    return Profile(view, true, 0, 0, view.width - 1, view.height - 1);
}

bool CHistogram::CreateVertProjProf(const COpenCvImage* image)
{
    const CBlackView view = View(*image);
    return Profile(view, false, 0, 0, view.width - 1, view.height - 1);
}

bool CHistogram::CreateVertProjProf(const CBiLevelImage* image)
{
    const CBlackView view = View(*image);
    return Profile(view, false, 0, 0, view.width - 1, view.height - 1);
}

bool CHistogram::CreateHorzProjProfVertStrip(const COpenCvImage* image, int x1, int x2)
{
    const CBlackView view = View(*image);
    return Profile(view, true, x1, 0, x2, view.height - 1);
}

bool CHistogram::CreateHorzProjProfVertStrip(const CBiLevelImage* image, int x1, int x2)
{
    const CBlackView view = View(*image);
    return Profile(view, true, x1, 0, x2, view.height - 1);
}

bool CHistogram::CreateVertProjProf(const COpenCvImage* image, int x1, int y1, int x2, int y2)
{
    return Profile(View(*image), false, x1, y1, x2, y2);
}

bool CHistogram::CreateVertProjProf(const CBiLevelImage* image, int x1, int y1, int x2, int y2)
{
    return Profile(View(*image), false, x1, y1, x2, y2);
}

bool CHistogram::CreateHorzProjProf(const COpenCvImage* image, int x1, int y1, int x2, int y2)
{
    return Profile(View(*image), true, x1, y1, x2, y2);
}

bool CHistogram::CreateHorzProjProf(const CBiLevelImage* image, int x1, int y1, int x2, int y2)
{
    return Profile(View(*image), true, x1, y1, x2, y2);
}

bool CHistogram::CreateCCHeights(const CConnectedComponents* components)
{
    m_Bins.clear();
    // Without components this stays -1, and the histogram ends up with no bins instead of one.
    int largest = -1;
    for (int i = 0; i < components->GetCcCount(); ++i) {
        const CConnectedComponent* c = components->GetCC(i);
        largest = std::max(largest, c->GetY2() - c->GetY1());
    }
    // The tallest components are counted too: one bin more than the largest value.
    if (!Resize(largest + 1))
        return false;
    // The second pass can count every component because the first sized the bins: differences of 4
    // and 9 give 10 bins, with one count each in bins 4 and 9.
    for (int i = 0; i < components->GetCcCount(); ++i) {
        const CConnectedComponent* c = components->GetCC(i);
        Increment(c->GetY2() - c->GetY1());
    }
    return true;
}

void CHistogram::SmoothHistogram()
{
    // Working from left to right in place carries a value across a whole run of zeros: 0, 5, 0, 0,
    // 3 becomes 0, 5, 5, 5, 3. Zeros before the first count stay.
    for (std::size_t i = 1; i < m_Bins.size(); ++i) {
        if (m_Bins[i] == 0)
            m_Bins[i] = m_Bins[i - 1];
    }
}

bool CHistogram::SmoothHistogram(int w)
{
    if (w < 1)
        return false;
    // The averages go into a second vector, because later windows still need the bins as they
    // were.
    std::vector<int> smoothed;
    try {
        smoothed.assign(m_Bins.size(), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int n = GetNoBins();
    // The mean of the w bins from i goes to the window's middle, and bins no window writes to
    // become 0. With 10 bins and w = 3, the windows start at 0 to 6 and fill bins 1 to 7; bins 0,
    // 8 and 9 come out as 0. With w at or above the number of bins, all become 0.
    for (int i = 0; i < n - w; ++i) {
        std::int64_t sum = 0;
        for (int j = i; j < i + w; ++j)
            sum += m_Bins[std::size_t(j)];
        smoothed[std::size_t(i + w / 2)] = int(sum / w);
    }
    m_Bins.swap(smoothed);
    return true;
}

double CHistogram::CalculateGradient(int i, int j) const
{
    if (i == j || i < 0 || j < 0 || i >= GetNoBins() || j >= GetNoBins())
        return 0.0;
    // The division is one of whole numbers, made before the conversion: a rise of 7 over 2 bins
    // gives 3.0, and a rise of 1 over 2 bins gives 0.
    return double((m_Bins[std::size_t(j)] - m_Bins[std::size_t(i)]) / (j - i));
}

bool CHistogram::CalculateGradients(int w)
{
    const int n = GetNoBins();
    // The array starts as zeros, which is what the h bins at either end keep, having no partner on
    // one side.
    m_Gradients.reset(new (std::nothrow) double[std::size_t(n)]());
    m_GradientCount = m_Gradients ? n : 0;
    if (!m_Gradients)
        return false;
    // An even w gives the same reach as the odd number after it: 2 and 3 both compare the bins one
    // to the left and one to the right. Below 2 all gradients stay 0.
    const int h = w / 2;
    if (h < 1)
        return true;
    for (int i = 0; h + i < n - h; ++i)
        m_Gradients[std::size_t(h + i)] =
            double((m_Bins[std::size_t(i + 2 * h)] - m_Bins[std::size_t(i)]) / (2 * h));
    return true;
}

const double* CHistogram::GetGradients()
{
    // Gradients are made anew only when there are none or the number of bins differs. After a
    // change of values alone, CalculateGradients has to be called to bring them up to date.
    if (!m_Gradients || m_GradientCount != GetNoBins())
        CalculateGradients(3);
    return m_GradientCount > 0 ? m_Gradients.get() : nullptr;
}

namespace {

// The positions just left and right of the run of values equal to value(i), kept within
// [0, n - 1]: where IsMax and IsMin compare.
template <class Value>
std::pair<int, int> PlateauNeighbours(int i, int n, const Value& value)
{
    // For the values 1, 4, 4, 2 and i = 1 the result is 0 and 3. At either end of the range a
    // position is its own neighbour, so the first and last values are compared with the inner side
    // only.
    const int v = value(i);
    int left = i - 1;
    while (left >= 1 && value(left) == v)
        --left;
    int right = i + 1;
    while (right < n - 1 && value(right) == v)
        ++right;
    return {std::max(left, 0), std::min(right, n - 1)};
}

} // namespace

template <class Value>
bool CHistogram::IsMax(int i, int n, const Value& value)
{
    // Comparing beyond the plateau keeps a step in a slope from passing as a maximum: in 1, 4, 4,
    // 6 neither 4 is one. Where all values are equal, each is both a maximum and a minimum.
    const int v = value(i);
    const auto [left, right] = PlateauNeighbours(i, n, value);
    return v >= value(left) && v >= value(right);
}

template <class Value>
bool CHistogram::IsMin(int i, int n, const Value& value)
{
    const int v = value(i);
    const auto [left, right] = PlateauNeighbours(i, n, value);
    return v <= value(left) && v <= value(right);
}

template <class Value, class Opens, class Closes>
bool CHistogram::FindExtrema(int n, const Value& value, const Opens& opens, const Closes& closes,
                             std::vector<Peak>& result)
{
    result.clear();
    try {
        bool open = false;
        for (int i = 0; i < n; ++i) {
            // Openings and closings must alternate, and an opening also ends the entry before it.
            // For peaks in 0, 5, 0, position 0 opens an entry, 1 becomes its middle, and 2 becomes
            // its right and opens a second entry, leaving one peak of 0, 1, 2 once the unfinished
            // second is dropped.
            if (opens(i, n, value) && !open) {
                if (!result.empty())
                    result.back().right = i;
                result.push_back(Peak{i, -1, -1});
                open = true;
            } else if (closes(i, n, value) && open) {
                result.back().middle = i;
                open = false;
            }
        }
    } catch (const std::bad_alloc&) {
        result.clear();
        return false;
    }
    // Only the last entry can be unfinished, as each earlier one got its right when the next was
    // opened.
    if (!result.empty() && (result.back().middle < 0 || result.back().right < 0))
        result.pop_back();
    return true;
}

bool CHistogram::FindPeaks()
{
    const auto bin = [this](int i) { return m_Bins[std::size_t(i)]; };
    // A peak runs from minimum over maximum to the next minimum; valleys use the same search with
    // the two tests swapped.
    return FindExtrema(GetNoBins(), bin, IsMin<decltype(bin)>, IsMax<decltype(bin)>, m_Peaks);
}

bool CHistogram::FindValleys()
{
    const auto bin = [this](int i) { return m_Bins[std::size_t(i)]; };
    return FindExtrema(GetNoBins(), bin, IsMax<decltype(bin)>, IsMin<decltype(bin)>, m_Valleys);
}

bool CHistogram::FindMetaPeaks()
{
    // Needs the peaks of FindPeaks. The positions in a meta peak are indices into m_Peaks, not
    // bins: the bin of its top is m_Peaks[middle].middle.
    const auto peak = [this](int k) { return m_Bins[std::size_t(m_Peaks[std::size_t(k)].middle)]; };
    return FindExtrema(int(m_Peaks.size()), peak, IsMin<decltype(peak)>, IsMax<decltype(peak)>,
                       m_MetaPeaks);
}

bool CHistogram::FindMetaValleys()
{
    // As with meta peaks, the positions found are indices into m_Valleys, so FindValleys must come
    // first.
    const auto valley = [this](int k) { return ValleyMinimum(k); };
    return FindExtrema(int(m_Valleys.size()), valley, IsMax<decltype(valley)>,
                       IsMin<decltype(valley)>, m_MetaValleys);
}

CHistogram::Peak* CHistogram::GetPeak(int i)
{
    // The pointer leads into the list itself and is no longer valid once FindPeaks runs again.
    return i >= 0 && i < int(m_Peaks.size()) ? &m_Peaks[std::size_t(i)] : nullptr;
}

CHistogram::Peak* CHistogram::GetMetaPeak(int i)
{
    return i >= 0 && i < int(m_MetaPeaks.size()) ? &m_MetaPeaks[std::size_t(i)] : nullptr;
}

void CHistogram::BreakProfile()
{
    const int valleys = int(m_Valleys.size());
    // The last meta valley is left out of the search for breaks.
    for (std::size_t k = 0; k + 1 < m_MetaValleys.size(); ++k) {
        const Peak& meta = m_MetaValleys[k];
        if (meta.right < 0 || meta.right >= valleys)
            continue;
        // A valley lower than its neighbours, but not by much, becomes a break. Minima of 20, 14
        // and 18 pass, as 14 is above both 12 and 10.8, and the bin at the middle valley is set to
        // 0; with 11 in the middle nothing changes.
        const double left = ValleyMinimum(meta.left);
        const double middle = ValleyMinimum(meta.middle);
        const double right = ValleyMinimum(meta.right);
        // middle / left > 0.6 without dividing: a neighbour of 0 never makes a break.
        if (middle > 0.6 * left && middle > 0.6 * right)
            m_Bins[std::size_t(m_Valleys[std::size_t(meta.middle)].middle)] = 0;
    }
}

bool CHistogram::FindBaseLines()
{
    m_Baselines.clear();
    try {
        // At most one baseline comes from each valley, so the room reserved here is enough and the
        // additions below do not allocate outside the try.
        m_Baselines.reserve(m_Valleys.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A valley that goes down to 0 yields a baseline from the valley before it, hence the start at
    // 1.
    for (std::size_t k = 1; k < m_Valleys.size(); ++k) {
        if (ValleyMinimum(int(k)) != 0)
            continue;
        const Peak& previous = m_Valleys[k - 1];
        // These are the maxima on either side of the previous valley. With 40 on the left, a right
        // one of 15 is under half and the left position is taken; a right one of 25 is chosen
        // itself.
        const int left = m_Bins[std::size_t(previous.left)];
        const int right = m_Bins[std::size_t(previous.right)];
        // right / left < 0.5 without dividing by a left maximum of 0.
        m_Baselines.push_back(double(right) < 0.5 * double(left) ? previous.left : previous.right);
    }
    return true;
}

bool CHistogram::CreateBaselines(const CHistogram* other)
{
    m_Bins.clear();
    if (!Resize(other->GetNoBins()))
        return false;
    // Counts the distances between neighbouring baselines: baselines at 20, 50 and 81 add one to
    // bin 30 and one to bin 31. Fewer than two baselines leave all bins at 0.
    for (std::size_t i = 1; i < other->m_Baselines.size(); ++i)
        Increment(other->m_Baselines[i] - other->m_Baselines[i - 1]);
    return true;
}

int CHistogram::GetBaseline(int i) const
{
    return i >= 0 && i < int(m_Baselines.size()) ? m_Baselines[std::size_t(i)] : -1;
}

void CHistogram::LocatePeaksValleys(int w)
{
    m_PeakList.clear();
    m_ValleyList.clear();
    // A window of 0 would keep the loop below from moving on.
    if (w < 1)
        return;
    // This is null for a histogram without bins, but then no window fits and it is not read.
    const double* gradients = GetGradients();
    const int n = GetNoBins();
    int rising = 0;
    int falling = 0;
    int mixed = 0;
    // The windows lie side by side; bins at the end that do not fill a whole one are not looked
    // at.
    for (int c = 0; c + w <= n; c += w) {
        int sum = 0;
        for (int i = c; i < c + w; ++i)
            sum += Sign(gradients[i]);
        // The sum reaches w only if every gradient in the window is positive, and -w only if every
        // one is negative. Anything else counts as mixed and leaves the direction seen before in
        // force.
        if (sum == w) {
            if (falling > 0) {
                m_ValleyList.push_back(c - (mixed * w) / 2);
                falling = 0;
            }
            ++rising;
            mixed = 0;
        } else if (sum == -w) {
            if (rising > 0) {
                // The turn is put halfway back through the mixed windows between the rise and the
                // fall: with w = 5, two mixed windows and the fall starting at 40, the peak is at
                // 35.
                m_PeakList.push_back(c - (mixed * w) / 2);
                rising = 0;
            }
            ++falling;
            mixed = 0;
        } else {
            ++mixed;
        }
    }
}

void CHistogram::LocateRuns(std::list<CValueRun>& runs, int threshold, bool below, int start,
                            int end, int minLength, int maxLength, int maxGap) const
{
    const int n = GetNoBins();
    // One past the last bin is accepted for either end and means the last bin.
    if (start == n)
        --start;
    if (end == n)
        --end;
    const auto inside = [&](int position) {
        const int value = GetValue(position);
        return below ? value <= threshold : value >= threshold;
    };
    // The walk can go either way, and a run's end lies one step past it in that direction: a
    // length of 3 gives 4 to 7 going up from 4, and 9 to 6 going down from 9.
    const int step = start < end ? 1 : -1;
    bool open = false;
    int runStart = 0;
    int length = 0;
    int gapCount = 0;
    int gapLength = 0;
    // The end is itself examined, so the loop leaves at the bottom, after the position has been
    // handled.
    for (int position = start;; position += step) {
        if (inside(position)) {
            if (!open) {
                open = true;
                runStart = position;
                length = 0;
                gapCount = 0;
                gapLength = 0;
            }
            ++length;
        } else if (open) {
            // Positions outside are counted over the whole run; one inside between them does not
            // set the count back. The run closes when the count reaches maxGap, or at the first
            // position outside when maxGap is 0.
            if (gapCount < maxGap) {
                ++gapCount;
                ++gapLength;
            }
            if (gapCount >= maxGap) {
                // The number is fixed beforehand because the loop lowers gapLength, taking off
                // positions already in length. With maxGap 2 and in, in, out, in, out, length is 3
                // and gapLength 2; looking back two positions finds one inside, so the run's
                // length is 3 + 1 = 4.
                int counted = gapLength;
                for (int k = 0; k < counted; ++k) {
                    if (inside(position - k * step))
                        --gapLength;
                }
                length += gapLength;
                if (minLength <= length && length <= maxLength)
                    runs.push_back(CValueRun{runStart, runStart + step * length});
                open = false;
                gapCount = 0;
                gapLength = 0;
            }
        }
        if (position == end)
            break;
    }
    // The walk may stop with a run still open, which must meet the same limits on length.
    if (open && minLength <= length && length <= maxLength)
        runs.push_back(CValueRun{runStart, runStart + step * length});
}

} // namespace Ostrel
