#pragma once
// What the shell asks of the view's display levels and tool modes. GUI thread only.

#include "document/DisplayMode.h"

namespace Ostrel {

class CViewModes
{
public:
    virtual ~CViewModes() = default;
    // Logs the level, brings its ribbon category to the front, falls back to the default tool
    // where needed and repaints.
    virtual void SetDisplayMode(const CDisplayMode& mode) = 0;
    virtual const CDisplayMode& GetDisplayMode() const = 0;
    // Ignored while an algorithm runs when respectRunningAlgorithm is true.
    virtual void SetToolMode(int mode, bool respectRunningAlgorithm) = 0;
    // Tells every tool-change listener of the view, the document among them.
    virtual void NotifyToolChanged(int oldMode, int newMode) = 0;
};

} // namespace Ostrel
