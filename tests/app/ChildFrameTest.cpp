#include "app/RibbonWithoutMinimize.h"

#include "MainWindowFixture.h"
#include "support/Screens.h"

#include <QMdiSubWindow>
#include <QTabBar>

using namespace Ostrel;

using ChildFrame = MainWindowFixture;

TEST_F(ChildFrame, ActivationBringsTheViewsCategoryToTheFront)
{
    Start();
    StandInView* lines = AddDocumentWindow(CDisplayMode::TEXTLINES, QStringLiteral("lines.xml"));
    EXPECT_EQ(m_Frame->GetRibbon()->GetActiveCategoryIndex(), 4);
    StandInView* bounds = AddDocumentWindow(CDisplayMode::PRINTSPACE, QStringLiteral("bounds.xml"));
    EXPECT_EQ(m_Frame->GetRibbon()->GetActiveCategoryIndex(), 2);
    TestSupport::SaveGrab(Window(), QStringLiteral("MainWindowWithDocuments"));
    // The program's own switch does not set the view's level back.
    EXPECT_TRUE(bounds->displayModesSet.empty());

    // The list is in creation order, so its front is the text line window; the category has to go
    // from 2 back to 4.
    m_Frame->GetMdiArea()->setActiveSubWindow(m_Frame->GetMdiArea()->subWindowList().front());
    EXPECT_EQ(m_Frame->GetActiveView(), lines);
    EXPECT_EQ(m_Frame->GetRibbon()->GetActiveCategoryIndex(), 4);
    EXPECT_TRUE(lines->displayModesSet.empty());
}

TEST_F(ChildFrame, ATabTheUserPicksSetsTheActiveViewsLevelExceptHome)
{
    Start();
    StandInView* view = AddDocumentWindow(CDisplayMode::DEFAULT, QStringLiteral("page.xml"));
    auto* tabs = Window()->findChild<QTabBar*>(QStringLiteral("categoryTabs"));
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    ASSERT_EQ(view->displayModesSet.size(), 1u);
    EXPECT_EQ(view->displayModesSet.back(), &CDisplayMode::REGIONS);
    // Tab 0 adds no entry, so the count stays 1 and the view keeps the regions level from tab 3.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(view->displayModesSet.size(), 1u);
    EXPECT_EQ(&view->GetDisplayMode(), &CDisplayMode::REGIONS);
}

TEST_F(ChildFrame, AResizeReachesTheViewsMargins)
{
    Start();
    StandInView* view = AddDocumentWindow(CDisplayMode::DEFAULT, QStringLiteral("page.xml"));
    QMdiSubWindow* child = m_Frame->GetMdiArea()->currentSubWindow();
    child->resize(520, 330);
    // Calling back() on an empty container is undefined, so the test stops here if no margins were
    // recorded.
    ASSERT_FALSE(view->margins.empty());
    EXPECT_EQ(view->margins.back(), view->size());
}
