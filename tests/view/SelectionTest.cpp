// The view's selection: the handler's sets and counts per level, select all with a current
// layer, next and previous with wrapping, and objects that leave the layout (on the GUI thread
// or announced from a worker).

#include "ViewFixture.h"

#include "layout/DocumentLayout.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "view/SelectionChangeListener.h"

#include <memory>
#include <thread>

namespace {

using Ostrel::CDisplayMode;
using Ostrel::CRegionIdentifier;

// Counts the notifications. Tests set calls back to 0 after their preparation, so that only later
// ones count. It is a plain int without a lock, so the notifications have to arrive on the GUI
// thread.
struct CountingListener : Ostrel::CSelectionChangeListener
{
    void SelectionChanged(Ostrel::CSelectionHandler*) override { ++calls; }
    int calls = 0;
};

class SelectionTest : public ViewFixture
{
protected:
    // The three regions do not overlap and have the indexes 0, 1 and 2, which tests pass to
    // DeleteRegion. Gives null when the page does not open, so callers assert on the result first.
    // The regions mode makes level 1 the current level.
    Ostrel::CDocumentView* Open()
    {
        Ostrel::CDocumentView* view = OpenPage(
            QStringLiteral("s"), 400, 300,
            QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion><ImageRegion id=\"r2\">%2"
                           "</ImageRegion><TextRegion id=\"r3\">%3</TextRegion>")
                .arg(Box(20, 20, 180, 120), Box(220, 20, 380, 120), Box(20, 160, 380, 280)));
        if (view)
            view->SetDisplayMode(CDisplayMode::REGIONS);
        return view;
    }

    static Ostrel::CDocumentLayout* Layout(Ostrel::CDocumentView* view)
    {
        return view->GetDocument()->GetDocumentLayout();
    }

    // Reads the level 1 set whatever the display mode is. The ids come in the order of the set,
    // and the tests compare that order too.
    static QStringList Selected(Ostrel::CDocumentView* view)
    {
        QStringList ids;
        for (const CRegionIdentifier& identifier : view->GetSelectionHandler().GetSet(1))
            ids << identifier.m_Id;
        return ids;
    }

    // Looks the region up in the live layout, so it has to be called while the region exists; a
    // test that needs the identifier after a deletion takes it beforehand.
    static CRegionIdentifier Region(Ostrel::CDocumentView* view, const char* id)
    {
        return CRegionIdentifier(
            Layout(view)->GetRegionById(Ostrel::CUniString(QLatin1String(id))));
    }
};

TEST_F(SelectionTest, SelectingTwiceKeepsOneEntryAndEveryCallNotifiesWhenAsked)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    Ostrel::CSelectionHandler& handler = view->GetSelectionHandler();
    CountingListener listener;
    view->AddSelectionChangeListener(&listener);
    handler.Select(Region(view, "r1"), true, true);
    // Changes nothing in the set but still notifies, as the last argument asks for it. Together
    // with taking out r2, which was not selected, that makes 3 calls.
    handler.Select(Region(view, "r1"), true, true);
    EXPECT_EQ(view->GetSelectionCount(), 1);
    handler.Select(Region(view, "r2"), false, true);
    EXPECT_EQ(listener.calls, 3);
    // The same call without the notify flag: the count stays at 3.
    handler.Select(Region(view, "r2"), false, false);
    EXPECT_EQ(listener.calls, 3);
    // Emptying an empty level tells nobody.
    handler.UnselectAll(2, true);
    EXPECT_EQ(listener.calls, 3);
    // The listener lives on the stack, so it must be taken off before the test returns or the
    // handler would keep a dangling pointer.
    handler.RemoveSelectionChangeListener(&listener);
}

TEST_F(SelectionTest, CountsAnswerForTheCurrentLevel)
{
    // A handler that belongs to no view counts 0, not the -1 given for modes without a selectable
    // level.
    Ostrel::CSelectionHandler detached;
    EXPECT_EQ(detached.GetSelectionCount(), 0);
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->GetSelectionHandler().Select(Region(view, "r1"), true, false);
    // A count of 0 means a level with nothing selected, -1 a mode that has no selection level. The
    // regions mode comes again at the end to show that the selection of r1 outlives the changes of
    // mode.
    const struct
    {
        const CDisplayMode* level;
        int count;
    } cases[] = {{&CDisplayMode::REGIONS, 1},  {&CDisplayMode::TEXTLINES, 0},
                 {&CDisplayMode::BORDER, -1},  {&CDisplayMode::IMAGE, -1},
                 {&CDisplayMode::DEFAULT, -1}, {&CDisplayMode::REGIONS, 1}};
    for (const auto& c : cases) {
        view->SetDisplayMode(*c.level);
        EXPECT_EQ(view->GetSelectionCount(), c.count) << c.level->GetModeId();
    }
}

