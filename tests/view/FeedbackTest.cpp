// View feedback: the progress strip and its Cancel button, the timed message, the blinking
// parent highlight, the hover repaint, and the settings the view stores.

#include "ViewFixture.h"

#include "foundation/Algorithm.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "support/Screens.h"

#include <QPaintEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Runs until it is stopped or released.
class TestAlgorithm : public Ostrel::CAlgorithm
{
public:
    // The flag is shared with the test, which sets it after the run has started. The shared
    // pointer keeps it alive for whichever side lets go last.
    TestAlgorithm(bool stoppable, std::shared_ptr<std::atomic<bool>> released)
        : m_Stoppable(stoppable), m_Released(std::move(released))
    {
    }
    bool IsStoppable() override { return m_Stoppable; }

private:
    void DoRun() override
    {
        // The loop ends on the test's flag or on the stop signal, looked at every 2 ms. A run that
        // is not stoppable can so be ended by the test without using Cancel.
        while (!*m_Released && !HasStopSignal())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool m_Stoppable;
    std::shared_ptr<std::atomic<bool>> m_Released;
};

// Collects the regions the viewport paints.
class PaintRecorder : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The region is noted before the viewport handles the event. Returning false lets the
        // event through, so the view still paints as usual.
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
    // One entry for each paint event since the last clear; empty means that nothing was repainted.
    std::vector<QRegion> regions;
};

class FeedbackTest : public ViewFixture
{
protected:
    // r1 and r2 lie side by side with a gap from x 120 to 280, and r3 lies below from y 200. The
    // hover test looks into the gap and into r3 for repaints that should not happen.
    Ostrel::CDocumentView* Open()
    {
        Ostrel::CDocumentView* view = OpenPage(
            QStringLiteral("f"), 400, 300,
            QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion><TextRegion id=\"r2\">%2"
                           "</TextRegion><TextRegion id=\"r3\">%3</TextRegion>")
                .arg(Box(20, 20, 120, 120), Box(280, 20, 380, 120), Box(20, 200, 380, 280)));
        // ASSERT macros need a function returning void, so a failed open is handed back as null
        // and each test asserts on it.
        if (!view)
            return nullptr;
        // The client area is larger than the 400 by 300 page, so that at 100% every region is in
        // sight and can be reached by the mouse.
        SetClientSize(view, 600, 500);
        view->OnZoom100();
        view->CenterImage();
        view->SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
        return view;
    }
};

TEST_F(FeedbackTest, CancelIsEnabledOnlyForAStoppableAlgorithm)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    Ostrel::CQuilloraDoc* document = view->GetDocument();
    for (bool stoppable : {false, true}) {
        auto released = std::make_shared<std::atomic<bool>>(false);
        ASSERT_TRUE(document->RunAlgorithmNoUndo(new TestAlgorithm(stoppable, released)));
        ASSERT_NE(view->GetProgressBar(), nullptr);
        ASSERT_NE(view->GetCancelButton(), nullptr);
        EXPECT_EQ(view->GetCancelButton()->isEnabled(), stoppable);
        EXPECT_EQ(view->GetCancelButton()->text(), QStringLiteral("Cancel"));
        const QRect client = view->viewport()->geometry();
        // QRect::right() and bottom() name the last pixel inside. In a viewport 600 wide starting
        // at 0, right() is 599, so the button takes x 540 to 599 and the progress bar the 540
        // pixels before it.
        EXPECT_EQ(view->GetCancelButton()->geometry(),
                  QRect(client.right() - 59, client.bottom() - 19, 60, 20));
        EXPECT_EQ(view->GetProgressBar()->width(), client.width() - 60);
        if (stoppable) {
            TestSupport::SaveGrab(view, QStringLiteral("Feedback_Progress"));
            // The flag stays unset in this pass: only the stop signal from the button can end the
            // run, so the wait below also proves that Cancel works.
            QTest::mouseClick(view->GetCancelButton(), Qt::LeftButton);
            EXPECT_TRUE(document->GetRunningAlgorithm()->HasStopSignal());
            // Checked before the wait for the end, so the button must be disabled by the click
            // itself.
            EXPECT_FALSE(view->GetCancelButton()->isEnabled());
        } else {
            *released = true;
        }
        // qWaitFor keeps the event loop turning while it waits, and gives up after 10 seconds.
        ASSERT_TRUE(QTest::qWaitFor([document] { return !document->IsAlgorithmRunning(); }, 10000));
        // The bar is gone altogether, while the button still exists and is only hidden.
        EXPECT_EQ(view->GetProgressBar(), nullptr);
        EXPECT_TRUE(view->GetCancelButton()->isHidden());
    }
    // Without a running algorithm there is no strip.
    view->ShowProgress(true);
    EXPECT_EQ(view->GetProgressBar(), nullptr);
}

