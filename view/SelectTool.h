#pragma once
// CSelectTool: tool mode 0. A click selects the object under the mouse, a drag selects the
// objects inside the rectangle; Ctrl or Shift toggle instead of replacing the selection. A
// double-click adds the selected regions to the reading-order window.

#include "view/MouseTool.h"

namespace Ostrel {

class CSelectTool : public CMouseTool
{
public:
    CSelectTool();

    void OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left) override;
    int GetCursorKind(const CViewMouseHandler& handler) const override;
    bool ShowsHoveredObject() const override { return true; }

    // The double-click action, shared with the hand tool.
    static void AddToReadingOrder(CViewMouseHandler& handler);

private:
    static void SelectInRectangle(CViewMouseHandler& handler, QPoint point);
};

} // namespace Ostrel
