#pragma once
// CRegionsDialog: the regions window as the shell sees it.

#include "dialogs/objects/ToolWindow.h"

namespace Ostrel {

class CQuilloraDoc;

class CRegionsDialog : public CToolWindow
{
public:
    // 0 the region tree, 1 the text search.
    virtual void SelectTab(int tab) = 0;
    // Refills the window for the document (borrowed, may be null).
    virtual void Init(CQuilloraDoc* document) = 0;
    // The next Init refills the tree even for the same document.
    virtual void MarkForRebuild() = 0;
};

} // namespace Ostrel
