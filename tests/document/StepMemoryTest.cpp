// Undo steps that copy outlines, objects, the reading order or the layers, on a page in a memory
// that is full: a copy that runs out at any of its allocations leaves the step unrecorded with
// the usual note, and an undo or redo that runs out changes nothing and can be tried again.

#include "FailingAllocation.h"
#include "UndoFixture.h"

#include "document/undo/BaselineOperation.h"
#include "document/undo/CreateBorderOrPrintspaceOperation.h"
#include "document/undo/CreateOrDeleteMultiplePolygonPointsOperation.h"
#include "document/undo/CreateRegionOperation.h"
#include "document/undo/DeleteRegionOperation.h"
#include "document/undo/ModifyLayersOperation.h"
#include "document/undo/MoveMultiplePolygonPointsOperation.h"
#include "document/undo/PolygonOperation.h"
#include "document/undo/ReadingOrderOperation.h"
#include "layout/Layer.h"
#include "layout/ReadingOrder.h"

#include <functional>

using namespace Ostrel;

namespace {

// Declared ahead because StepCase names the fixture in its function types, while the fixture needs
// StepCase complete as its test parameter.
class StepOutOfMemory;

// One row of the table both tests run over: how to record a step and which edit it stands for. The
// order is fixed: record copies the state that undo must bring back, so it has to run before
// change.
struct StepCase
{
    // Becomes part of the generated test name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    // Makes the step from the page as it is, before the change.
    std::function<COperation*(StepOutOfMemory&)> record;
    // Edits the layout directly, without the history. The edit must show in Signature(), or the
    // comparisons after undo and redo would prove nothing.
    std::function<void(StepOutOfMemory&)> change;
};

// Puts one of everything the steps copy on a page and turns that page into a string, so that
// states can be compared as a whole. The using declarations make protected helpers of the base
// public, because the lambdas in StepCases are not members.
class StepOutOfMemory : public UndoFixture, public ::testing::WithParamInterface<StepCase>
{
public:
    using UndoFixture::History;
    using UndoFixture::Layout;

    void SetUp() override
    {
        UndoFixture::SetUp();
        // The regions start at x 0, 60 and 120 and are 50 wide, so they do not overlap; each has
        // three lines.
        for (int i = 0; i < 3; ++i)
            AddTextRegion(i * 60, 3);
        Layout()->SetBorder(Box(1, 1, 200, 120));
        Layout()->SetPrintSpace(Box(5, 5, 190, 110));
        // Runs from 0,6 to 50,6, within the first line's box of 0,0 to 50,8.
        auto* baseline = new CPointList();
        baseline->AddPoint(0, 6);
        baseline->AddPoint(50, 6);
        FirstLine()->SetBaseline(baseline);
        CReadingOrderGroup* root = Layout()->GetReadingOrder()->GetRoot();
        // The references sit in a group below the root, so a copy of the order that lost the
        // nesting would show in the signature.
        auto* group = new CReadingOrderGroup(root, Layout()->GetIdRegister(), nullptr);
        for (int i = 0; i < 3; ++i)
            group->AddElement(new CReadingOrderRegionRef(group, Region(i)->GetId()));
        root->AddElement(group);
        // Layer i refers to region i alone, and the third region is in neither layer.
        for (int i = 0; i < 2; ++i) {
            auto* layer = new CLayer(Layout()->GetIdRegister());
            layer->SetZIndex(i);
            Layout()->AddLayer(layer);
            Layout()->GetLayers()->AddRegionRefToLayer(Region(i)->GetId(), layer);
        }
    }
    void TearDown() override
    {
        // Disarmed before the base class cleans up: an assertion that fails while the countdown is
        // armed leaves the test early, and the teardown's own allocations would then fail.
        FailingAllocation::FailAfter(-1);
        UndoFixture::TearDown();
    }

    CLayoutRegion* Region(int index) { return Layout()->GetRegion(index); }
    // Looked up afresh on each call. Once the DeletedRegion case has removed region 0, this is the
    // first line of the next region, to which SetUp gave no baseline.
    CTextLine* FirstLine() { return TextRegionInfoOf(Region(0))->GetTextLine(0); }
    // The head point is x1,y1, which the border cases rely on: they move the border's 1,1 to 3,3
    // or to 0,0.
    static CRegionPointList* Box(int x1, int y1, int x2, int y2)
    {
        auto* box = new CRegionPointList();
        box->AddPoint(x1, y1);
        box->AddPoint(x2, y1);
        box->AddPoint(x2, y2);
        box->AddPoint(x1, y2);
        return box;
    }
    // Picks the points the point steps act on: the first of each region's outline, and the
    // border's first. Picked ahead, so that the test's own lists take no allocation of a step.
    void PickPoints()
    {
        // The pointers go stale when a change deletes the points, as DeletedPoints does, so the
        // list is rebuilt before a step is recorded from the changed page.
        m_Points.clear();
        for (int i = 0; i < Layout()->GetRegionCount(); ++i)
            m_Points.push_back(Region(i)->GetCoords()->GetHeadPoint());
        m_BorderPoints = {Layout()->GetBorder()->GetHeadPoint()};
    }

