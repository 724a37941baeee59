// The document keys on the view in the program: each key runs its command's action only while
// that command's rule holds; keypad keys reach the zoom commands; the focus comes back after a
// modal dialog; a resize places the page anew; new windows cascade inside the document area;
// the image picker of a layout starts in the layout's folder.

#include "DocumentFixture.h"

#include "document/ToolModes.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "support/WaitingAlgorithm.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

namespace {

using Ostrel::CDisplayMode;
using Ostrel::CDocumentView;

// Sends keys and window events to a real document view and reads the result from the view, its
// document and the frame's command actions. Tests that need a layout with regions get their view
// from OpenRegions and send most keys through Press. The enabled state of the actions is separate
// from the document state, so a test that changes the document or the selection in code calls
// UpdateCommands before it presses a key. Two tests hold an algorithm at work with a shared flag
// and set that flag before they wait for the view to be ready.
class ViewKeys : public DocumentFixture
{
protected:
    // Gives null when the page could not be opened, so a caller asserts the result before using
    // it. Focus and command states are set here, and a test can press keys at once.
    CDocumentView* OpenRegions()
    {
        StartApp();
        CDocumentView* view = OpenTwoRegions();
        if (view) {
            view->setFocus();
            m_Frame->UpdateCommands();
        }
        return view;
    }

    // The click goes to the viewport, the child widget that fills the view. QTest offers a press
    // to the shortcut map first and delivers it to the widget only if no shortcut takes it.
    static void Press(CDocumentView* view, Qt::Key key,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view->viewport(), key, modifiers);
    }
};

} // namespace

TEST_F(ViewKeys, EachKeyRunsItsCommand)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool(CDocumentView&)> ran;
    };
    // Levels are compared by address, not by content. The returned lambda refers to the mode
    // object itself, so the object passed in must live as long as the case table.
    const auto level = [](const CDisplayMode& mode) {
        return [&mode](CDocumentView& v) { return &v.GetDisplayMode() == &mode; };
    };
    // The number is captured by value because the parameter is gone once this lambda has returned.
    const auto tool = [](int mode) {
        return [mode](CDocumentView& v) { return v.GetToolMode() == mode; };
    };
    QSignalSpy isothetic(m_Frame->GetCommands()->Get(33141), &QAction::triggered);
    // The order of the rows matters, since each works on the state the previous one left. Space
    // comes twice to go to the hand tool and back to selecting. F6 and Ctrl+A come again after the
    // other levels so that both regions are selected for converting and deleting.
    const Case cases[] = {
        {Qt::Key_F6, Qt::NoModifier, level(CDisplayMode::REGIONS)},
        {Qt::Key_A, Qt::ControlModifier,
         [](CDocumentView& v) { return v.GetSelectionCount() == 2; }},
        {Qt::Key_F2, Qt::NoModifier, tool(Ostrel::TOOL_MODE_EDIT)},
        {Qt::Key_F1, Qt::NoModifier, tool(Ostrel::TOOL_MODE_SELECT)},
        {Qt::Key_Space, Qt::NoModifier, tool(Ostrel::TOOL_MODE_HAND)},
        {Qt::Key_Space, Qt::NoModifier, tool(Ostrel::TOOL_MODE_SELECT)},
        {Qt::Key_T, Qt::ControlModifier, [](CDocumentView& v) { return v.IsShowTextOverlay(); }},
        {Qt::Key_F3, Qt::NoModifier, level(CDisplayMode::IMAGE)},
        {Qt::Key_F4, Qt::NoModifier, level(CDisplayMode::BORDER)},
        {Qt::Key_F5, Qt::NoModifier, level(CDisplayMode::PRINTSPACE)},
        {Qt::Key_F7, Qt::NoModifier, level(CDisplayMode::TEXTLINES)},
        {Qt::Key_F8, Qt::NoModifier, level(CDisplayMode::WORDS)},
        {Qt::Key_F9, Qt::NoModifier, level(CDisplayMode::GLYPHS)},
        {Qt::Key_F6, Qt::NoModifier, level(CDisplayMode::REGIONS)},
        {Qt::Key_A, Qt::ControlModifier,
         [](CDocumentView& v) { return v.GetSelectionCount() == 2; }},
        {Qt::Key_B, Qt::ControlModifier,
         [](CDocumentView& v) { return v.GetDocument()->IsModified(); }},
        {Qt::Key_I, Qt::ControlModifier,
         [&isothetic](CDocumentView&) { return isothetic.count() == 1; }},
        {Qt::Key_Delete, Qt::NoModifier,
         [](CDocumentView& v) {
             // Both regions were selected, so one Delete takes the count from 2 to 0.
             return v.GetDocument()->GetDocumentLayout()->GetRegionCount() == 0;
         }},
    };
    // Counts from 0 for the failure message: step 4 is the first Space, step 5 the second.
    int step = 0;
    for (const Case& c : cases) {
        // Converting outlines and deleting ask first.
        if (c.key == Qt::Key_Delete)
            m_Prompts.ExpectDeleteChoice(1);
        // The answer must be queued before the press, because the question comes up while the key
        // is being handled.
        if (c.modifiers == Qt::ControlModifier && (c.key == Qt::Key_B || c.key == Qt::Key_I))
            m_Prompts.ExpectMessage(Ostrel::PromptAnswer::Yes);
        // No UpdateCommands is called between the steps, so a key has to work straight after the
        // one before it.
        Press(view, c.key, c.modifiers);
        EXPECT_TRUE(c.ran(*view)) << "step " << step;
        ++step;
    }
}

