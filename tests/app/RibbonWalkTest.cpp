// The ribbon of the program: every button is a command of the table with an icon and mirrors its
// action's state; the panels fit the window at every width down to the frame's minimum, collapsing
// into drop-down buttons, never clipping a button or a caption and never scrolling.

#include "DocumentFixture.h"
#include "support/Screens.h"

#include "app/CommandTable.h"
#include "app/RibbonWithoutMinimize.h"
#include "platform/gui/RibbonCategory.h"
#include "platform/gui/RibbonPanel.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QLabel>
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
    ASSERT_NE(OpenPage(QStringLiteral("fit"), 200, 100), nullptr);
    Ostrel::CRibbonWithoutMinimize* ribbon = m_Frame->GetRibbon();
    EXPECT_TRUE(ribbon->findChildren<QAbstractScrollArea*>().isEmpty());
    for (int width : {1600, 1000, 640}) {
        Window()->resize(width, 700);
        for (int i = 0; i < ribbon->GetCategoryCount(); ++i) {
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
                // Panels collapse from the right: none stands open after a collapsed one.
                if (panel->IsCollapsed())
                    ++collapsed;
                else
                    EXPECT_EQ(collapsed, 0) << at;
                EXPECT_LE(panel->geometry().right(), category->width()) << at;
                ExpectNothingClipped(panel, at);
            }
            if (width >= 1000) {
                EXPECT_EQ(collapsed, 0) << where;
            }
            TestSupport::SaveGrab(Window(),
                                  QStringLiteral("ribbon_%1_%2")
                                      .arg(width)
                                      .arg(category->GetName().section(QLatin1Char(' '), 0, 0)));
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
