#include "imaging/Histogram.h"

#include "imaging/BiLevelImage.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"

#include "imaging/RowImages.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using RowImages::Image;

namespace {

std::unique_ptr<CHistogram> Make(const std::vector<int>& bins)
{
    auto histogram = std::make_unique<CHistogram>(int(bins.size()));
    for (int i = 0; i < int(bins.size()); ++i)
        histogram->SetValue(i, bins[std::size_t(i)]);
    return histogram;
}

std::vector<int> Bins(const CHistogram& histogram)
{
    std::vector<int> bins;
    for (int i = 0; i < histogram.GetNoBins(); ++i)
        bins.push_back(histogram.GetValue(i));
    return bins;
}

} // namespace

namespace Ostrel {
static bool operator==(const CHistogram::Peak& a, const CHistogram::Peak& b)
{
    return a.left == b.left && a.middle == b.middle && a.right == b.right;
}
} // namespace Ostrel

using Peak = CHistogram::Peak;

TEST(HistogramTest, BinAccessAndResize)
{
    CHistogram histogram(3);
    EXPECT_TRUE(histogram.SetValue(2, 7));
    EXPECT_FALSE(histogram.SetValue(3, 1));
    EXPECT_FALSE(histogram.SetValue(-1, 1));
    EXPECT_TRUE(histogram.Increment(2));
    EXPECT_FALSE(histogram.Increment(3));
    EXPECT_EQ(histogram.GetValue(2), 8);
    EXPECT_EQ(histogram.GetValue(3), -1);
    EXPECT_EQ(histogram.GetValue(-1), -1);
    ASSERT_TRUE(histogram.Resize(5));
    EXPECT_EQ(Bins(histogram), (std::vector<int>{0, 0, 8, 0, 0}));
    ASSERT_TRUE(histogram.Resize(2));
    EXPECT_EQ(Bins(histogram), (std::vector<int>{0, 0}));
}

TEST(HistogramTest, AddTakesOnlyTheBinsBothHave)
{
    const auto four = Make({1, 2, 3, 4});
    const auto two = Make({10, 20});
    ASSERT_TRUE(four->Add(two.get()));
    EXPECT_EQ(Bins(*four), (std::vector<int>{11, 22, 3, 4}));
    ASSERT_TRUE(two->Add(four.get()));
    EXPECT_EQ(Bins(*two), (std::vector<int>{21, 42}));
}

TEST(HistogramTest, MaximaAndAverages)
{
    struct Case
    {
        std::vector<int> bins;
        int maxVal, maxIndex, average;
    };
    const std::vector<Case> cases = {
        {{4, 9, 9, 1}, 9, 1, 5},
        {{}, 0, 0, 0}, // no bins: no division
        {{7}, 7, 0, 7},
        {{0, 0, 3}, 3, 2, 1},
    };
    for (const Case& c : cases) {
        const auto histogram = Make(c.bins);
        EXPECT_EQ(histogram->GetMaxVal(), c.maxVal);
        EXPECT_EQ(histogram->GetMaxIndex(), c.maxIndex);
        EXPECT_EQ(histogram->GetAverageValue(), c.average);
    }
}

TEST(HistogramTest, ProjectionProfiles)
{
    const auto image = Image({"#..#", "##..", "....", "####"});
    CHistogram histogram;
    ASSERT_TRUE(histogram.CreateHorzProjProf(image.get()));
    EXPECT_EQ(Bins(histogram), (std::vector<int>{2, 2, 0, 4}));
    ASSERT_TRUE(histogram.CreateVertProjProf(image.get()));
    EXPECT_EQ(Bins(histogram), (std::vector<int>{3, 2, 1, 2}));
    ASSERT_TRUE(histogram.CreateHorzProjProfVertStrip(image.get(), 1, 2));
    EXPECT_EQ(Bins(histogram), (std::vector<int>{0, 1, 0, 2}));
    ASSERT_TRUE(histogram.CreateVertProjProf(image.get(), 1, 1, 3, 3));
    EXPECT_EQ(Bins(histogram), (std::vector<int>{2, 1, 1}));
    ASSERT_TRUE(histogram.CreateHorzProjProf(image.get(), 0, 0, 1, 1));
    EXPECT_EQ(Bins(histogram), (std::vector<int>{1, 2}));

    EXPECT_FALSE(histogram.CreateHorzProjProfVertStrip(image.get(), 1, 4)); // x2 = width
    EXPECT_FALSE(histogram.CreateHorzProjProfVertStrip(image.get(), 2, 1));
    EXPECT_FALSE(histogram.CreateVertProjProf(image.get(), 0, 0, 3, 4));
    EXPECT_EQ(histogram.GetNoBins(), 0);

    // The array-backed image counts alike.
    CBiLevelImage arrayImage;
    ASSERT_TRUE(arrayImage.Create(4, 4, RGBCOLOUR_WHITE, nullptr, false));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if (image->IsBlack(x, y))
                arrayImage.SetBlack(x, y);
    ASSERT_TRUE(histogram.CreateVertProjProf(&arrayImage));
    EXPECT_EQ(Bins(histogram), (std::vector<int>{3, 2, 1, 2}));
    ASSERT_TRUE(histogram.CreateHorzProjProfVertStrip(&arrayImage, 1, 2));
    EXPECT_EQ(Bins(histogram), (std::vector<int>{0, 1, 0, 2}));
}

