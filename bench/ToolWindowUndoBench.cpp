// A whole-layout undo (the layout replaced by its copy) on pages of 5,000 and 20,000 glyphs,
// with the regions window and the reading order and layers window shown: every removed and
// added object reaches both windows, which find their items by id. Prints how the time grows
// with four times the objects (target: at most five times the time).

#include "ToolWindowRun.h"

#include "app/MainFrameWindow.h"
#include "dialogs/objects/ReadingOrderWindow.h"
#include "document/QuilloraDoc.h"
#include "document/undo/OperationHistory.h"

#include <cstdio>

namespace {

constexpr int WORDS = 10;
constexpr int GLYPHS = 10;

// A page whose regions hold one line each, of WORDS words of GLYPHS glyphs: glyphs / 100
// regions, so that the windows hear of many objects removed and added.
void WriteRegionsPage(const QString& folder, int glyphs)
{
    const int regions = glyphs / (WORDS * GLYPHS);
    const int width = 2000;
    const int rowHeight = 20;
    const int height = regions * rowHeight + 40;
    cv::Mat colour(height, width, CV_8UC3, cv::Scalar(225, 240, 248));
    std::ostringstream body;
    int id = 0;
    for (int r = 0; r < regions; ++r) {
        const int top = 20 + r * rowHeight;
        const int bottom = top + rowHeight - 4;
        body << "<TextRegion id=\"r" << r << "\">" << Points(20, top, width - 20, bottom)
             << "<TextLine id=\"l" << r << "\">" << Points(20, top, width - 20, bottom);
        for (int w = 0; w < WORDS; ++w) {
            const int x = 20 + w * 190;
            body << "<Word id=\"w" << r << '_' << w << "\">" << Points(x, top, x + 180, bottom);
            for (int g = 0; g < GLYPHS; ++g) {
                const int gx = x + g * 18;
                cv::rectangle(colour, {gx + 1, top + 2}, {gx + 15, bottom - 2},
                              cv::Scalar(40, 30, 30), cv::FILLED);
                body << "<Glyph id=\"g" << ++id << "\">" << Points(gx, top, gx + 16, bottom)
                     << "</Glyph>";
            }
            body << "</Word>";
        }
        body << "</TextLine></TextRegion>";
    }
    WritePageFiles(folder, colour, body.str());
}

Editor* g_Editor = nullptr;
std::map<int, QString> g_Folders;
int g_Open = 0;
CDocumentView* g_View = nullptr;

// Opens the page of that many glyphs with both windows shown, its regions in the reading order,
// and records one whole-layout step to undo.
bool Prepare(int glyphs)
{
    if (g_Open == glyphs)
        return g_View != nullptr;
    g_Editor->Close();
    g_Open = glyphs;
    g_View = g_Editor->OpenShowingRegions(g_Folders.at(glyphs));
    if (!g_View)
        return false;
    CQuilloraDoc* document = g_View->GetDocument();
    g_Editor->frame->ShowRegionsDialog(0);
    g_Editor->frame->ShowReadingOrderDialog(true);
    auto* readingOrder = g_Editor->frame->GetWindow()->findChild<CReadingOrderWindow*>();
    if (!readingOrder)
        return false;
    readingOrder->RunCommand(CReadingOrderWindow::ID_TOP_TO_BOTTOM);
    COperationHistory* history = document->GetOperationHistory();
    history->AddOperation(history->CreateGenericOperation(CUniString("Whole layout")));
    return true;
}

void BM_WholeLayoutUndo(benchmark::State& state)
{
    if (!Prepare(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the page did not open");
        return;
    }
    COperationHistory* history = g_View->GetDocument()->GetOperationHistory();
    for (auto _ : state) {
        if (!history->Undo())
            state.SkipWithError("nothing to undo");
        state.PauseTiming();
        history->Redo();
        EvictCaches();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WholeLayoutUndo)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    const int done = RunWithToolWindows(
        argc, argv, 5000, 20000, WriteRegionsPage, g_Folders, g_Editor,
        [](CRatioReporter& reporter) {
            const double growth = reporter.Time("BM_WholeLayoutUndo/20000/real_time")
                                  / reporter.Time("BM_WholeLayoutUndo/5000/real_time");
            std::printf("whole-layout undo, 20000 / 5000 glyphs (4x the objects): %.2fx the time "
                        "(target <= 5)\n",
                        growth);
        });
    g_View = nullptr;
    return done;
}
