/*
 * Passes the point of a left click to the view's segmentation tools, for words in the detect-words
 * mode and for text lines otherwise; without tools, nothing happens.
 */
#include "view/DetectMouseTool.h"

#include "document/ToolModes.h"
#include "view/DocumentView.h"
#include "view/SegmentationTools.h"
#include "view/ViewMouseHandler.h"

namespace Ostrel {

void CDetectMouseTool::OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left)
{
    CSegmentationTools* tools = handler.GetView().GetSegmentationTools();
    if (!tools || !left)
        return;
    if (GetMode() == TOOL_MODE_DETECTWORDS)
        tools->OnDetectWords(point);
    else
        tools->OnDetectTextLines(point);
}

} // namespace Ostrel
