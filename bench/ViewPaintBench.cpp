// The document view's paint and opening costs on a 300 dpi A4 page with about 20,000 glyph
// outlines: a 1920x1080 frame at the glyph level against the same frame with the image alone,
// at 100 % and at page width, repainted where it was (the outlines kept between paints serve
// it); the glyph frame scrolled by a row; the two frames each painted afresh, scrolled by a
// window or at a new zoom in every frame, in turn within every iteration; the time from opening
// the file to the first painted frame against reading the layout (validated against its schema,
// as the editor reads it) and images without the editor, both warm (repeated in one run); and
// the peak memory of opening a 600 dpi A3 colour page and zooming through every level against
// the decoded image's bytes. Every ratio is printed for the wall time and for the processor
// time of every thread of the process (the view draws on the image library's workers, the
// editor reads a page on two threads).

#include "bench/EditorPage.h"
#include "bench/FairRun.h"
#include "bench/RatioReporter.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/QuilloraApp.h"
#include "document/QuilloraDoc.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "imaging/ImageFiles.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "platform/gui/PromptService.h"
#include "view/DocumentView.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace Ostrel;

// The page painted, and a copy of it that is opened and closed again (the editor keeps one
// document per file).
QString g_Folder;
QString g_OpenFolder;
QImage g_Frame(1920, 1080, QImage::Format_RGB32);
Editor* g_Editor = nullptr;
CDocumentView* g_View = nullptr;

void Paint(benchmark::State& state, const CDisplayMode& mode, bool pageWidth)
{
    g_View->SetDisplayMode(mode);
    if (pageWidth)
        g_View->ZoomToPageWidth();
    else
        g_View->OnZoom100();
    CProcessCpuCounter cpu(state);
    for (auto _ : state)
        g_View->viewport()->render(&g_Frame);
}

void BM_Paint_Glyphs_100(benchmark::State& state)
{
    Paint(state, CDisplayMode::GLYPHS, false);
}
void BM_Paint_Image_100(benchmark::State& state)
{
    Paint(state, CDisplayMode::IMAGE, false);
}
void BM_Paint_Glyphs_PageWidth(benchmark::State& state)
{
    Paint(state, CDisplayMode::GLYPHS, true);
}
void BM_Paint_Image_PageWidth(benchmark::State& state)
{
    Paint(state, CDisplayMode::IMAGE, true);
}
// Scrolling at the glyph level, 100 %: a row down and up again in turn (the outlines kept
// between paints serve every frame).
void BM_Paint_Glyphs_ScrollRow_100(benchmark::State& state)
{
    g_View->SetDisplayMode(CDisplayMode::GLYPHS);
    g_View->OnZoom100();
    const QPoint start = g_View->GetScrollPosition();
    int step = 1;
    CProcessCpuCounter cpu(state);
    for (auto _ : state) {
        g_View->ScrollTo(start.x(), start.y() + step);
        g_View->viewport()->render(&g_Frame);
        step = step == 0 ? 1 : 0;
    }
    g_View->ScrollTo(start.x(), start.y());
}

// The glyph level and the image alone, each painted afresh in every frame: move(place) puts the
// view at one of two places (place 0 or 1), and each side paints at the other place than its
// frame before, so that nothing kept from a frame serves the next. The two sides paint in turn
// within every iteration, glyphs first in even iterations and the image first in odd ones, so
// that the machine's state at any moment weighs on both alike (their frames a few milliseconds
// apart; as benchmarks of their own, their medians came from repetitions seconds apart and
// their ratio moved by half from run to run). The move is timed with the frame. The counters
// give each side's wall time and processor time of every thread a frame (the view draws on the
// image library's workers).
void PaintAfresh(benchmark::State& state, void (*move)(int place))
{
    double wall[2] = {0.0, 0.0};
    double processor[2] = {0.0, 0.0};
    int iteration = 0;
    for (auto _ : state) {
        double both = 0.0;
        for (int turn = 0; turn < 2; ++turn) {
            // Side 0 the glyph level, side 1 the image alone.
            const int side = (turn + iteration) % 2;
            g_View->SetDisplayMode(side == 0 ? CDisplayMode::GLYPHS : CDisplayMode::IMAGE);
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ProcessCpuSeconds();
            move((iteration + side) % 2);
            g_View->viewport()->render(&g_Frame);
            processor[side] += ProcessCpuSeconds() - cpuStart;
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            wall[side] += seconds;
            both += seconds;
        }
        state.SetIterationTime(both);
        ++iteration;
    }
    const auto perFrame = [](double seconds) {
        return benchmark::Counter(seconds * 1000.0, benchmark::Counter::kAvgIterations);
    };
    state.counters["glyphs_ms"] = perFrame(wall[0]);
    state.counters["image_ms"] = perFrame(wall[1]);
    state.counters["glyphs_cpu_ms"] = perFrame(processor[0]);
    state.counters["image_cpu_ms"] = perFrame(processor[1]);
}

