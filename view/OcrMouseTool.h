#pragma once
// COcrMouseTool: tool mode 27. A left click opens the page analysis dialog for the object one
// level above the display level under it (a text region, a text line or a word), so that the
// OCR engine makes its next lower level.

#include "view/MouseTool.h"

namespace Ostrel {

class COcrMouseTool : public CMouseTool
{
public:
    COcrMouseTool();

    void OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left) override;
};

} // namespace Ostrel
