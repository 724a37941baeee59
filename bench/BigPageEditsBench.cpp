// Edits of a whole big page through the editor's commands, on pages of 2,500 and 10,000 text
// regions: deleting every region at once (all of them in the reading order and in a layer),
// ordering the regions top to bottom, and adding every region to a layer. Prints how the time
// grows with four times the regions as the exponent k of time ~ n^k (linear: k = 1).

#include "ToolWindowRun.h"

#include "app/MainFrameWindow.h"
#include "dialogs/objects/ObjectTree.h"
#include "dialogs/objects/ReadingOrderWindow.h"
#include "document/QuilloraDoc.h"
#include "document/undo/OperationHistory.h"
#include "layout/DocumentLayout.h"
#include "layout/Layer.h"
#include "layout/ReadingOrder.h"
#include "view/SelectionHandler.h"
#include "view/ViewMouseHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>

namespace {

// Regions are numbered row by row in this grid, so a region's number alone gives its place. The
// sizes are in pixels.
constexpr int COLUMNS = 100;
constexpr int CELL_WIDTH = 40;
constexpr int CELL_HEIGHT = 30;

// A page of that many small text regions in a grid, listed in a shuffled order, so that ordering
// them by position has work to do.
void WriteRegionsPage(const QString& folder, int regions)
{
    // Rounded up, so that a last row only partly filled still gets its height: 2,500 regions give
    // 25 rows, 2,501 would give 26.
    const int rows = (regions + COLUMNS - 1) / COLUMNS;
    // The 40 extra pixels leave a margin of 20 on each side. For 2,500 regions the image is 4,040
    // wide and 790 high.
    cv::Mat colour(rows * CELL_HEIGHT + 40, COLUMNS * CELL_WIDTH + 40, CV_8UC3,
                   cv::Scalar(225, 240, 248));
    std::vector<int> order(static_cast<std::size_t>(regions));
    std::iota(order.begin(), order.end(), 0);
    // The fixed seed gives the same shuffle each time the page is written, so runs are compared on
    // the same work.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::ostringstream body;
    for (int r : order) {
        // Region 257 stands in column 57 of row 2, which gives left 2,300 and top 80.
        const int left = 20 + (r % COLUMNS) * CELL_WIDTH;
        const int top = 20 + (r / COLUMNS) * CELL_HEIGHT;
        // The ink stays inside the region's outline, which itself ends 4 pixels short of the next
        // cell, so neighbouring regions do not touch.
        cv::rectangle(colour, {left + 2, top + 2}, {left + CELL_WIDTH - 6, top + CELL_HEIGHT - 6},
                      cv::Scalar(40, 30, 30), cv::FILLED);
        body << "<TextRegion id=\"r" << r << "\">"
             << Points(left, top, left + CELL_WIDTH - 4, top + CELL_HEIGHT - 4) << "</TextRegion>";
    }
    WritePageFiles(folder, colour, body.str());
}

// State shared by the benchmarks, which run one after another on the same editor. Prepare is what
// sets the view, the window and the count of the open page.
Editor* g_Editor = nullptr;
std::map<int, QString> g_Folders;
int g_Open = 0;
CDocumentView* g_View = nullptr;
CReadingOrderWindow* g_Window = nullptr;

// Opens the page with that many regions, unless it is the one opened last. Repetitions of one size
// thus share a document, so each benchmark has to undo its edits before it ends an iteration.
bool Prepare(int regions)
{
    if (g_Open == regions)
        return g_View != nullptr && g_Window != nullptr;
    g_Editor->Close();
    // Noted before the opening is tried: if no view comes back, the next call for the same size
    // fails at once instead of trying again.
    g_Open = regions;
    g_View = g_Editor->OpenShowingRegions(g_Folders.at(regions));
    if (!g_View)
        return false;
    CQuilloraDoc* document = g_View->GetDocument();
    g_Editor->frame->ShowReadingOrderDialog(true);
    g_Window = g_Editor->frame->GetWindow()->findChild<CReadingOrderWindow*>();
    return g_Window != nullptr && document->GetDocumentLayout()->GetRegionCount() == regions;
}

// Looked up through the current view at each call, so it follows a change of page. Valid only
// after Prepare has succeeded.
CDocumentLayout* Layout()
{
    return g_View->GetDocument()->GetDocumentLayout();
}

COperationHistory* History()
{
    return g_View->GetDocument()->GetOperationHistory();
}

void SelectAllRegions()
{
    g_View->GetSelectionHandler().SelectAll(CRegion::TYPE_LAYOUT_REGION);
}

// Makes a new layer, the layer tree's current item.
bool CreateLayer()
{
    g_Window->RunCommand(CReadingOrderWindow::ID_CREATE_LAYER);
    CObjectTree* tree = g_Window->GetLayerTree();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    // Takes the first layer under the root. That is the new one as long as the page has no other,
    // which the undo steps of the benchmarks see to.
    for (int i = 0; root != nullptr && i < root->childCount(); ++i) {
        if (dynamic_cast<CLayerTreeItem*>(root->child(i)) != nullptr) {
            tree->setCurrentItem(root->child(i));
            return true;
        }
    }
    return false;
}

// Times the ordering command alone; the cache eviction, the check and the undo run with the clock
// stopped.
void BM_TopToBottom(benchmark::State& state)
{
    if (!Prepare(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the page did not open");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        EvictCaches();
        state.ResumeTiming();
        g_Window->RunCommand(CReadingOrderWindow::ID_TOP_TO_BOTTOM);
        state.PauseTiming();
        if (Layout()->GetReadingOrder()->GetRoot()->GetSize() != state.range(0))
            state.SkipWithError("not every region was ordered");
        // Takes the ordering back. Without this the second iteration would order regions that are
        // already in order.
        History()->Undo();
        state.ResumeTiming();
    }
}

void BM_AddToLayer(benchmark::State& state)
{
    if (!Prepare(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the page did not open");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!CreateLayer())
            state.SkipWithError("no layer was made");
        // Selected after the layer is made and made current, since the command works on both the
        // selection and the tree's current item.
        SelectAllRegions();
        EvictCaches();
        state.ResumeTiming();
        g_Window->RunCommand(CReadingOrderWindow::ID_ADD_TO_LAYER);
        state.PauseTiming();
        if (Layout()->GetLayer(0)->GetRegionRefCount() != state.range(0))
            state.SkipWithError("not every region was added");
        // Two steps in reverse: the adding of the regions, then the making of the layer. The next
        // iteration again finds its own layer at index 0.
        History()->Undo();
        History()->Undo();
        state.ResumeTiming();
    }
}

void BM_DeleteAll(benchmark::State& state)
{
    if (!Prepare(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the page did not open");
        return;
    }
    // Answers the question about deleting for this benchmark; it is put back to 0 at the end
    // because the editor is shared.
    g_Editor->prompts.deleteChoice = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Puts every region into the reading order and into a layer first, so that the deletion
        // has to take each one out of both.
        g_Window->RunCommand(CReadingOrderWindow::ID_TOP_TO_BOTTOM);
        CreateLayer();
        SelectAllRegions();
        g_Window->RunCommand(CReadingOrderWindow::ID_ADD_TO_LAYER);
        // Selected anew, so that the deletion does not depend on what the layer command left
        // selected.
        SelectAllRegions();
        EvictCaches();
        state.ResumeTiming();
        g_View->GetMouseHandler().OnDelete();
        state.PauseTiming();
        if (Layout()->GetRegionCount() != 0)
            state.SkipWithError("not every region was deleted");
        // One undo for each edit of the iteration, last first: the deletion, the adding to the
        // layer, the new layer and the ordering.
        for (int step = 0; step < 4; ++step)
            History()->Undo();
        state.ResumeTiming();
    }
    g_Editor->prompts.deleteChoice = 0;
}

// 15 repetitions: with 5, the exponent from the two sizes' medians moved by a tenth either way
// from one run to the next.
#define BIG_PAGE_BENCHMARK(name)                                                                   \
    BENCHMARK(name)                                                                                \
        ->Arg(2500)                                                                                \
        ->Arg(10000)                                                                               \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->UseRealTime()                                                                            \
        ->Iterations(2)                                                                            \
        ->Repetitions(15)
// Each registration covers both sizes, so Prepare opens another page whenever the size changes.
BIG_PAGE_BENCHMARK(BM_DeleteAll);
BIG_PAGE_BENCHMARK(BM_TopToBottom);
BIG_PAGE_BENCHMARK(BM_AddToLayer);

} // namespace

int main(int argc, char** argv)
{
    // Prepare relies on what is handed over here: until this call g_Editor is null and g_Folders
    // is empty.
    const int done = RunWithToolWindows(
        argc, argv, 2500, 10000, WriteRegionsPage, g_Folders, g_Editor,
        [](CRatioReporter& reporter) {
            for (const char* name : {"BM_DeleteAll", "BM_TopToBottom", "BM_AddToLayer"}) {
                const std::string stem(name);
                const double small = reporter.Time(stem + "/2500/real_time");
                const double large = reporter.Time(stem + "/10000/real_time");
                // A time that is not positive gives no usable ratio, so the line is left out. For
                // the exponent, 10 ms growing to 40 ms gives log 4 / log 4 = 1, and 10 ms growing
                // to 160 ms gives 2.
                if (small > 0 && large > 0)
                    std::printf("%s: %.1f ms for 2,500 regions, %.1f ms for 10,000: n^%.2f "
                                "(target about n^1)\n",
                                name, small, large, std::log(large / small) / std::log(4.0));
            }
        });
    g_View = nullptr;
    g_Window = nullptr;
    return done;
}
