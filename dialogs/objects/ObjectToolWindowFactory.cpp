// CObjectToolWindowFactory: one case per tool window kind.

#include "dialogs/objects/ObjectToolWindowFactory.h"

#include "dialogs/objects/KeyboardLayoutStore.h"
#include "dialogs/objects/ReadingOrderWindow.h"
#include "dialogs/objects/RegionsWindow.h"
#include "dialogs/objects/TextContentWindow.h"
#include "dialogs/objects/ToolWindow.h"

namespace Ostrel {

bool CObjectToolWindowFactory::CanCreate(ToolWindowKind kind) const
{
    switch (kind) {
    case ToolWindowKind::ReadingOrder:
        return true;
    case ToolWindowKind::Regions:
        return true;
    case ToolWindowKind::Properties:
    case ToolWindowKind::MetaData:
    case ToolWindowKind::Settings:
        return false;
    case ToolWindowKind::Text:
        return true;
    }
    return false;
}

CToolWindow* CObjectToolWindowFactory::Create(ToolWindowKind kind, QWidget* parent,
                                              CObjectDialogHost& host)
{
    switch (kind) {
    case ToolWindowKind::ReadingOrder:
        return new CReadingOrderWindow(parent, m_Editor);
    case ToolWindowKind::Regions:
        return new CRegionsWindow(parent, m_Editor, host, CKeyboardLayoutStore::GetInstance());
    case ToolWindowKind::Properties:
    case ToolWindowKind::MetaData:
    case ToolWindowKind::Settings:
        return nullptr;
    case ToolWindowKind::Text:
        return new CTextContentWindow(m_Editor, host, parent);
    }
    return nullptr;
}

} // namespace Ostrel