TEST_F(FeedbackTest, AFiveSecondMessageRepaintsFromTickFiftyAndIsGoneAtSeventyOne)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->ShowMessage(Ostrel::CUniString(QStringLiteral("Saved")), Ostrel::CMessageSeconds(5),
                      Ostrel::MessageAlarm::No);
    TestSupport::SaveGrab(view, QStringLiteral("Feedback_Message"));
    // The test steps the timer itself; the view only paints in between.
    view->findChild<QTimer*>(QStringLiteral("timer_7"))->stop();
    // Delivers the repaints still pending from showing the message before the recorder is
    // installed; otherwise they would count for tick 1.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    PaintRecorder recorder;
    view->viewport()->installEventFilter(&recorder);
    std::vector<int> repainted;
    int goneAt = 0;
    for (int tick = 1; tick <= 75; ++tick) {
        recorder.regions.clear();
        view->OnMessageTick();
        // An update only posts a request. Sending it here makes the paint fall into the tick that
        // asked for it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        if (!recorder.regions.empty())
            repainted.push_back(tick);
        // Keeps the first tick at which the text is empty; later ticks do not overwrite it.
        if (!goneAt && view->GetMessage().isEmpty())
            goneAt = tick;
    }
    view->viewport()->removeEventFilter(&recorder);
    // front() and back() must not be called on an empty vector, so this one has to stop the test.
    ASSERT_FALSE(repainted.empty());
    EXPECT_EQ(repainted.front(), 50);
    EXPECT_EQ(repainted.back(), 71);
    // Ticks 50 to 71 inclusive are 22, so with the two ends above this shows that no tick in
    // between was left out.
    EXPECT_EQ(repainted.size(), 22u);
    EXPECT_EQ(goneAt, 71);
}

TEST_F(FeedbackTest, TheParentHighlightBlinksFivePhasesAndReturns)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->BlinkParentHighlight();
    // With the timer stopped, only the calls below advance the blinking.
    view->findChild<QTimer*>(QStringLiteral("timer_6"))->stop();
    // The first phase is read straight after the start, before any tick. Five ticks add five more,
    // giving the six values compared below.
    std::vector<bool> phases{view->IsHighlightParents()};
    for (int tick = 0; tick < 5; ++tick) {
        view->OnBlinkTick();
        phases.push_back(view->IsHighlightParents());
    }
    EXPECT_EQ(phases, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(FeedbackTest, AHoverChangeRepaintsOnlyTheOldAndNewObjects)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    Ostrel::CViewMouseHandler& handler = view->GetMouseHandler();
    // The image is centred in a larger client area, so page points must be converted before they
    // go to the handler.
    const QPoint overR1 = view->PageToClient(QPoint(70, 70));
    const QPoint overR2 = view->PageToClient(QPoint(330, 70));
    handler.OnMouseMove(0, overR1.x(), overR1.y());
    EXPECT_EQ(view->GetToolState().m_HoveredObject.m_Id, QStringLiteral("r1"));
    // Lets the repaint for entering r1 finish before recording starts, so that only the change
    // from r1 to r2 is seen.
    QCoreApplication::processEvents();
    PaintRecorder recorder;
    view->viewport()->installEventFilter(&recorder);
    handler.OnMouseMove(0, overR2.x(), overR2.y());
    QCoreApplication::processEvents();
    view->viewport()->removeEventFilter(&recorder);
    EXPECT_EQ(view->GetToolState().m_HoveredObject.m_Id, QStringLiteral("r2"));
    // The repaint may arrive in several events or several parts, so only the union is compared.
    QRegion painted;
    for (const QRegion& region : recorder.regions)
        painted += region;
    EXPECT_TRUE(painted.contains(overR1));
    EXPECT_TRUE(painted.contains(overR2));
    // One rectangle around both objects would cover this point; it stays out only if each object
    // is repainted by itself.
    EXPECT_FALSE(painted.contains(view->PageToClient(QPoint(200, 70))));  // between them
    EXPECT_FALSE(painted.contains(view->PageToClient(QPoint(200, 240)))); // r3
    // The hovered object is filled faintly.
    const QImage grab = Grab(view);
    EXPECT_NE(grab.pixelColor(overR2), QColor(Qt::white));
    EXPECT_EQ(grab.pixelColor(overR1), QColor(Qt::white));
}

