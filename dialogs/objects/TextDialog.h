#pragma once
// CTextDialog: the text window as the shell sees it.

#include "dialogs/objects/ToolWindow.h"

namespace Ostrel {

class CQuilloraDoc;

class CTextDialog : public CToolWindow
{
public:
    // Shows the text of the document (borrowed, may be null); force refills it even when the
    // document is the one shown. False when it could not.
    virtual bool Init(CQuilloraDoc* document, bool force) = 0;
    virtual void ApplyChanges() = 0;
    // Whether the text box holds changes that are not applied.
    virtual bool IsEdited() const = 0;
    // Asks to apply unapplied edits (Yes/No/Cancel); false when the user cancels.
    virtual bool QueryApplyChanges() = 0;
    // The same with Yes/No only when yesNoOnly is set (the regions window's question).
    virtual bool QueryApplyChanges(bool yesNoOnly) = 0;
    // The text box selects the UTF-16 units from start to end of the shown object's text (as the
    // model holds it, line breaks as CR LF), scrolls them into view and takes the focus as
    // FocusTextBox does (the regions window's search shows its match so).
    virtual void SelectText(int start, int end) = 0;
    // The window becomes active (the window manager brings it to the front), with the focus in
    // its text box.
    virtual void FocusTextBox() = 0;
    // The line of the text box that holds the start of the selection.
    virtual QString GetCurrentLineText() = 0;
};

} // namespace Ostrel
