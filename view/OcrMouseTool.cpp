#include "view/OcrMouseTool.h"

#include "document/ToolModes.h"
#include "view/DocumentView.h"
#include "view/ViewMouseHandler.h"

namespace Ostrel {

COcrMouseTool::COcrMouseTool() : CMouseTool(TOOL_MODE_TESSERACT) {}

void COcrMouseTool::OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left)
{
    CDocumentView& view = handler.GetView();
    if (!left || view.IsAlgorithmRunning())
        return;
    // The object the hover shows: never a temporary one, at the region level only a text region.
    if (CRegion* target = FindHoveredParent(handler, point))
        view.OpenPageAnalysis(target, false);
}

} // namespace Ostrel
