#pragma once
// CToolWindow: what the main frame needs of each of its modeless tool windows: the window to
// place and show, its title, and the close step run when the frame closes.

class QWidget;

namespace Ostrel {

class CToolWindow
{
public:
    virtual ~CToolWindow() = default;
    virtual QWidget* GetWindow() = 0;
    // Asks to apply pending edits where the window has any; false when the user cancels.
    virtual bool CloseStep() = 0;
    // Shows the name of the document it follows again, which a Save As changes.
    virtual void UpdateTitle() = 0;
};

} // namespace Ostrel
