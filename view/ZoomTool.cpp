/*
 * Turns the release of a mouse button into a zoom: a drag passes the first outline point and the
 * release point to the view as a rectangle, while a click, or a drag with no outline point, sets
 * the zoom anchor before stepping the zoom.
 */
#include "view/ZoomTool.h"

#include "document/ToolModes.h"
#include "view/DocumentView.h"
#include "view/ViewMouseHandler.h"
#include "view/ViewToolState.h"

namespace Ostrel {

CZoomTool::CZoomTool() : CMouseTool(TOOL_MODE_ZOOM) {}

void CZoomTool::OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left)
{
    CDocumentView& view = handler.GetView();
    CViewToolState& state = handler.GetState();
    std::optional<QPoint> first;
    {
        // The point is copied out so that the lock is released before ClearTemporaryPoints takes
        // it again.
        std::lock_guard<CCriticalSection> guard(state.m_Lock);
        if (!state.m_TemporaryPoints.empty())
            first = state.m_TemporaryPoints.front();
    }
    if (handler.IsDrag() && first) {
        view.ZoomToRectangle(first->x(), first->y(), point.x(), point.y());
        state.ClearTemporaryPoints(false);
        return;
    }
    view.SetZoomAnchor(handler.GetLastMousePosition(), point);
    view.UpdateZoomAnchor();
    // The limits hold for the tool as for the commands: zoom 0 would divide by zero.
    if (left) {
        if (view.CanZoomIn())
            view.ZoomIn();
    } else if (view.CanZoomOut()) {
        view.ZoomOut();
    }
}

} // namespace Ostrel
