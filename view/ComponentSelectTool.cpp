/*
 * Collects the connected components under a click or a dragged rectangle and merges them into the
 * picks kept in the view's tool state, as the modifier keys direct. The drag starts at the first
 * temporary point of that state, which is read before the temporary points are cleared at the end.
 */
#include "view/ComponentSelectTool.h"

#include "document/QuilloraDoc.h"
#include "document/ToolModes.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"
#include "view/DocumentView.h"
#include "view/ViewMouseHandler.h"
#include "view/ViewToolState.h"

#include <algorithm>
#include <vector>

namespace Ostrel {

CComponentSelectTool::CComponentSelectTool() : CMouseTool(TOOL_MODE_SELECT_COMPONENT) {}

int CComponentSelectTool::GetCursorKind(const CViewMouseHandler& handler) const
{
    if (handler.GetFlags() & CViewMouseHandler::MK_CONTROL)
        return 11;
    return handler.GetFlags() & CViewMouseHandler::MK_SHIFT ? 12 : 10;
}

void CComponentSelectTool::OnButtonUp(CViewMouseHandler& handler, QPoint point, bool)
{
    CDocumentView& view = handler.GetView();
    CQuilloraDoc* document = view.GetDocument();
    if (!document->HasConnectedComponents())
        return;
    CConnectedComponents* components = document->GetConnectedComponents();
    CViewToolState& state = handler.GetState();
    std::optional<QPoint> first;
    {
        // The start is copied out, so the lock is not held during the search through the
        // components.
        std::lock_guard<CCriticalSection> guard(state.m_Lock);
        if (!state.m_TemporaryPoints.empty())
            first = state.m_TemporaryPoints.front();
    }
    std::vector<CConnectedComponent*> found;
    // A drag with no recorded start is treated as a click at the release point.
    const bool drag = handler.IsDrag() && first;
    // Normalized, so that a drag up or to the left selects like one down and to the right.
    const QRect area = drag ? QRect(*first, point).normalized() : QRect();
    for (int i = 0; i < components->GetCcCount(); ++i) {
        CConnectedComponent* component = components->GetCC(i);
        if (drag ? component->IsInsideRect(area.left(), area.top(), area.right(), area.bottom())
                 : component->IsIn(point.x(), point.y()))
            found.push_back(component);
    }
    std::vector<CConnectedComponent*>& picked = state.m_SelectedComponents;
    const int flags = handler.GetFlags();
    // A plain click on empty ground clears the picks; with Shift or Ctrl they stay, so a miss does
    // not lose them.
    if (found.empty()) {
        if (!handler.IsShiftOrCtrl())
            picked.clear();
    } else if (flags & CViewMouseHandler::MK_SHIFT) {
        // Each component is toggled by itself: with A picked, a rectangle over A and B leaves only
        // B.
        for (CConnectedComponent* component : found) {
            const auto at = std::find(picked.begin(), picked.end(), component);
            if (at == picked.end())
                picked.push_back(component);
            else
                picked.erase(at);
        }
    } else if (flags & CViewMouseHandler::MK_CONTROL) {
        // Components picked before are skipped, so none is listed twice.
        for (CConnectedComponent* component : found)
            if (std::find(picked.begin(), picked.end(), component) == picked.end())
                picked.push_back(component);
    } else {
        picked = found;
    }
    state.ClearTemporaryPoints(false);
    view.viewport()->update();
}

} // namespace Ostrel
