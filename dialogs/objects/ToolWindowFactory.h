#pragma once
// CToolWindowFactory: makes the main frame's modeless tool windows. A kind whose window is not
// built yet cannot be made, and its commands stay disabled.

class QWidget;

namespace Ostrel {

class CObjectDialogHost;
class CToolWindow;

enum class ToolWindowKind { Properties, MetaData, ReadingOrder, Regions, Settings, Text };

class CToolWindowFactory
{
public:
    virtual ~CToolWindowFactory() = default;
    virtual bool CanCreate(ToolWindowKind kind) const = 0;
    // A new, hidden tool window of the kind (of the interface the kind names: properties and
    // meta data a CPropertiesDialog, and so on), its window a child of parent, which owns it;
    // null when the kind cannot be made.
    virtual CToolWindow* Create(ToolWindowKind kind, QWidget* parent, CObjectDialogHost& host) = 0;
};

} // namespace Ostrel