QPoint g_Start;

// 100 %, scrolled by a whole window down from the first place or not.
void BM_Paint_ScrollWindow_100(benchmark::State& state)
{
    g_View->OnZoom100();
    g_Start = g_View->GetScrollPosition();
    PaintAfresh(state, [](int place) {
        g_View->ScrollTo(g_Start.x(), g_Start.y() + place * g_View->viewport()->height());
    });
    g_View->ScrollTo(g_Start.x(), g_Start.y());
}
// 100 % and the next zoom in.
void BM_Paint_NewZoom(benchmark::State& state)
{
    PaintAfresh(state, [](int place) {
        g_View->OnZoom100();
        if (place == 1)
            g_View->ZoomIn();
    });
    g_View->OnZoom100();
}
BENCHMARK(BM_Paint_Glyphs_100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Paint_Glyphs_ScrollRow_100)->Unit(benchmark::kMillisecond)->UseRealTime();
// Frames of a few milliseconds vary by a fifth from one moment to the next here: 15 repetitions.
BENCHMARK(BM_Paint_ScrollWindow_100)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(15);
BENCHMARK(BM_Paint_NewZoom)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(15);
BENCHMARK(BM_Paint_Image_100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Paint_Glyphs_PageWidth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Paint_Image_PageWidth)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening the page up to its first painted frame, then closing it (not timed).
void BM_OpenToFirstFrame(benchmark::State& state)
{
    QImage frame(1920, 1080, QImage::Format_RGB32);
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        if (!g_Editor->Open(g_OpenFolder, frame)) {
            state.SkipWithError("the page did not open");
            return;
        }
        cpu += ProcessCpuSeconds() - start;
        state.PauseTiming();
        delete g_Editor->frame->GetMdiArea()->currentSubWindow();
        state.ResumeTiming();
    }
    state.counters["process_cpu_ms"] = cpu * 1000.0 / double(state.iterations());
}

// Reading the same layout, validated against its schema by a validator made once as the
// editor's is, and the two images, without the editor.
void BM_ReadFileAndImages(benchmark::State& state)
{
    CPageXmlValidatorProvider provider(CUniString(QStringLiteral(OSTREL_PROGRAM_DIR "/")));
    const std::string xml = (g_OpenFolder + QStringLiteral("/page.xml")).toStdString();
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        CMsXmlDocLayoutReader reader(&provider);
        std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(xml.c_str()));
        std::unique_ptr<COpenCvImage> colour(
            LoadOpenCvImage(CUniString(g_OpenFolder + QStringLiteral("/page.png"))));
        std::unique_ptr<COpenCvImage> bilevel(
            LoadOpenCvImage(CUniString(g_OpenFolder + QStringLiteral("/pageb.png"))));
        if (!layout || !colour || !bilevel) {
            state.SkipWithError("the page was not read");
            return;
        }
        cpu += ProcessCpuSeconds() - start;
        // Let go untimed, as the editor's page is closed untimed.
        state.PauseTiming();
        layout.reset();
        colour.reset();
        bilevel.reset();
        state.ResumeTiming();
    }
    state.counters["process_cpu_ms"] = cpu * 1000.0 / double(state.iterations());
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ReadFileAndImages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

long ReadProcKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    return 0;
}

