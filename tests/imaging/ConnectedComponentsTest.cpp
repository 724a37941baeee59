/*
 * Checks labelling of connected components, built from horizontal runs of one colour, against two
 * independent models. ReferenceComponents flood-fills pixel rows and returns each component as
 * sorted runs, while ExpectLabelledLikeOneRowAtATime feeds the same rows to AddRun and compares
 * order as well. Components turns a labelled set into the form the flood fill returns and, on the
 * way, checks that rows, owners and boxes agree. Text pages, where '#' is black, supply the input,
 * drawn by hand or from seeded noise. The later tests edit sets directly and pin down component
 * order, reuse and ownership.
 */
#include "imaging/ConnectedComponents.h"

#include "foundation/Algorithm.h"
#include "imaging/BiLevelImage.h"
#include "imaging/OpenCvImage.h"

#include "imaging/RowImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace Ostrel;
using RowImages::Image;
using RowImages::Runs;
using RowImages::RunTuple;

namespace {

// Carries a stop signal and a progress value into CreateFromImage, and lets a test read the
// progress back. The tests here never run it, so DoRun has nothing to do.
class CStoppedAlgorithm : public CAlgorithm
{
protected:
    void DoRun() override {}
};

// Every component by flood fill over the pixels of one colour: its runs, sorted.
std::set<std::vector<RunTuple>> ReferenceComponents(const std::vector<std::string>& rows,
                                                    bool fourConnected, bool black, int minArea)
{
    // The width comes from the first row, so rows must not be empty and every row must be as long
    // as the first.
    const int height = int(rows.size());
    const int width = int(rows[0].size());
    const auto in = [&](int x, int y) {
        // With black false the comparison flips, so any character other than '#' belongs to the
        // colour being filled.
        return (rows[std::size_t(y)][std::size_t(x)] == '#') == black;
    };
    // Here -1 means not reached yet. The value 1 only marks a pixel as taken and does not number
    // its component, since each component is collected completely before the scan moves on.
    std::vector<int> label(std::size_t(width * height), -1);
    std::set<std::vector<RunTuple>> result;
    for (int sy = 0; sy < height; ++sy)
        for (int sx = 0; sx < width; ++sx) {
            if (!in(sx, sy) || label[std::size_t(sy * width + sx)] >= 0)
                continue;
            std::vector<std::pair<int, int>> stack{{sx, sy}}, pixels;
            // Pixels are marked when pushed, not when popped. Otherwise a pixel with several
            // neighbours in the fill could be pushed more than once and appear twice in pixels,
            // which would break the run building below.
            label[std::size_t(sy * width + sx)] = 1;
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                pixels.emplace_back(x, y);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Skips the pixel itself and, when four-connected, the four diagonal
                        // steps, where both dx and dy are non-zero.
                        if ((dx == 0 && dy == 0) || (fourConnected && dx != 0 && dy != 0))
                            continue;
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height || !in(nx, ny)
                            || label[std::size_t(ny * width + nx)] >= 0)
                            continue;
                        label[std::size_t(ny * width + nx)] = 1;
                        stack.emplace_back(nx, ny);
                    }
            }
            // The stack yields pixels in no useful order. Sorting by y, then x, puts horizontal
            // neighbours next to each other, which the run building relies on, and gives the runs
            // the same order as the sorted tuples in Components.
            std::sort(pixels.begin(), pixels.end(), [](auto a, auto b) {
                return std::tie(a.second, a.first) < std::tie(b.second, b.first);
            });
            // The box starts inverted so that the first pixel replaces all four bounds. At least
            // the seed pixel is present, so the box is always valid afterwards.
            int x1 = width, x2 = -1, y1 = height, y2 = -1;
            std::vector<RunTuple> runs;
            for (auto [x, y] : pixels) {
                x1 = std::min(x1, x);
                x2 = std::max(x2, x);
                y1 = std::min(y1, y);
                y2 = std::max(y2, y);
                // A pixel extends the last run only if it is in the same row and directly to the
                // right. In row 2, pixels at x 0, 1 and 3 give the tuples {2, 0, 1} and {2, 3, 3}.
                if (!runs.empty() && std::get<0>(runs.back()) == y
                    && std::get<2>(runs.back()) == x - 1)
                    std::get<2>(runs.back()) = x;
                else
                    runs.emplace_back(y, x, x);
            }
            // This is the area of the bounding box, not the number of pixels: two pixels touching
            // only at a corner give 2 x 2 = 4. The cast comes before the multiplication so that
            // the product is computed in long long.
            const long long area = (long long)(x2 - x1 + 1) * (y2 - y1 + 1);
            // A minimum of zero or less keeps everything. A component that reaches the last row is
            // kept whatever its size, because the labelling filters a component only once a later
            // row shows it has ended.
            if (minArea <= 0 || area >= minArea || y2 == height - 1)
                result.insert(runs);
        }
    return result;
}