TEST_F(SelectionTest, SelectAllWithALayerSkipsOtherLayersAndTheTemporaryRegion)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    Ostrel::CDocumentLayout* layout = Layout(view);
    // The temporary region has to exist before the first "select all", or leaving it out would
    // prove nothing.
    layout->CreateTempRegions();
    Trigger(33130);
    EXPECT_EQ(Selected(view),
              (QStringList{QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")}));
    auto* layer = new Ostrel::CLayer(layout->GetIdRegister());
    layer->AddRegionRef(Ostrel::CUniString(QStringLiteral("r2")));
    // The layer names the temporary region as well, so the layer's filter alone would let it
    // through; it must be skipped for being temporary.
    layer->AddRegionRef(layout->GetTempTextRegion()->GetId());
    layout->AddLayer(layer);
    view->SetCurrentLayer(layer);
    // Setting the current layer has emptied the selection, so what is selected after the next
    // command comes from that command alone.
    EXPECT_TRUE(Selected(view).isEmpty());
    Trigger(33130);
    EXPECT_EQ(Selected(view), QStringList{QStringLiteral("r2")});
    view->SetCurrentLayer(nullptr);
}

TEST_F(SelectionTest, PageDownAndUpStepThroughTheObjectsAndWrap)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->SelectObjectById(Ostrel::CUniString(QStringLiteral("r1")), false, false);
    constexpr int next = 33120;
    constexpr int previous = 33121;
    ASSERT_TRUE(IsEnabled(*view, next));
    QStringList seen;
    // From r1 three steps give r2, r3 and, past the end, r1 again. One step back from r1 then
    // wraps the other way to r3.
    for (int i = 0; i < 3; ++i) {
        Trigger(next);
        seen << Selected(view);
    }
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("r2"), QStringLiteral("r3"), QStringLiteral("r1")}));
    Trigger(previous);
    EXPECT_EQ(Selected(view), QStringList{QStringLiteral("r3")});
    // The stepped-to object flashes.
    EXPECT_EQ(view->GetToolState().m_HighlightedObject.m_Id, QStringLiteral("r3"));
    // Two selected objects: nothing to step from.
    view->SetObjectSelected(Layout(view)->GetRegionById(Ostrel::CUniString(QStringLiteral("r1"))),
                            true);
    EXPECT_FALSE(IsEnabled(*view, next));
}

