#pragma once
// CSettingsDialog: the settings window as the shell sees it; its reset button calls
// CMainFrame::ResetSettings.

#include "dialogs/objects/ToolWindow.h"

namespace Ostrel {

class CSettingsDialog : public CToolWindow
{
public:
    // Shows the user settings again.
    virtual void Refresh() = 0;
};

} // namespace Ostrel