// The set's components as sorted runs, after checking that rows, owners and boxes agree.
std::set<std::vector<RunTuple>> Components(const CConnectedComponents& set)
{
    // A set drops the order of the components, so this comparison says nothing about it. Tests
    // that care about order use ExpectLabelledLikeOneRowAtATime or look at GetCC by index.
    std::set<std::vector<RunTuple>> result;
    std::size_t runsInComponents = 0;
    for (int i = 0; i < set.GetCcCount(); ++i) {
        const CConnectedComponent* c = set.GetCC(i);
        std::vector<RunTuple> runs = Runs(c);
        int x1 = INT32_MAX, x2 = -1, y1 = INT32_MAX, y2 = -1;
        for (int r = 0; r < c->GetRunCount(); ++r) {
            // Each run must point back to the component that lists it. After one component absorbs
            // another, this catches runs still naming the absorbed one.
            EXPECT_EQ(c->GetRun(r)->GetCC(), c);
            x1 = std::min(x1, c->GetRun(r)->GetX1());
            x2 = std::max(x2, c->GetRun(r)->GetX2());
            y1 = std::min(y1, c->GetRun(r)->GetY());
            y2 = std::max(y2, c->GetRun(r)->GetY());
        }
        // The stored box must equal the one recomputed from the runs, so a box that was not
        // widened in a merge, or is too wide, shows up here.
        EXPECT_EQ(std::make_tuple(c->GetX1(), c->GetX2(), c->GetY1(), c->GetY2()),
                  std::make_tuple(x1, x2, y1, y2));
        std::sort(runs.begin(), runs.end());
        runsInComponents += runs.size();
        result.insert(runs);
    }
    std::size_t runsInRows = 0;
    for (int y = 0; y < set.GetHeight(); ++y) {
        for (int i = 0; i < set.GetRunCount(y); ++i) {
            const CRun* run = set.GetRun(y, i);
            EXPECT_EQ(run->GetY(), y);
            if (i > 0) {
                // Runs in a row must go left to right with at least one pixel between them. After
                // a run ending at x 2, the next may start at 4 but not at 3, since the two would
                // then be one run.
                EXPECT_GT(run->GetX1(), set.GetRun(y, i - 1)->GetX2() + 1);
            }
            // The owner must still be a member of this set, so a run left behind in a row by a
            // removed component fails.
            EXPECT_GE(set.GetIndex(run->GetCC()), 0);
        }
        runsInRows += std::size_t(set.GetRunCount(y));
    }
    // Together with the owner checks, equal totals catch a run that is in a row but in no
    // component's list, or the reverse.
    EXPECT_EQ(runsInRows, runsInComponents);
    return result;
}

// The same seed gives the same page on every platform, because the standard fixes the output of
// mt19937 and the remainder is taken directly instead of through a library distribution, whose
// results may differ. A pixel is black when the draw from 0 to 99 is below blackPercent.
std::vector<std::string> RandomPage(int width, int height, unsigned seed, int blackPercent)
{
    std::mt19937 random(seed);
    std::vector<std::string> rows(std::size_t(height), std::string(std::size_t(width), '.'));
    for (auto& row : rows)
        for (auto& pixel : row)
            if (int(random() % 100) < blackPercent)
                pixel = '#';
    return rows;
}

