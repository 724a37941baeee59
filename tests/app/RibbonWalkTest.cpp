// The ribbon of the program: every button is a command of the table with an icon and mirrors its
// action's state; the panels fit the window at every width down to the frame's minimum, collapsing
// into drop-down buttons and never scrolling.

#include "DocumentFixture.h"
#include "support/Screens.h"

#include "app/CommandTable.h"
#include "app/RibbonWithoutMinimize.h"
#include "platform/gui/RibbonCategory.h"
#include "platform/gui/RibbonPanel.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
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
            if (!qobject_cast<QCheckBox*>(button))
                EXPECT_FALSE(button->icon().isNull()) << id;
            EXPECT_EQ(button->isEnabled(), command->isEnabled()) << id;
            if (command->isCheckable())
                EXPECT_EQ(button->isChecked(), command->isChecked()) << id;
        }
    }
    EXPECT_GT(buttons, 100);
    // Every command the table has an icon for finds it in the installed theme.
    for (const Ostrel::CCommandInfo& info : Ostrel::GetCommandTable())
        if (const char* name = Ostrel::GetCommandIconName(info.id))
            EXPECT_TRUE(QIcon::hasThemeIcon(QLatin1String(name))) << info.id << " " << name;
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
    ASSERT_NE(OpenPage(QStringLiteral("fit"), 200, 100), nullptr);
    Ostrel::CRibbonWithoutMinimize* ribbon = m_Frame->GetRibbon();
    EXPECT_TRUE(ribbon->findChildren<QAbstractScrollArea*>().isEmpty());
    for (int width : {1600, 1000, 640}) {
        Window()->resize(width, 700);
        for (int i = 0; i < ribbon->GetCategoryCount(); ++i) {
            ribbon->SetActiveCategory(i);
            QApplication::processEvents();
            Ostrel::CRibbonCategory* category = ribbon->GetCategory(i);
            int collapsed = 0;
            int right = 0;
            for (Ostrel::CRibbonPanel* panel : category->GetPanels()) {
                collapsed += panel->GetSize() == Ostrel::CRibbonPanel::Size::Collapsed;
                right = std::max(right, panel->geometry().right());
            }
            const QString name = category->GetName();
            // Every panel stands inside the window.
            EXPECT_LE(right, category->width()) << width << " " << name.toStdString();
            if (width >= 1000)
                EXPECT_EQ(collapsed, 0) << width << " " << name.toStdString();
            TestSupport::SaveGrab(Window(), QStringLiteral("ribbon_%1_%2")
                                                .arg(width)
                                                .arg(name.section(QLatin1Char(' '), 0, 0)));
        }
    }
    // A collapsed panel opens its elements below its button.
    Ostrel::CRibbonCategory* regions = ribbon->GetCategory(3);
    ribbon->SetActiveCategory(3);
    QApplication::processEvents();
    Ostrel::CRibbonPanel* last = regions->GetPanels().back();
    ASSERT_EQ(last->GetSize(), Ostrel::CRibbonPanel::Size::Collapsed);
    QTest::mouseClick(last->GetCollapsedButton(), Qt::LeftButton);
    EXPECT_TRUE(last->GetPopup()->isVisible());
    EXPECT_FALSE(last->GetPopup()->findChildren<QAbstractButton*>().isEmpty());
    last->GetPopup()->hide();
}
