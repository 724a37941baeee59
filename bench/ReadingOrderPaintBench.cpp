// The reading-order graph of a page of 10,000 regions in one ordered group, with the reading
// order and layers window shown: a 1920x1080 frame at 100 % and at full page with the labels
// against the same frame without them. Prints what the labels add (target: at most half the
// frame without them).

#include "EditorPage.h"
#include "FairRun.h"
#include "RatioReporter.h"

#include "app/MainFrameWindow.h"
#include "dialogs/objects/ObjectToolWindowFactory.h"
#include "document/QuilloraDoc.h"

#include <QApplication>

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

void Paint(benchmark::State& state, bool labels, bool fullPage)
{
    g_View->SetShowReadingOrderLabels(labels);
    if (fullPage)
        g_View->ZoomToFullPage();
    else
        g_View->OnZoom100();
    QImage frame(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state)
        g_View->viewport()->render(&frame);
}

void BM_ReadingOrder_Labels_100(benchmark::State& state)
{
    Paint(state, true, false);
}
void BM_ReadingOrder_NoLabels_100(benchmark::State& state)
{
    Paint(state, false, false);
}
void BM_ReadingOrder_Labels_FullPage(benchmark::State& state)
{
    Paint(state, true, true);
}
void BM_ReadingOrder_NoLabels_FullPage(benchmark::State& state)
{
    Paint(state, false, true);
}
// A frame at full page takes most of a second on a loaded machine: the longer minimum time
// gives every repetition at least two iterations.
BENCHMARK(BM_ReadingOrder_Labels_100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ReadingOrder_NoLabels_100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ReadingOrder_Labels_FullPage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_ReadingOrder_NoLabels_FullPage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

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
        const auto ratio = [&](const char* a, const char* b) {
            return reporter.Time(std::string(a) + "/real_time")
                   / reporter.Time(std::string(b) + "/real_time");
        };
        std::printf("reading order with labels / without at 100 %%: %.2f (target <= 1.5)\n",
                    ratio("BM_ReadingOrder_Labels_100", "BM_ReadingOrder_NoLabels_100"));
        std::printf("reading order with labels / without at full page: %.2f (target <= 1.5)\n",
                    ratio("BM_ReadingOrder_Labels_FullPage", "BM_ReadingOrder_NoLabels_FullPage"));
        editor.Close();
        editor.frame->SetToolWindowFactory(nullptr);
        g_View = nullptr;
    }
    return 0;
}