// The set holds the components, in order and with their runs in order, of adding the runs of
// the first rowCount rows one by one.
void ExpectLabelledLikeOneRowAtATime(const CConnectedComponents& set,
                                     const std::vector<std::string>& rows, bool four, int rowCount)
{
    // The ASSERT macros return only from this helper, so a caller carries on after a failure here.
    // The caller's SCOPED_TRACE tells which page and connectivity failed.
    const int width = int(rows[0].size());
    // Labelling an empty image sets the connectivity that AddRun links by.
    CConnectedComponents oneByOne;
    ASSERT_TRUE(oneByOne.CreateFromImage(Image({"."}).get(), four, true, 0, nullptr, nullptr));
    // SetSize must come after the labelling of the one-pixel image: it gives the set the page's
    // size and leaves the connectivity in place.
    ASSERT_TRUE(oneByOne.SetSize(width, int(rows.size())));
    for (int y = 0; y < rowCount; ++y)
        for (int x = 0; x < width;) {
            if (rows[std::size_t(y)][std::size_t(x)] != '#') {
                ++x;
                continue;
            }
            // The inner loop stops one past the run, hence x - 1 as its end: black pixels at 3, 4
            // and 5 leave x at 6 and add the run 3 to 5. A run touching the right edge ends
            // because x reaches width.
            const int start = x;
            while (x < width && rows[std::size_t(y)][std::size_t(x)] == '#')
                ++x;
            ASSERT_TRUE(oneByOne.AddRun(y, start, x - 1, false));
        }
    ASSERT_EQ(set.GetCcCount(), oneByOne.GetCcCount());
    for (int i = 0; i < set.GetCcCount(); ++i) {
        // Runs are compared unsorted, so the order in which merges appended them counts, not just
        // which runs belong together.
        ASSERT_EQ(Runs(set.GetCC(i)), Runs(oneByOne.GetCC(i))) << i;
        const CConnectedComponent* c = set.GetCC(i);
        const CConnectedComponent* expected = oneByOne.GetCC(i);
        ASSERT_EQ(std::make_tuple(c->GetX1(), c->GetX2(), c->GetY1(), c->GetY2()),
                  std::make_tuple(expected->GetX1(), expected->GetX2(), expected->GetY1(),
                                  expected->GetY2()))
            << i;
    }
}

} // namespace

TEST(ConnectedComponentsTest, DiagonalNeighboursJoinOnlyWhenEightConnected)
{
    const auto image = Image({"#.", ".#"});
    CConnectedComponents four;
    ASSERT_TRUE(four.CreateFromImage(image.get(), true, true, 0, nullptr, nullptr));
    EXPECT_EQ(four.GetCcCount(), 2);
    EXPECT_TRUE(four.GetFourConnected());
    CConnectedComponents eight;
    ASSERT_TRUE(eight.CreateFromImage(image.get(), false, true, 0, nullptr, nullptr));
    ASSERT_EQ(eight.GetCcCount(), 1);
    EXPECT_FALSE(eight.GetFourConnected());
    EXPECT_EQ(Runs(eight.GetCC(0)), (std::vector<RunTuple>{{0, 0, 0}, {1, 1, 1}}));
}

// The run {2, 0, 3} touches both branches. It is added to the left component first, and then the
// right component's runs are appended, so the list is not in row order: the runs at x 3 from rows
// 0 and 1 follow the one from row 2.
TEST(ConnectedComponentsTest, TheLeftBranchAbsorbsTheRightOneWhereAUJoins)
{
    const auto image = Image({"#..#", "#..#", "####"});
    CConnectedComponents set;
    ASSERT_TRUE(set.CreateFromImage(image.get(), true, true, 0, nullptr, nullptr));
    ASSERT_EQ(set.GetCcCount(), 1);
    const CConnectedComponent* c = set.GetCC(0);
    EXPECT_EQ(Runs(c),
              (std::vector<RunTuple>{{0, 0, 0}, {1, 0, 0}, {2, 0, 3}, {0, 3, 3}, {1, 3, 3}}));
    EXPECT_EQ(std::make_tuple(c->GetX1(), c->GetY1(), c->GetX2(), c->GetY2()),
              std::make_tuple(0, 0, 3, 2));
    EXPECT_EQ(c->GetWidth(), 4);
    EXPECT_EQ(c->GetHeight(), 3);
}

