/*
 * Rebuilds the tail of a menu from the sub-windows of a document area. Each item added here is
 * marked with a dynamic property, and the next call finds the old items by that mark, so the
 * menu's own items stay untouched. With no window open, the old items go and nothing is added, not
 * even the command.
 */
#include "app/WindowListMenu.h"

#include "platform/gui/CommandProxy.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace Ostrel {

namespace {

const char* const LIST_ITEM = "windowListItem";

// At most this many windows are listed by number; the rest are reached through "Windows...".
constexpr int NUMBERED = 9;

QAction* AddListItem(QMenu& menu, QAction* item)
{
    item->setProperty(LIST_ITEM, true);
    menu.addAction(item);
    return item;
}

} // namespace

void FillWindowListMenu(QMenu& menu, QMdiArea& area, QAction* windowsCommand)
{
    for (QAction* item : menu.actions())
        if (item->property(LIST_ITEM).toBool()) {
            menu.removeAction(item);
            // Removal takes effect at once, but deletion waits for the event loop, so an item
            // still delivering its signal is not destroyed under it.
            item->deleteLater();
        }
    QList<QMdiSubWindow*> windows = area.subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    // The active window is always listed: one past the numbered ones takes the last number.
    if (QMdiSubWindow* active = area.activeSubWindow();
        active && windows.indexOf(active) >= NUMBERED)
        windows[NUMBERED - 1] = active;
    // With twelve windows and the eleventh active, slot 8 now holds the eleventh and the ninth
    // goes unlisted.
    windows = windows.mid(0, NUMBERED);
    AddListItem(menu, new QAction(&menu))->setSeparator(true);
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        ++number;
        QString title = window->windowTitle();
        // A single ampersand would mark a shortcut letter; doubled, it shows as itself.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* item = new QAction(QStringLiteral("&%1 %2").arg(number).arg(title), &menu);
        item->setCheckable(true);
        item->setChecked(window == area.activeSubWindow());
        QObject::connect(item, &QAction::triggered, &area,
                         [area = &area, target = QPointer<QMdiSubWindow>(window)] {
                             if (target)
                                 area->setActiveSubWindow(target);
                         });
        AddListItem(menu, item);
    }
    if (windowsCommand)
        AddListItem(menu, MakeCommandProxy(windowsCommand, QStringLiteral("&Windows..."), &menu));
}

} // namespace Ostrel