TEST(HistogramTest, ComponentHeightsCountTheTallest)
{
    const auto image = Image({"#.#.#", "#.#..", "#....", "....."});
    CConnectedComponents components;
    ASSERT_TRUE(components.CreateFromImage(image.get(), true, true, 0, nullptr, nullptr));
    CHistogram histogram;
    ASSERT_TRUE(histogram.CreateCCHeights(&components));
    EXPECT_EQ(Bins(histogram), (std::vector<int>{1, 1, 1})); // y2 - y1 of 0, 1 and 2

    CConnectedComponents empty;
    ASSERT_TRUE(histogram.CreateCCHeights(&empty));
    EXPECT_EQ(histogram.GetNoBins(), 0);
}

TEST(HistogramTest, Smoothing)
{
    const auto average = Make({3, 6, 9, 12});
    ASSERT_TRUE(average->SmoothHistogram(3));
    EXPECT_EQ(Bins(*average), (std::vector<int>{0, 6, 0, 0}));
    EXPECT_FALSE(average->SmoothHistogram(0));

    const auto gaps = Make({5, 0, 0, 7, 0});
    gaps->SmoothHistogram();
    EXPECT_EQ(Bins(*gaps), (std::vector<int>{5, 5, 5, 7, 7}));
}

TEST(HistogramTest, Gradients)
{
    const auto histogram = Make({0, 4, 8, 9, 1});
    EXPECT_EQ(histogram->CalculateGradient(0, 3), 3.0);
    EXPECT_EQ(histogram->CalculateGradient(2, 2), 0.0);
    const double* gradients = histogram->GetGradients(); // window 3
    ASSERT_NE(gradients, nullptr);
    EXPECT_EQ(std::vector<double>(gradients, gradients + 5), (std::vector<double>{0, 4, 2, -3, 0}));
    ASSERT_TRUE(histogram->CalculateGradients(1)); // no half window: nothing to divide by
    EXPECT_EQ(std::vector<double>(histogram->GetGradients(), histogram->GetGradients() + 5),
              (std::vector<double>(5, 0.0)));
    EXPECT_EQ(histogram->GetSmoothedGradients(), nullptr);
}

TEST(HistogramTest, PeaksValleysAndMetaPeaks)
{
    const auto histogram = Make({0, 2, 5, 2, 0, 3, 6, 1});
    ASSERT_TRUE(histogram->FindPeaks());
    ASSERT_NE(histogram->GetPeak(1), nullptr);
    EXPECT_EQ(*histogram->GetPeak(0), (Peak{0, 2, 4}));
    EXPECT_EQ(*histogram->GetPeak(1), (Peak{4, 6, 7}));
    EXPECT_EQ(histogram->GetPeak(2), nullptr);

    // A flat top: every bin of it is a maximum and the peak closes at the first.
    const auto flat = Make({0, 4, 4, 4, 0, 1});
    ASSERT_TRUE(flat->FindPeaks());
    EXPECT_EQ(*flat->GetPeak(0), (Peak{0, 1, 4}));

    // Peaks among the peaks: maxima 5, 9, 3, 8 with minima between.
    const auto meta = Make({0, 5, 0, 9, 0, 3, 0, 8, 0, 2, 0});
    ASSERT_TRUE(meta->FindPeaks());
    ASSERT_TRUE(meta->FindMetaPeaks());
    ASSERT_EQ(meta->GetNoMetaPeaks(), 2);
    EXPECT_EQ(*meta->GetMetaPeak(0), (Peak{0, 1, 2}));
    EXPECT_EQ(*meta->GetMetaPeak(1), (Peak{2, 3, 4}));
    EXPECT_EQ(meta->GetMetaPeak(2), nullptr);

    CHistogram empty;
    EXPECT_TRUE(empty.FindPeaks());
    EXPECT_TRUE(empty.FindMetaPeaks());
    EXPECT_EQ(empty.GetNoMetaPeaks(), 0);
}