TEST_F(ViewKeys, TabSwitchesTheImageAndPageKeysWalkTheObjects)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    // The image has the page's size, 300 by 200, and gives Tab a second image to switch to.
    view->GetDocument()->SetColourImage(
        Ostrel::COpenCvImage::Create(300, 200, 2, Ostrel::RGBCOLOUR_WHITE));
    // Starting from the colour image, the first Tab must switch it off and the second on again,
    // which covers both directions.
    view->OnShowColourImage();
    Press(view, Qt::Key_Tab);
    EXPECT_FALSE(view->IsShowingColourImage());
    Press(view, Qt::Key_Tab);
    EXPECT_TRUE(view->IsShowingColourImage());

    Press(view, Qt::Key_F6);
    view->SelectObjectById(Ostrel::CUniString("r1"), false, false);
    // The selection was made in code and not by a command, so the actions are brought up to date
    // before the page keys.
    m_Frame->UpdateCommands();
    // Gives an empty string unless exactly one region is selected. A key that added r2 to the
    // selection instead of moving on to it would therefore fail the comparison.
    const auto selected = [view] {
        auto regions = view->GetSelectedRegions();
        return regions && regions->size() == 1 ? regions->front()->GetId() : QString();
    };
    Press(view, Qt::Key_PageDown);
    EXPECT_EQ(selected(), QStringLiteral("r2"));
    Press(view, Qt::Key_PageUp);
    EXPECT_EQ(selected(), QStringLiteral("r1"));
}

