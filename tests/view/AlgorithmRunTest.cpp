// Algorithm runs of a document: the ready step's component analysis, progress and Cancel, one
// writer at a time while the worker changes the layout, and closing a document during a run.

#include "ViewFixture.h"

#include "analysis/ComponentEraser.h"
#include "analysis/ConnectedComponentAnalysis.h"
#include "analysis/Segmenter.h"
#include "document/ToolModes.h"
#include "document/undo/Operation.h"
#include "document/undo/OperationHistory.h"
#include "foundation/BorrowedPointer.h"
#include "geometry/RegionPointList.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentChangeListener.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layout/Region.h"
#include "layout/RegionIterator.h"
#include "support/Screens.h"
#include "support/TempFolder.h"

#include <QProgressBar>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace Ostrel;

namespace {

// What a latched segmenter did; it outlives the segmenter, which the document frees.
struct Probe
{
    // Opens the latch in Segment. A stop signal opens it too, so a test that closes or cancels can
    // leave this false.
    std::atomic<bool> released{false};
    std::atomic<bool> started{false};
    // Set by the last statement of Segment, so a true value means the worker is done with the
    // layout.
    std::atomic<bool> left{false};
    // Stays at -1 until the worker has counted, which tells a worker that never got that far from
    // one that found an empty layout.
    std::atomic<int> regionsSeen{-1};
    // Set: the worker waits after its change until the test clears it.
    std::atomic<bool> hold{false};
    // Set once the last region is deleted. A test that has read true here may look at the live
    // layout, because the atomic store orders the deletions before it.
    std::atomic<bool> changed{false};
};

// A segmenter that waits on a latch the test releases (or a stop signal), then deletes the
// page's regions, as a real segmenter finishes the region it works on before it stops.
class LatchedSegmenter : public CSegmenter
{
public:
    LatchedSegmenter(CDocumentLayout* layout, std::shared_ptr<Probe> probe, bool stoppable = true)
        : m_Layout(layout), m_Probe(std::move(probe)), m_Stoppable(stoppable)
    {
        // Segment gets its layout back through GetDocumentLayout, so the base class must be given
        // it before the run starts.
        SetDocumentLayout(m_Layout.Get());
    }
    // The body runs before the members and the base class are destroyed, so the base lets go of
    // the layout while m_Layout still exists.
    ~LatchedSegmenter() override { SetDocumentLayout(SmartPtr<CDocumentLayout>()); }

    // The constructor's flag is handed through as it is; with false the view shows its Cancel
    // button disabled.
    bool IsStoppable() override { return m_Stoppable; }

protected:
    // Goes through fixed stages: report the start, wait at the latch, count and delete the
    // regions, wait again while hold is set, report the end. A stop signal shortens the two waits
    // but skips no stage, so the deletion happens in a stopped run too.
    void Segment() override
    {
        m_Probe->started = true;
        while (!m_Probe->released && !HasStopSignal())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Past the latch the worker still works on the document for a while.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        CDocumentLayout* layout = GetDocumentLayout()._UnsafeGetConventionalPointer();
        // Taken before the deletion, so it shows what the worker found: 1 for the page of
        // OpenIdlePage.
        m_Probe->regionsSeen = layout->GetRegionCount();
        // Deleting index 0 moves the next region to the front, so the loop empties the layout
        // whatever its size.
        while (layout->GetRegionCount() > 0)
            layout->DeleteRegion(0, false);
        m_Probe->changed = true;
        // Keeps the run unfinished with the layout already changed, so that a test can look at
        // this state. The tests that set hold never clear it: there the stop signal of Cancel or
        // of the close ends the wait.
        while (m_Probe->hold && !HasStopSignal())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_Probe->left = true;
    }

private:
    CBorrowedPointer<CDocumentLayout> m_Layout;
    std::shared_ptr<Probe> m_Probe;
    bool m_Stoppable;
};

// A run that moves every outline of the live layout, then waits to be released.
class OutlineMovingRun : public CAlgorithm
{
public:
    explicit OutlineMovingRun(CDocumentLayout* layout) : m_Layout(layout) {}

