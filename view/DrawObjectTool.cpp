/*
 * Turns button releases into an outline, and a finished outline into a layout object, the border
 * or the print space. Until the outline is complete, its corners are held as temporary points in
 * the tool state, under that state's lock, and a release yields no result. The finishing release
 * returns a copy, and the tool's mode decides what is made from it. Changes to the layout are made
 * under the document lock and entered in the undo history if there is one. The contour modes then
 * hand the new object's own outline to an algorithm that refines it in place.
 */
#include "view/DrawObjectTool.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/ToolModes.h"
#include "document/undo/OperationHistory.h"
#include "geometry/RegionPointList.h"
#include "imaging/OutlineAlgorithm.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "view/DocumentView.h"
#include "view/ObjectCreator.h"
#include "view/ToolSetting.h"
#include "view/ViewMouseHandler.h"
#include "view/ViewToolState.h"

#include <cstdlib>
#include <memory>

namespace Ostrel {

namespace {

// Relies on the type constants being numbered without a stranger between the layout region and the
// glyph.
bool IsObjectLevel(int level)
{
    return level >= CRegion::TYPE_LAYOUT_REGION && level <= CRegion::TYPE_GLYPH;
}

void RefreshProperties(CEditorHost* host)
{
    if (host)
        host->UpdatePropertiesDialog();
}

} // namespace

CDrawObjectTool::CDrawObjectTool(int mode) : CMouseTool(mode) {}

// Modes not listed draw polygons. A new mode needs a place here and in OnButtonUp, where an
// unlisted one ends up setting the border or print space.
CDrawObjectTool::Gesture CDrawObjectTool::GetGesture() const
{
    switch (GetMode()) {
    case TOOL_MODE_MANUALRECTANGLE:
    case TOOL_MODE_COMPONENTRECTANGLE:
    case TOOL_MODE_TEXTREGIONRECTANGLE:
    case TOOL_MODE_MARK_BOUNDS_RECT:
        return Gesture::Rectangle;
    case TOOL_MODE_MANUALISOTHETIC:
        return Gesture::Isothetic;
    default:
        return Gesture::Polygon;
    }
}

void CDrawObjectTool::OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left)
{
    // No value means that the gesture goes on or that there were too few points to finish it.
    const std::optional<std::vector<QPoint>> outline = TrackGesture(handler, point, left);
    if (!outline)
        return;
    switch (GetMode()) {
    case TOOL_MODE_MANUALRECTANGLE:
    case TOOL_MODE_MANUALPOLYGON:
    case TOOL_MODE_MANUALISOTHETIC:
        CreateManualObject(handler, *outline);
        break;
    case TOOL_MODE_COMPONENTRECTANGLE:
    case TOOL_MODE_COMPONENTPOLYGON:
        CreateFineContourObject(handler, *outline);
        break;
    case TOOL_MODE_TEXTREGIONRECTANGLE:
    case TOOL_MODE_TEXTREGIONPOLYGON:
        CreateCoarseContourRegion(handler, *outline);
        break;
    default:
        SetBounds(handler, *outline);
        break;
    }
}

std::optional<std::vector<QPoint>> CDrawObjectTool::TrackGesture(CViewMouseHandler& handler,
                                                                 QPoint point, bool left)
{
    switch (GetGesture()) {
    case Gesture::Rectangle:
        return TrackRectangle(handler, point, left);
    case Gesture::Isothetic:
        return TrackIsothetic(handler, point, left);
    case Gesture::Polygon:
        break;
    }
    return TrackPolygon(handler, point, left);
}

