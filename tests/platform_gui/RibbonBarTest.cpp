/*
 * Exercises the ribbon through the events a user would cause and reads the effect from signals,
 * the active category and the widgets found in the window. The commands are QActions, and the
 * ribbon's elements stand for them: a change to the action shows on its element, and a click on
 * the element triggers the action. Elements are found by the command's object name with an ending
 * for their kind, such as _small, _check or _quickAccess. Ribbons, categories and commands are
 * made with new but have the window as parent, so the window on the stack deletes them when the
 * test ends.
 */
#include "platform/gui/RibbonBar.h"
#include "platform/gui/RibbonCategory.h"
#include "platform/gui/RibbonPanel.h"
#include "support/Screens.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace Ostrel;

namespace {

// A command of the window, named as the ribbon names its elements after it.
QAction* Command(QWidget& window, const QString& text, const QString& name)
{
    // The window owns the command. The name is set before the command reaches the ribbon, so that
    // the names of its elements can be formed from it.
    auto* command = new QAction(text, &window);
    command->setObjectName(name);
    return command;
}

} // namespace

TEST(RibbonBar, KeyTipsBecomeMnemonics)
{
    // The first letter that matches, whatever its case, gets the mark: 's' marks the S of Save,
    // not the one in Close. An ampersand already in the text is doubled so that it shows as a
    // character. A letter the text lacks is added in capitals at the end, as in "Zoom (&Q)".
    const struct
    {
        const char* text;
        char keyTip;
        const char* expected;
    } cases[] = {
        {"Home", 'H', "&Home"},     {"Text Lines (F7)", 'L', "Text &Lines (F7)"},
        {"File", 'f', "&File"},     {"Save & Close", 's', "&Save && Close"},
        {"Zoom", 'q', "Zoom (&Q)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRibbonBar::WithMnemonic(QString::fromLatin1(c.text), QLatin1Char(c.keyTip)),
                  QString::fromLatin1(c.expected))
            << c.text;
}

TEST(RibbonBar, AltWithAKeyTipActivatesItsCategory)
{
    QWidget window;
    auto* ribbon = new CRibbonBar(&window);
    ribbon->AddCategory(QStringLiteral("Home"), QLatin1Char('H'));
    ribbon->AddCategory(QStringLiteral("Words (F8)"), QLatin1Char('W'));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Qt runs a shortcut only in the active window, so without this the key press could go
    // unanswered.
    QApplication::setActiveWindow(&window);
    // The spy starts after both categories are added, so it counts only what the key press causes.
    QSignalSpy activated(ribbon, &CRibbonBar::CategoryActivated);
    QTest::keyClick(&window, Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(ribbon->GetActiveCategoryIndex(), 1);
    ASSERT_EQ(activated.count(), 1);
    // The signal carries the index of the category, counted from 0, so the second one added is 1.
    EXPECT_EQ(activated.front().front().toInt(), 1);
}

TEST(RibbonBar, RightClickMenuHasTwoItemsAndMovesTheQuickAccessToolbar)
{
    QWidget window;
    auto* ribbon = new CRibbonBar(&window);
    ribbon->AddCategory(QStringLiteral("Home"), QLatin1Char('H'));
    window.resize(400, 160);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The flag is the toolbar's place before the click. In the first round it is above, the menu
    // offers to move it below, and choosing that prepares the second round, which moves it back.
    for (const bool below : {false, true}) {
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                ribbon->mapToGlobal(QPoint(5, 5)));
        // The event is handled before sendEvent returns, and the menu must then be up without
        // waiting for a choice, or the test could not go on to examine it.
        QApplication::sendEvent(ribbon, &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0]->text(), QStringLiteral("Customize Quick Access Toolbar..."));
        EXPECT_EQ(items[1]->text(),
                  below ? QStringLiteral("Show Quick Access Toolbar Above the Ribbon")
                        : QStringLiteral("Show Quick Access Toolbar Below the Ribbon"));
        // Triggering the action from code does not close the menu, so it is closed by hand; left
        // open, it would still be the active popup in the next round.
        items[1]->trigger();
        menu->close();
        EXPECT_EQ(ribbon->IsQuickAccessToolbarBelow(), !below);
    }
}

