/*
 * Turns a button release in the select tool into a double-click action, a rectangle selection or a
 * click selection. The mouse handler supplies the gesture, the modifier keys and the tool state,
 * and the resulting selection is kept by the view's selection handler. The start of a drag is the
 * first temporary point in the tool state, so those points may be cleared only after the rectangle
 * has been used.
 */
#include "view/SelectTool.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/ToolModes.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "layout/RegionIterator.h"
#include "view/DocumentView.h"
#include "view/SelectionHandler.h"
#include "view/ViewMouseHandler.h"
#include "view/ViewToolState.h"

#include <memory>
#include <vector>

namespace Ostrel {

CSelectTool::CSelectTool() : CMouseTool(TOOL_MODE_SELECT) {}

int CSelectTool::GetCursorKind(const CViewMouseHandler& handler) const
{
    return handler.IsShiftOrCtrl() ? 19 : 17;
}

void CSelectTool::OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left)
{
    CViewToolState& state = handler.GetState();
    // The double-click is tested first, so its release selects nothing and leaves the temporary
    // points alone. A drag with another button than the left falls through to the click selection.
    if (handler.IsDoubleClick())
        AddToReadingOrder(handler);
    else if (left && handler.IsDrag())
        SelectInRectangle(handler, point);
    else
        handler.SelectByClick(point, left);
    if (!handler.IsDoubleClick()) {
        state.ClearTemporaryPoints(true);
        handler.GetView().viewport()->update();
    }
}

void CSelectTool::AddToReadingOrder(CViewMouseHandler& handler)
{
    CDocumentView& view = handler.GetView();
    CEditorHost* host = view.GetHost();
    // The display mode is compared by address, which works only while the mode in use is the
    // shared REGIONS object and not a copy.
    if (host && &view.GetDisplayMode() == &CDisplayMode::REGIONS)
        host->AddSelectedRegionsToReadingOrder(view.GetDocument());
}

void CSelectTool::SelectInRectangle(CViewMouseHandler& handler, QPoint point)
{
    CViewToolState& state = handler.GetState();
    CDocumentView& view = handler.GetView();
    CDocumentLayout* layout = handler.GetLayout();
    const int level = view.GetDisplayMode().GetObjectType();
    std::optional<QPoint> first;
    {
        // The lock covers just the copy of the point and is released before the layout is
        // searched.
        std::lock_guard<CCriticalSection> guard(state.m_Lock);
        if (!state.m_TemporaryPoints.empty())
            first = state.m_TemporaryPoints.front();
    }
    if (!first || level < CRegion::TYPE_LAYOUT_REGION || level > CRegion::TYPE_GLYPH)
        return;
    // The drag may go in any direction: one from (300, 200) to (100, 50) still gives a rectangle
    // with positive width and height.
    const QRect area = QRect(*first, point).normalized();
    std::vector<CRegion*> candidates;
    std::unique_ptr<CRegionIterator> iterator(
        CRegionIterator::GetRegionIterator(layout, level, -1, state.m_CurrentLayer, true));
    while (iterator && iterator->HasNext()) {
        CRegion* object = iterator->Next();
        CPointList* outline = object ? object->GetCoords() : nullptr;
        if (!outline || outline->GetNoPoints() == 0 || object->IsTemporary())
            continue;
        // The whole bounding box must lie inside. With an area from (0, 0) to (40, 100), a box
        // from (10, 10) to (50, 50) is left out.
        if (area.contains(QRect(QPoint(outline->GetBBX1(), outline->GetBBY1()),
                                QPoint(outline->GetBBX2(), outline->GetBBY2()))))
            candidates.push_back(object);
    }
    // A drag that encloses nothing acts on the object under the release point, as a click there
    // would.
    if (candidates.empty())
        if (CRegion* object = handler.FindObjectOfPoint(level, point, state.m_CurrentLayer))
            candidates.push_back(object);
    CSelectionHandler& selection = view.GetSelectionHandler();
    // Each object is toggled by itself, so a mixed group swaps: selected ones leave and the others
    // join. Without a modifier, an empty candidate list clears the current level.
    if (handler.IsShiftOrCtrl())
        for (CRegion* object : candidates)
            view.SetObjectSelected(object, !selection.IsSelected(object));
    else
        selection.SelectOnlyList(&candidates);
    if (CEditorHost* host = handler.GetView().GetHost())
        host->UpdatePropertiesDialog();
}

} // namespace Ostrel