TEST_F(ViewKeys, TheWindowKeysBelongToTheirCommandsOnlyWithADocument)
{
    StartApp();
    const auto keysOf = [this](int id) { return m_Frame->GetCommands()->Get(id)->shortcuts(); };
    // Checked before a document is open; the table below expects F10 on this same command
    // afterwards, which shows that the key arrives with the document.
    EXPECT_TRUE(keysOf(33100).isEmpty());
    ASSERT_NE(OpenPage(QStringLiteral("w"), 50, 50), nullptr);
    const struct
    {
        int id;
        QKeySequence key;
    } cases[] = {
        {33100, QKeySequence(Qt::Key_F10)},
        {33101, QKeySequence(Qt::Key_F11)},
        {32806, QKeySequence(Qt::Key_F12)},
        {33320, QKeySequence(Qt::ControlModifier | Qt::Key_F)},
        {1053, QKeySequence(Qt::ControlModifier | Qt::Key_Q)},
        {57603, QKeySequence(Qt::ControlModifier | Qt::Key_S)},
    };
    // A command may hold several keys, so the list is searched for the expected one instead of
    // being compared as a whole.
    for (const auto& c : cases)
        EXPECT_TRUE(keysOf(c.id).contains(c.key)) << c.id;
    // Nothing quits on Ctrl+Q.
    EXPECT_TRUE(keysOf(57665).isEmpty());
    // Ctrl+S saves through its action.
    ActiveView()->GetDocument()->SetModifiedFlag(true);
    // The flag was set directly, so the save command needs this pass to notice that there is
    // something to save.
    m_Frame->UpdateCommands();
    QTest::keyClick(ActiveView()->viewport(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(ActiveView()->GetDocument()->IsModified());
}

TEST_F(ViewKeys, NoKeyEditsTheLayoutWhileAnAlgorithmRuns)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    Press(view, Qt::Key_F6);
    Press(view, Qt::Key_A, Qt::ControlModifier);
    // Without a selection Delete would have nothing to remove, and the checks below would pass
    // without proving anything.
    ASSERT_EQ(view->GetSelectionCount(), 2);
    // The algorithm shares ownership of the flag, which is atomic so that it can be read and set
    // from different threads.
    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(
        view->GetDocument()->RunAlgorithmNoUndo(new TestSupport::WaitingAlgorithm(released)));
    // No update pass ran since the start: the keys still find their actions enabled.
    for (Qt::Key key :
         {Qt::Key_Delete, Qt::Key_M, Qt::Key_B, Qt::Key_I, Qt::Key_F7, Qt::Key_C, Qt::Key_X})
        Press(view, key,
              key == Qt::Key_B || key == Qt::Key_I ? Qt::ControlModifier : Qt::NoModifier);
    Press(view, Qt::Key_Delete);
    // Two regions rule out a deletion, the unchanged level shows that F7 did not run, and the
    // clear flag rules out any other edit that marks the document.
    EXPECT_EQ(view->GetDocument()->GetDocumentLayout()->GetRegionCount(), 2);
    EXPECT_EQ(&view->GetDisplayMode(), &CDisplayMode::REGIONS);
    EXPECT_FALSE(view->GetDocument()->IsModified());
    *released = true;
    // The algorithm must have ended before the fixture is torn down.
    ASSERT_TRUE(WaitReady(view));
}

TEST_F(ViewKeys, KeypadKeysReachTheZoomCommands)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    Window()->show();
    QApplication::setActiveWindow(Window());
    view->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), view);
    // Works out the expected zoom by calling the view directly, each time from 100, so the table
    // holds no fixed numbers that depend on the window's size.
    const auto zoomAfter = [view](void (CDocumentView::*zoom)()) {
        view->OnZoom100();
        (view->*zoom)();
        return view->GetZoom();
    };
    const int in = zoomAfter(&CDocumentView::ZoomIn);
    const int out = zoomAfter(&CDocumentView::ZoomOut);
    const int full = zoomAfter(&CDocumentView::ZoomToFullPage);
    const int width = zoomAfter(&CDocumentView::ZoomToPageWidth);
    // The asterisk case starts at the full page zoom and expects 100; if the two were equal, it
    // would pass even when the key did nothing.
    ASSERT_NE(full, 100);
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int zoom;
    } cases[] = {
        {Qt::Key_Plus, Qt::KeypadModifier, in},      {Qt::Key_Minus, Qt::KeypadModifier, out},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 100}, {Qt::Key_Slash, Qt::KeypadModifier, full},
        {Qt::Key_Period, Qt::KeypadModifier, width}, {Qt::Key_Plus, Qt::NoModifier, in},
        {Qt::Key_Minus, Qt::NoModifier, out},
    };
    // Offscreen, a key runs through the shortcut map with its keypad flag. Under X11 the map
    // drops the flag, matches no keypad key of the table and hands the press to the focused view
    // itself: sent straight to the view here.
    for (const bool pressOnly : {false, true})
        for (const auto& c : cases) {
            // Every case starts from 100, as the expected values did, except the asterisk, which
            // needs another zoom to come back from.
            view->OnZoom100();
            if (c.key == Qt::Key_Asterisk)
                view->ZoomToFullPage();
            if (pressOnly) {
                // An event sent this way skips the shortcut map and reaches the view's own key
                // handling.
                QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
                QApplication::sendEvent(view, &press);
            } else {
                QTest::keyClick(view, c.key, c.modifiers);
            }
            // One step each: a key that ran its command twice would zoom further.
            EXPECT_EQ(view->GetZoom(), c.zoom)
                << QKeySequence(c.key | c.modifiers).toString().toStdString() << " press only "
                << pressOnly;
        }
}

