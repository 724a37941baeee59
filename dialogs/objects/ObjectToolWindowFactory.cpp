// CObjectToolWindowFactory: one case per tool window kind.

#include "dialogs/objects/ObjectToolWindowFactory.h"

#include "dialogs/objects/ToolWindow.h"

namespace Ostrel {

bool CObjectToolWindowFactory::CanCreate(ToolWindowKind kind) const
{
    switch (kind) {
    case ToolWindowKind::Properties:
    case ToolWindowKind::MetaData:
    case ToolWindowKind::ReadingOrder:
    case ToolWindowKind::Regions:
    case ToolWindowKind::Settings:
    case ToolWindowKind::Text:
        return false;
    }
    return false;
}

CToolWindow* CObjectToolWindowFactory::Create(ToolWindowKind kind, QWidget* parent,
                                              CObjectDialogHost& host)
{
    (void)parent;
    (void)host;
    (void)m_Editor;
    switch (kind) {
    case ToolWindowKind::Properties:
    case ToolWindowKind::MetaData:
    case ToolWindowKind::ReadingOrder:
    case ToolWindowKind::Regions:
    case ToolWindowKind::Settings:
    case ToolWindowKind::Text:
        return nullptr;
    }
    return nullptr;
}

} // namespace Ostrel