    // Everything the steps touch: objects with outlines, border, print space, baseline, reading
    // order and layers.
    std::string Signature()
    {
        QStringList parts;
        // The holder a deletion that keeps the children leaves behind is no object of the user's.
        for (int i = 0; i < Layout()->GetRegionCount(); ++i) {
            if (Region(i)->IsTemporary())
                continue;
            parts << Region(i)->GetId() + QLatin1Char(':') + Points(Region(i)->GetCoords());
            CTextRegionInfo* info = TextRegionInfoOf(Region(i));
            // A region without text information adds only its outline.
            for (int j = 0; info && j < info->GetTextLineCount(); ++j)
                parts << info->GetTextLine(j)->GetId() + QLatin1Char(':')
                             + Points(info->GetTextLine(j)->GetCoords());
        }
        parts << QStringLiteral("border:") + Points(Layout()->GetBorder());
        parts << QStringLiteral("print space:") + Points(Layout()->GetPrintSpace());
        parts << QStringLiteral("baseline:") + Points(FirstLine()->GetBaseline());
        // A missing order adds no part at all, while an empty one adds a bare "order:", so the two
        // states differ.
        if (CReadingOrder* order = Layout()->GetReadingOrder())
            parts << QStringLiteral("order:") + Order(order->GetRoot());
        for (int i = 0; i < Layout()->GetLayerCount(); ++i) {
            CLayer* layer = Layout()->GetLayer(i);
            QStringList refs;
            // References are written in stored order, so a step that restored them in another
            // order would be noticed.
            for (int j = 0; j < layer->GetRegionRefCount(); ++j)
                refs << layer->GetRegionRef(j);
            parts << layer->GetId() + QLatin1Char('=') + refs.join(QLatin1Char(','));
        }
        return parts.join(QLatin1Char('|')).toStdString();
    }
    // Recurses into groups: a group g holding a and b reads "g(a b)" and an emptied one "g()", so
    // that emptying a group differs from removing it.
    static QString Order(CReadingOrderGroup* group)
    {
        QStringList elements;
        for (int i = 0; i < group->GetSize(); ++i) {
            CReadingOrderElement* element = group->GetElement(i);
            auto* inner = dynamic_cast<CReadingOrderGroup*>(element);
            elements << (inner ? inner->GetId() + QLatin1Char('(') + Order(inner) + QLatin1Char(')')
                               : QString(element->GetId()));
        }
        return elements.join(QLatin1Char(' '));
    }
    // Empty when nothing was shown, so that a comparison fails instead of reading the back of an
    // empty vector.
    std::string LastMessage() const
    {
        return m_View.messages.empty() ? std::string() : m_View.messages.back().text.toStdString();
    }