TEST_F(ViewKeys, TheFocusReturnsToTheViewAfterAModalDialog)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    Window()->show();
    QApplication::setActiveWindow(Window());
    view->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), view);
    {
        QDialog dialog(Window());
        // The timer fires inside the event loop of exec, which would otherwise not return. With
        // the dialog as its context, the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(50, &dialog, [&dialog] {
            // The dialog takes the focus, as a question's buttons do.
            dialog.setFocus();
            dialog.accept();
        });
        dialog.exec();
    }
    QApplication::setActiveWindow(Window());
    // The focus may come back only after further events, so the test waits up to two seconds and
    // names the widget that holds it on failure.
    ASSERT_TRUE(QTest::qWaitFor([view] { return QApplication::focusWidget() == view; }, 2000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "none");
    // Sent to whichever widget has the focus, so the hand tool proves that the view really
    // receives keys again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(view->GetToolMode(), Ostrel::TOOL_MODE_HAND);
}

TEST_F(ViewKeys, AResizePlacesThePageAnew)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    view->OnZoom100();
    // Smaller than the 300 by 200 page, so the page can be scrolled. A scroll position kept after
    // maximising would leave the page off centre.
    ActiveChild()->resize(200, 150);
    view->ScrollTo(60, 40);
    ActiveChild()->showMaximized();
    QApplication::processEvents();
    // The page is narrower than the maximised client area: it stands in the middle.
    const QPoint corner = view->PageToClient(QPoint(0, 0));
    ASSERT_GT(view->viewport()->width(), 300);
    // Half the spare width lies on each side: a viewport 900 wide puts the corner at (900 - 300) /
    // 2 = 300, give or take 2 for rounding.
    EXPECT_NEAR(corner.x(), (view->viewport()->width() - 300) / 2, 2);
    EXPECT_NEAR(corner.y(), (view->viewport()->height() - 200) / 2, 2);
}

TEST_F(ViewKeys, NewWindowsCascadeInsideTheDocumentArea)
{
    CDocumentView* first = OpenRegions();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(OpenPage(QStringLiteral("second"), 100, 100), nullptr);
    ASSERT_NE(OpenPage(QStringLiteral("third"), 100, 100), nullptr);
    const QRect area = m_Frame->GetMdiArea()->viewport()->rect();
    QList<QPoint> corners;
    for (QMdiSubWindow* window : m_Frame->GetMdiArea()->subWindowList()) {
        EXPECT_TRUE(area.contains(window->geometry())) << window->windowTitle().toStdString();
        // Compared with the windows already visited, before its own corner is added; a new window
        // must not hide an earlier one exactly.
        EXPECT_FALSE(corners.contains(window->pos()));
        corners << window->pos();
    }
}

TEST_F(ViewKeys, TheImagePickerOfALayoutStartsInItsFolder)
{
    StartApp();
    WriteBiLevelImage(QStringLiteral("pick.tif"), 50, 50);
    const QString page =
        WritePage(QStringLiteral("pick.xml"), QStringLiteral("pick.tif"), 50, 50, QString());
    // No colour partner: ask for a file, cancel it, then go on without.
    m_Prompts.ExpectChoice(1);
    // The answers are queued in the order the questions come; the empty list stands for the
    // cancelled picker.
    m_Prompts.ExpectOpenFiles({});
    m_Prompts.ExpectChoice(0);
    ASSERT_TRUE(m_App->OpenLayoutDocument(Ostrel::CUniString(page)));
    ASSERT_TRUE(WaitReady(ActiveView()));
    ASSERT_EQ(m_Prompts.openFolders.size(), 1);
    EXPECT_EQ(QDir(m_Prompts.openFolders.front()), QFileInfo(page).absoluteDir());
}

TEST_F(ViewKeys, CtrlF1ValidatesThroughItsActionAndNotWhileAnAlgorithmRuns)
{
    CDocumentView* view = OpenRegions();
    ASSERT_NE(view, nullptr);
    QSignalSpy validate(m_Frame->GetCommands()->Get(32780), &QAction::triggered);
    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(
        view->GetDocument()->RunAlgorithmNoUndo(new TestSupport::WaitingAlgorithm(released)));
    // Unlike the test of the editing keys, this one refreshes the actions while the algorithm
    // runs, so the press meets the updated state. The same refresh is needed after the algorithm
    // ends, before the second press.
    m_Frame->UpdateCommands();
    Press(view, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(validate.count(), 0);
    EXPECT_EQ(view->GetValidationDialog(), nullptr);
    *released = true;
    ASSERT_TRUE(WaitReady(view));
    m_Frame->UpdateCommands();
    Press(view, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(validate.count(), 1);
    EXPECT_NE(view->GetValidationDialog(), nullptr);
}