TEST_F(FeedbackTest, SaveViewSettingsStoresTheOutlineStylesAndTheTypeLabelsFlag)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->GetOutlineStyles()[7][1] = 3; // regions at the border level: black
    Trigger(33325);                     // type labels off
    view->SaveViewSettings();
    Ostrel::CParameterMap* settings = m_Host.GetUserSettings();
    ASSERT_NE(settings, nullptr);
    const auto style = [settings](int id) {
        // A missing parameter or one of another type gives -100, which is none of the values
        // expected below, so the check fails instead of following a null pointer.
        auto* parameter = dynamic_cast<Ostrel::CIntParameter*>(settings->GetParamForId(id));
        return parameter ? parameter->GetValue() : -100;
    };
    EXPECT_EQ(style(11101), 0); // regions at the region level
    EXPECT_EQ(style(11102), 2); // text lines at the region level
    EXPECT_EQ(style(11107), 3); // regions at the text-line level
    // This is the style changed above; the others checked here were not touched and must be stored
    // as well.
    EXPECT_EQ(style(11125), 3); // regions at the border level
    EXPECT_EQ(style(11136), 0); // print space at the print-space level
    auto* labels = dynamic_cast<Ostrel::CBoolParameter*>(settings->GetParamForId(12010));
    ASSERT_NE(labels, nullptr);
    EXPECT_FALSE(labels->GetValue());
}

} // namespace

namespace {

TEST_F(FeedbackTest, WhileAnAlgorithmRunsMovesShowTheBusyCursorAndTestNothing)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    Ostrel::CQuilloraDoc* document = view->GetDocument();
    auto released = std::make_shared<std::atomic<bool>>(false);
    // The algorithm is not stoppable and runs until the flag is set, so the move below is sure to
    // fall within the run.
    ASSERT_TRUE(document->RunAlgorithmNoUndo(new TestAlgorithm(false, released)));
    const QPoint overR1 = view->PageToClient(QPoint(70, 70));
    view->GetMouseHandler().OnMouseMove(0, overR1.x(), overR1.y());
    EXPECT_EQ(view->GetToolState().m_CursorKind, 16);
    EXPECT_TRUE(view->GetToolState().m_HoveredObject.IsNull());
    *released = true;
    ASSERT_TRUE(QTest::qWaitFor([document] { return !document->IsAlgorithmRunning(); }, 10000));
    // The same move as before, now with nothing running: the different result comes from the run
    // and not from the position.
    view->GetMouseHandler().OnMouseMove(0, overR1.x(), overR1.y());
    EXPECT_EQ(view->GetToolState().m_CursorKind, 17);
    EXPECT_EQ(view->GetToolState().m_HoveredObject.m_Id, QStringLiteral("r1"));
}

} // namespace
