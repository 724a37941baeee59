// The commands that open the reading order and layers window and the regions window: each opens
// its window on its tab for the active document.

#include "app/CommandTable.h"
#include "dialogs/objects/ReadingOrderWindow.h"
#include "dialogs/objects/RegionsWindow.h"

#include "DocumentFixture.h"

#include <QTabBar>

using namespace Ostrel;

// Adds nothing to DocumentFixture; it gives these tests a suite name of their own.
class ObjectWindowCommands : public DocumentFixture
{
};

TEST_F(ObjectWindowCommands, EachCommandOpensItsWindowOnItsTab)
{
    StartApp();
    InstallToolWindows();
    WriteBiLevelImage(QStringLiteral("page.tif"), 200, 200);
    const QString page = WritePage(QStringLiteral("page.xml"), QStringLiteral("page.tif"), 200, 200,
                                   QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion>")
                                       .arg(Coords({{10, 10}, {90, 10}, {90, 90}, {10, 90}})));
    // The answer is queued before the document is opened, since the prompt comes up during that
    // call.
    m_Prompts.ExpectChoice(0);
    ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(page)));
    CDocumentView* view = ActiveView();
    ASSERT_TRUE(WaitReady(view));
    // Waits up to ten seconds for work on the document to end, so the commands do not meet it half
    // way.
    ASSERT_TRUE(
        QTest::qWaitFor([view] { return !view->GetDocument()->IsAlgorithmRunning(); }, 10000));
    // The window lists regions: the command goes to the regions level first.
    view->SetDisplayMode(CDisplayMode::TEXTLINES);
    m_Frame->UpdateCommands();

    m_Frame->GetCommands()->Get(32808)->trigger();
    // The addresses are compared, so the view must use the shared REGIONS object itself and not an
    // equal copy.
    EXPECT_EQ(&view->GetDisplayMode(), &CDisplayMode::REGIONS);
    auto* readingOrder = Window()->findChild<CReadingOrderWindow*>();
    ASSERT_NE(readingOrder, nullptr);
    EXPECT_TRUE(readingOrder->isVisible());
    EXPECT_FALSE(readingOrder->IsReadingOrderTabShown());
    EXPECT_EQ(readingOrder->GetLayerTree()->topLevelItem(0)->child(0)->child(0)->text(0),
              "Region r1");
    // The same window pointer is read again: the second command has to switch the tab of the
    // window already open.
    m_Frame->GetCommands()->Get(32806)->trigger();
    EXPECT_TRUE(readingOrder->IsReadingOrderTabShown());

    m_Frame->GetCommands()->Get(32807)->trigger();
    auto* regions = Window()->findChild<CRegionsWindow*>();
    ASSERT_NE(regions, nullptr);
    EXPECT_TRUE(regions->isVisible());
    // The region written to the page above must appear as the first child of the first top-level
    // item.
    EXPECT_EQ(regions->GetTree()->topLevelItem(0)->child(0)->text(0), "Text Region r1");
    regions->SelectTab(1);
    m_Frame->GetCommands()->Get(33320)->trigger();
    EXPECT_EQ(regions->findChild<QTabBar*>()->currentIndex(), 1);
}
