#pragma once
// The window list of the "Switch Windows" drop-down: below the menu's own items, one item per
// window of the document area (numbered, the active one checked) that brings it to the front,
// and "Windows..." to manage them all. Nine windows at most are listed, the active one always.
// Made anew each time the menu opens.

class QAction;
class QMdiArea;
class QMenu;

namespace Ostrel {

// Replaces the list items of the menu by those of the area's windows now; windowsCommand: the
// command of the window-list dialog.
void FillWindowListMenu(QMenu& menu, QMdiArea& area, QAction* windowsCommand);

} // namespace Ostrel