TEST(HistogramTest, BreaksAndBaseLines)
{
    // Valley minima 2 (at 2), 9 (at 4), 10 (at 6): the middle dip is shallow and breaks.
    const auto profile = Make({0, 20, 2, 20, 9, 20, 10, 20, 0});
    ASSERT_TRUE(profile->FindValleys());
    ASSERT_TRUE(profile->FindMetaValleys());
    profile->BreakProfile();
    // The meta valley runs over the valleys at 2 ... 6: its middle (valley minimum 2) is not
    // above 0.6 x its neighbours, so nothing breaks.
    EXPECT_EQ(Bins(*profile), (std::vector<int>{0, 20, 2, 20, 9, 20, 10, 20, 0}));

    // Valley minima 12, 10, 14, 2, 15, 3, 16: the dip to 10 between 12 and 14 is shallow and
    // becomes a break; the dip to 2 is deep and stays; the last meta valley is not examined.
    const std::vector<int> bins = {0, 20, 12, 20, 10, 20, 14, 20, 2, 20, 15, 20, 3, 20, 16, 20, 0};
    const auto shallow = Make(bins);
    ASSERT_TRUE(shallow->FindValleys());
    ASSERT_TRUE(shallow->FindMetaValleys());
    shallow->BreakProfile();
    std::vector<int> broken = bins;
    broken[4] = 0;
    EXPECT_EQ(Bins(*shallow), broken);

    // Zero minima on both sides of a zero middle divide by nothing and change nothing.
    const auto zeros = Make({5, 0, 5, 0, 5, 0, 5, 0, 5});
    ASSERT_TRUE(zeros->FindValleys());
    ASSERT_TRUE(zeros->FindMetaValleys());
    zeros->BreakProfile();
    EXPECT_EQ(Bins(*zeros), (std::vector<int>{5, 0, 5, 0, 5, 0, 5, 0, 5}));

    // Valleys {0, 1, 2}, {2, 3, 6}, {6, 7, 9}; each zero minimum after the first valley records
    // the previous valley's right maximum, or its left one when the right is below half of it.
    struct Case
    {
        std::vector<int> bins;
        std::vector<int> baselines;
    };
    const std::vector<Case> cases = {
        {{9, 2, 8, 0, 0, 1, 9, 0, 0, 9, 8, 0, 0}, {2, 6}},
        {{9, 2, 8, 0, 0, 1, 3, 0, 0, 9, 8, 0, 0}, {2, 2}},
        {{0, 0, 0, 0}, {}}, // zero maxima: nothing to divide
    };
    for (const Case& c : cases) {
        const auto lines = Make(c.bins);
        ASSERT_TRUE(lines->FindValleys());
        ASSERT_TRUE(lines->FindBaseLines());
        std::vector<int> found;
        for (int i = 0; lines->GetBaseline(i) >= 0; ++i)
            found.push_back(lines->GetBaseline(i));
        EXPECT_EQ(found, c.baselines);
    }
}

TEST(HistogramTest, BaselineDistances)
{
    const auto lines = Make({9, 2, 8, 0, 0, 1, 9, 0, 0, 9, 8, 0, 0});
    ASSERT_TRUE(lines->FindValleys());
    ASSERT_TRUE(lines->FindBaseLines());
    CHistogram distances;
    ASSERT_TRUE(distances.CreateBaselines(lines.get()));
    std::vector<int> expected(13, 0);
    expected[4] = 1; // base lines 2 and 6
    EXPECT_EQ(Bins(distances), expected);
}

TEST(HistogramTest, LocatePeaksValleysFindsSignChanges)
{
    // Gradient signs 0 + + + + - - - - 0.
    const auto histogram = Make({0, 2, 4, 6, 20, 22, 8, 6, 2, 0});
    histogram->LocatePeaksValleys(2);
    EXPECT_EQ(histogram->GetPeakList(), (std::list<int>{5}));
    EXPECT_TRUE(histogram->GetValleyList().empty());

    histogram->LocatePeaksValleys(0);
    EXPECT_TRUE(histogram->GetPeakList().empty());
}

TEST(HistogramTest, LocateRuns)
{
    const auto histogram = Make({0, 0, 5, 5, 0, 5, 5, 5, 0, 0});
    struct Case
    {
        bool below;
        int start, end, minLength, maxLength, maxGap;
        std::vector<std::pair<int, int>> runs;
    };
    const std::vector<Case> cases = {
        // Bins of at least 3, no gap allowed: each run ends one past its last bin.
        {false, 0, 10, 1, 10, 0, {{2, 4}, {5, 8}}},
        // Bins of at most 3.
        {true, 0, 10, 1, 10, 0, {{0, 2}, {4, 5}, {8, 10}}},
        // Minimum length 3 drops the two-bin run.
        {false, 0, 10, 3, 10, 0, {{5, 8}}},
        // Maximum length 2 drops the three-bin run.
        {false, 0, 10, 1, 2, 0, {{2, 4}}},
        // Backwards from the last bin.
        {false, 9, 0, 1, 10, 0, {{7, 4}, {3, 1}}},
    };
    for (const Case& c : cases) {
        std::list<CHistogram::CValueRun> runs;
        histogram->LocateRuns(runs, 3, c.below, c.start, c.end, c.minLength, c.maxLength, c.maxGap);
        std::vector<std::pair<int, int>> found;
        for (const auto& run : runs)
            found.emplace_back(run.start, run.end);
        EXPECT_EQ(found, c.runs) << c.below << " " << c.start << " " << c.minLength;
    }

    // With gaps of up to 2 a one-bin gap is bridged; the run closes at the second gap bin,
    // whose recount leaves one gap bin in the run, so it ends one past its last bin again.
    const auto gappy = Make({5, 5, 0, 5, 0, 0, 0, 5});
    std::list<CHistogram::CValueRun> runs;
    gappy->LocateRuns(runs, 3, false, 0, 8, 1, 20, 2);
    std::vector<std::pair<int, int>> found;
    for (const auto& run : runs)
        found.emplace_back(run.start, run.end);
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{0, 4}, {7, 8}}));
}