TEST_F(SelectionTest, ARemovalFromAWorkerReachesTheSelectionOnTheGuiThread)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    CountingListener listener;
    view->AddSelectionChangeListener(&listener);
    view->SelectAll(true);
    ASSERT_EQ(view->GetSelectionCount(), 3);
    // SelectAll has notified already; from here only the removals count.
    listener.calls = 0;
    Ostrel::CDocumentLayout* layout = Layout(view);
    std::thread worker([layout] { layout->DeleteRegion(0, false); });
    // Joined before the check, so the deletion is complete and only its announcement is still
    // waiting in the event queue.
    worker.join();
    // Queued: the GUI thread's sets are untouched until it runs its events.
    EXPECT_EQ(view->GetSelectionCount(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(Selected(view), (QStringList{QStringLiteral("r2"), QStringLiteral("r3")}));
    // The sets change and the listeners hear of it when the queued event runs, once for the one
    // removed object.
    EXPECT_EQ(listener.calls, 1);
    // On the GUI thread the removal is immediate.
    layout->DeleteRegion(0, false);
    // No events are processed here: r2, now at index 0, has left the selection by the time
    // DeleteRegion returns.
    EXPECT_EQ(Selected(view), QStringList{QStringLiteral("r3")});
    view->GetSelectionHandler().RemoveSelectionChangeListener(&listener);
}

// A command that looks the selection up and then records its step keeps what the first look-up
// found; whatever changes the answer meanwhile drops it: a change of the selection, an object
// that leaves the layout or one that comes and takes a selected id. The other level and another
// layout are looked up on their own.
TEST_F(SelectionTest, AKeptLookUpAnswersAsAFreshOneAfterEveryChange)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    Ostrel::CDocumentLayout* layout = Layout(view);
    Ostrel::CSelectionHandler& handler = view->GetSelectionHandler();
    // Compares ids rather than pointers, so one expected list serves both the layout and its
    // clone.
    const auto ids = [&handler](Ostrel::CDocumentLayout* from, int level) {
        QStringList found;
        for (Ostrel::CRegion* object : handler.FindSelected(from, level))
            found << object->GetId();
        return found;
    };
    // Names a region that does not exist yet. Selecting it is allowed; the look-up passes over it
    // until an object with that id arrives.
    CRegionIdentifier later;
    later.m_Id = Ostrel::CUniString("r9");
    later.m_Type = Ostrel::CRegion::TYPE_LAYOUT_REGION;
    handler.Select(Region(view, "r1"), true, false);
    handler.Select(later, true, false);
    // Cloned before r9 is added, so the copy holds r1 and r3 but not r9.
    const std::unique_ptr<Ostrel::CDocumentLayout> copy(layout->Clone());
    {
        // Look-ups may be kept while this object lives; the inner braces end that before the last
        // check.
        const Ostrel::CSelectionHandler::CKeptLookUp kept(handler);
        EXPECT_EQ(ids(layout, 1), QStringList{QStringLiteral("r1")});
        // Nothing has changed since the line above, so this is the repeat that the kept result may
        // answer. Each change below must make the next look-up start afresh.
        EXPECT_EQ(ids(layout, 1), QStringList{QStringLiteral("r1")});
        handler.Select(Region(view, "r3"), true, false);
        EXPECT_EQ(ids(layout, 1), (QStringList{QStringLiteral("r1"), QStringLiteral("r3")}));
        // The selection itself is not touched here. An answer dropped only on changes of the
        // selection would still lack r9.
        layout->AddRegion(new Ostrel::CLayoutRegion(layout, Ostrel::CUniString("r9"), true));
        EXPECT_EQ(ids(layout, 1), (QStringList{QStringLiteral("r1"), QStringLiteral("r3"),
                                               QStringLiteral("r9")}));
        layout->DeleteRegion(layout->GetRegionById(Ostrel::CUniString("r9")), false);
        EXPECT_EQ(ids(layout, 1), (QStringList{QStringLiteral("r1"), QStringLiteral("r3")}));
        // An answer kept without regard to level would wrongly give r1 and r3 here.
        EXPECT_TRUE(ids(layout, 2).isEmpty());
        EXPECT_EQ(ids(copy.get(), 1), (QStringList{QStringLiteral("r1"), QStringLiteral("r3")}));
    }
    EXPECT_EQ(view->GetSelectedRegions()->size(), 2u);
}

// Removing objects that are not selected leaves the selection as it is: the listeners hear of
// it once, after the change, not once an object (a big deletion removes thousands).
TEST_F(SelectionTest, RemovalsOfObjectsNotSelectedAreToldOnceAfterTheChange)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    CountingListener listener;
    view->AddSelectionChangeListener(&listener);
    view->SetObjectSelected(Layout(view)->GetRegionById(Ostrel::CUniString(QStringLiteral("r1"))),
                            true);
    listener.calls = 0;
    Ostrel::CDocumentLayout* layout = Layout(view);
    // Deletes from the back, so that index 1 still means r2 after r3 has gone.
    layout->DeleteRegion(2, false);
    layout->DeleteRegion(1, false);
    EXPECT_EQ(listener.calls, 0);
    QCoreApplication::processEvents();
    // Two removals, one notification: it is put off until the events run, and both share it.
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(Selected(view), QStringList{QStringLiteral("r1")});
    // The selected object's removal is told at once.
    layout->DeleteRegion(0, false);
    // No events were processed since the count was 1, so the second call came from within
    // DeleteRegion.
    EXPECT_EQ(listener.calls, 2);
    EXPECT_TRUE(Selected(view).isEmpty());
    view->GetSelectionHandler().RemoveSelectionChangeListener(&listener);
}