// A plain left click sets the first corner and starts over if there was one. A drag, a
// double-click or the right button sets the opposite corner and finishes.
std::optional<std::vector<QPoint>> CDrawObjectTool::TrackRectangle(CViewMouseHandler& handler,
                                                                   QPoint point, bool left)
{
    CViewToolState& state = handler.GetState();
    const bool drag = handler.IsDrag();
    const bool doubleClick = handler.IsDoubleClick();
    std::lock_guard<CCriticalSection> guard(state.m_Lock);
    if (left && !drag && !doubleClick) {
        // The first corner; the press history stays for a double-click at the other one.
        state.m_TemporaryPoints.assign(1, point);
        return std::nullopt;
    }
    // Any other count means that no first corner is waiting, so there is nothing to complete.
    if (state.m_TemporaryPoints.size() != 1)
        return std::nullopt;
    // The first click of a double-click made its own position the first corner, so the other
    // corner is the click before it.
    QPoint q = point;
    if (doubleClick && !drag && left) {
        if (!state.m_PressPointBefore)
            return std::nullopt;
        q = *state.m_PressPointBefore;
    }
    // The corners go round in order: from (10,10) and (50,30) come (10,10), (10,30), (50,30),
    // (50,10).
    const QPoint p = state.m_TemporaryPoints.front();
    state.m_TemporaryPoints.push_back({p.x(), q.y()});
    state.m_TemporaryPoints.push_back(q);
    state.m_TemporaryPoints.push_back({q.x(), p.y()});
    if (state.m_TemporaryPoints.size() != 4)
        return std::nullopt;
    return state.m_TemporaryPoints;
}

// Single left clicks add corners. A double-click, the right button or the end of a polygon begun
// by dragging finishes it without adding the release point. With fewer than three corners nothing
// is finished and the points stay, so drawing can go on.
std::optional<std::vector<QPoint>> CDrawObjectTool::TrackPolygon(CViewMouseHandler& handler,
                                                                 QPoint point, bool left)
{
    CViewToolState& state = handler.GetState();
    {
        std::lock_guard<CCriticalSection> guard(state.m_Lock);
        if (!(left && !handler.IsDoubleClick() && !handler.IsPolygonStartedByDrag())) {
            if (state.m_TemporaryPoints.size() < 3)
                return std::nullopt;
            return state.m_TemporaryPoints;
        }
        state.m_TemporaryPoints.push_back(point);
    }
    // Repaints after the lock is released.
    handler.GetView().viewport()->update();
    return std::nullopt;
}

// Keeps each side level or upright by moving a new corner in one direction only from the last.
// Finishing adds one more corner, so that the side back to the first point does not run aslant.
std::optional<std::vector<QPoint>> CDrawObjectTool::TrackIsothetic(CViewMouseHandler& handler,
                                                                   QPoint point, bool left)
{
    CViewToolState& state = handler.GetState();
    {
        std::lock_guard<CCriticalSection> guard(state.m_Lock);
        std::vector<QPoint>& points = state.m_TemporaryPoints;
        if (left && !handler.IsDoubleClick()) {
            QPoint added = point;
            if (!points.empty()) {
                const QPoint last = points.back();
                if (point.x() != last.x() && point.y() != last.y()) {
                    // The longer way wins, and a tie goes level. From (100,100), a click at
                    // (160,130) has ratio 2 and gives (160,100), while (110,150) has 0.2 and gives
                    // (100,150). The test above rules out a division by zero.
                    const double ratio = double(point.x() - last.x()) / (point.y() - last.y());
                    added = ratio >= 1 || ratio <= -1 ? QPoint(point.x(), last.y())
                                                      : QPoint(last.x(), point.y());
                }
            }
            points.push_back(added);
        } else {
            if (points.size() < 3)
                return std::nullopt;
            const QPoint first = points.front();
            const QPoint last = points.back();
            // Two corners can join the last point to the first, and the one nearer to the release
            // is taken. With the first at (10,10), the last at (100,80) and a release at (15,75),
            // the distances are 10 and 150, so (10,80) is added. On a tie the other corner is
            // used.
            const int toRowOfLast =
                std::abs(point.x() - first.x()) + std::abs(point.y() - last.y());
            const int toRowOfFirst =
                std::abs(point.y() - first.y()) + std::abs(point.x() - last.x());
            points.push_back(toRowOfLast < toRowOfFirst ? QPoint(first.x(), last.y())
                                                        : QPoint(last.x(), first.y()));
            return points;
        }
    }
    handler.GetView().viewport()->update();
    return std::nullopt;
}

