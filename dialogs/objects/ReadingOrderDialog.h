#pragma once
// CReadingOrderDialog: the reading order and layers window as the shell sees it.

#include "dialogs/objects/ToolWindow.h"

namespace Ostrel {

class CQuilloraDoc;

class CReadingOrderDialog : public CToolWindow
{
public:
    // Shows that tab (true: reading order, false: layers) for the document (borrowed, may be
    // null) and refills its tree.
    virtual void Init(CQuilloraDoc* document, bool readingOrderTab) = 0;
    // The next Init rebuilds fully.
    virtual void MarkForRebuild() = 0;
    virtual bool IsReadingOrderTabShown() const = 0;
    // Appends the view's selected regions to the reading order (the caller holds the document
    // lock).
    virtual void AddSelectedRegions() = 0;
};

} // namespace Ostrel