    // Shared, because the document takes over the run object and may free it. A test copies both
    // pointers before it starts the run and uses its copies from then on.
    std::shared_ptr<std::atomic<bool>> moved = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);

protected:
    void DoRun() override
    {
        // Visits every level from layout regions down to glyphs and relies on the type constants
        // between the two being consecutive.
        for (int level = CRegion::TYPE_LAYOUT_REGION; level <= CRegion::TYPE_GLYPH; ++level) {
            std::unique_ptr<CRegionIterator> objects(
                CRegionIterator::GetRegionIterator(m_Layout, level, nullptr));
            // A level without an iterator gives null at once and is passed over. The shift is
            // large enough to show: a box from 20,20 to 150,100 ends up from 120,80 to 250,160,
            // still inside a 300 x 200 page.
            while (CRegion* object = objects ? objects->Next() : nullptr)
                object->GetCoords()->Move(100, 60);
        }
        *moved = true;
        // This loop looks at released alone and not at a stop signal, so the test has to set it
        // before it waits for the document to become idle.
        while (!*released)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        SetSuccess(true);
    }

private:
    CDocumentLayout* m_Layout;
};

class AlgorithmRun : public ViewFixture
{
protected:
    // Opens a 300 x 200 page with the single region r1 and waits for the run that opening starts.
    // Without that wait a test's own run could be refused, since a document takes one run at a
    // time. Returns null if the page did not open, which callers must check.
    CDocumentView* OpenIdlePage()
    {
        CDocumentView* view = OpenPage(
            QStringLiteral("page"), 300, 200,
            QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion>").arg(Box(20, 20, 120, 80)));
        if (view)
            WaitIdle(view->GetDocument());
        return view;
    }

    // Waits by processing events, not by blocking: the end of a run is taken over on this thread,
    // so a plain sleep would never see it. Gives false after ten seconds.
    static bool WaitIdle(CQuilloraDoc* document)
    {
        return QTest::qWaitFor([document] { return !document->IsAlgorithmRunning(); }, 10000);
    }
};

} // namespace

TEST_F(AlgorithmRun, OpeningAPageLabelsItsComponents)
{
    CDocumentView* view = OpenIdlePage();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    // The test starts no analysis itself, so the components can come only from the run that
    // opening the page began.
    ASSERT_TRUE(document->HasConnectedComponents());
    EXPECT_EQ(document->GetConnectedComponents()->GetCcCount(), 1);
    EXPECT_EQ(view->GetProgressBar(), nullptr);
}

TEST_F(AlgorithmRun, DuringARunTheViewPaintsTheCopyAndCancelStopsIt)
{
    CDocumentView* view = OpenIdlePage();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::REGIONS);
    CQuilloraDoc* document = view->GetDocument();
    CDocumentLayout* live = document->GetDocumentLayout();
    COperationHistory* history = document->GetOperationHistory();
    // Gives the history something to undo, so that the later check of CanUndo can tell a refused
    // undo from an empty history.
    history->AddOperation(history->CreateGenericOperation(CUniString("Before the run")));
    auto probe = std::make_shared<Probe>();
    // With hold set the worker stays in the run after deleting the regions, which leaves time to
    // grab the view while copy and live layout differ.
    probe->hold = true;
    ASSERT_TRUE(document->RunAlgorithmNoUndo(new LatchedSegmenter(live, probe)));

    // A second run is refused and stays with its caller.
    auto* second = new LatchedSegmenter(live, std::make_shared<Probe>());
    EXPECT_FALSE(document->RunAlgorithmNoUndo(second));
    delete second;

    ASSERT_NE(view->GetProgressBar(), nullptr);
    auto* cancel = view->findChild<QPushButton*>(QStringLiteral("cancel_1001"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_TRUE(cancel->isEnabled());

    // The worker has deleted the live regions; the view still draws the copy of the start.
    probe->released = true;
    ASSERT_TRUE(QTest::qWaitFor([probe] { return probe->changed.load(); }, 5000));
    EXPECT_EQ(live->GetRegionCount(), 0);
    CDocumentLayout* painted = document->GetPaintLayout();
    EXPECT_NE(painted, live);
    EXPECT_EQ(painted->GetRegionCount(), 1);
    const QImage grab = Grab(view);
    int blue = 0;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x) {
            const QRgb pixel = grab.pixel(x, y);
            // Counts clearly blue pixels, those of the region's outline. Pure blue (0, 0, 255)
            // counts; white (255, 255, 255) does not, as its red and green are too high.
            blue += qBlue(pixel) > 200 && qRed(pixel) < 140 && qGreen(pixel) < 140 ? 1 : 0;
        }
    EXPECT_GT(blue, 0);
    TestSupport::SaveGrab(view->window(), QStringLiteral("AlgorithmRunProgressStrip"));
    // Undo waits for the take-over.
    document->OnEditUndo();
    // The operation added before the run is still there to be undone, so the undo command did
    // nothing.
    EXPECT_TRUE(history->CanUndo());

    // hold is still set, so the worker can leave its second wait only through the stop signal this
    // click sends.
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(cancel->isEnabled());
    ASSERT_TRUE(WaitIdle(document));
    // Cancel ends the run but does not bring the regions back: the run was started without undo,
    // and the change made before the stop stays.
    EXPECT_EQ(live->GetRegionCount(), 0);
    EXPECT_EQ(document->GetPaintLayout(), live);
    EXPECT_EQ(view->GetProgressBar(), nullptr);
    // The pointer from before the click is used again, so the button has to be hidden when a run
    // ends, not deleted.
    EXPECT_FALSE(cancel->isVisible());
}

