// The window list of "Switch Windows": nine windows at most, in the order they were made, the
// active one checked and always among them.

#include "app/WindowListMenu.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <gtest/gtest.h>

// Opens a number of windows in a fresh MDI area, activates one, fills a menu from the area and
// compares the items, joined into one string, with the expected list.
TEST(WindowListMenu, TheActiveWindowIsListedAmongAtMostNine)
{
    const struct
    {
        int windows;
        int active; // index in creation order
        // A plus marks the checked item. With 11 windows and window 10 active, w10 takes the ninth
        // place from w8 and is numbered 9; with window 8 active the first nine already include it.
        const char* expected;
    } cases[] = {
        {3, 1, "&1 w0|&2 w1+|&3 w2|&Windows..."},
        {11, 4, "&1 w0|&2 w1|&3 w2|&4 w3|&5 w4+|&6 w5|&7 w6|&8 w7|&9 w8|&Windows..."},
        {11, 8, "&1 w0|&2 w1|&3 w2|&4 w3|&5 w4|&6 w5|&7 w6|&8 w7|&9 w8+|&Windows..."},
        {11, 10, "&1 w0|&2 w1|&3 w2|&4 w3|&5 w4|&6 w5|&7 w6|&8 w7|&9 w10+|&Windows..."},
    };
    for (const auto& c : cases) {
        QMdiArea area;
        area.resize(400, 300);
        area.show();
        std::vector<QMdiSubWindow*> windows;
        for (int i = 0; i < c.windows; ++i) {
            QMdiSubWindow* window = area.addSubWindow(new QWidget);
            window->setWindowTitle(QStringLiteral("w%1").arg(i));
            window->show();
            windows.push_back(window);
        }
        area.setActiveSubWindow(windows[c.active]);
        QMenu menu;
        QAction windowsCommand(QStringLiteral("Windows..."));
        Ostrel::FillWindowListMenu(menu, area, &windowsCommand);
        QStringList items;
        // Separators are left out, so the expected strings hold only the window items and the
        // closing command.
        for (QAction* item : menu.actions())
            if (!item->isSeparator())
                items << item->text() + (item->isChecked() ? QStringLiteral("+") : QString());
        EXPECT_EQ(items.join(QLatin1Char('|')).toStdString(), c.expected)
            << c.windows << " windows, active " << c.active;
    }
}
