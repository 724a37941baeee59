// The reading-order graph of a page of 10,000 regions in one ordered group, with the reading
// order and layers window shown: a 1920x1080 frame at 100 % and at full page with the labels
// against the same frame without them. Prints what the labels add (target: at most half the
// frame without them).
//
// The two frames of a zoom run in one benchmark, one after the other in every iteration and in
// turn first, after an untimed pair; the ratio is of the medians of their per-repetition times.
// Run as benchmarks of their own, their repetitions fell seconds apart, and the graph under the
// labels, most of either frame, took from 0.25 to 0.55 s for the same work as the processor the
// frame ran on was fast or slow at that moment (see the README).

#include "EditorPage.h"
#include "FairRun.h"
#include "RatioReporter.h"

#include "app/MainFrameWindow.h"
#include "dialogs/objects/ObjectToolWindowFactory.h"
#include "document/QuilloraDoc.h"

#include <QApplication>

#include <chrono>
#include <cstdio>

namespace {

constexpr int COLUMNS = 100;
constexpr int ROWS = 100;

// COLUMNS x ROWS little text regions, read row by row.
void WriteRegionGrid(const QString& folder)
{
    const int cell = 40;
    cv::Mat colour(ROWS * cell + 40, COLUMNS * cell + 40, CV_8UC3, cv::Scalar(225, 240, 248));
    std::ostringstream body;
    body << "<ReadingOrder><OrderedGroup id=\"ro\" caption=\"Regions\">";
    for (int i = 0; i < COLUMNS * ROWS; ++i)
        body << "<RegionRefIndexed index=\"" << i << "\" regionRef=\"r" << i << "\"/>";
    body << "</OrderedGroup></ReadingOrder>";
    for (int i = 0; i < COLUMNS * ROWS; ++i) {
        const int x = 20 + (i % COLUMNS) * cell;
        const int y = 20 + (i / COLUMNS) * cell;
        cv::rectangle(colour, {x + 4, y + 4}, {x + cell - 8, y + cell - 8}, cv::Scalar(40, 30, 30),
                      cv::FILLED);
        body << "<TextRegion id=\"r" << i << "\">" << Points(x, y, x + cell - 4, y + cell - 4)
             << "</TextRegion>";
    }
    WritePageFiles(folder, colour, body.str());
}

CDocumentView* g_View = nullptr;
// Pairs of frames a repetition: a full-page pair takes about a second.
constexpr int PAIRS_100 = 4;
constexpr int PAIRS_FULL_PAGE = 2;
// Frames of the same work differ by up to a fifth from one moment to the next on the shared
// machine (see the README), so that the ratio of the medians takes this many repetitions.
constexpr int PAIR_REPETITIONS = 15;

// The frame with and without the labels in every iteration, in turn first (with, without,
// without, with, ...), so that the machine's state at any moment weighs on both alike; the
// counters give each side's frame in milliseconds, the benchmark's time is the pair's.
void Paint(benchmark::State& state, bool fullPage)
{
    if (fullPage)
        g_View->ZoomToFullPage();
    else
        g_View->OnZoom100();
    QImage frame(1920, 1080, QImage::Format_RGB32);
    // Untimed: what the view does once after a zoom change (the other benchmark's repetition
    // may have zoomed) and the labels' first layout.
    for (bool labels : {true, false}) {
        g_View->SetShowReadingOrderLabels(labels);
        g_View->viewport()->render(&frame);
    }
    double total[2] = {0.0, 0.0};
    int iteration = 0;
    for (auto _ : state) {
        double both = 0.0;
        for (int turn = 0; turn < 2; ++turn) {
            const int labels = (turn + iteration + 1) % 2;
            g_View->SetShowReadingOrderLabels(labels == 1);
            const auto start = std::chrono::steady_clock::now();
            g_View->viewport()->render(&frame);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            total[labels] += seconds;
            both += seconds;
        }
        state.SetIterationTime(both);
        ++iteration;
    }
    state.counters["labels_ms"] =
        benchmark::Counter(total[1] * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["no_labels_ms"] =
        benchmark::Counter(total[0] * 1000.0, benchmark::Counter::kAvgIterations);
}

void BM_ReadingOrder_100(benchmark::State& state)
{
    Paint(state, false);
}
void BM_ReadingOrder_FullPage(benchmark::State& state)
{
    Paint(state, true);
}
BENCHMARK(BM_ReadingOrder_100)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(PAIRS_100)
    ->Repetitions(PAIR_REPETITIONS);
BENCHMARK(BM_ReadingOrder_FullPage)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(PAIRS_FULL_PAGE)
    ->Repetitions(PAIR_REPETITIONS);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    InitializeFairRun(argc, argv);
    QTemporaryDir folder;
    WriteRegionGrid(folder.path());
    {
        Editor editor;
        CObjectToolWindowFactory factory(*editor.frame);
        editor.frame->SetToolWindowFactory(&factory);
        g_View = editor.OpenShowingRegions(folder.path());
        if (!g_View) {
            std::fprintf(stderr, "the page did not open\n");
            return 1;
        }
        editor.frame->ShowReadingOrderDialog(true);
        if (!editor.frame->IsReadingOrderTabShown()) {
            std::fprintf(stderr, "the reading order is not shown\n");
            return 1;
        }
        CRatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintFairness();
        const auto ratio = [&](const char* name) {
            const std::string key = std::string(name) + "/manual_time";
            const double labels = reporter.Counter(key, "labels_ms");
            const double without = reporter.Counter(key, "no_labels_ms");
            std::printf("%s: frame with labels %.1f ms, without %.1f ms (medians)\n", name, labels,
                        without);
            return labels / without;
        };
        std::printf("reading order with labels / without at 100 %%: %.2f (target <= 1.5)\n",
                    ratio("BM_ReadingOrder_100"));
        std::printf("reading order with labels / without at full page: %.2f (target <= 1.5)\n",
                    ratio("BM_ReadingOrder_FullPage"));
        editor.Close();
        editor.frame->SetToolWindowFactory(nullptr);
        g_View = nullptr;
    }
    return 0;
}