TEST(RibbonBar, TheCustomisationDialogChoosesTheToolbarsCommands)
{
    QWidget window;
    auto* ribbon = new CRibbonBar(&window);
    QAction* newCommand = Command(window, QStringLiteral("New"), QStringLiteral("command_57600"));
    QAction* openCommand = Command(window, QStringLiteral("Open"), QStringLiteral("command_57601"));
    // Candidates are what the dialog offers, commands are what the toolbar holds. Both lists are
    // the same here, so the dialog has two entries and unchecking one leaves the other on the
    // toolbar.
    ribbon->SetQuickAccessCandidates({newCommand, openCommand});
    ribbon->SetQuickAccessCommands({newCommand, openCommand});
    window.show();

    // The call returns while the dialog is open, and the dialog is a descendant of the window,
    // which is how it is found.
    ribbon->CustomizeQuickAccessToolbar();
    auto* dialog = window.findChild<QDialog*>(QStringLiteral("QuickAccessToolbarDialog"));
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("commands"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    list->item(0)->setCheckState(Qt::Unchecked);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("button_1")), Qt::LeftButton);
    EXPECT_EQ(ribbon->GetQuickAccessCommands(), QList<QAction*>({openCommand}));
    // findChild finds hidden widgets too, so hiding the removed command's button would not be
    // enough: right after the click, no button of that name may be left under the window.
    EXPECT_EQ(window.findChild<QToolButton*>(QStringLiteral("command_57600_quickAccess")), nullptr);
    EXPECT_NE(window.findChild<QToolButton*>(QStringLiteral("command_57601_quickAccess")), nullptr);
}

TEST(RibbonPanel, ElementsFollowTheirCommandAndTriggerIt)
{
    QWidget window;
    auto* category = new CRibbonCategory(QStringLiteral("Home"), &window);
    CRibbonPanel* panel = category->AddPanel(QStringLiteral("Edit"));
    QAction* undo = Command(window, QStringLiteral("Undo"), QStringLiteral("command_57643"));
    panel->AddSmallButton(undo, QStringLiteral("Undo step"));
    auto* button = window.findChild<QToolButton*>(QStringLiteral("command_57643_small"));
    ASSERT_NE(button, nullptr);
    // The element shows the label given to the panel, not the command's own text "Undo".
    EXPECT_EQ(button->text(), QStringLiteral("Undo step"));
    QSignalSpy triggered(undo, &QAction::triggered);
    // The command is switched off and on again before the click, since a disabled button ignores
    // the mouse and the count below would stay at 0.
    undo->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    undo->setEnabled(true);
    window.show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
}

// A command chosen in a collapsed panel's popup runs and closes the popup, whether a button, a
// check box or a drop-down's item; a popup left open takes the next click anywhere for its own.
TEST(RibbonPanel, ACommandChosenInTheCollapsedPanelClosesItsPopup)
{
    QWidget window;
    auto* category = new CRibbonCategory(QStringLiteral("Regions"), &window);
    CRibbonPanel* panel = category->AddPanel(QStringLiteral("Structure"));
    QAction* layers = Command(window, QStringLiteral("Layers"), QStringLiteral("command_1"));
    QAction* highlight =
        Command(window, QStringLiteral("Highlight Children"), QStringLiteral("command_2"));
    // The command is made checkable before the check box is built on it.
    highlight->setCheckable(true);
    QAction* order = Command(window, QStringLiteral("Reading Order"), QStringLiteral("command_3"));
    panel->AddSmallButton(layers, QStringLiteral("Layers"));
    panel->AddCheckBox(highlight, QStringLiteral("Highlight Children"));
    QMenu* menu = panel->AddDropDown(QStringLiteral("More"), QIcon(), false);
    // The spy below watches the command itself, so triggering the returned menu item has to reach
    // the command.
    QAction* item = CRibbonPanel::AddMenuItem(menu, order, QStringLiteral("Reading Order"));
    // Once collapsed, the panel shows a single button that opens a popup, and the elements are
    // looked up inside that popup.
    panel->SetSize(CRibbonPanel::Size::Collapsed);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The spies and the actions in the next array share their order: entry i of one is checked
    // against entry i of the other.
    QSignalSpy chosen[] = {QSignalSpy(layers, &QAction::triggered),
                           QSignalSpy(highlight, &QAction::triggered),
                           QSignalSpy(order, &QAction::triggered)};
    // The elements are looked up only when an entry runs, with the popup already open. The third
    // entry triggers the item directly, without opening the drop-down's menu.
    const std::function<void()> choose[] = {
        [&] {
            QTest::mouseClick(
                panel->GetPopup()->findChild<QToolButton*>(QStringLiteral("command_1_small")),
                Qt::LeftButton);
        },
        [&] {
            QTest::mouseClick(
                panel->GetPopup()->findChild<QCheckBox*>(QStringLiteral("command_2_check")),
                Qt::LeftButton);
        },
        [&] { item->trigger(); },
    };
    // Each round opens the popup afresh, which relies on the round before having closed it.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QTest::mouseClick(panel->GetCollapsedButton(), Qt::LeftButton);
        // A fatal check, as choosing from a popup that never opened would prove nothing about
        // closing it.
        ASSERT_TRUE(panel->GetPopup()->isVisible());
        EXPECT_EQ(panel->GetPopup()->windowTitle(), QStringLiteral("Structure"));
        if (i == 0)
            TestSupport::SaveGrab(panel->GetPopup(), QStringLiteral("ribbon_collapsed_popup"));
        choose[i]();
        EXPECT_EQ(chosen[i].count(), 1);
        EXPECT_FALSE(panel->GetPopup()->isVisible());
    }
}
