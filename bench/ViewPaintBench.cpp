// The document view's paint and opening costs on a 300 dpi A4 page with about 20,000 glyph
// outlines: a 1920x1080 frame at the glyph level against the same frame with the image alone
// (at 100 % and at page width), the time from opening the file to the first painted frame
// against reading the layout and images without the editor, and the peak memory of opening a
// 600 dpi A3 colour page and zooming through every level against the decoded image's bytes.

#include "bench/RatioReporter.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/QuilloraApp.h"
#include "app/QuilloraDoc.h"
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

// Answers every question as cancelled; the pages here raise none.
class SilentPrompts : public CPromptService
{
protected:
    PromptAnswer DoShowMessage(const CPromptMessage&) override { return PromptAnswer::Cancel; }
    QString DoAskText(const QString&, const QString&, const QString& text) override { return text; }
    int DoAskDeleteChoice(const QString&, const QString&, const QString&, const QString&) override
    {
        return 0;
    }
    void DoShowLongMessage(const QString&, const QString&) override {}
    void DoShowAutoSaveFiles(const QString&) override {}
    int DoAskChoice(const QString&, const QString&, const QStringList&) override { return -1; }
    QStringList DoAskOpenFiles(const QString&, const QString&, bool) override { return {}; }
    QString DoAskSaveFile(const QString&, const QString&, const QString&) override { return {}; }
};

std::string Points(int x1, int y1, int x2, int y2)
{
    std::ostringstream text;
    text << "<Coords points=\"" << x1 << ',' << y1 << ' ' << x2 << ',' << y1 << ' ' << x2 << ','
         << y2 << ' ' << x1 << ',' << y2 << "\"/>";
    return text.str();
}

// A page of width x height with lines x words x glyphs little glyph boxes, drawn into the
// colour and black-and-white images and described in the PAGE file.
void WritePage(const QString& folder, int width, int height, int lines, int words, int glyphs)
{
    cv::Mat colour(height, width, CV_8UC3, cv::Scalar(225, 240, 248));
    std::ostringstream regions;
    const int left = width / 20;
    const int lineHeight = (height - 2 * left) / lines;
    const int wordWidth = (width - 2 * left) / words;
    const int glyphWidth = (wordWidth * 4 / 5) / glyphs;
    regions << "<TextRegion id=\"r\">" << Points(left, left, width - left, height - left);
    int id = 0;
    for (int l = 0; l < lines; ++l) {
        const int top = left + l * lineHeight;
        const int bottom = top + lineHeight * 2 / 3;
        regions << "<TextLine id=\"l" << l << "\">" << Points(left, top, width - left, bottom);
        for (int w = 0; w < words; ++w) {
            const int x = left + w * wordWidth;
            regions << "<Word id=\"w" << l << '_' << w << "\">"
                    << Points(x, top, x + glyphs * glyphWidth, bottom);
            for (int g = 0; g < glyphs; ++g) {
                const int gx = x + g * glyphWidth;
                cv::rectangle(colour, {gx + 1, top + 2}, {gx + glyphWidth - 2, bottom - 2},
                              cv::Scalar(40, 30, 30), cv::FILLED);
                regions << "<Glyph id=\"g" << ++id << "\">"
                        << Points(gx, top, gx + glyphWidth - 1, bottom) << "</Glyph>";
            }
            regions << "</Word>";
        }
        regions << "</TextLine>";
    }
    regions << "</TextRegion>";
    cv::Mat grey;
    cv::Mat bilevel;
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, bilevel, 128, 255, cv::THRESH_BINARY);
    cv::imwrite((folder + QStringLiteral("/page.png")).toStdString(), colour);
    cv::imwrite((folder + QStringLiteral("/pageb.png")).toStdString(), bilevel);
    std::ofstream xml((folder + QStringLiteral("/page.xml")).toStdString());
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<PcGts xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15\" "
           "pcGtsId=\"bench\">"
        << "<Metadata><Creator>bench</Creator><Created>2026-01-01T00:00:00</Created>"
        << "<LastChange>2026-01-01T00:00:00</LastChange></Metadata>"
        << "<Page imageFilename=\"page.png\" imageWidth=\"" << width << "\" imageHeight=\""
        << height << "\">" << regions.str() << "</Page></PcGts>\n";
}

struct Editor
{
    SilentPrompts prompts;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<CQuilloraApp> app;

    Editor() : frame(std::make_unique<CMainFrame>(prompts))
    {
        frame->Create();
        app = std::make_unique<CQuilloraApp>(*frame);
    }
    ~Editor()
    {
        for (QMdiSubWindow* window : frame->GetMdiArea()->subWindowList())
            delete window;
        app.reset();
        frame.reset();
    }

    // Opens the page and waits for its first painted frame of 1920x1080; null on failure.
    CDocumentView* Open(const QString& folder, QImage& frameImage)
    {
        app->OpenLayoutDocumentWithImages(CUniString(folder + QStringLiteral("/page.xml")),
                                          CUniString(folder + QStringLiteral("/page.png")),
                                          CUniString(folder + QStringLiteral("/pageb.png")));
        auto* view = dynamic_cast<CDocumentView*>(frame->GetActiveChildFrame()->GetView());
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QWidget* child = frame->GetActiveChildFrame();
        child->resize(1920 + child->width() - view->viewport()->width(),
                      1080 + child->height() - view->viewport()->height());
        if (!QTest::qWaitFor([view] { return view->IsReady(); }, 60000))
            return nullptr;
        view->viewport()->render(&frameImage);
        return view;
    }
};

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
