#pragma once
// CObjectToolWindowFactory: the program's modeless tool windows (properties, meta data, reading
// order and layers, regions, settings, text), one case per kind. A kind without its window here
// cannot be made, and the frame keeps its commands disabled.

#include "dialogs/objects/ToolWindowFactory.h"

namespace Ostrel {

class CEditorHost;

class CObjectToolWindowFactory : public CToolWindowFactory
{
public:
    // The host (the main frame) outlives the factory and every window it makes.
    explicit CObjectToolWindowFactory(CEditorHost& editor) : m_Editor(editor) {}

    bool CanCreate(ToolWindowKind kind) const override;
    CToolWindow* Create(ToolWindowKind kind, QWidget* parent, CObjectDialogHost& host) override;

private:
    // Tells the user once which keyboard layout files the store could not read, and why.
    void ReportUnreadableLayouts();

    CEditorHost& m_Editor;
};

} // namespace Ostrel