TEST(ConnectedComponentsTest, ComponentsKeepStartOrderAndTheLastFillsAnAbsorbedOnesPlace)
{
    // Row 0 starts four components, at x 0, 2, 4 and 6. In row 1 the run 2 to 4 joins the second
    // and third, leaving three.
    const auto image = Image({"#.#.#.#", "#.###.#"});
    CConnectedComponents set;
    ASSERT_TRUE(set.CreateFromImage(image.get(), true, true, 0, nullptr, nullptr));
    ASSERT_EQ(set.GetCcCount(), 3);
    EXPECT_EQ(set.GetCC(0)->GetX1(), 0);
    EXPECT_EQ(set.GetCC(1)->GetX1(), 2); // absorbed the component that started at x 4
    EXPECT_EQ(set.GetCC(1)->GetX2(), 4);
    EXPECT_EQ(set.GetCC(2)->GetX1(), 6); // moved into the absorbed one's place
    EXPECT_EQ(set.GetIndex(set.GetCC(2)), 2);
    // An index outside the set, above or below, gives a null pointer and not an error.
    EXPECT_EQ(set.GetCC(3), nullptr);
    EXPECT_EQ(set.GetCC(-1), nullptr);
}

TEST(ConnectedComponentsTest, RunsReachTheRowEnds)
{
    const auto image = Image({"######", ".....#", "#.....", "......"});
    CConnectedComponents set;
    ASSERT_TRUE(set.CreateFromImage(image.get(), true, true, 0, nullptr, nullptr));
    ASSERT_EQ(set.GetRunCount(0), 1);
    EXPECT_EQ(std::make_pair(set.GetRun(0, 0)->GetX1(), set.GetRun(0, 0)->GetX2()),
              std::make_pair(0, 5));
    ASSERT_EQ(set.GetRunCount(1), 1);
    EXPECT_EQ(std::make_pair(set.GetRun(1, 0)->GetX1(), set.GetRun(1, 0)->GetX2()),
              std::make_pair(5, 5));
    EXPECT_EQ(set.GetRunCount(3), 0);
    // The pixel at x 5 in row 1 hangs from the full row above, but the one at x 0 in row 2 touches
    // neither of them, so there are two components.
    EXPECT_EQ(set.GetCcCount(), 2);

    // Runs of white pixels.
    CConnectedComponents white;
    ASSERT_TRUE(white.CreateFromImage(image.get(), true, false, 0, nullptr, nullptr));
    EXPECT_EQ(white.GetRunCount(0), 0);
    EXPECT_EQ(white.GetRunCount(2), 1);
    EXPECT_EQ(white.GetRun(2, 0)->GetX1(), 1);
    // The white runs 0 to 4, 1 to 5 and 0 to 5 in rows 1 to 3 overlap from row to row and form one
    // component.
    EXPECT_EQ(white.GetCcCount(), 1);
}

TEST(ConnectedComponentsTest, AllWhiteImageGivesNoComponents)
{
    const auto image = Image({"....", "...."});
    CConnectedComponents set;
    ASSERT_TRUE(set.CreateFromImage(image.get(), true, true, 0, nullptr, nullptr));
    EXPECT_EQ(set.GetCcCount(), 0);
    EXPECT_EQ(set.GetWidth(), 4);
    EXPECT_EQ(set.GetHeight(), 2);
    EXPECT_EQ(set.GetRunCount(0), 0);
    EXPECT_EQ(set.GetRunCount(1), 0);
}

