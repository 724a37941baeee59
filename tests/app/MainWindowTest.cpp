/*
 * Drives a shown main frame window the way a user would, with keys, clicks and triggered commands,
 * and checks its ribbon, menus, commands, focus, placement and stored settings. Each test calls
 * Start to build the frame on the fixture's program folder, then reaches commands by number
 * through GetCommands and widgets by their object names. Tests of stored placement first let a
 * separate CMainFrame write values into that same folder, so that the frame made by Start finds
 * them. The fixture's TearDown destroys the frame and expects the scripted prompts to be used up.
 */
#include "app/Commands.h"
#include "app/RibbonWithoutMinimize.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "platform/gui/RibbonCategory.h"

#include "MainWindowFixture.h"
#include "support/Screens.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

using namespace Ostrel;

namespace {

// Takes a snapshot that can be compared with == before and after an action. Each id listed must be
// a known command, because the result of Get is used without a null check.
std::map<int, bool> EnabledStates(const CCommands& commands)
{
    std::map<int, bool> states;
    for (int id : {57600, 57601, 57643, 57650, 57664, 33285, 32797})
        states[id] = commands.Get(id)->isEnabled();
    return states;
}

} // namespace

using MainWindow = MainWindowFixture;

TEST_F(MainWindow, ShowsTheFileButtonToolbarAboutTheSevenCategoriesAndTheStatusPanes)
{
    Start();
    TestSupport::SaveGrab(Window(), QStringLiteral("MainWindow"));
    CRibbonWithoutMinimize* ribbon = m_Frame->GetRibbon();
    EXPECT_EQ(ribbon->GetApplicationButton()->text(), QStringLiteral("&File"));
    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Quillora"));
    // The check does not stop at the first missing button, so one run names each id that has none.
    for (int id : {57600, 57601, 57603, 57643, 57644})
        EXPECT_NE(
            Window()->findChild<QToolButton*>(QStringLiteral("command_%1_quickAccess").arg(id)),
            nullptr)
            << id;
    auto* about = Window()->findChild<QToolButton*>(QStringLiteral("command_57664_tabRow"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), QStringLiteral("About"));
    // The box is looked up right after the key click with no wait, so Alt+A has to create it
    // before the click returns. It is closed again before the ribbon is examined.
    QTest::keyClick(Window(), Qt::Key_A, Qt::AltModifier);
    ASSERT_NE(m_Frame->GetAboutBox(), nullptr);
    m_Frame->GetAboutBox()->close();

    QStringList names;
    for (int i = 0; i < ribbon->GetCategoryCount(); ++i)
        names.append(ribbon->GetCategory(i)->GetName());
    // The lists are compared in order, so a category that moves fails here just as a renamed one
    // does.
    EXPECT_EQ(names, QStringList({"Home", "Image", "Bounds", "Regions (F6)", "Text Lines (F7)",
                                  "Words (F8)", "Glyphs (F9)"}));
    EXPECT_EQ(ribbon->GetActiveCategoryIndex(), 0);

    QLabel* text = m_Frame->GetStatusPane(CMainFrame::STATUS_PANE_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(m_Frame->GetStatusPane(CMainFrame::STATUS_PANE_EXTRA), nullptr);
    // The sample text is measured in the pane's own font, so the needed width follows the font of
    // the machine running the test.
    EXPECT_GE(text->width(),
              text->fontMetrics().horizontalAdvance(QStringLiteral(
                  "This is a very very very very very very very very long almost large text.")));

    // Commands whose handlers are not there yet stay disabled; the About box is there.
    EXPECT_FALSE(m_Frame->GetCommands()->Get(57600)->isEnabled());
    EXPECT_TRUE(m_Frame->GetCommands()->Get(57664)->isEnabled());
    EXPECT_TRUE(m_Frame->GetCommands()->Get(33285)->isEnabled());

    // Category 0 is the active one at the start and is already in the grab of the whole window, so
    // the loop begins at 1.
    for (int i = 1; i < ribbon->GetCategoryCount(); ++i) {
        ribbon->SetActiveCategory(i);
        TestSupport::SaveGrab(ribbon, QStringLiteral("Ribbon_%1").arg(i));
    }
}

TEST_F(MainWindow, TheFileMenuListsTheDocumentCommandsEditLoggingAboutAndExit)
{
    Start();
    QMenu* menu = Window()->findChild<QMenu*>(QStringLiteral("applicationMenu"));
    ASSERT_NE(menu, nullptr);
    QStringList items;
    // Separators are listed as "-" so that their places are compared too: the eighth and twelfth
    // of thirteen entries. The ampersands of the mnemonics are part of the compared text.
    for (QAction* item : menu->actions())
        items.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(items,
              QStringList({"&New", "&Open...", "Quick Open", "&Save", "Save &As...", "Metadata...",
                           "&Close", "-", "Edit", "Logging", "About Quillora", "-", "E&xit"}));
}

TEST_F(MainWindow, TheLoggingCommandSwitchesTheLogAndShowsItsState)
{
    Start();
    QAction* logging = m_Frame->GetCommands()->Get(33285);
    // The command toggles, so the test stops here if logging is already on: the expectations below
    // would then all be reversed. After each trigger both the frame's state and the action's check
    // mark are read, as they could drift apart.
    ASSERT_FALSE(m_Frame->IsLogging());
    EXPECT_FALSE(logging->isChecked());
    logging->trigger();
    EXPECT_TRUE(m_Frame->IsLogging());
    EXPECT_TRUE(logging->isChecked());
    logging->trigger();
    EXPECT_FALSE(m_Frame->IsLogging());
    EXPECT_FALSE(logging->isChecked());
}

TEST_F(MainWindow, WithNoDocumentATabSwitchChangesOnlyTheTab)
{
    Start();
    // Taken before the click, so the comparison below shows whether the tab switch enabled or
    // disabled one of the sampled commands.
    const std::map<int, bool> before = EnabledStates(*m_Frame->GetCommands());
    auto* tabs = Window()->findChild<QTabBar*>(QStringLiteral("categoryTabs"));
    ASSERT_NE(tabs, nullptr);
    // The click goes to the middle of the tab's rectangle, as a real one would, so the path from
    // the tab bar to the ribbon's active category is tested and not just SetActiveCategory.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    EXPECT_EQ(m_Frame->GetRibbon()->GetActiveCategoryIndex(), 3);
    EXPECT_EQ(EnabledStates(*m_Frame->GetCommands()), before);
    EXPECT_TRUE(m_Frame->GetMdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(m_Prompts.Asked().empty());
}

TEST_F(MainWindow, TheRibbonsRightClickMenuHasTwoItems)
{
    Start();
    CRibbonWithoutMinimize* ribbon = m_Frame->GetRibbon();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(300, 10),
                            ribbon->mapToGlobal(QPoint(300, 10)));
    // sendEvent returns only when the handler is done, so the ribbon must show its menu without
    // blocking. A menu run with exec would hold the test here until it was closed.
    QApplication::sendEvent(ribbon, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 2);
    menu->close();
}

// The first size fits the screen with the frame's title bar: a screen smaller than it (as the
// test screen is) takes the window whole.
TEST_F(MainWindow, TheFirstSizeFitsTheScreen)
{
    Start();
    const QRect screen = Window()->screen()->availableGeometry();
    const int titleBar = Window()->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // On an 800 by 600 screen with a 20 pixel title bar this expects 800 by 580: min(1000, 800)
    // and min(700, 600 - 20).
    EXPECT_EQ(Window()->size(), QSize(std::min(1000, screen.width()),
                                      std::min(700, screen.height() - titleBar)));
    // size() leaves out the window's frame while pos() includes it, so the title bar's height is
    // added to get the area really covered.
    EXPECT_TRUE(screen.contains(QRect(Window()->pos(), Window()->size() + QSize(0, titleBar))));
}

TEST_F(MainWindow, ASmallStoredFrameOpensAtTheMinimumSizeAndOnScreen)
{
    {
        // Parameters 10001 to 10004 hold left, top, width and height. The inner scope ends this
        // frame before Start makes the one under test, which then reads what SaveSettings wrote.
        CMainFrame stored(m_Prompts, m_Folder.Program());
        stored.LoadSettings();
        stored.SetIntGuiParam(10001, -8);
        stored.SetIntGuiParam(10002, 40);
        stored.SetIntGuiParam(10003, 800);
        stored.SetIntGuiParam(10004, 300);
        stored.SaveSettings();
    }
    Start();
    // The stored left of -8 is pulled to the screen's edge, while the top of 40 already fits and
    // stays. Below, the width of 800 rises to 1000 and the height of 300 to 500.
    EXPECT_EQ(Window()->pos(), QPoint(0, 40));
    // The minimum width as far as the screen allows.
    EXPECT_EQ(Window()->size(),
              QSize(std::min(1000, Window()->screen()->availableGeometry().width()), 500));
}

// A place and size stored on a larger monitor: the window and its title bar open on this screen,
// at least at the minimum size where the screen allows; a maximised window stays maximised.
TEST_F(MainWindow, AFrameStoredOnALargerScreenOpensOnThisOne)
{
    struct Case
    {
        int left, top, width, height;
        bool maximised;
    };
    // With INT_MAX as the left edge, left plus width no longer fits an int, so these rows also
    // cover placement arithmetic at the limit of the type.
    const Case cases[] = {
        {2000, 450, 1000, 500, false},
        {100, 900, 3000, 2000, false},
        {2500, 1600, 3000, 2000, true},
        // A settings file edited by hand or damaged: any number stays on the screen.
        {INT_MAX, INT_MAX, 1000, 500, false},
        {INT_MAX - 10, 10, INT_MAX, INT_MAX, false},
    };
    for (const Case& c : cases) {
        // The left edge differs in each row, so it is enough to tell which case failed.
        SCOPED_TRACE(c.left);
        {
            CMainFrame stored(m_Prompts, m_Folder.Program());
            stored.LoadSettings();
            stored.SetIntGuiParam(10001, c.left);
            stored.SetIntGuiParam(10002, c.top);
            stored.SetIntGuiParam(10003, c.width);
            stored.SetIntGuiParam(10004, c.height);
            stored.SetBoolGuiParam(10005, c.maximised);
            stored.SaveSettings();
        }
        Start();
        const QRect screen = Window()->screen()->availableGeometry();
        const int titleBar = Window()->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // The window system may report the maximised state late, so it is polled and not read
        // once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window()->isMaximized() == c.maximised; }));
        // As stored: the place of the frame, the size of what it holds.
        const QRect placed(Window()->pos(), Window()->size());
        EXPECT_GE(placed.left(), screen.left());
        EXPECT_GE(placed.top(), screen.top());
        EXPECT_LE(placed.bottom(), screen.bottom());
        EXPECT_LE(placed.right(), screen.right());
        if (!c.maximised) {
            // The minimum is applied first and the screen last, so the screen wins when the two
            // conflict. On a 1280 pixel wide screen a stored 3000 gives 1280, and a stored 1000
            // stays 1000.
            EXPECT_EQ(placed.width(), std::min(std::max(1000, c.width), screen.width()));
            EXPECT_EQ(placed.height(),
                      std::min(std::max(500, c.height), screen.height() - titleBar));
            EXPECT_LE(placed.bottom() + titleBar, screen.bottom());
        }
        TestSupport::SaveGrab(Window(), QStringLiteral("MainWindowStoredOnALargerScreen"));
        // Ends this round's frame before the next round stores its values in the same folder.
        // Without it two main frames would exist at once, since Start builds the new one before
        // the old one is released.
        m_Frame.reset();
    }
}

TEST_F(MainWindow, ClosingWritesTheSettingsWithTheFramesPlace)
{
    Start();
    Window()->move(30, 50);
    Window()->resize(1100, 640);
    StandInView* view = AddDocumentWindow(CDisplayMode::REGIONS, QStringLiteral("page.xml"));
    Window()->close();
    // Closing the frame's window must make an open document view save its settings, and exactly
    // once.
    EXPECT_EQ(view->viewSettingsSaved, 1);
    // The frame is gone before the settings are loaded by another one, so the values below come
    // from what was stored and not from a live window.
    m_Frame.reset();
    CMainFrame next(m_Prompts, m_Folder.Program());
    next.LoadSettings();
    ASSERT_NE(next.GetUserSettings(), nullptr);
    for (const auto& [id, value] :
         std::map<int, int>{{10001, 30}, {10002, 50}, {10003, 1100}, {10004, 640}}) {
        // The cast gives null for a parameter that is not an integer one, so the type is checked
        // along with the value.
        auto* stored = dynamic_cast<CIntParameter*>(next.GetUserSettings()->GetParamForId(id));
        ASSERT_NE(stored, nullptr) << id;
        EXPECT_EQ(stored->GetValue(), value) << id;
    }
}

// Ctrl+F1 with a real view runs the validation command: ViewKeys.CtrlF1Validates...
TEST_F(MainWindow, CtrlF1NeverOpensTheAboutBox)
{
    Start();
    // Both the command's signal and the box itself are checked, so a box opened by some other
    // route is noticed as well. The key is tried without a document and then inside a view,
    // because a document window adds shortcuts.
    QSignalSpy about(m_Frame->GetCommands()->Get(57664), &QAction::triggered);
    QTest::keyClick(Window(), Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(about.count(), 0);
    EXPECT_EQ(m_Frame->GetAboutBox(), nullptr);

    StandInView* view = AddDocumentWindow(CDisplayMode::DEFAULT, QStringLiteral("page.xml"));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(about.count(), 0);
    EXPECT_EQ(m_Frame->GetAboutBox(), nullptr);
}

TEST_F(MainWindow, TheAboutCommandOpensTheAboutBox)
{
    Start();
    // trigger runs the handler directly, so the box has to open without blocking for the lines
    // after it to be reached.
    m_Frame->GetCommands()->Get(57664)->trigger();
    QWidget* box = m_Frame->GetAboutBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    auto* version = box->findChild<QLabel*>(QStringLiteral("static_1013"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("Version 1.4.400"));
    TestSupport::SaveGrab(box, QStringLiteral("AboutDlg"));
    box->close();
}

TEST_F(MainWindow, TheDocumentWindowsKeysActOnlyWithADocumentWindow)
{
    Start();
    QAction* undo = m_Frame->GetCommands()->Get(57643);
    QAction* open = m_Frame->GetCommands()->Get(57601);
    EXPECT_TRUE(undo->shortcuts().isEmpty());
    EXPECT_EQ(open->shortcuts(),
              QList<QKeySequence>({QKeySequence(Qt::ControlModifier | Qt::Key_O)}));

    StandInView* view = AddDocumentWindow(CDisplayMode::DEFAULT, QStringLiteral("page.xml"));
    // The order counts: the first sequence is the one that shortcut() returns. Open keeps its
    // single key, so a document window must not add it a second time.
    EXPECT_EQ(undo->shortcuts(),
              QList<QKeySequence>({QKeySequence(Qt::ControlModifier | Qt::Key_Z),
                                   QKeySequence(Qt::AltModifier | Qt::Key_Backspace)}));
    EXPECT_EQ(open->shortcuts().size(), 1);
    EXPECT_EQ(m_Frame->GetCommands()->Get(32779)->shortcut(),
              QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));

    // Tab and Space reach their commands as shortcuts, not as focus moves or button presses.
    for (const auto& [id, key] :
         std::map<int, Qt::Key>{{33300, Qt::Key_Tab}, {33330, Qt::Key_Space}}) {
        QAction* command = m_Frame->GetCommands()->Get(id);
        // A disabled action ignores its shortcut, so the command is enabled by hand to test the
        // key alone.
        command->setEnabled(true);
        QSignalSpy triggered(command, &QAction::triggered);
        // Set again in each round: if Tab were taken as a focus move, the view would have lost the
        // focus before Space is tried.
        view->setFocus();
        QTest::keyClick(view, key);
        EXPECT_EQ(triggered.count(), 1) << id;
    }

    m_Frame->GetMdiArea()->closeAllSubWindows();
    EXPECT_TRUE(undo->shortcuts().isEmpty());
}

// Without a window manager the X server gives the focus of a closed modal window to the root
// window: the window it belonged to takes the activation back, so keys reach it without a click,
// unless a shown window holds the activation.
TEST_F(MainWindow, AClosedModalWindowGivesTheActivationBackToItsWindow)
{
    Start();
    StandInView* view = AddDocumentWindow(CDisplayMode::DEFAULT, QStringLiteral("page.xml"));
    view->setFocus();
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // The first round leaves no active window after the dialog and expects the frame to take over;
    // the second activates the other window, which must keep the activation.
    for (QWidget* activeAfter : {static_cast<QWidget*>(nullptr), &other}) {
        QDialog question(Window());
        question.setModal(true);
        question.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&question));
        QApplication::setActiveWindow(&question);
        question.hide();
        QApplication::setActiveWindow(activeAfter);
        QWidget* expected = activeAfter ? activeAfter : Window();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QApplication::activeWindow() == expected; }, 2000));
        // In the second round the wait above is met at once, so a delayed hand-back to the frame
        // would show only after this pause.
        QTest::qWait(50);
        EXPECT_EQ(QApplication::activeWindow(), expected);
        if (expected == Window()) {
            // The view had the focus before the dialog came, and must have it again without a
            // click.
            EXPECT_TRUE(view->hasFocus());
            TestSupport::SaveGrab(Window(), QStringLiteral("modal_closed_frame_active"));
        }
    }
}

TEST_F(MainWindow, TheWelcomeCommandFollowsTheWelcomeWindowAlsoWhenTheFrameGoesWithIt)
{
    Start();
    QAction* command = m_Frame->GetCommands()->Get(33310);
    m_Frame->OpenWelcomeWindow();
    EXPECT_FALSE(command->isEnabled());
    auto* welcome =
        m_Frame->GetMdiArea()->findChild<QMdiSubWindow*>(QStringLiteral("welcomeWindow"));
    ASSERT_NE(welcome, nullptr);
    welcome->close();
    // Polled, because the command may be enabled only once events are processed after close has
    // returned.
    EXPECT_TRUE(QTest::qWaitFor([command] { return command->isEnabled(); }));
    // Taken down with the welcome window open, as when memory ran out while the editor started:
    // the window's end must not update the commands that went before it (the sanitizer build
    // tells a use after free).
    m_Frame->OpenWelcomeWindow();
    m_Frame.reset();
}