// A deleted region takes its lines, words, glyphs and nested regions out of the selections of
// every level: left there, they count as selected (commands enabled for nothing) and select
// again what an undo of the deletion brings back.
TEST_F(SelectionTest, ADeletedRegionsObjectsLeaveTheSelectionOfEveryLevel)
{
    // The markup is built from the inside out: the glyph goes into the word, the word into the
    // line and the line into r1 below.
    const QString glyph = QStringLiteral("<Glyph id=\"g1\">%1</Glyph>").arg(Box(30, 30, 40, 50));
    const QString word =
        QStringLiteral("<Word id=\"w1\">%1%2</Word>").arg(Box(30, 30, 80, 50), glyph);
    const QString line =
        QStringLiteral("<TextLine id=\"l1\">%1%2</TextLine>").arg(Box(25, 25, 170, 55), word);
    // A text region with its own line that becomes a cell of table t1, so that its objects lie one
    // nesting step deeper than those of r1.
    const QString cell = QStringLiteral("<TextRegion id=\"c1\">%1<TextLine id=\"l2\">%2"
                                        "</TextLine></TextRegion>")
                             .arg(Box(220, 160, 300, 220), Box(225, 165, 295, 185));
    for (const bool worker : {false, true}) {
        SCOPED_TRACE(worker ? "deleted by a worker" : "deleted on the GUI thread");
        Ostrel::CDocumentView* view = OpenPage(
            worker ? QStringLiteral("worker") : QStringLiteral("gui"), 400, 300,
            QStringLiteral("<TextRegion id=\"r1\">%1%2</TextRegion><TableRegion id=\"t1\">%3%4"
                           "</TableRegion><TextRegion id=\"r3\">%5<TextLine id=\"l3\">%6"
                           "</TextLine></TextRegion>")
                .arg(Box(20, 20, 180, 120), line, Box(200, 150, 380, 280), cell,
                     Box(20, 160, 180, 280), Box(25, 165, 175, 185)));
        ASSERT_NE(view, nullptr);
        Ostrel::CDocumentLayout* layout = Layout(view);
        Ostrel::CSelectionHandler& selection = view->GetSelectionHandler();
        // Pairs of level and id: 1 for regions, 2 for lines, 3 for words, 4 for glyphs. l3 belongs
        // to r3, which stays, and shows that the deletion does not simply empty the sets.
        const std::vector<std::pair<int, const char*>> selected = {{1, "c1"}, {2, "l1"}, {2, "l2"},
                                                                   {2, "l3"}, {3, "w1"}, {4, "g1"}};
        for (const auto& [level, id] : selected) {
            // c1 is not a top-level region, hence the look-up that also searches nested ones.
            Ostrel::CRegion* object =
                layout->FindRegionOrNested(level, Ostrel::CUniString(QLatin1String(id)));
            ASSERT_NE(object, nullptr) << id;
            selection.Select(CRegionIdentifier(object), true, false);
        }
        const auto remove = [layout](const char* id) {
            layout->DeleteRegion(layout->GetRegionById(Ostrel::CUniString(QLatin1String(id))),
                                 false);
        };
        if (worker) {
            std::thread thread([&remove] {
                remove("r1");
                remove("t1");
            });
            thread.join();
        } else {
            remove("r1");
            remove("t1");
        }
        // The worker's removals are queued and reach the sets only here; for the GUI thread's pass
        // the sets were already up to date.
        QCoreApplication::processEvents();
        for (int level = 1; level <= 4; ++level) {
            QStringList ids;
            for (const CRegionIdentifier& identifier : selection.GetSet(level))
                ids << identifier.m_Id;
            // With r1 go l1, w1 and g1, with t1 go c1 and l2. What is left is l3 on level 2.
            EXPECT_EQ(ids, level == 2 ? QStringList{QStringLiteral("l3")} : QStringList())
                << "level " << level;
        }
    }
}

TEST_F(SelectionTest, HeldEditPointsOfARemovedObjectAreDroppedBeforeTheRepaint)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    SetClientSize(view, 600, 500);
    view->SetToolMode(1, true);
    Ostrel::CViewToolState& state = view->GetToolState();
    // Taken before the deletion, because the identifier is used again once r1 has gone.
    const CRegionIdentifier r1 = Region(view, "r1");
    state.m_HoveredPoint = Ostrel::CHeldPoint(1, r1, 2);
    state.m_GrabbedPoint = Ostrel::CHeldPoint(1, r1, 3);
    state.m_InsertPoint = Ostrel::CHeldPoint(1, r1, 0);
    state.m_SelectedPoints = {Ostrel::CHeldPoint(1, r1, 1), Ostrel::CHeldPoint(1, r1, 2)};
    Grab(view);
    Layout(view)->DeleteRegion(0, false);
    EXPECT_FALSE(state.m_HoveredPoint.IsSet());
    EXPECT_TRUE(state.m_SelectedPoints.empty());
    Grab(view);
    // Set again behind the view's back (an outline replaced without notice): a held point that
    // no longer resolves is simply not drawn.
    state.m_SelectedPoints = {Ostrel::CHeldPoint(1, r1, 1),
                              Ostrel::CHeldPoint(1, Region(view, "r2"), 9)};
    // Neither point can be found: r1 is no longer in the layout, and r2 is there but its box has
    // no point 9.
    Grab(view);
    view->ForgetEditPoints();
    EXPECT_TRUE(state.m_SelectedPoints.empty());
}

} // namespace
