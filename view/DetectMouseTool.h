#pragma once
// CDetectMouseTool: tool modes 13 (detect text lines) and 17 (detect words). A left click hands
// the text region under it to the segmenter (the view's segmentation tools).

#include "view/MouseTool.h"

namespace Ostrel {

class CDetectMouseTool : public CMouseTool
{
public:
    explicit CDetectMouseTool(int mode) : CMouseTool(mode) {}

    void OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left) override;
};

} // namespace Ostrel
