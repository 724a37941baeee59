#pragma once
// CRibbonWithoutMinimize: the editor's ribbon: the "File" application button and menu, the quick
// access toolbar, "About" on the tab row and the seven categories with their panels. The ribbon
// and the active view keep each other in step: a tab the user picks sets the view's display
// level, and a level set elsewhere brings its tab to the front.

#include "platform/gui/RibbonBar.h"

#include <functional>

namespace Ostrel {

class CCommands;
class CDisplayMode;
class CQuilloraView;

class CRibbonWithoutMinimize : public CRibbonBar
{
    Q_OBJECT
public:
    // activeView: the view of the active document window, or null.
    CRibbonWithoutMinimize(const CCommands& commands, std::function<CQuilloraView*()> activeView,
                           QWidget* parent = nullptr);

    // Builds the application menu, the toolbar, the tab-row button and the categories.
    void Build();

    // Runs when a category became active: sets the active view's display level by the
    // category, unless the program itself switched the category.
    void OnCategoryChanged();

    // The "Switch Windows" drop-down's menu, once built.
    QMenu* GetWindowListMenu() const { return m_WindowListMenu; }

    // Whether the program is switching the category right now.
    bool IsSwitching() const { return m_Switching; }
    void SetSwitching(bool switching) { m_Switching = switching; }

private:
    void BuildApplicationMenu();
    void BuildCategories();

    const CCommands& m_Commands;
    std::function<CQuilloraView*()> m_ActiveView;
    bool m_Switching = false;
    QMenu* m_WindowListMenu = nullptr;
};

// Brings the category of the display level to the front (none when it already is).
void ActivateRibbonCategoryForDisplayMode(const CDisplayMode& mode, CRibbonWithoutMinimize* ribbon);

} // namespace Ostrel