TEST(ConnectedComponentsTest, MinimumAreaRemovesSmallComponentsOnceFinished)
{
    const auto image = Image({"###.......", "###...#...", "###...#...", "......#...", "......####",
                              "..........", "........##", "........##"});
    CConnectedComponents set;
    ASSERT_TRUE(set.CreateFromImage(image.get(), true, true, 10, nullptr, nullptr));
    // The 3 x 3 blob (area 9) goes; the L of 7 pixels (box 4 x 4 = 16) stays; the 2 x 2 blob
    // touching the last row is never finished and stays.
    ASSERT_EQ(set.GetCcCount(), 2);
    EXPECT_EQ(set.GetCC(0)->GetX1(), 6);
    EXPECT_EQ(set.GetCC(0)->GetArea(), 16);
    EXPECT_EQ(set.GetCC(1)->GetX1(), 8);
    // Removing a component also takes its runs out of the rows: row 0 becomes empty, and in row 1
    // the run at x 6 moves up to index 0.
    EXPECT_EQ(set.GetRunCount(0), 0);
    EXPECT_EQ(set.GetRunCount(1), 1);
    EXPECT_EQ(set.GetRun(1, 0)->GetX1(), 6);
    EXPECT_EQ(Components(set),
              ReferenceComponents({"###.......", "###...#...", "###...#...", "......#...",
                                   "......####", "..........", "........##", "........##"},
                                  true, true, 10));
}

TEST(ConnectedComponentsTest, StopSignalEndsBeforeTheFirstRow)
{
    const auto image = Image({"#.#", "###"});
    CStoppedAlgorithm algorithm;
    algorithm.SendStopSignal();
    CConnectedComponents set;
    // The signal is already set before the call, so labelling reports failure. The set can still
    // be queried and is empty.
    EXPECT_FALSE(set.CreateFromImage(image.get(), true, true, 0, &algorithm, nullptr));
    EXPECT_EQ(set.GetCcCount(), 0);
    EXPECT_EQ(set.GetRunCount(0), 0);
}

TEST(ConnectedComponentsTest, ProgressEndsBelowHundred)
{
    std::vector<std::string> rows(200, "#.");
    const auto image = Image(rows);
    CStoppedAlgorithm monitor;
    CConnectedComponents set;
    ASSERT_TRUE(set.CreateFromImage(image.get(), true, true, 0, nullptr, &monitor));
    // Even after a complete run the monitor stands at 99, so a caller that waits for 100 has to
    // set it itself.
    EXPECT_EQ(monitor.GetProgress(), 99);
}

TEST(ConnectedComponentsTest, LabellingMatchesFloodFill)
{
    // Noise at several densities, both connectivities, with and without a minimum area, black
    // and white runs: the same components as a flood fill, rows and owners consistent.
    for (int percent : {10, 45, 60})
        for (bool four : {true, false})
            for (int minArea : {0, 6})
                for (bool black : {true, false}) {
                    SCOPED_TRACE(testing::Message() << percent << "% four " << four << " min "
                                                    << minArea << " black " << black);
                    // Adding four to the seed gives each connectivity its own page: at 10 % the
                    // seeds are 71 and 70. The minimum area and the colour are varied on the same
                    // page.
                    const auto rows = RandomPage(37, 23, unsigned(percent * 7 + four), percent);
                    const auto image = Image(rows);
                    CConnectedComponents set;
                    ASSERT_TRUE(
                        set.CreateFromImage(image.get(), four, black, minArea, nullptr, nullptr));
                    EXPECT_EQ(Components(set), ReferenceComponents(rows, four, black, minArea));
                }
}

