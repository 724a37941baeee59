// The document view's paint and opening costs on a 300 dpi A4 page with about 20,000 glyph
// outlines: a 1920x1080 frame at the glyph level against the same frame with the image alone
// (at 100 % and at page width) and, at 100 %, against the bare visible image drawn by the
// toolkit's painter, the glyph frame scrolled by a row and by a window, the time from opening the
// file to the first painted frame
// against reading the layout (validated against its schema, as the editor reads it) and images
// without the editor, both warm (repeated in one run), and the peak memory of opening a 600 dpi
// A3 colour page and zooming through every level against the decoded image's bytes.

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
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <malloc.h>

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
// The bare image as the toolkit draws it: the page image the view shows, converted once (before
// timing) into the frame's own pixel format, as a program drawing with the painter keeps its page,
// and the part the view shows at 100 % drawn by the painter into the same frame; no margins, no
// outlines.
void BM_Paint_PainterImage_100(benchmark::State& state)
{
    g_View->SetDisplayMode(CDisplayMode::GLYPHS);
    g_View->OnZoom100();
    CQuilloraDoc* document = g_View->GetDocument();
    COpenCvImage* colour = document->GetColourImage();
    COpenCvImage* bilevel = document->GetPaintBiLevelImage();
    COpenCvImage* image = colour && (!bilevel || g_View->IsShowingColourImage()) ? colour : bilevel;
    if (!image) {
        state.SkipWithError("the page has no image");
        return;
    }
    const cv::Mat pixels = image->GetMat();
    const QImage page =
        QImage(image->GetBitmapBits(), pixels.cols, pixels.rows, image->GetBitmapBytesPerLine(),
               pixels.channels() == 1 ? QImage::Format_Grayscale8 : QImage::Format_BGR888)
            .convertToFormat(g_Frame.format());
    const QPoint origin(g_View->GetMarginX(), g_View->GetMarginY());
    const QRect source = QRect(g_View->GetScrollPosition() - origin, g_View->viewport()->size())
                             .intersected(page.rect());
    const QRect target = source.translated(origin - g_View->GetScrollPosition());
    for (auto _ : state) {
        QPainter painter(&g_Frame);
        painter.drawImage(target, page, source);
    }
}
// Scrolling at the glyph level, 100 %: a row down and up again in turn (the outlines kept between
// paints serve every frame), and a whole window down and up in turn (every frame finds them anew).
void ScrollAndPaint(benchmark::State& state, int rows)
{
    g_View->SetDisplayMode(CDisplayMode::GLYPHS);
    g_View->OnZoom100();
    const QPoint start = g_View->GetScrollPosition();
    int step = rows;
    for (auto _ : state) {
        g_View->ScrollTo(start.x(), start.y() + step);
        g_View->viewport()->render(&g_Frame);
        step = step == 0 ? rows : 0;
    }
    g_View->ScrollTo(start.x(), start.y());
}
void BM_Paint_Glyphs_ScrollRow_100(benchmark::State& state)
{
    ScrollAndPaint(state, 1);
}
void BM_Paint_Glyphs_ScrollWindow_100(benchmark::State& state)
{
    ScrollAndPaint(state, g_View->viewport()->height());
}
BENCHMARK(BM_Paint_Glyphs_100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Paint_Glyphs_ScrollRow_100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Paint_Glyphs_ScrollWindow_100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Paint_PainterImage_100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Paint_Image_100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Paint_Glyphs_PageWidth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Paint_Image_PageWidth)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening the page up to its first painted frame, then closing it (not timed).
void BM_OpenToFirstFrame(benchmark::State& state)
{
    QImage frame(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        if (!g_Editor->Open(g_OpenFolder, frame)) {
            state.SkipWithError("the page did not open");
            return;
        }
        state.PauseTiming();
        delete g_Editor->frame->GetMdiArea()->currentSubWindow();
        state.ResumeTiming();
    }
}

// Reading the same layout, validated against its schema by a validator made once as the
// editor's is, and the two images, without the editor.
void BM_ReadFileAndImages(benchmark::State& state)
{
    CPageXmlValidatorProvider provider(CUniString(QStringLiteral(OSTREL_PROGRAM_DIR "/")));
    const std::string xml = (g_OpenFolder + QStringLiteral("/page.xml")).toStdString();
    for (auto _ : state) {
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
        // Let go untimed, as the editor's page is closed untimed.
        state.PauseTiming();
        layout.reset();
        colour.reset();
        bilevel.reset();
        state.ResumeTiming();
    }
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
        const auto ratio = [&](const char* a, const char* b) {
            return reporter.Time(std::string(a) + "/real_time")
                   / reporter.Time(std::string(b) + "/real_time");
        };
        const auto paintRatio = [&](const char* a, const char* b) {
            return reporter.Time(std::string(a) + "/real_time")
                   / reporter.Time(std::string(b) + "/real_time");
        };
        std::printf("glyph level / image alone at 100 %%: %.2f (target <= 1.5)\n",
                    paintRatio("BM_Paint_Glyphs_100", "BM_Paint_Image_100"));
        std::printf("glyph level / bare image drawn by the painter at 100 %%: %.2f (target <= "
                    "1.5)\n",
                    paintRatio("BM_Paint_Glyphs_100", "BM_Paint_PainterImage_100"));
        std::printf("glyph level scrolled by a row / image alone at 100 %%: %.2f\n",
                    paintRatio("BM_Paint_Glyphs_ScrollRow_100", "BM_Paint_Image_100"));
        std::printf("glyph level scrolled by a window / image alone at 100 %%: %.2f\n",
                    paintRatio("BM_Paint_Glyphs_ScrollWindow_100", "BM_Paint_Image_100"));
        std::printf("glyph level / image alone at page width: %.2f (target <= 2)\n",
                    paintRatio("BM_Paint_Glyphs_PageWidth", "BM_Paint_Image_PageWidth"));
        std::printf("open to first frame / reading the validated file and images: %.2f (target "
                    "<= 1.5)\n",
                    ratio("BM_OpenToFirstFrame", "BM_ReadFileAndImages"));
        g_View = nullptr;
        g_Editor = nullptr;
    }
    return 0;
}
