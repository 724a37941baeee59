/*
 * Forwards press, held move and release to the view's image tools, and skips the painting when the
 * view has none.
 */
#include "view/DrawingMouseTool.h"

#include "view/DocumentView.h"
#include "view/ImageTools.h"
#include "view/ViewMouseHandler.h"

namespace Ostrel {

void CDrawingMouseTool::OnButtonDown(CViewMouseHandler& handler)
{
    CImageTools* tools = handler.GetView().GetImageTools();
    // The point comes from the handler's state; while that is empty a press paints nothing.
    const std::optional<QPoint>& press = handler.GetState().m_PressPoint;
    if (tools && press)
        tools->OnDrawPress(*press);
}

void CDrawingMouseTool::OnMouseMove(CViewMouseHandler& handler, QPoint document)
{
    CMouseTool::OnMouseMove(handler, document);
    CImageTools* tools = handler.GetView().GetImageTools();
    // A move without a held button gets the base class handling alone.
    if (tools && handler.IsButtonHeld())
        tools->OnDrawMove(document);
}

void CDrawingMouseTool::OnButtonUp(CViewMouseHandler& handler, QPoint, bool)
{
    if (CImageTools* tools = handler.GetView().GetImageTools())
        tools->OnDrawRelease();
}

} // namespace Ostrel