TEST(ConnectedComponentsTest, APageOfManyStripesLabelsLikeOneRowAtATime)
{
    // Tall enough to be scanned in several stripes of rows: the same components in the same
    // order, with their runs in the same order, as adding the runs one by one, row by row.
    // Noise of both densities (the denser one joins across every stripe border), combs whose
    // teeth join at their foot many rows and stripes below their tips (one run absorbing many
    // components at once), and diagonal steps that only eight-connected labelling joins.
    const auto combs = [] {
        std::vector<std::string> rows(300, std::string(97, '.'));
        // Teeth stand at every third column, with tips at varying heights. The tooth at x 3 starts
        // at row 111 and ends at row 232, since 260 - 3 * 9 = 233 is excluded.
        for (int x = 0; x < 97; x += 3)
            for (int y = (x * 37) % 200; y < 260 - (x % 7) * 9; ++y)
                rows[std::size_t(y)][std::size_t(x)] = '#';
        // Each bar is a single run crossing many teeth. Teeth start at row 199 at the latest and
        // reach at least row 205, so the bar in row 200 meets every tooth up to its end at x 91.
        for (int y : {120, 200, 259})
            for (int x = (y / 10) % 5; x < 97 - y / 40; ++x)
                rows[std::size_t(y)][std::size_t(x)] = '#';
        return rows;
    };
    const auto steps = [] {
        std::vector<std::string> rows(300, std::string(97, '.'));
        for (int y = 0; y < 300; ++y)
            for (int x = (y * 2) % 9; x < 97; x += 9)
                rows[std::size_t(y)][std::size_t(x)] = '#';
        return rows;
    };
    const std::vector<std::pair<std::string, std::vector<std::string>>> pages = {
        {"noise 20 %", RandomPage(97, 300, 20u, 20)},
        {"noise 55 %", RandomPage(97, 300, 55u, 55)},
        {"combs", combs()},
        {"steps", steps()}};
    for (const auto& [name, rows] : pages)
        for (bool four : {true, false}) {
            SCOPED_TRACE(testing::Message() << name << " four " << four);
            const auto image = Image(rows);
            CConnectedComponents set;
            ASSERT_TRUE(set.CreateFromImage(image.get(), four, true, 0, nullptr, nullptr));
            ExpectLabelledLikeOneRowAtATime(set, rows, four, 300);
            EXPECT_EQ(Components(set), ReferenceComponents(rows, four, true, 0));
            CConnectedComponents withMinimum;
            ASSERT_TRUE(withMinimum.CreateFromImage(image.get(), four, true, 6, nullptr, nullptr));
            // With a minimum area only the flood fill serves as a model, because adding runs one
            // by one removes no small components.
            EXPECT_EQ(Components(withMinimum), ReferenceComponents(rows, four, true, 6));
        }
}

TEST(ConnectedComponentsTest, AStopDuringLinkingLeavesTheRowsLinkedSoFar)
{
    // Every row holds runs, so the rows linked before the stop are the non-empty ones; they
    // must hold what adding their runs one by one gives, whenever the stop came.
    std::vector<std::string> rows = RandomPage(1500, 2000, 9u, 30);
    // One black pixel at the start of each row guarantees a run there, so the first row without
    // runs marks where linking stopped.
    for (auto& row : rows)
        row[0] = '#';
    const auto image = Image(rows);
    for (bool four : {true, false}) {
        SCOPED_TRACE(testing::Message() << "four " << four);
        CStoppedAlgorithm algorithm;
        std::thread stopper([&] {
            // The signal is sent only once progress reaches 30, so that it arrives with labelling
            // under way. Where exactly it takes effect depends on timing, and the checks below
            // accept any row, including a complete run.
            while (algorithm.GetProgress() < 30)
                std::this_thread::yield();
            algorithm.SendStopSignal();
        });
        CConnectedComponents set;
        // The result is stored and not asserted: returning from the test while stopper is still
        // joinable would terminate the program. Nothing between starting the thread and join may
        // leave the scope early.
        const bool complete =
            set.CreateFromImage(image.get(), four, true, 0, &algorithm, &algorithm);
        // Releases the stopper thread if it has not yet seen a progress of 30 or more; otherwise
        // join could wait forever.
        algorithm.SetProgress(100);
        stopper.join();
        int linkedRows = 0;
        while (linkedRows < 2000 && set.GetRunCount(linkedRows) > 0)
            ++linkedRows;
        EXPECT_EQ(complete, linkedRows == 2000);
        for (int y = linkedRows; y < 2000; ++y)
            ASSERT_EQ(set.GetRunCount(y), 0) << y;
        ExpectLabelledLikeOneRowAtATime(set, rows, four, linkedRows);
        // Called for its internal checks on rows, owners and boxes, which must hold after a stop
        // as well; the returned set is not needed.
        Components(set);
    }
}

