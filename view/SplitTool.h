#pragma once
// CSplitTool: tool modes 8, 12, 16 and 19. The user draws a split line over a layout region,
// text line, word or glyph (or, for lines, words and glyphs, takes the straight preview through
// the cursor with a single click); the document then runs the region or text splitter on its
// worker thread with a whole-layout snapshot as the undo step.

#include "view/MouseTool.h"

#include <vector>

namespace Ostrel {

class CSplitTool : public CMouseTool
{
public:
    explicit CSplitTool(int mode);

    void OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left) override;

private:
    // The split line once the release completes it; empty while points are still collected.
    std::vector<QPoint> TrackLine(CViewMouseHandler& handler, QPoint point, bool left);
    void Split(CViewMouseHandler& handler, const std::vector<QPoint>& line);
};

} // namespace Ostrel
