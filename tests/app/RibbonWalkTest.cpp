// The ribbon of the program: every button is a command of the table with an icon and mirrors its
// action's state; the panels fit the window at every width down to the frame's minimum, collapsing
// into drop-down buttons, never clipping a button or a caption and never scrolling.

#include "DocumentFixture.h"
#include "support/Screens.h"

#include "app/CommandTable.h"
#include "app/RibbonWithoutMinimize.h"
#include "platform/gui/FontCache.h"
#include "platform/gui/RibbonCategory.h"
#include "platform/gui/RibbonPanel.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace {

class RibbonWalk : public DocumentFixture
{
protected:
    // The command id behind a ribbon element's name ("command_<id>_<kind>"), 0 for none.
    static int IdOf(const QObject* element)
    {
        const QString name = element->objectName();
        if (!name.startsWith(QLatin1String("command_")))
            return 0;
        return name.section(QLatin1Char('_'), 1, 1).toInt();
    }

    QAction* Command(int id) const { return m_Frame->GetCommands()->Get(id); }

    // Every visible button, check box and caption of the panel gets the width it asks for and
    // stands inside the panel.
    static void ExpectNothingClipped(const Ostrel::CRibbonPanel* panel, const std::string& at)
    {
        for (const QWidget* element : panel->findChildren<QWidget*>()) {
            if (!element->isVisible() || element->window() != panel->window()
                || !(qobject_cast<const QAbstractButton*>(element)
                     || qobject_cast<const QLabel*>(element)))
                continue;
            const std::string name = at + " " + element->objectName().toStdString();
            const QRect box(element->mapTo(panel, QPoint(0, 0)), element->size());
            EXPECT_TRUE(panel->rect().contains(box)) << name;
            // A fixed size (the corner launchers) is the size the element is drawn for.
            const int wanted = element->minimumWidth() == element->maximumWidth()
                                   ? element->minimumWidth()
                                   : element->sizeHint().width();
            EXPECT_GE(element->width(), wanted) << name;
        }
    }
};

} // namespace

TEST_F(RibbonWalk, EveryButtonIsATableCommandWithAnIconAndFollowsItsAction)
{
    StartApp();
    ASSERT_NE(OpenPage(QStringLiteral("walk"), 200, 100), nullptr);
    Ostrel::CRibbonWithoutMinimize* ribbon = m_Frame->GetRibbon();
    int buttons = 0;
    for (int i = 0; i < ribbon->GetCategoryCount(); ++i) {
        Ostrel::CRibbonCategory* category = ribbon->GetCategory(i);
        for (QAbstractButton* button : category->findChildren<QAbstractButton*>()) {
            const int id = IdOf(button);
            if (id == 0)
                continue; // drop-downs, collapsed panels, launchers without a name
            ++buttons;
            ASSERT_NE(Ostrel::FindCommand(id), nullptr) << id;
            QAction* command = Command(id);
            // The corner launchers only open their lists.
            if (button->objectName().endsWith(QLatin1String("launch")))
                continue;
            if (!qobject_cast<QCheckBox*>(button)) {
                EXPECT_FALSE(button->icon().isNull()) << id;
            }
            EXPECT_EQ(button->isEnabled(), command->isEnabled()) << id;
            if (command->isCheckable()) {
                EXPECT_EQ(button->isChecked(), command->isChecked()) << id;
            }
        }
    }
    EXPECT_GT(buttons, 100);
    // Every command the table has an icon for finds it in the installed theme.
    for (const Ostrel::CCommandInfo& info : Ostrel::GetCommandTable())
        if (const char* name = Ostrel::GetCommandIconName(info.id)) {
            EXPECT_TRUE(QIcon::hasThemeIcon(QLatin1String(name))) << info.id << " " << name;
        }
    // A state change reaches the buttons through the actions: the hand tool's check mark.
    auto* hand = ribbon->findChild<QToolButton*>(QStringLiteral("command_33330_large"));
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->isChecked());
    Command(33330)->trigger();
    EXPECT_TRUE(hand->isChecked());
}