    // Borrowed from the layout's outlines, which own them.
    std::vector<CRegionPoint*> m_Points;
    std::vector<CRegionPoint*> m_BorderPoints;
};

// The table is built before a fixture exists, so the rows hold functions that are given the
// fixture later, not pointers into a page.
std::vector<StepCase> StepCases()
{
    using F = StepOutOfMemory;
    // Captured by value in the rows, because this local is gone by the time they run.
    const auto history = [](F& t) { return t.History(); };
    return {
        {"NewBorder",
         [history](F& t) {
             // The last argument tells the border, true, from the print space, false in the next
             // row.
             return new CCreateBorderOrPrintspaceOperation(false, history(t),
                                                           t.Layout()->GetBorder(), true);
         },
         [](F& t) { t.Layout()->SetBorder(F::Box(9, 9, 99, 99)); }},
        {"NewPrintSpace",
         [history](F& t) {
             return new CCreateBorderOrPrintspaceOperation(false, history(t),
                                                           t.Layout()->GetPrintSpace(), false);
         },
         [](F& t) { t.Layout()->SetPrintSpace(F::Box(6, 6, 180, 100)); }},
        {"BorderOutline",
         [history](F& t) {
             return new CPolygonOperation(false, history(t), CUniString("Move border point"),
                                          t.Layout()->GetBorder(), true, 0);
         },
         [](F& t) { t.Layout()->GetBorder()->GetHeadPoint()->SetXY(3, 3); }},
        {"RegionOutline",
         [history](F& t) {
             // The change then removes the first of the four corners, so undo has to restore a
             // point and not just a position.
             return new CPolygonOperation(false, history(t), t.Region(1)->GetCoords(), t.Region(1),
                                          0, CUniString("Move point"));
         },
         [](F& t) { t.Region(1)->GetCoords()->DeletePoint(0); }},
        {"Baseline",
         [history](F& t) {
             return new CBaselineOperation(false, history(t), t.FirstLine()->GetBaseline(),
                                           t.FirstLine(), 0, CUniString("Move baseline point"));
         },
         [](F& t) {
             // One point in place of two, so both the length and the coordinates differ from the
             // recorded baseline.
             auto* baseline = new CPointList();
             baseline->AddPoint(0, 7);
             t.FirstLine()->SetBaseline(baseline);
         }},
        {"DeletedPoints",
         [history](F& t) {
             return new CCreateOrDeleteMultiplePolygonPointsOperation(history(t), 1, t.m_Points);
         },
         [](F& t) {
             // Each point lies in another region's outline, so it is removed through its own
             // parent list.
             for (CRegionPoint* point : t.m_Points)
                 point->GetParentList()->DeletePoint(point);
         }},
        {"MovedPoints",
         [history](F& t) {
             return new CMoveMultiplePolygonPointsOperation(history(t), 1, t.m_Points);
         },
         [](F& t) {
             // The heads go from 0,0, 60,0 and 120,0 to 2,2, 62,2 and 122,2.
             for (CRegionPoint* point : t.m_Points)
                 point->SetXY(point->GetX() + 2, point->GetY() + 2);
         }},
        {"MovedBorderPoints",
         [history](F& t) {
             return new CMoveMultiplePolygonPointsOperation(history(t), CRegion::TYPE_BORDER,
                                                            t.m_BorderPoints);
         },
         [](F& t) { t.Layout()->GetBorder()->GetHeadPoint()->SetXY(0, 0); }},
        {"ReadingOrder",
         [history](F& t) {
             return new CReadingOrderOperation(false, history(t), t.Layout()->GetReadingOrder());
         },
         [](F& t) {
             CReadingOrderGroup* root = t.Layout()->GetReadingOrder()->GetRoot();
             root->RemoveElement(root->GetElement(0));
         }},
        {"Layers",
         [history](F& t) {
             return new CModifyLayersOperation(false, history(t), CUniString("Delete layer"));
         },
         [](F& t) {
             // The layout lets go of a removed layer: the caller deletes it.
             std::unique_ptr<CLayer> layer(t.Layout()->GetLayer(0));
             // The pointer is taken before this call, since index 0 names the other layer
             // afterwards; the layer is deleted only when the lambda ends, after the layout has
             // let go of it.
             t.Layout()->RemoveLayer(0);
         }},
        {"DeletedRegion",
         [history](F& t) {
             return new CDeleteRegionOperation(history(t), false, t.Region(0), true);
         },
         [](F& t) { t.Layout()->DeleteRegion(0, false); }},
        {"DeletedLineKeepingWords",
         [history](F& t) {
             // The flags run opposite ways: for one deletion that keeps the children the step is
             // given false and DeleteRegion true. The row above has them the other way round.
             return new CDeleteRegionOperation(history(t), false, t.FirstLine(), false);
         },
         [](F& t) { t.Layout()->DeleteRegion(t.FirstLine(), true); }},
    };
}

} // namespace

