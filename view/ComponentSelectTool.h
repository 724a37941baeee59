#pragma once
// CComponentSelectTool: tool mode 2. Picks connected components of the black-and-white image
// by click or rectangle: Shift toggles, Ctrl adds, neither replaces the picks.

#include "view/MouseTool.h"

namespace Ostrel {

class CComponentSelectTool : public CMouseTool
{
public:
    CComponentSelectTool();

    void OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left) override;
    int GetCursorKind(const CViewMouseHandler& handler) const override;
};

} // namespace Ostrel