TEST_F(RibbonWalk, PanelsFitEveryWidthWithoutScrolling)
{
    StartApp();
    // The type of the program's windows, as the program sets it: the widths depend on it.
    ASSERT_TRUE(Ostrel::CFontCache::IsPrivateFace(Ostrel::CUniString(Ostrel::CFontCache::UI_FACE)));
    const QFont before = QApplication::font();
    QFont programFont(QString::fromLatin1(Ostrel::CFontCache::UI_FACE));
    programFont.setPointSizeF(before.pointSizeF());
    QApplication::setFont(programFont);
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
    ASSERT_NE(OpenPage(QStringLiteral("fit"), 200, 100), nullptr);
    Ostrel::CRibbonWithoutMinimize* ribbon = m_Frame->GetRibbon();
    EXPECT_TRUE(ribbon->findChildren<QAbstractScrollArea*>().isEmpty());
    for (int width : {1600, 1000, 800, 640}) {
        Window()->resize(width, 700);
        for (int i = 0; i < ribbon->GetCategoryCount(); ++i) {
            int labelled = 0;
            int panels = 0;
            std::string unlabelled;
            ribbon->SetActiveCategory(i);
            // A fit after a layout request asks for one more layout pass.
            for (int pass = 0; pass < 3; ++pass)
                QApplication::processEvents();
            Ostrel::CRibbonCategory* category = ribbon->GetCategory(i);
            const std::string where =
                std::to_string(width) + " " + category->GetName().toStdString();
            int collapsed = 0;
            for (Ostrel::CRibbonPanel* panel : category->GetPanels()) {
                const std::string at = where + " " + panel->GetName().toStdString();
                ++panels;
                if (panel->IsCollapsed())
                    ++collapsed;
                // Open, its buttons show their labels; folded, its button shows its name and
                // opens the buttons with their labels.
                if (panel->GetSize() != Ostrel::CRibbonPanel::Size::IconsOnly
                    && panel->GetSize() != Ostrel::CRibbonPanel::Size::CollapsedToIcon)
                    ++labelled;
                else
                    unlabelled += " [" + at + "]";
                EXPECT_LE(panel->geometry().right(), category->width()) << at;
                ExpectNothingClipped(panel, at);
            }
            // No room is left that would have kept a panel open.
            if (collapsed > 0) {
                EXPECT_LT(category->width() - category->childrenRect().right(), 150) << where;
            }
            TestSupport::SaveGrab(Window(),
                                  QStringLiteral("ribbon_%1_%2")
                                      .arg(width)
                                      .arg(category->GetName().section(QLatin1Char(' '), 0, 0)));
            // Every label at full width; on every tab at least three quarters of them still at
            // 1000 pixels.
            if (width == 1600) {
                EXPECT_EQ(labelled, panels) << unlabelled;
            }
            if (width == 1000) {
                EXPECT_GE(labelled * 4, panels * 3) << unlabelled;
            }
        }
    }
    // A collapsed panel opens its elements below its button.
    Ostrel::CRibbonCategory* regions = ribbon->GetCategory(3);
    ribbon->SetActiveCategory(3);
    QApplication::processEvents();
    Ostrel::CRibbonPanel* last = regions->GetPanels().back();
    ASSERT_TRUE(last->IsCollapsed());
    QTest::mouseClick(last->GetCollapsedButton(), Qt::LeftButton);
    EXPECT_TRUE(last->GetPopup()->isVisible());
    EXPECT_FALSE(last->GetPopup()->findChildren<QAbstractButton*>().isEmpty());
    last->GetPopup()->hide();
}

