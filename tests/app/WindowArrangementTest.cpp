// Window > Tile and Cascade with the welcome window open among the document windows.

#include "app/Commands.h"

#include "MainWindowFixture.h"
#include "support/Screens.h"

#include <QAction>
#include <QMdiSubWindow>

using namespace Ostrel;

using WindowArrangement = MainWindowFixture;

TEST_F(WindowArrangement, TheMainWindowAndTheWelcomeWindowKeepTheirSizes)
{
    Start();
    // Large enough that a cascaded window would be wider than the welcome window.
    Window()->resize(1500, 950);
    for (const char* title : {"a.xml", "b.xml", "c.xml"})
        AddDocumentWindow(CDisplayMode::REGIONS, QString::fromLatin1(title));
    m_Frame->OpenWelcomeWindow();
    QMdiArea* area = m_Frame->GetMdiArea();
    QMdiSubWindow* welcome = area->findChild<QMdiSubWindow*>(QStringLiteral("welcomeWindow"));
    ASSERT_NE(welcome, nullptr);
    const QSize welcomeSize = welcome->size();
    const QSize mainSize = Window()->size();
    for (int id : {57651, 57650}) {
        SCOPED_TRACE(id);
        area->setActiveSubWindow(area->subWindowList().front());
        m_Frame->UpdateCommands();
        QAction* command = m_Frame->GetCommands()->Get(id);
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
        QApplication::processEvents();
        EXPECT_EQ(Window()->size(), mainSize);
        EXPECT_EQ(welcome->size(), welcomeSize);
        for (QMdiSubWindow* window : area->subWindowList()) {
            if (window != welcome) {
                EXPECT_TRUE(area->viewport()->rect().contains(window->geometry()))
                    << window->windowTitle().toStdString();
            }
        }
        TestSupport::SaveGrab(Window(), id == 57651 ? QStringLiteral("WindowArrangement_Tiled")
                                                    : QStringLiteral("WindowArrangement_Cascaded"));
    }
    // The frame is freed after its close, as at the end of the program.
    Window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
