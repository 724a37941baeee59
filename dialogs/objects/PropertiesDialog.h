#pragma once
// CPropertiesDialog: the region properties window and the meta data window as the shell sees
// them.

#include "dialogs/objects/ToolWindow.h"

namespace Ostrel {

class CQuilloraDoc;

class CPropertiesDialog : public CToolWindow
{
public:
    // Applies pending values (region properties as one undo step).
    virtual void Apply() = 0;
    // Whether the form holds values that are not applied.
    virtual bool HasChanges() = 0;
    // False when the user cancels.
    virtual bool QueryApply() = 0;
    // Shows the state of the document (borrowed, may be null).
    virtual void Refresh(CQuilloraDoc* document) = 0;
    // After a text change: refreshes the row of that attribute.
    virtual void RefreshParameterRow(int attributeId) = 0;
};

} // namespace Ostrel
