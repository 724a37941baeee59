#pragma once
// CInitialObjectTool: tool modes 11, 15 and 18. A click in a text region gives it its first text
// line, gives each word-less line of it a first word, or gives each glyph-less word of the line
// under the click a first glyph; each new object takes its parent's outline and is selected.

#include "view/MouseTool.h"

namespace Ostrel {

class CInitialObjectTool : public CMouseTool
{
public:
    explicit CInitialObjectTool(int mode);

    void OnButtonUp(CViewMouseHandler& handler, QPoint point, bool left) override;

private:
    void AddInitialTextLine(CViewMouseHandler& handler, QPoint point);
    void AddInitialWords(CViewMouseHandler& handler, QPoint point);
    void AddInitialGlyphs(CViewMouseHandler& handler, QPoint point);
    // Records the creation, selects the object and marks the document modified.
    static void Created(CViewMouseHandler& handler, CRegion* object);
    static void Finish(CViewMouseHandler& handler);
};

} // namespace Ostrel