TEST(ConnectedComponentsTest, EveryImageFormLabelsAlike)
{
    const auto rows = RandomPage(29, 17, 5u, 40);
    const auto reference = ReferenceComponents(rows, true, true, 0);
    // Serves both as the source of black pixels for the other images and as the bounds-matched 29
    // x 17 original.
    const auto bilevel = Image(rows);

    CBiLevelImage arrayImage;
    ASSERT_TRUE(arrayImage.Create(29, 17, RGBCOLOUR_WHITE, nullptr, false));
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 29; ++x)
            if (bilevel->IsBlack(x, y))
                arrayImage.SetBlack(x, y);
    CConnectedComponents fromArray;
    ASSERT_TRUE(fromArray.CreateFromImage(&arrayImage, true, true, 0, nullptr, nullptr));
    EXPECT_EQ(Components(fromArray), reference);

    for (int type : {CV_8UC3, CV_16UC1, CV_16UC3}) {
        // The matrix takes its height first, then its width. It starts white, which is the largest
        // value of the channel type: 255 for 8 bits and 65535 for 16.
        cv::Mat mat(17, 29, type, cv::Scalar::all(CV_MAT_DEPTH(type) == CV_8U ? 255 : 65535));
        std::unique_ptr<COpenCvImage> image(
            COpenCvImage::CreateFromMat(COpenCvImage::KIND_COLOUR, mat, false));
        ASSERT_NE(image, nullptr);
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 29; ++x)
                if (bilevel->IsBlack(x, y))
                    image->SetBlack(x, y);
        CConnectedComponents set;
        ASSERT_TRUE(set.CreateFromImage(image.get(), true, true, 0, nullptr, nullptr));
        EXPECT_EQ(Components(set), reference) << type;
    }
}

TEST(ConnectedComponentsTest, AddRunLinksRunsInAnyOrder)
{
    CConnectedComponents set;
    ASSERT_TRUE(set.SetSize(10, 3));
    ASSERT_TRUE(set.AddRun(0, 6, 8, false));
    ASSERT_TRUE(set.AddRun(0, 0, 2, false));
    EXPECT_EQ(set.GetCcCount(), 2);
    // Row 0 is not left to right, so linking visits it in stored order: the run at 6 ... 8
    // comes first and its component takes the joining run.
    ASSERT_TRUE(set.AddRun(1, 1, 7, false));
    ASSERT_EQ(set.GetCcCount(), 1);
    EXPECT_EQ(Runs(set.GetCC(0)), (std::vector<RunTuple>{{0, 6, 8}, {1, 1, 7}, {0, 0, 2}}));
    // The set has rows 0 to 2, so rows 3 and -1 are refused.
    EXPECT_FALSE(set.AddRun(3, 0, 0, false));
    EXPECT_FALSE(set.AddRun(-1, 0, 0, false));

    // Eight-connected sets made with SetSize keep the default: four-connected.
    ASSERT_TRUE(set.AddRun(2, 8, 9, false));
    // The run 8 to 9 in row 2 meets the run 1 to 7 in row 1 only at a corner, so it starts a
    // second component; eight-connected linking would have joined them.
    EXPECT_EQ(set.GetCcCount(), 2);
}

TEST(ConnectedComponentsTest, DeleteRunAndDeleteCCKeepTheRestInOrder)
{
    const auto image = Image({"#.#.#.#"});
    CConnectedComponents set;
    ASSERT_TRUE(set.CreateFromImage(image.get(), true, true, 0, nullptr, nullptr));
    ASSERT_EQ(set.GetCcCount(), 4);
    CConnectedComponent* second = set.GetCC(1);
    CConnectedComponent* last = set.GetCC(3);

    set.DeleteRun(second->GetRun(0));
    ASSERT_EQ(set.GetRunCount(0), 3);
    // The runs behind the deleted one close the gap: those at x 4 and 6 move from indices 2 and 3
    // to 1 and 2.
    EXPECT_EQ(set.GetRun(0, 1)->GetX1(), 4);
    EXPECT_EQ(set.GetRun(0, 2)->GetX1(), 6);

    set.DeleteCC(second);
    ASSERT_EQ(set.GetCcCount(), 3);
    // Deleting a component moves the last one into its place instead of shifting the rest, so an
    // index held across a deletion may name another component. The order is now x 0, 6, 4.
    EXPECT_EQ(set.GetCC(1), last);
    EXPECT_EQ(set.GetIndex(last), 1);

    CConnectedComponent outsider;
    // Deleting a component that is not a member leaves the set unchanged.
    set.DeleteCC(&outsider);
    EXPECT_EQ(set.GetCcCount(), 3);
    set.DeleteCC(0);
    EXPECT_EQ(set.GetCcCount(), 2);
    // The same rule applies to the first place: with the order x 0, 6, 4, the component at x 4 is
    // last and moves to index 0.
    EXPECT_EQ(set.GetCC(0)->GetX1(), 4);
    // A new component reuses the freed places.
    ASSERT_TRUE(set.AddCC());
    EXPECT_EQ(set.GetCC(2)->GetRunCount(), 0);
}

