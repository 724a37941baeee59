#pragma once
// CHistogram: an array of integer bins with the analysis the layout algorithms need: projection
// profiles of a black-and-white image, smoothing, gradients, peaks and valleys (and peaks and
// valleys among those), base lines, sign-change peak and valley positions, and runs of bins
// above or below a threshold. Used by one thread.

#include <list>
#include <memory>
#include <vector>

namespace Ostrel {

class CBiLevelImage;
class CConnectedComponents;
class COpenCvImage;

class CHistogram
{
public:
    // Indices of an extremum and the opposite extrema around it: for a peak its left minimum,
    // maximum and right minimum; for a valley its left maximum, minimum and right maximum; for
    // a meta peak or valley indices into the peaks or valleys in the same roles. -1: not found.
    struct Peak
    {
        int left = -1;
        int middle = -1;
        int right = -1;
    };

    // A run of bins found by LocateRuns: end = start + length forwards, start - length
    // backwards.
    struct CValueRun
    {
        int start = 0;
        int end = 0;
    };

    CHistogram() = default;
    // n zero bins (none for n <= 0).
    explicit CHistogram(int n);
    CHistogram(const CHistogram&) = delete;
    CHistogram& operator=(const CHistogram&) = delete;

    int GetNoBins() const { return int(m_Bins.size()); }
    // -1 outside 0 ... bin count - 1.
    int GetValue(int i) const;
    // False outside 0 ... bin count - 1.
    bool SetValue(int i, int value);
    bool Increment(int i);
    // n bins keeping the first min(old, n) values, the rest 0; false when memory runs out.
    bool Resize(int n);
    // Adds the other histogram bin by bin, over the bins both have.
    bool Add(const CHistogram* other);

    // The largest bin value (0 without bins), kept as the histogram's maximum.
    int GetMaxVal();
    // The first index of the largest value; 0 for fewer than two bins.
    int GetMaxIndex() const;
    // Sum of the bins divided by their number (integer division); 0 without bins.
    int GetAverageValue() const;

    // Projection profiles, black pixels counted. Each replaces the bins; false when memory runs
    // out or a column or rectangle lies outside the image (or is empty).
    // One bin a row.
    bool CreateHorzProjProf(const COpenCvImage* image);
    bool CreateHorzProjProf(const CBiLevelImage* image);
    // One bin a column.
    bool CreateVertProjProf(const COpenCvImage* image);
    bool CreateVertProjProf(const CBiLevelImage* image);
    // One bin a row, counting columns x1 ... x2.
    bool CreateHorzProjProfVertStrip(const COpenCvImage* image, int x1, int x2);
    bool CreateHorzProjProfVertStrip(const CBiLevelImage* image, int x1, int x2);
    // x2 - x1 + 1 bins: bin x - x1 counts column x in rows y1 ... y2.
    bool CreateVertProjProf(const COpenCvImage* image, int x1, int y1, int x2, int y2);
    bool CreateVertProjProf(const CBiLevelImage* image, int x1, int y1, int x2, int y2);
    // y2 - y1 + 1 bins: bin y - y1 counts row y in columns x1 ... x2.
    bool CreateHorzProjProf(const COpenCvImage* image, int x1, int y1, int x2, int y2);
    bool CreateHorzProjProf(const CBiLevelImage* image, int x1, int y1, int x2, int y2);

    // Bin h counts the components whose y2 - y1 is h, from 0 to the largest such value. No bins
    // for an empty set; false when memory runs out.
    bool CreateCCHeights(const CConnectedComponents* components);

    // Every 0 bin after the first takes the value of the bin before it.
    void SmoothHistogram();
    // Moving average over windows of w bins: bin i + w / 2 becomes the integer mean of bins
    // i ... i + w - 1, for every window that ends before the last bin; all other bins become 0.
    // False for w < 1 or when memory runs out (bins unchanged).
    bool SmoothHistogram(int w);

    // (bin j - bin i) / (j - i) in integer division; 0 for i equal to j or a bin outside.
    double CalculateGradient(int i, int j) const;
    // With h = w / 2, gradient h + i = (bin i + 2h - bin i) / 2h (integer division) wherever both
    // bins exist, 0 elsewhere (everywhere for h 0). False when memory runs out.
    bool CalculateGradients(int w);
    // The gradients, computed with w = 3 when there are none yet; owned by the histogram, null
    // without bins.
    const double* GetGradients();
    // Never filled: always null.
    const double* GetSmoothedGradients() const { return nullptr; }

    // Rebuild the peak, valley, meta peak and meta valley arrays; false when memory runs out
    // (the array is then empty).
    bool FindPeaks();
    bool FindValleys();
    bool FindMetaPeaks();
    bool FindMetaValleys();
    // Null outside 0 ... count - 1. Owned by the histogram until the array is rebuilt.
    Peak* GetPeak(int i);
    Peak* GetMetaPeak(int i);
    int GetNoMetaPeaks() const { return int(m_MetaPeaks.size()); }

    // Turns shallow dips into breaks: the minimum of the middle valley of a meta valley becomes
    // 0 when its value exceeds 0.6 times both neighbouring valleys' minima.
    void BreakProfile();
    // Records a base line at every valley (after the first) whose minimum is 0: the previous
    // valley's left maximum when its right maximum is below half of it, else the right one.
    bool FindBaseLines();
    // Bins as many as the other's, counting the distances between the other's consecutive base
    // lines.
    bool CreateBaselines(const CHistogram* other);
    // -1 outside 0 ... base line count - 1.
    int GetBaseline(int i) const;

    // Positions where the gradient signs, taken in windows of w, turn from rising to falling
    // (peaks) or from falling to rising (valleys). Nothing for w < 1.
    void LocatePeaksValleys(int w);
    const std::list<int>& GetPeakList() const { return m_PeakList; }
    const std::list<int>& GetValleyList() const { return m_ValleyList; }

    // Appends to runs every run of bins at most (below) or at least (not below) the threshold,
    // scanning from start to end (backwards when start >= end), bridging gaps shorter than
    // maxGap, whose length lies in [minLength, maxLength]. Positions outside the bins read -1.
    void LocateRuns(std::list<CValueRun>& runs, int threshold, bool below, int start, int end,
                    int minLength, int maxLength, int maxGap) const;

private:
    template <class View>
    bool Profile(const View& view, bool perRow, int x1, int y1, int x2, int y2);
    template <class Value>
    static bool IsMax(int i, int n, const Value& value);
    template <class Value>
    static bool IsMin(int i, int n, const Value& value);
    template <class Value, class Opens, class Closes>
    static bool FindExtrema(int n, const Value& value, const Opens& opens, const Closes& closes,
                            std::vector<Peak>& result);
    int ValleyMinimum(int k) const { return m_Bins[std::size_t(m_Valleys[std::size_t(k)].middle)]; }

    std::vector<int> m_Baselines;
    std::vector<int> m_Bins;
    std::vector<Peak> m_Peaks;
    std::vector<Peak> m_Valleys;
    std::vector<Peak> m_MetaPeaks;
    std::vector<Peak> m_MetaValleys;
    int m_Max = 0;
    std::unique_ptr<double[]> m_Gradients;
    // Bins the gradients were computed for.
    int m_GradientCount = 0;
    std::list<int> m_PeakList;
    std::list<int> m_ValleyList;
};

} // namespace Ostrel