// Opening a 600 dpi A3 colour page and zooming through every level: peak memory over the
// decoded colour image's bytes (peak taken from the moment the open starts).
void MeasureMemory()
{
    QTemporaryDir folder;
    const int width = 7016;
    const int height = 9921;
    WritePage(folder.path(), width, height, 40, 10, 5);
    // The heap keeps what the page's making freed; given back, the page's memory is counted as
    // it is touched again.
    malloc_trim(0);
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const long before = ReadProcKb("VmRSS:");
    {
        Editor editor;
        QImage frameImage(1920, 1080, QImage::Format_RGB32);
        CDocumentView* view = editor.Open(folder.path(), frameImage);
        if (!view)
            return;
        for (const CDisplayMode* mode :
             {&CDisplayMode::IMAGE, &CDisplayMode::BORDER, &CDisplayMode::PRINTSPACE,
              &CDisplayMode::REGIONS, &CDisplayMode::TEXTLINES, &CDisplayMode::WORDS,
              &CDisplayMode::GLYPHS}) {
            view->SetDisplayMode(*mode);
            view->OnZoom100();
            while (view->CanZoomOut()) {
                view->viewport()->render(&frameImage);
                view->ZoomOut();
            }
            view->ZoomToPageWidth();
            view->viewport()->render(&frameImage);
        }
        const double peak = (ReadProcKb("VmHWM:") - before) * 1024.0;
        const double decoded = double(width) * height * 3;
        std::printf("peak memory of A3 600 dpi colour page: %.0f MB, decoded image %.0f MB, ratio "
                    "%.2f (target < 3)\n",
                    peak / 1e6, decoded / 1e6, peak / decoded);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    InitializeFairRun(argc, argv);
    // First, while the heap holds nothing freed that the page could reuse.
    MeasureMemory();
    QTemporaryDir folder;
    QTemporaryDir openFolder;
    g_Folder = folder.path();
    g_OpenFolder = openFolder.path();
    WritePage(g_Folder, 2480, 3508, 100, 20, 10);
    WritePage(g_OpenFolder, 2480, 3508, 100, 20, 10);
    {
        Editor editor;
        g_Editor = &editor;
        g_View = editor.Open(g_Folder, g_Frame);
        if (!g_View) {
            std::fprintf(stderr, "the page did not open\n");
            return 1;
        }
        CRatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintFairness();
        // Wall time and the processor time of every thread (the view draws on worker threads).
        const auto paintRatio = [&](const char* what, const char* a, const char* b, double target) {
            const std::string left = std::string(a) + "/real_time";
            const std::string right = std::string(b) + "/real_time";
            const double wall = reporter.Time(left) / reporter.Time(right);
            const double cpu = reporter.Counter(left, "process_cpu_ms")
                               / reporter.Counter(right, "process_cpu_ms");
            std::printf("%s: wall %.2f, processor %.2f", what, wall, cpu);
            if (target > 0)
                std::printf(" (target <= %.1f on both: %s)", target,
                            wall <= target && cpu <= target ? "met" : "NOT MET");
            std::printf("\n");
        };
        paintRatio("glyph level / image alone at 100 %, the same frame repainted",
                   "BM_Paint_Glyphs_100", "BM_Paint_Image_100", 1.5);
        paintRatio("glyph level scrolled by a row / image alone at 100 %",
                   "BM_Paint_Glyphs_ScrollRow_100", "BM_Paint_Image_100", 0);
        const auto freshRatio = [&](const char* what, const char* name, double target) {
            const std::string key = std::string(name) + "/manual_time";
            const double glyphs = reporter.Counter(key, "glyphs_ms");
            const double image = reporter.Counter(key, "image_ms");
            const double wall = glyphs / image;
            const double cpu =
                reporter.Counter(key, "glyphs_cpu_ms") / reporter.Counter(key, "image_cpu_ms");
            std::printf("%s (glyph frame %.3f ms, image alone %.3f ms): wall %.2f, processor %.2f "
                        "(target <= %.1f on both: %s)\n",
                        what, glyphs, image, wall, cpu, target,
                        wall <= target && cpu <= target ? "met" : "NOT MET");
        };
        freshRatio("glyph level / image alone at 100 %, every frame painted afresh (scrolled by "
                   "a window)",
                   "BM_Paint_ScrollWindow_100", 2.0);
        freshRatio("glyph level / image alone, every frame painted afresh (a new zoom)",
                   "BM_Paint_NewZoom", 2.0);
        paintRatio("glyph level / image alone at page width", "BM_Paint_Glyphs_PageWidth",
                   "BM_Paint_Image_PageWidth", 2.0);
        paintRatio("open to first frame / reading the validated file and images",
                   "BM_OpenToFirstFrame", "BM_ReadFileAndImages", 1.5);
        g_View = nullptr;
        g_Editor = nullptr;
    }
    return 0;
}