// Labelled components hold their runs in places the set owns: they grow out of them, and
// are reused as spares, without freeing what the set frees.
TEST(ConnectedComponentsTest, TallComponentsGrowAndAreReusedAfterLabelling)
{
    const auto image = Image(std::vector<std::string>(8, "#.#"));
    CConnectedComponents set;
    ASSERT_TRUE(set.CreateFromImage(image.get(), true, true, 0, nullptr, nullptr));
    ASSERT_EQ(set.GetCcCount(), 2);
    CConnectedComponent* left = set.GetCC(0);
    CConnectedComponent* right = set.GetCC(1);
    ASSERT_TRUE(left->Merge(right));
    ASSERT_EQ(left->GetRunCount(), 16);
    // Merge appends the other component's runs after its own: indices 0 to 7 are the left column
    // and 8 to 15 the right one.
    EXPECT_EQ(left->GetRun(7)->GetX1(), 0);
    EXPECT_EQ(left->GetRun(8)->GetX1(), 2);
    EXPECT_EQ(left->GetWidth(), 3);

    set.DeleteCC(right);
    ASSERT_TRUE(set.AddCC());
    CConnectedComponent* reused = set.GetCC(1);
    // The deleted component comes back as the same object, but without its former runs.
    EXPECT_EQ(reused, right);
    ASSERT_EQ(reused->GetRunCount(), 0);
    // Passing the runs to another component also changes their owner, as the last check shows.
    // Sixteen runs are twice what this component held after labelling, so its list has to grow.
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(reused->AddRun(left->GetRun(i), true));
    EXPECT_EQ(reused->GetRunCount(), 16);
    EXPECT_EQ(reused->GetHeight(), 8);
    EXPECT_EQ(reused->GetRun(15)->GetCC(), reused);
}

TEST(ConnectedComponentsTest, BorrowedComponentsSurviveDeleteArraysWithKeepUsed)
{
    const auto image = Image({"#.#"});
    CConnectedComponents source;
    ASSERT_TRUE(source.CreateFromImage(image.get(), true, true, 0, nullptr, nullptr));
    {
        CConnectedComponents borrower;
        ASSERT_TRUE(borrower.AddNewCC(source.GetCC(1), image.get()));
        EXPECT_EQ(borrower.GetWidth(), 3);
        EXPECT_EQ(borrower.GetCcCount(), 1);
        // The borrower holds the very same component and not a copy, so emptying it must leave the
        // source's component intact.
        EXPECT_EQ(borrower.GetCC(0), source.GetCC(1));
        borrower.DeleteArrays(true);
        EXPECT_EQ(borrower.GetCcCount(), 0);
    }
    // Read after the borrower has been destroyed, to show that its runs outlived it as well.
    EXPECT_EQ(source.GetCC(1)->GetRun(0)->GetX1(), 2);

    // A clone is the caller's, runs included.
    CConnectedComponent* clone = source.GetCC(1)->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Runs(clone), Runs(source.GetCC(1)));
    EXPECT_NE(clone->GetRun(0), source.GetCC(1)->GetRun(0));
    EXPECT_EQ(clone->GetRun(0)->GetCC(), clone);
    CConnectedComponents owner;
    ASSERT_TRUE(owner.AddCC(clone));
    // AddCC takes the component but not its runs, so the runs are deleted here, while the clone
    // can still be read to find them.
    for (int i = 0; i < clone->GetRunCount(); ++i)
        delete clone->GetRun(i);
}
