#pragma once
// Test support: the icons a tool window shows are the installed theme's, not letter tiles, and
// different commands look different.

#include <QAction>
#include <QIcon>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

namespace TestSupport {

// A theme icon carries its name; a letter tile, painted by the project, has none.
inline void ExpectThemeIcon(const QIcon& icon, const std::string& what)
{
    EXPECT_FALSE(icon.name().isEmpty()) << what << " shows a letter tile";
    EXPECT_TRUE(QIcon::hasThemeIcon(icon.name())) << what << " " << icon.name().toStdString();
}

// Every button of the window's toolbars shows a theme icon, and buttons of different tool tips
// show different icons.
inline void ExpectToolBarThemeIcons(const QWidget& window)
{
    std::map<QString, QString> tipOfIcon;
    int buttons = 0;
    for (const QToolBar* bar : window.findChildren<QToolBar*>())
        for (const QAction* action : bar->actions()) {
            if (action->isSeparator())
                continue;
            ++buttons;
            const std::string what = action->toolTip().toStdString();
            ExpectThemeIcon(action->icon(), what);
            const auto [known, added] = tipOfIcon.emplace(action->icon().name(), action->toolTip());
            if (!added) {
                EXPECT_EQ(known->second, action->toolTip()) << "same icon as " << what;
            }
        }
    EXPECT_GT(buttons, 0);
}

// Every item of the tree shows a theme icon.
inline void ExpectTreeThemeIcons(QTreeWidget* tree)
{
    int items = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++items)
        ExpectThemeIcon((*it)->icon(0), (*it)->text(0).toStdString());
    EXPECT_GT(items, 0);
}

} // namespace TestSupport