void CDrawObjectTool::ResetToolUnlessKept(CViewMouseHandler& handler)
{
    if (!IsUserSettingTrue(handler.GetView().GetHost(), SETTING_KEEP_DRAWING_TOOL)) {
        CDocumentView& view = handler.GetView();
        // Passing false lets the tool change even while an algorithm is running.
        view.SetToolMode(view.GetDefaultToolMode(), false);
    }
}

// Makes an object of the displayed type from the outline exactly as drawn, with no algorithm
// afterwards. Only a new layout region becomes the sole selection; for other types the selection
// stays as it is.
void CDrawObjectTool::CreateManualObject(CViewMouseHandler& handler,
                                         const std::vector<QPoint>& outline)
{
    CDocumentView& view = handler.GetView();
    CQuilloraDoc* document = view.GetDocument();
    const int level = view.GetDisplayMode().GetObjectType();
    if (!IsObjectLevel(level))
        return;
    COperationHistory* history = document->GetOperationHistory();
    CRegion* object = nullptr;
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
        object = CObjectCreator(handler.GetLayout(), view.GetHost())
                     .Create(level, CObjectCreator::MakeOutline(outline),
                             CObjectCreator::MeanPoint(outline));
        if (object && history && level != CRegion::TYPE_LAYOUT_REGION)
            history->AddCreateRegionOperation(object);
    }
    // Layout regions are recorded once the document lock is released, the other types while it is
    // held. The two conditions exclude each other, so an object is entered once.
    if (object && history && level == CRegion::TYPE_LAYOUT_REGION)
        history->AddCreateRegionOperation(object);
    if (object && level == CRegion::TYPE_LAYOUT_REGION) {
        view.SelectAll(false);
        view.SetObjectSelected(object, true);
    }
    if (object) {
        document->SetModifiedFlag(true);
        RefreshProperties(view.GetHost());
    }
    // This also runs when no object was made, so a failed attempt leaves no outline on the screen.
    handler.GetState().ClearTemporaryPoints(true);
    view.SetStatusText(CUniString());
    ResetToolUnlessKept(handler);
    view.viewport()->update();
}

// Makes an object of the displayed type and then lets the algorithm fit its outline. The drawing
// tool stays active, whatever the setting for keeping it says.
void CDrawObjectTool::CreateFineContourObject(CViewMouseHandler& handler,
                                              const std::vector<QPoint>& outline)
{
    CDocumentView& view = handler.GetView();
    CQuilloraDoc* document = view.GetDocument();
    const int level = view.GetDisplayMode().GetObjectType();
    if (!IsObjectLevel(level))
        return;
    CRegionPointList* list = CObjectCreator::MakeOutline(outline);
    const QPoint centre(list->GetCenterX(), list->GetCenterY());
    CRegion* object = nullptr;
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
        object = CObjectCreator(handler.GetLayout(), view.GetHost()).Create(level, list, centre);
        if (object)
            if (COperationHistory* history = document->GetOperationHistory())
                history->AddCreateRegionOperation(object);
    }
    // The old selection and the drawn outline go even if creation failed; the modified flag, the
    // new selection and the algorithm need an object.
    view.SelectAll(false);
    handler.GetState().ClearTemporaryPoints(true);
    view.SetStatusText(CUniString());
    view.viewport()->update();
    if (!object)
        return;
    document->SetModifiedFlag(true);
    view.SetObjectSelected(object, true);
    RefreshProperties(view.GetHost());
    // Started after the document lock is released and the creation is recorded. The algorithm
    // works on the object's own points, not on the list of clicked corners.
    RunContourAlgorithm(handler, object->GetCoords());
}

