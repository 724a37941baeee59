/*
 * Turns the tool mode in m_Mode into mouse behaviour: which outline a drag tracks, which cursor
 * shows and which object a new child would hover over. Presses and releases do nothing here; a
 * move does the work, passing the point to the handler's tracking and refreshing the split
 * preview. That preview lives in the view state's m_SplitLine, which the cursor choice reads back,
 * so moves and cursor updates depend on each other's order.
 */
#include "view/MouseTool.h"

#include "document/ToolModes.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "view/DocumentView.h"
#include "view/ViewMouseHandler.h"
#include "view/ViewToolState.h"

namespace Ostrel {

void CMouseTool::OnButtonDown(CViewMouseHandler&) {}

void CMouseTool::OnMouseMove(CViewMouseHandler& handler, QPoint document)
{
    handler.GetView().UpdateCursor(true);
    // Tracking and the split preview both get the clamped point, so a mouse beyond the image still
    // yields a position on it.
    const QPoint point = handler.ClampToImage(document);
    switch (GetRubberBand(handler)) {
    case RubberBand::Rectangle:
        handler.TrackRectangle(point);
        break;
    case RubberBand::Polygon:
        handler.TrackPolygon(point);
        break;
    case RubberBand::IsotheticPolygon:
        handler.TrackIsotheticPolygon(point);
        break;
    case RubberBand::None:
        break;
    }
    // Any other mode clears the split line on each move; otherwise a line left from a split mode
    // would still count as a preview in GetCursorKind.
    if (m_Mode == TOOL_MODE_SPLITTEXTLINE || m_Mode == TOOL_MODE_SPLITWORD
        || m_Mode == TOOL_MODE_SPLITGLYPH) {
        handler.UpdateSplitPreview(point);
        // The cursor tells whether the preview found an object under the mouse now.
        handler.GetView().UpdateCursor(true);
    } else
        handler.GetState().m_SplitLine = QLine();
}

void CMouseTool::OnButtonUp(CViewMouseHandler&, QPoint, bool) {}

RubberBand CMouseTool::GetRubberBand(const CViewMouseHandler& handler) const
{
    switch (m_Mode) {
    case TOOL_MODE_SELECT: {
        const CDisplayMode& level = handler.GetView().GetDisplayMode();
        // Compared by address: only the shared BORDER and PRINTSPACE objects match, an equal copy
        // would not.
        return &level == &CDisplayMode::BORDER || &level == &CDisplayMode::PRINTSPACE
                   ? RubberBand::None
                   : RubberBand::Rectangle;
    }
    case 2:
    case 3:
    case 7:
    case 10:
    case 21:
    case 22:
        return RubberBand::Rectangle;
    case 4:
    case 6:
    case 8:
    case 9:
    case 12:
    case 16:
    case 19:
    case 20:
        return RubberBand::Polygon;
    case 5:
        return RubberBand::IsotheticPolygon;
    default:
        return RubberBand::None;
    }
}

int CMouseTool::GetCursorKind(const CViewMouseHandler& handler) const
{
    const CViewToolState& state = handler.GetState();
    // The lock is taken only when a split line exists, and is released before the switch. Once
    // temporary points are placed, the preview no longer decides the cursor.
    const bool splitPreview = !state.m_SplitLine.isNull() && [&] {
        std::lock_guard<CCriticalSection> guard(state.m_Lock);
        return state.m_TemporaryPoints.empty();
    }();
    const int flags = handler.GetFlags();
    switch (m_Mode) {
    case TOOL_MODE_EDIT:
        // Control is tested first, so with Shift held as well the result is 21.
        if (flags & CViewMouseHandler::MK_CONTROL)
            return 21;
        return flags & CViewMouseHandler::MK_SHIFT ? 22 : 20;
    case 16:
    case 19:
        return splitPreview ? 4 : 9;
    case 12:
        return splitPreview ? 5 : 9;
    case 3:
    case 7:
    case 10:
    case 21:
        return 6;
    case 4:
    case 6:
    case 9:
    case 20:
        return 7;
    case 5:
        return 8;
    case 8:
    case 28:
    case 29:
        return 9;
    case 13:
    case 17:
    case 27:
        return 10;
    case 11:
    case 15:
    case 18:
        return 2;
    case 22:
        return 3;
    default:
        return 0;
    }
}

CRegion* CMouseTool::FindHoveredParent(CViewMouseHandler& handler, QPoint document)
{
    const int level = handler.GetView().GetDisplayMode().GetObjectType();
    int parentLevel = 0;
    switch (m_Mode) {
    case 11:
    case 13:
    case 15:
    case 17:
        parentLevel = CRegion::TYPE_LAYOUT_REGION;
        break;
    case 18:
        parentLevel = CRegion::TYPE_TEXT_LINE;
        break;
    case TOOL_MODE_TESSERACT:
        // The parent is one level up: glyphs (4) look for a word (3). At region level parentLevel
        // stays 0, and nothing is searched.
        if (level >= CRegion::TYPE_TEXT_LINE && level <= CRegion::TYPE_GLYPH)
            parentLevel = level - 1;
        break;
    default:
        break;
    }
    if (parentLevel == 0)
        return nullptr;
    CRegion* parent = handler.FindObjectOfPoint(parentLevel, document, nullptr);
    // The cast relies on the search having asked for layout regions; a region that isn't text
    // counts as no parent.
    if (parentLevel == CRegion::TYPE_LAYOUT_REGION
        && (!parent || static_cast<CLayoutRegion*>(parent)->GetType() != CLayoutRegion::TYPE_TEXT))
        return nullptr;
    return parent;
}

} // namespace Ostrel
