#pragma once
// CZoomTool: tool mode 22. A drag zooms to the rectangle; a left click zooms in and a right
// click zooms out about the clicked point, each only while the view can zoom that way.

#include "view/MouseTool.h"

namespace Ostrel {

class CZoomTool : public CMouseTool
{
public:
    CZoomTool();

    void OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left) override;
};

} // namespace Ostrel
