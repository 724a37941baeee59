/*
 * Scrolls the view so that the document point under the press stays under the mouse, and selects
 * when the button comes up without a drag. The press position held by the mouse handler drives the
 * moves; without one, a move only refreshes the cursor and clears the split line.
 */
#include "view/HandTool.h"

#include "document/ToolModes.h"
#include "view/DocumentView.h"
#include "view/SelectTool.h"
#include "view/ViewMouseHandler.h"
#include "view/ViewToolState.h"

#include <algorithm>

namespace Ostrel {

CHandTool::CHandTool() : CMouseTool(TOOL_MODE_HAND) {}

int CHandTool::GetCursorKind(const CViewMouseHandler& handler) const
{
    if (handler.GetScrolledPressPosition() && handler.IsDrag())
        return 14;
    if (handler.IsShiftOrCtrl() && !handler.GetState().m_HoveredObject.IsNull())
        return 15;
    return 13;
}

void CHandTool::OnButtonDown(CViewMouseHandler& handler)
{
    handler.GetView().UpdateCursor(true);
}

void CHandTool::OnMouseMove(CViewMouseHandler& handler, QPoint)
{
    CDocumentView& view = handler.GetView();
    view.UpdateCursor(true);
    handler.GetState().m_SplitLine = QLine();
    const std::optional<QPoint>& press = handler.GetScrolledPressPosition();
    if (!press)
        return;
    const QPoint scroll = view.GetScrollPosition();
    // The new scroll position comes to press minus mouse. With press 150, scroll 50 and mouse 130,
    // d is 30 and the view scrolls to 20; the same mouse position then gives d = 0 and ends the
    // move early.
    const QPoint d = handler.GetLastMousePosition() + scroll - *press;
    if (d.isNull())
        return;
    view.ScrollTo(std::max(0, scroll.x() - d.x()), std::max(0, scroll.y() - d.y()));
    view.SetZoomAnchorToCentre();
    view.viewport()->update();
}

void CHandTool::OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left)
{
    if (handler.IsDoubleClick()) {
        CSelectTool::AddToReadingOrder(handler);
        return;
    }
    handler.GetState().m_CursorKind = 13;
    handler.GetView().UpdateCursor(false);
    if (!handler.IsDrag()) {
        handler.SelectByClick(point, left);
        handler.GetView().viewport()->update();
    }
}

} // namespace Ostrel
