/*
 * Gathers the points of a cut line from mouse releases and, once the line is complete, starts a
 * splitter algorithm on it. Each release goes to TrackLine, which returns an empty line while
 * points are still being collected; two or more points pass control to Split. The collected points
 * live in the view's tool state under its lock. Split works on a copy of them, so clearing that
 * state does not disturb the line handed to the splitter.
 */
#include "view/SplitTool.h"

#include "analysis/LayoutRegionSplitter.h"
#include "analysis/TextRegionSplitter.h"
#include "document/QuilloraDoc.h"
#include "document/ToolModes.h"
#include "document/undo/Operation.h"
#include "document/undo/OperationHistory.h"
#include "geometry/RegionPoint.h"
#include "layout/Region.h"
#include "view/DocumentView.h"
#include "view/SelectionHandler.h"
#include "view/ViewMouseHandler.h"
#include "view/ViewToolState.h"

#include <memory>

namespace Ostrel {

CSplitTool::CSplitTool(int mode) : CMouseTool(mode) {}

void CSplitTool::OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left)
{
    const std::vector<QPoint> line = TrackLine(handler, point, left);
    if (line.size() >= 2)
        Split(handler, line);
}

std::vector<QPoint> CSplitTool::TrackLine(CViewMouseHandler& handler, QPoint point, bool left)
{
    CViewToolState& state = handler.GetState();
    const bool click = left && !handler.IsDoubleClick();
    bool repaint = false;
    std::vector<QPoint> line;
    {
        std::lock_guard<CCriticalSection> guard(state.m_Lock);
        std::vector<QPoint>& points = state.m_TemporaryPoints;
        // The preview counts only while no point has been collected. Once a first point exists, a
        // release goes through the collecting branch below, and region mode always does.
        const bool preview =
            GetMode() != TOOL_MODE_SPLIT_REGION && points.empty() && !state.m_SplitLine.isNull();
        if (preview) {
            // A straight cut through the object under the cursor.
            points.push_back(state.m_SplitLine.p1());
            points.push_back(state.m_SplitLine.p2());
            return points;
        }
        // A plain left click adds its point and leaves the returned line empty. Clicks at A and B
        // therefore store two points, and a following release with left false returns both, which
        // is enough for a split.
        if (click && !handler.IsPolygonStartedByDrag()) {
            points.push_back(point);
            repaint = true;
        } else {
            line = points;
        }
    }
    if (repaint)
        handler.GetView().viewport()->update();
    return line;
}

void CSplitTool::Split(CViewMouseHandler& handler, const std::vector<QPoint>& line)
{
    CDocumentView& view = handler.GetView();
    CQuilloraDoc* document = view.GetDocument();
    // Tested before the selection is cleared or a splitter is built, so a refused split leaves
    // both the selection and the layout alone.
    if (document->IsAlgorithmRunning())
        return;
    auto splitLine = std::make_unique<std::vector<CRegionPoint>>();
    for (const QPoint& point : line)
        splitLine->emplace_back(point.x(), point.y());
    CViewToolState& state = handler.GetState();
    const int level = view.GetDisplayMode().GetObjectType();
    const bool region = GetMode() == TOOL_MODE_SPLIT_REGION;
    if (region) {
        state.ClearTemporaryPoints(true);
    } else {
        view.SelectAll(false);
    }
    // Display modes outside the four object levels have no selection set to clear.
    if (level >= CRegion::TYPE_LAYOUT_REGION && level <= CRegion::TYPE_GLYPH)
        view.GetSelectionHandler().UnselectAll(level, true);
    // The tool decides the level of the objects split, whatever level is shown.
    const int splitLevel = GetMode() == TOOL_MODE_SPLITTEXTLINE ? CRegion::TYPE_TEXT_LINE
                           : GetMode() == TOOL_MODE_SPLITWORD   ? CRegion::TYPE_WORD
                                                                : CRegion::TYPE_GLYPH;
    // Only the chosen branch is evaluated, so splitLine is moved once. The casts give both
    // branches the common type the conditional needs.
    CAlgorithm* algorithm =
        region ? static_cast<CAlgorithm*>(new CLayoutRegionSplitter(
            std::move(splitLine), document->GetDocumentLayout(), state.m_CurrentLayer))
               : static_cast<CAlgorithm*>(new CTextRegionSplitter(
                   splitLevel, state.m_PreserveComponents, std::move(splitLine),
                   document->GetDocumentLayout(), document->GetConnectedComponents()));
    SmartPtr<COperation> pending;
    // Without a history, pending stays null and the algorithm is started with no undo step.
    if (COperationHistory* history = document->GetOperationHistory())
        pending = history->CreateGenericOperation(
            CUniString(region                                 ? QStringLiteral("Split region")
                       : GetMode() == TOOL_MODE_SPLITTEXTLINE ? QStringLiteral("Split text line")
                       : GetMode() == TOOL_MODE_SPLITWORD     ? QStringLiteral("Split word")
                                                              : QStringLiteral("Split glyph")));
    // When the document refuses the run, the algorithm still belongs to this method and must be
    // deleted here.
    if (!document->RunAlgorithm(pending, algorithm))
        CAlgorithm::Delete(algorithm);
    if (!region) {
        state.ClearTemporaryPoints(true);
        view.SetStatusText(CUniString());
    }
}

} // namespace Ostrel
