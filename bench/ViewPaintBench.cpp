// The document view's paint and opening costs on a 300 dpi A4 page with about 20,000 glyph
// outlines: a 1920x1080 frame at the glyph level against the same frame with the image alone
// (at 100 % and at page width), the time from opening the file to the first painted frame
// against reading the layout and images without the editor, and the peak memory of opening a
// 600 dpi A3 colour page and zooming through every level against the decoded image's bytes.

#include "bench/EditorPage.h"
#include "bench/RatioReporter.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/QuilloraApp.h"
#include "document/QuilloraDoc.h"
#include "imaging/ImageFiles.h"
#include "layout/DocumentLayout.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "platform/gui/PromptService.h"
#include "view/DocumentView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace Ostrel;

QString g_Folder;
QImage g_Frame(1920, 1080, QImage::Format_RGB32);
CDocumentView* g_View = nullptr;

void Paint(benchmark::State& state, const CDisplayMode& mode, bool pageWidth)
{
    g_View->SetDisplayMode(mode);
    if (pageWidth)
        g_View->ZoomToPageWidth();
    else
        g_View->OnZoom100();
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
BENCHMARK(BM_Paint_Glyphs_100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Paint_Image_100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Paint_Glyphs_PageWidth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Paint_Image_PageWidth)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    g_Folder = folder.path();
    WritePage(g_Folder, 2480, 3508, 100, 20, 10);

    QElapsedTimer timer;
    timer.start();
    {
        CMsXmlDocLayoutReader reader(nullptr);
        std::unique_ptr<CDocumentLayout> layout(
            reader.ReadDocLayout((g_Folder + QStringLiteral("/page.xml")).toUtf8().constData()));
        std::unique_ptr<COpenCvImage> colour(
            LoadOpenCvImage(CUniString(g_Folder + QStringLiteral("/page.png"))));
        std::unique_ptr<COpenCvImage> bilevel(
            LoadOpenCvImage(CUniString(g_Folder + QStringLiteral("/pageb.png"))));
    }
    const double readTime = timer.nsecsElapsed() / 1e6;
    {
        Editor editor;
        timer.restart();
        g_View = editor.Open(g_Folder, g_Frame);
        const double openTime = timer.nsecsElapsed() / 1e6;
        if (!g_View) {
            std::fprintf(stderr, "the page did not open\n");
            return 1;
        }
        CRatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const auto ratio = [&](const char* a, const char* b) {
            return reporter.times[std::string(a) + "/real_time"]
                   / reporter.times[std::string(b) + "/real_time"];
        };
        std::printf("glyph level / image alone at 100 %%: %.2f (target <= 2)\n",
                    ratio("BM_Paint_Glyphs_100", "BM_Paint_Image_100"));
        std::printf("glyph level / image alone at page width: %.2f (target <= 2)\n",
                    ratio("BM_Paint_Glyphs_PageWidth", "BM_Paint_Image_PageWidth"));
        std::printf(
            "open to first frame %.0f ms / reading file and images %.0f ms: %.2f (target <= 1.5)\n",
            openTime, readTime, openTime / readTime);
        g_View = nullptr;
    }
    MeasureMemory();
    return 0;
}
