#pragma once
// CDrawingMouseTool: tool modes 28 (pencil) and 29 (eraser). A press paints a dot and a move
// with the button held paints a stroke on the drawing tool's working copy of the
// black-and-white image (the view's image tools do the painting).

#include "view/MouseTool.h"

namespace Ostrel {

class CDrawingMouseTool : public CMouseTool
{
public:
    explicit CDrawingMouseTool(int mode) : CMouseTool(mode) {}

    void OnButtonDown(CViewMouseHandler& handler) override;
    void OnMouseMove(CViewMouseHandler& handler, QPoint document) override;
    void OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left) override;
};

} // namespace Ostrel