// At the narrowest window every category tab is reached with the mouse: the tab row scrolls.
TEST_F(RibbonWalk, EveryTabIsReachedAtTheNarrowestWindow)
{
    StartApp();
    ASSERT_NE(OpenPage(QStringLiteral("tabs"), 200, 100), nullptr);
    Window()->resize(640, 700);
    QApplication::processEvents();
    Ostrel::CRibbonWithoutMinimize* ribbon = m_Frame->GetRibbon();
    auto* tabs = ribbon->findChild<QTabBar*>(QStringLiteral("categoryTabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_LE(tabs->mapTo(ribbon, QPoint(tabs->width(), 0)).x(), ribbon->width());
    QToolButton* forward = nullptr;
    for (QToolButton* button : tabs->findChildren<QToolButton*>())
        if (button->arrowType() == Qt::RightArrow)
            forward = button;
    for (int i = 0; i < tabs->count(); ++i) {
        // A tab under a scroll button or past the row's end is brought in by the scroll button.
        const auto reachable = [tabs, i] {
            const QPoint centre = tabs->tabRect(i).center();
            return tabs->rect().contains(centre) && !tabs->childAt(centre);
        };
        for (int click = 0; click < 20 && !reachable() && forward && forward->isVisible()
                            && forward->isEnabled();
             ++click)
            QTest::mouseClick(forward, Qt::LeftButton);
        ASSERT_TRUE(reachable()) << i;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        EXPECT_EQ(ribbon->GetActiveCategoryIndex(), i);
    }
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    TestSupport::SaveGrab(Window(), QStringLiteral("ribbon_640_tabs"));
}

// At the screen's right edge every pop-up of the ribbon opens on the screen's available part: the
// folded panels' pop-ups, the drop-downs and corner lists in them and in the open panels, the
// application menu and the right-click menu. A folded panel's pop-up ran off the screen's edge.
TEST_F(RibbonWalk, EveryPopUpOpensOnTheScreen)
{
    StartApp();
    ASSERT_NE(OpenPage(QStringLiteral("popups"), 200, 100), nullptr);
    const QRect available = Window()->screen()->availableGeometry();
    Window()->resize(640, 500);
    Window()->move(available.right() + 1 - Window()->frameGeometry().width(), available.top());
    QApplication::processEvents();
    Ostrel::CRibbonWithoutMinimize* ribbon = m_Frame->GetRibbon();
    int popups = 0;
    // Checks the pop-up that shows now and closes it.
    const auto check = [&](const std::string& what) {
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_NE(popup, nullptr) << what;
        if (!popup)
            return;
        ++popups;
        EXPECT_TRUE(available.contains(popup->frameGeometry()))
            << what << " at " << popup->frameGeometry().x() << "," << popup->frameGeometry().y()
            << " " << popup->width() << "x" << popup->height();
        popup->close();
    };
    // A drop-down's menu runs its own loop: it is checked from within.
    const auto checkMenus = [&](QWidget* holder, const std::string& where) {
        for (QToolButton* button : holder->findChildren<QToolButton*>())
            if (button->menu() && button->isVisible()) {
                const std::string what = where + " " + button->objectName().toStdString();
                // Ends with this scope, so that it never fires after a menu that did not open.
                QTimer inMenu;
                inMenu.setSingleShot(true);
                QObject::connect(&inMenu, &QTimer::timeout, [&check, &what] { check(what); });
                inMenu.start(0);
                button->showMenu();
                EXPECT_FALSE(inMenu.isActive()) << what;
            }
    };
    for (int i = 0; i < ribbon->GetCategoryCount(); ++i) {
        ribbon->SetActiveCategory(i);
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        for (Ostrel::CRibbonPanel* panel : ribbon->GetCategory(i)->GetPanels()) {
            const std::string where = ribbon->GetCategory(i)->GetName().toStdString() + " "
                                      + panel->GetName().toStdString();
            if (!panel->IsCollapsed()) {
                checkMenus(panel, where);
                continue;
            }
            QTest::mouseClick(panel->GetCollapsedButton(), Qt::LeftButton);
            ASSERT_TRUE(panel->GetPopup()->isVisible()) << where;
            if (panel->GetName() == QLatin1String("Window"))
                TestSupport::SaveGrab(panel->GetPopup(), QStringLiteral("ribbon_popup_window"));
            EXPECT_TRUE(available.contains(panel->GetPopup()->frameGeometry())) << where;
            ++popups;
            checkMenus(panel->GetPopup(), where);
            panel->GetPopup()->hide();
            checkMenus(panel, where); // the corner list stays with the folded panel
        }
    }
    QTest::mouseClick(ribbon->GetApplicationButton(), Qt::LeftButton);
    check("application menu");
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(ribbon->width() - 5, 5),
                            ribbon->mapToGlobal(QPoint(ribbon->width() - 5, 5)));
    QApplication::sendEvent(ribbon, &click);
    check("right-click menu");
    EXPECT_GT(popups, 20);
}
