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

// Tile with the welcome window opened after the documents, in front of all but the active one:
// at 1024 x 700 and larger, the welcome window keeps its size and covers no document's tile, also
// once another document is activated.
TEST_F(WindowArrangement, TileLeavesNoDocumentCoveredByTheWelcomeWindow)
{
    Start();
    for (const char* title : {"a.xml", "b.xml", "c.xml"})
        AddDocumentWindow(CDisplayMode::REGIONS, QString::fromLatin1(title));
    QMdiArea* area = m_Frame->GetMdiArea();
    const auto uncovered = [area](QMdiSubWindow* welcome) {
        const QList<QMdiSubWindow*> stacked = area->subWindowList(QMdiArea::StackingOrder);
        for (qsizetype i = 0; i < stacked.size(); ++i) {
            if (stacked[i] == welcome)
                continue;
            EXPECT_TRUE(area->viewport()->rect().contains(stacked[i]->geometry()));
            for (qsizetype above = i + 1; above < stacked.size(); ++above)
                EXPECT_FALSE(stacked[above]->geometry().intersects(stacked[i]->geometry()))
                    << stacked[above]->windowTitle().toStdString() << " over "
                    << stacked[i]->windowTitle().toStdString();
        }
    };
    for (const QSize size : {QSize(1024, 700), QSize(1500, 950)}) {
        SCOPED_TRACE(size.width());
        Window()->resize(size);
        QApplication::processEvents();
        m_Frame->OpenWelcomeWindow();
        auto* welcome = area->findChild<QMdiSubWindow*>(QStringLiteral("welcomeWindow"));
        ASSERT_NE(welcome, nullptr);
        const QSize welcomeSize = welcome->size();
        QMdiSubWindow* active = area->subWindowList().front();
        area->setActiveSubWindow(active);
        m_Frame->UpdateCommands();
        QAction* tile = m_Frame->GetCommands()->Get(57651);
        ASSERT_TRUE(tile->isEnabled());
        tile->trigger();
        QApplication::processEvents();
        EXPECT_EQ(welcome->size(), welcomeSize);
        EXPECT_EQ(area->activeSubWindow(), active);
        {
            SCOPED_TRACE("after the tiling");
            uncovered(welcome);
        }
        TestSupport::SaveGrab(
            Window(), QStringLiteral("WindowArrangement_TiledWithWelcome_%1").arg(size.width()));
        area->setActiveSubWindow(area->subWindowList().at(2));
        QApplication::processEvents();
        {
            SCOPED_TRACE("after another document was activated");
            uncovered(welcome);
        }
        welcome->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Closing the active document hands the activation to the document window in front of the
// others, not to the window created after the closed one: the welcome window, lowered behind the
// tiles, stays there and the tool windows follow a document that is open.
TEST_F(WindowArrangement, ClosingADocumentActivatesTheDocumentInFront)
{
    Start();
    Window()->resize(1500, 950);
    m_Frame->OpenWelcomeWindow();
    for (const char* title : {"a.xml", "b.xml", "c.xml"})
        AddDocumentWindow(CDisplayMode::REGIONS, QString::fromLatin1(title));
    QMdiArea* area = m_Frame->GetMdiArea();
    auto* welcome = area->findChild<QMdiSubWindow*>(QStringLiteral("welcomeWindow"));
    ASSERT_NE(welcome, nullptr);
    const QList<QMdiSubWindow*> created = area->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(created.size(), 4);
    m_Frame->GetCommands()->Get(57651)->trigger();
    QApplication::processEvents();
    // b in front of a, then c, the last created, active and closed.
    area->setActiveSubWindow(created[2]);
    area->setActiveSubWindow(created[3]);
    QApplication::processEvents();
    created[3]->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), created[2]);
    const QList<QMdiSubWindow*> stacked = area->subWindowList(QMdiArea::StackingOrder);
    EXPECT_EQ(stacked.front(), welcome);
    Window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