// Makes a layout region whatever type is displayed. For a rectangle the selection and the start of
// the algorithm happen under the document lock and before the undo entry; for a polygon both come
// after it.
void CDrawObjectTool::CreateCoarseContourRegion(CViewMouseHandler& handler,
                                                const std::vector<QPoint>& outline)
{
    CDocumentView& view = handler.GetView();
    CQuilloraDoc* document = view.GetDocument();
    CDocumentLayout* layout = handler.GetLayout();
    const bool rectangle = GetMode() == TOOL_MODE_TEXTREGIONRECTANGLE;
    CRegion* region = nullptr;
    // Captures the region by reference, so it must be called after the creation below. The old
    // selection is cleared first to leave the new region as the only one.
    const auto select = [&] {
        handler.GetState().ClearTemporaryPoints(true);
        view.SelectAll(false);
        view.SetObjectSelected(region, true);
    };
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
        region = CObjectCreator(layout, view.GetHost())
                     .Create(CRegion::TYPE_LAYOUT_REGION, CObjectCreator::MakeOutline(outline),
                             QPoint());
        if (rectangle) {
            select();
            RunContourAlgorithm(handler, region->GetCoords());
        }
    }
    if (COperationHistory* history = document->GetOperationHistory())
        history->AddCreateRegionOperation(region);
    if (!rectangle) {
        select();
        RunContourAlgorithm(handler, region->GetCoords());
        view.SetStatusText(CUniString());
    }
    RefreshProperties(view.GetHost());
    view.viewport()->update();
}

// The display mode, not the tool mode, decides between border and print space: any display mode
// but the border's sets the print space.
void CDrawObjectTool::SetBounds(CViewMouseHandler& handler, const std::vector<QPoint>& outline)
{
    CDocumentView& view = handler.GetView();
    CQuilloraDoc* document = view.GetDocument();
    CDocumentLayout* layout = handler.GetLayout();
    const bool border = &view.GetDisplayMode() == &CDisplayMode::BORDER;
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
        // The history is given the present bounds, so this has to come before they are replaced.
        if (COperationHistory* history = document->GetOperationHistory()) {
            if (border)
                history->AddCreateBorderOperation(layout->GetBorder());
            else
                history->AddCreatePrintSpaceOperation(layout->GetPrintSpace());
        }
        if (border)
            layout->SetBorder(CObjectCreator::MakeOutline(outline));
        else
            layout->SetPrintSpace(CObjectCreator::MakeOutline(outline));
    }
    CViewToolState& state = handler.GetState();
    state.ClearTemporaryPoints(true);
    (border ? state.m_BorderSelected : state.m_PrintSpaceSelected) = true;
    // Goes back to the default tool in every case, without asking the setting that keeps a drawing
    // tool. The document lock is already released when the tool listeners are called.
    view.SetToolMode(view.GetDefaultToolMode(), false);
    view.viewport()->update();
    document->SetModifiedFlag(true);
    view.SetStatusText(CUniString());
}

// Needs an outline algorithm as the document's tool algorithm. With none, or one of another kind,
// the object keeps the outline the user drew.
void CDrawObjectTool::RunContourAlgorithm(CViewMouseHandler& handler, CRegionPointList* outline)
{
    CQuilloraDoc* document = handler.GetView().GetDocument();
    auto* algorithm = dynamic_cast<COutlineAlgorithm*>(document->GetToolAlgorithm());
    if (!algorithm || !outline)
        return;
    // The outline has to be set before the start, and it must stay alive while the algorithm works
    // on it.
    algorithm->SetCoords(outline);
    // The algorithm rewrites the outline on its thread while the view may paint it.
    outline->SetSynchronized(true);
    // Runs without an undo step of its own; the callers enter the object's creation in the
    // history.
    document->RunAlgorithmNoUndo(algorithm);
}

} // namespace Ostrel
