// CObjectToolWindowFactory: one case per tool window kind.

#include "dialogs/objects/ObjectToolWindowFactory.h"

#include "dialogs/objects/KeyboardLayoutStore.h"
#include "dialogs/objects/MetaDataPropertiesDialog.h"
#include "dialogs/objects/ReadingOrderWindow.h"
#include "dialogs/objects/RegionPropertiesDialog.h"
#include "dialogs/objects/RegionsWindow.h"
#include "dialogs/objects/TextContentWindow.h"
#include "dialogs/objects/ToolWindow.h"
#include "dialogs/objects/UserSettingsDialog.h"
#include "document/EditorHost.h"
#include "platform/gui/PromptService.h"

namespace Ostrel {

// Must agree with Create: a kind answered with true here needs a case there, or the caller gets
// null for a window it was promised. The switch has no default, so compilers that check enum
// switches can point out a newly added kind; a value outside the list gives false.
bool CObjectToolWindowFactory::CanCreate(ToolWindowKind kind) const
{
    switch (kind) {
    case ToolWindowKind::Properties:
    case ToolWindowKind::MetaData:
    case ToolWindowKind::ReadingOrder:
    case ToolWindowKind::Regions:
    case ToolWindowKind::Settings:
    case ToolWindowKind::Text:
        return true;
    }
    return false;
}

// Makes a new window on each call and keeps no pointer to it, so limiting a kind to one window is
// up to the caller.
CToolWindow* CObjectToolWindowFactory::Create(ToolWindowKind kind, QWidget* parent,
                                              CObjectDialogHost& host)
{
    switch (kind) {
    case ToolWindowKind::Properties:
        return new CRegionPropertiesDialog(m_Editor, host, parent);
    case ToolWindowKind::MetaData:
        return new CMetaDataPropertiesDialog(m_Editor, host, parent);
    case ToolWindowKind::ReadingOrder:
        return new CReadingOrderWindow(parent, m_Editor);
    case ToolWindowKind::Regions: {
        auto* window =
            new CRegionsWindow(parent, m_Editor, host, CKeyboardLayoutStore::GetInstance());
        // Asked for after the constructor has run, so problems met while the store is first used
        // can be part of the report.
        ReportUnreadableLayouts();
        return window;
    }
    case ToolWindowKind::Settings:
        return new CUserSettingsDialog(m_Editor, host, parent);
    case ToolWindowKind::Text: {
        auto* window = new CTextContentWindow(m_Editor, host, parent);
        ReportUnreadableLayouts();
        return window;
    }
    }
    return nullptr;
}

// Taking the report uses it up: if the regions window has shown it, opening the text window later
// does not repeat it. An empty report shows no message.
void CObjectToolWindowFactory::ReportUnreadableLayouts()
{
    const QString report = CKeyboardLayoutStore::GetInstance()->TakeLoadReport();
    if (!report.isEmpty())
        m_Editor.GetPrompts().ShowMessage(
            {QStringLiteral("Keyboard Layouts"), report, PromptButtons::Ok, PromptIcon::Warning});
}

} // namespace Ostrel