// The view paints a copy only of what the worker may change: the labelling of the ready step
// reads the page's image alone and must not double it.
TEST_F(AlgorithmRun, ARunCopiesForThePaintOnlyWhatItMayChange)
{
    CDocumentView* view = OpenIdlePage();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    CDocumentLayout* layout = document->GetDocumentLayout();
    COpenCvImage* image = document->GetBiLevelImage();
    struct Case
    {
        const char* name;
        // A factory, not a finished object, because each algorithm must be built just before its
        // run from the layout and image the document holds then.
        std::function<CAlgorithm*()> make;
        bool layoutCopied;
        bool imageCopied;
    };
    auto probe = std::make_shared<Probe>();
    // The latch is open from the start and hold is unset, so the segmenter runs through without
    // help from the loop.
    probe->released = true;
    const Case cases[] = {
        {"labelling", [&] { return new CConnectedComponentAnalysis(image); }, false, false},
        {"in-place image tool",
         [&] { return new CComponentEraser({}, image, document->GetConnectedComponents()); }, false,
         true},
        {"segmenter", [&] { return new LatchedSegmenter(layout, probe); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(document->RunAlgorithmNoUndo(c.make()));
        // Until the poll takes the run over, the view paints what the start left it.
        EXPECT_EQ(document->GetPaintLayout() != layout, c.layoutCopied);
        EXPECT_EQ(document->GetPaintBiLevelImage() != image, c.imageCopied);
        ASSERT_TRUE(WaitIdle(document));
        EXPECT_EQ(document->GetPaintLayout(), document->GetDocumentLayout());
        EXPECT_EQ(document->GetPaintBiLevelImage(), document->GetBiLevelImage());
        // A run may leave the document with another layout or image. The factories capture these
        // variables by reference, so the next case is built from the current objects.
        layout = document->GetDocumentLayout();
        image = document->GetBiLevelImage();
    }
}

// What is drawn over the levels (the reading-order graph, held points, the text overlay, the
// selection's highlighted parents) comes from the copy the levels come from: the live layout
// belongs to the worker, which here has already moved every outline of it.
TEST_F(AlgorithmRun, DuringARunTheOverlaysAreDrawnFromTheCopy)
{
    const QString text = QStringLiteral("<TextEquiv><Unicode>alpha</Unicode></TextEquiv>");
    // The text placeholder occurs three times, so word, line and region each carry the same text
    // and the overlay has something to draw in both display modes.
    const QString body =
        QStringLiteral("<TextRegion id=\"r1\">%1<TextLine id=\"l1\">%2"
                       "<Word id=\"w1\">%3%4</Word>%4</TextLine>%4</TextRegion>")
            .arg(Box(20, 20, 150, 100), Box(30, 40, 140, 80), Box(40, 45, 100, 75), text);
    struct Case
    {
        const CDisplayMode* mode;
        const char* selected;
    };
    const Case cases[] = {{&CDisplayMode::REGIONS, "r1"}, {&CDisplayMode::WORDS, "w1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        CDocumentView* view = OpenPage(QString::fromLatin1(c.selected), 300, 200, body);
        ASSERT_NE(view, nullptr);
        CQuilloraDoc* document = view->GetDocument();
        ASSERT_TRUE(WaitIdle(document));
        CDocumentLayout* live = document->GetDocumentLayout();
        CReadingOrderGroup* root = live->GetReadingOrder()->GetRoot();
        // A reference to r1 gives the reading-order graph an element to draw.
        ASSERT_TRUE(root->AddElement(new CReadingOrderRegionRef(root, CUniString("r1"))));
        m_Host.SetReadingOrderTabShown(true);
        view->SetDisplayMode(*c.mode);
        Trigger(33360);
        view->RunViewCommand(33220);
        // Confirms that both commands took effect. With an overlay left off, the two pictures
        // could match without testing it.
        ASSERT_TRUE(view->IsShowTextOverlay() && view->IsHighlightParents());
        CRegion* selected = live->FindRegion(c.mode->GetObjectType(), CUniString(c.selected));
        ASSERT_NE(selected, nullptr);
        view->SetObjectSelected(selected, true);
        view->SetToolMode(TOOL_MODE_EDIT, true);
        view->GetToolState().m_SelectedPoints = {
            CHeldPoint(c.mode->GetObjectType(), CRegionIdentifier(selected), 0)};
        // Taken after the selection, the held point and every overlay are in place, so the run is
        // the one thing that differs in the second picture.
        const QImage before = Grab(view);

        auto* run = new OutlineMovingRun(live);
        std::shared_ptr<std::atomic<bool>> moved = run->moved;
        std::shared_ptr<std::atomic<bool>> released = run->released;
        ASSERT_TRUE(document->RunAlgorithmNoUndo(run));
        ASSERT_TRUE(QTest::qWaitFor([moved] { return moved->load(); }, 5000));
        const QImage during = Grab(view);
        TestSupport::SaveGrab(
            view, QStringLiteral("AlgorithmRunOverlays_%1").arg(QString::fromLatin1(c.selected)));
        // Anything drawn from the live layout would appear 100 pixels further right and 60 further
        // down and break the equality.
        EXPECT_EQ(during, before);
        *released = true;
        ASSERT_TRUE(WaitIdle(document));
        m_Host.SetReadingOrderTabShown(false);
    }
}

TEST_F(AlgorithmRun, AnAlgorithmThatCannotStopShowsADisabledCancel)
{
    CDocumentView* view = OpenIdlePage();
    ASSERT_NE(view, nullptr);
    auto probe = std::make_shared<Probe>();
    ASSERT_TRUE(view->GetDocument()->RunAlgorithmNoUndo(
        new LatchedSegmenter(view->GetDocument()->GetDocumentLayout(), probe, false)));
    auto* cancel = view->findChild<QPushButton*>(QStringLiteral("cancel_1001"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isEnabled());
    // This run ignores Cancel, so opening the latch is what lets it finish.
    probe->released = true;
    EXPECT_TRUE(WaitIdle(view->GetDocument()));
}

TEST_F(AlgorithmRun, ClosingADocumentDuringARunStopsItBeforeTheDocumentGoes)
{
    CDocumentView* view = OpenIdlePage();
    ASSERT_NE(view, nullptr);
    auto probe = std::make_shared<Probe>();
    ASSERT_TRUE(view->GetDocument()->RunAlgorithmNoUndo(
        new LatchedSegmenter(view->GetDocument()->GetDocumentLayout(), probe)));
    // Makes sure the worker is inside Segment, waiting at the latch, when the close comes. Nobody
    // sets released here, so the stop signal alone lets it go on.
    ASSERT_TRUE(QTest::qWaitFor([probe] { return probe->started.load(); }, 5000));
    EXPECT_FALSE(probe->left);
    // The close sends the stop signal; the worker still finishes its change of the layout, and
    // the document is freed only after that (the sanitizer build catches a late access).
    m_View.reset();
    // Checked straight after the reset without waiting, so the reset itself must have blocked
    // until the worker was through. The probe is shared and still valid although the segmenter is
    // gone.
    EXPECT_TRUE(probe->left);
    EXPECT_EQ(probe->regionsSeen, 1);
}

TEST_F(AlgorithmRun, ClosingDuringARunAsksFirstAndNoKeepsTheDocument)
{
    CDocumentView* view = OpenIdlePage();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    auto probe = std::make_shared<Probe>();
    ASSERT_TRUE(
        document->RunAlgorithmNoUndo(new LatchedSegmenter(document->GetDocumentLayout(), probe)));
    ASSERT_TRUE(QTest::qWaitFor([probe] { return probe->started.load(); }, 5000));
    // No comes first because it leaves the run going, so Yes can then be tried on the same
    // document and the same run.
    for (const auto& [answer, closes] :
         {std::pair{PromptAnswer::No, false}, std::pair{PromptAnswer::Yes, true}}) {
        m_Prompts.ExpectMessage(answer);
        EXPECT_EQ(document->OnCloseDocument(), closes);
        const auto asked = m_Prompts.Asked();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().caption, QStringLiteral("Warning"));
        EXPECT_EQ(asked.back().text,
                  QStringLiteral("A tool hasn't finished yet. Close the document anyway?"));
    }
    // Yes stopped the run and waited for its worker before anything else.
    EXPECT_TRUE(probe->left);
    EXPECT_FALSE(document->IsAlgorithmRunning());
}

TEST_F(AlgorithmRun, SaveIsOffDuringARunAndClosingWithYesSavesTheLayoutFromBeforeIt)
{
    CDocumentView* view = OpenIdlePage();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    const QString path = Path(QStringLiteral("page.xml"));
    const QByteArray before = TestSupport::ReadFile(path);
    // Edited before the start, so the state kept from that moment holds both this creator and the
    // region r1.
    document->GetDocumentLayout()->SetCreator(CUniString("edited before the run"));
    document->SetModifiedFlag(true);
    COperationHistory* history = document->GetOperationHistory();
    auto probe = std::make_shared<Probe>();
    // With the latch open and hold set, the worker deletes the region and then stays in the run,
    // so both the save and the close meet a changed layout.
    probe->hold = true;
    probe->released = true;
    ASSERT_TRUE(document->RunAlgorithm(history->CreateGenericOperation(CUniString("Segment")),
                                       new LatchedSegmenter(document->GetDocumentLayout(), probe)));
    ASSERT_TRUE(QTest::qWaitFor([probe] { return probe->changed.load(); }, 5000));
    ASSERT_TRUE(document->IsAlgorithmRunning());
    document->OnFileSave();
    EXPECT_EQ(TestSupport::ReadFile(path), before);

    // The answers are queued in the order the questions come: the running tool first, then the
    // unsaved changes, which are asked about because of the modified flag.
    m_Prompts.ExpectMessage(PromptAnswer::Yes); // close anyway
    m_Prompts.ExpectMessage(PromptAnswer::Yes); // save the changes
    EXPECT_TRUE(document->OnCloseDocument());
    m_View.reset();
    EXPECT_TRUE(probe->left);
    const QByteArray saved = TestSupport::ReadFile(path);
    EXPECT_TRUE(saved.contains("edited before the run"));
    // The creator shows that the file was written anew, and r1 shows that it was not written from
    // the layout the worker had emptied.
    EXPECT_TRUE(saved.contains("id=\"r1\"")) << "the region the run deleted is back";
}

namespace {

// Adds a layout region on the worker thread.
class AddingAlgorithm : public CAlgorithm
{
public:
    explicit AddingAlgorithm(CDocumentLayout* layout) : m_Layout(layout) {}

protected:
    void DoRun() override
    {
        m_Layout->AddRegion(false);
        SetSuccess(true);
    }

private:
    CDocumentLayout* m_Layout;
};

struct RecordingListener : CDocumentChangeListener
{
    void DocumentRegionRemoved(CRegion*) override {}
    void DocumentLayoutDeleted(CDocumentLayout*) override {}
    void DocumentRegionAdded(CRegion* object) override
    {
        // Keeps the identifier and the calling thread, not the object pointer, so the record stays
        // usable whatever happens to the region later.
        added.emplace_back(object->GetId(), std::this_thread::get_id());
    }
    std::vector<std::pair<QString, std::thread::id>> added;
};

} // namespace

TEST_F(AlgorithmRun, AWorkersChangesReachTheGuiListenersAfterTheRunByIdentifier)
{
    CDocumentView* view = OpenIdlePage();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    RecordingListener listener;
    document->AddLayoutListener(&listener);
    CDocumentLayout* layout = document->GetDocumentLayout();
    ASSERT_TRUE(document->RunAlgorithmNoUndo(new AddingAlgorithm(layout)));
    ASSERT_TRUE(WaitIdle(document));
    // The listener is a local of this test while the document lives on in the fixture, so it must
    // be taken off before it goes out of scope.
    document->RemoveLayoutListener(&listener);
    ASSERT_EQ(listener.added.size(), 1u);
    // One call of AddRegion gives one notification, and it names the region now last in the
    // layout.
    EXPECT_EQ(listener.added[0].first, layout->GetRegion(layout->GetRegionCount() - 1)->GetId());
    // The region was added on the worker thread, yet the listener was called on the test's own
    // thread.
    EXPECT_EQ(listener.added[0].second, std::this_thread::get_id());
}
