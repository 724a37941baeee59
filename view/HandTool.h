#pragma once
// CHandTool: tool mode 26. Dragging moves the page with the mouse; a click selects like the
// select tool.

#include "view/MouseTool.h"

namespace Ostrel {

class CHandTool : public CMouseTool
{
public:
    CHandTool();

    void OnButtonDown(CViewMouseHandler& handler) override;
    void OnMouseMove(CViewMouseHandler& handler, QPoint document) override;
    void OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left) override;
    int GetCursorKind(const CViewMouseHandler& handler) const override;
    bool ShowsHoveredObject() const override { return true; }
};

} // namespace Ostrel