// Records one good step and makes its change, then tries the same recording again with each later
// allocation failing. Those attempts must leave the history at its one step, which is undone and
// redone at the end.
TEST_P(StepOutOfMemory, RecordingThatRunsOutIsReportedAndTheEarlierStepsStayUsable)
{
    const std::string untouched = Signature();
    PickPoints();
    History()->AddOperation(SmartPtr<COperation>(GetParam().record(*this)));
    GetParam().change(*this);
    const std::string changed = Signature();
    ASSERT_EQ(History()->GetSize(), 1);
    PickPoints();

    // The first allocation is the step itself, made before anything is copied. Counted after a
    // first recording has filled what the page builds on demand.
    delete GetParam().record(*this);
    const long recording = FailingAllocation::Count([&] { delete GetParam().record(*this); });
    long unrecorded = 0;
    // FailAfter lets that many allocations through, so starting at 1 spares the step object. With
    // a count of 5, the second to the fifth allocation fail in turn.
    for (long failing = 1; failing < recording; ++failing) {
        SCOPED_TRACE(failing);
        FailingAllocation::FailAfter(failing);
        COperation* step = nullptr;
        ASSERT_NO_THROW(step = GetParam().record(*this));
        // Disarmed at once, because the checks and messages below allocate as well.
        FailingAllocation::FailAfter(-1);
        if (step->IsRecorded()) {
            // A sort's temporary buffer, which the copy can do without.
            delete step;
            continue;
        }
        ++unrecorded;
        // Taken before the step is handed over: the SmartPtr may be its last owner, so step must
        // not be used after AddOperation.
        const CUniString description = step->GetDescription();
        History()->AddOperation(SmartPtr<COperation>(step));
        EXPECT_EQ(History()->GetSize(), 1);
        EXPECT_EQ(LastMessage(), "Not enough memory to record the step: "
                                     + description.toStdString() + " cannot be undone");
        EXPECT_TRUE(History()->IsLayoutChangedSinceSave());
    }
    // Guards against an empty pass: had no recording failed, the loop would have checked nothing.
    EXPECT_GT(unrecorded, 0);
    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Signature(), untouched);
    ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(Signature(), changed);
}

// Works on the step itself through TryUndo and TryRedo, without adding it to the history, and
// walks the page between the two signatures.
TEST_P(StepOutOfMemory, AnUndoOrRedoThatRunsOutChangesNothingAndCanBeTriedAgain)
{
    const std::string before = Signature();
    PickPoints();
    SmartPtr<COperation> step(GetParam().record(*this));
    ASSERT_TRUE(step->IsRecorded());
    GetParam().change(*this);
    const std::string after = Signature();
    const std::string description = step->GetDescription().toStdString();

    // Measured on the states each runs from; the redo's after a first undo, as in use.
    const long undo = FailingAllocation::Count([&] { ASSERT_TRUE(step->TryUndo()); });
    const long redo = FailingAllocation::Count([&] { ASSERT_TRUE(step->TryRedo()); });
    ASSERT_EQ(Signature(), after);
    // Each allocation of the undo (the redo) fails in turn: the step either does without it or
    // changes nothing and says so; attempt and back go the two ways between the states.
    const auto eachFailing = [&](const char* what, long count, auto attempt, auto back,
                                 const std::string& from, const std::string& to) {
        // Starts at 0, unlike the recording loop, because no step object is created here and the
        // first allocation may fail too.
        for (long failing = 0; failing < count; ++failing) {
            SCOPED_TRACE(testing::Message() << what << " " << failing);
            FailingAllocation::FailAfter(failing);
            bool done = true;
            ASSERT_NO_THROW(done = attempt());
            FailingAllocation::FailAfter(-1);
            if (done) {
                // Memory ran out where the step could do without it.
                ASSERT_EQ(Signature(), to);
                // Returns to the starting state with memory available, so that the next round
                // begins where this one did.
                ASSERT_TRUE(back());
                continue;
            }
            // No way back is needed here: the page never left its starting state, and the next
            // round is itself a new try of the same step.
            ASSERT_EQ(Signature(), from);
            EXPECT_EQ(LastMessage(),
                      "Not enough memory to " + std::string(what) + ": " + description);
        }
    };
    const auto undoStep = [&] { return step->TryUndo(); };
    const auto redoStep = [&] { return step->TryRedo(); };
    eachFailing("undo", undo, undoStep, redoStep, after, before);
    // A failed ASSERT inside the lambda leaves only the lambda, so the test has to stop here
    // itself.
    ASSERT_FALSE(HasFatalFailure());
    // The rounds above end with the change in place, while those for redo must start without it.
    ASSERT_TRUE(step->TryUndo());
    ASSERT_EQ(Signature(), before);
    eachFailing("redo", redo, redoStep, undoStep, before, after);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(step->TryRedo());
    EXPECT_EQ(Signature(), after);
    // One more undo after the failed attempts shows that they did not damage the copies the step
    // holds.
    ASSERT_TRUE(step->TryUndo());
    EXPECT_EQ(Signature(), before);
}

INSTANTIATE_TEST_SUITE_P(Steps, StepOutOfMemory, ::testing::ValuesIn(StepCases()),
                         [](const auto& info) { return std::string(info.param.name); });
