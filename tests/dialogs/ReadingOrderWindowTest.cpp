// The reading order and layers window: building the reading order and the layers with the tool
// bars, the Delete key and drops, each change one undo step that restores the trees, and the
// trees' rebuild after undo and level changes.

#include "dialogs/objects/ReadingOrderWindow.h"
#include "document/undo/OperationHistory.h"
#include "foundation/Algorithm.h"
#include "layout/Layer.h"
#include "layout/ReadingOrder.h"
#include "support/Screens.h"
#include "support/ThemeIcons.h"
#include "support/WaitingAlgorithm.h"
#include "view/DocumentView.h"
#include "view/SelectionChangeListener.h"
#include "view/SelectionHandler.h"

#include "ObjectWindowFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>

#include <atomic>
#include <limits>
#include <memory>
#include <set>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

// Deletes a layout region on the worker thread, as a split or an analysis replaces regions.
class DeletingAlgorithm : public CAlgorithm
{
public:
    // The layout is used, not owned, and has to outlive the run. The region is kept as an id
    // instead of a pointer, so it is looked up when the run starts.
    DeletingAlgorithm(CDocumentLayout* layout, const char* id) : m_Layout(layout), m_Id(id) {}

protected:
    void DoRun() override
    {
        // The look-up result goes straight into the deletion, so the id must name a layout region
        // that still exists when the worker gets here.
        m_Layout->DeleteRegion(m_Layout->FindRegion(CRegion::TYPE_LAYOUT_REGION, m_Id), false);
        SetSuccess(true);
    }

private:
    CDocumentLayout* m_Layout;
    CUniString m_Id;
};

// Puts three regions and a shown window in place for every test. The tests change the layout
// either through the window, which records undo steps, or through the helpers below, which go past
// the history, so that Steps() counts just what the window did. What the user would see is
// compared as lists of captions.
class ReadingOrderWindowTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: the layout, frame, host and document used below come from
        // it.
        ObjectWindowFixture::SetUp();
        // Listed out of position order, so that sorting shows.
        m_T2 = AddRegion(Layout(), "t2", 0, 200, 100, 250);
        // The three regions do not overlap and have different tops: t1 at 0, img at 100, t2 at
        // 200. Sorted by position they give t1, img, t2, while the layout's list holds t2, img,
        // t1, so a result shows which of the two orders a command used.
        m_Image = AddRegion(Layout(), "img", 0, 100, 100, 150, CLayoutRegion::TYPE_IMAGE);
        m_T1 = AddRegion(Layout(), "t1", 0, 0, 100, 50);
        m_Window = std::make_unique<CReadingOrderWindow>(&m_Frame, m_Host);
        // The host keeps a plain pointer to the window. TearDown() has to clear it before the
        // window is destroyed.
        m_Host.readingOrder = m_Window.get();
        m_Window->show();
        // The second argument picks the tab: true for the reading order, false for the layers, as
        // in ShowLayers().
        m_Window->Init(m_Document, true);
    }
    void TearDown() override
    {
        // The reverse of SetUp(): the host forgets the window, the window goes, and the base
        // fixture then clears the frame and document the window was built with. In another order
        // the host or the window would be left with a pointer to something destroyed.
        m_Host.readingOrder = nullptr;
        m_Window.reset();
        ObjectWindowFixture::TearDown();
    }

    // Gives one line per item, parents before their children, with two more spaces per level:
    // "Reading Order", "  Group (ordered)", "    1: Region t1". An empty tree has no top-level
    // item 0, so tests of empty trees ask for topLevelItemCount() instead.
    QStringList ReadingOrder() const
    {
        return TestSupport::TreeCaptions(m_Window->GetReadingOrderTree()->topLevelItem(0));
    }
    // The same form for the layers: the highest z-index comes first, each layer is followed by its
    // regions, and the regions of no layer stand last below "Unassigned Regions".
    QStringList Layers() const
    {
        return TestSupport::TreeCaptions(m_Window->GetLayerTree()->topLevelItem(0));
    }
    // Asks the layout anew at every call. An undo puts other objects in place of the reading
    // order's elements, so a root pointer kept across one would be stale.
    CReadingOrderGroup* Root() const { return Layout()->GetReadingOrder()->GetRoot(); }
    // Makes the item with this id the current one, which is what the window's commands act on. The
    // assertion ends this helper alone: after a failure the calling test runs on with the old
    // current item.
    void SelectItem(CObjectTree* tree, const QString& id) const
    {
        CTreeItem* item = tree->FindItem(CUniString(id));
        ASSERT_NE(item, nullptr) << id.toStdString();
        tree->setCurrentItem(item);
    }
    bool Enabled(int id) const { return m_Window->GetAction(id)->isEnabled(); }
    // The root group holds references to the regions, in this order.
    void Reference(std::initializer_list<const char*> ids) const
    {
        // The references are appended to what the root holds already, straight in the layout. No
        // undo step is recorded, so a test that starts this way still begins at Steps() == 0.
        for (const char* id : ids)
            ASSERT_TRUE(Root()->AddElement(new CReadingOrderRegionRef(Root(), CUniString(id))));
        // The elements were added behind the window's back, so the tree is marked as out of date
        // before Init() shows it.
        m_Window->MarkForRebuild();
        m_Window->Init(m_Document, true);
    }
    // Adds an ordered group with these region references as the root's last element, without an
    // undo step. The returned pointer holds until an undo replaces the elements; tests that need
    // the group later keep its id.
    CReadingOrderGroup* AddGroupBelowRoot(std::initializer_list<const char*> ids) const
    {
        auto* group = new CReadingOrderGroup(Root(), Layout()->GetIdRegister(), nullptr);
        // EXPECT and not ASSERT, because a fatal assertion can stand only in a function that
        // returns void.
        EXPECT_TRUE(Root()->AddElement(group));
        for (const char* id : ids)
            EXPECT_TRUE(group->AddElement(new CReadingOrderRegionRef(group, CUniString(id))));
        m_Window->MarkForRebuild();
        m_Window->Init(m_Document, true);
        return group;
    }
    // Fills the layer before handing it to the layout and records no undo step. The tree is not
    // marked for a rebuild here: a test that has shown the layers already must call
    // MarkForRebuild() itself before ShowLayers().
    CLayer* AddLayer(int zIndex, std::initializer_list<const char*> ids) const
    {
        auto* layer = new CLayer(Layout()->GetIdRegister());
        layer->SetZIndex(zIndex);
        for (const char* id : ids)
            layer->AddRegionRef(CUniString(id));
        Layout()->AddLayer(layer);
        return layer;
    }
    void ShowLayers() const { m_Window->Init(m_Document, false); }
    // Fails when the history has nothing to take back, so every call also checks that a step was
    // there.
    void Undo() const { ASSERT_TRUE(m_Document->GetOperationHistory()->Undo()); }

    // Plain pointers to regions in the layout, set in SetUp(). A test that deletes a region names
    // it by its id from then on, since the pointer is no longer good.
    CLayoutRegion* m_T1 = nullptr;
    CLayoutRegion* m_T2 = nullptr;
    CLayoutRegion* m_Image = nullptr;
    std::unique_ptr<CReadingOrderWindow> m_Window;
};

} // namespace

TEST_F(ReadingOrderWindowTest, SelectedRegionsAreAddedByPositionAskingForOtherTypesAndRepeats)
{
    // Selected as t2, img, t1 but expected as t1, img, t2: the command sorts by position and
    // follows neither the selection nor the layout's list.
    Select({m_T2, m_Image, m_T1});
    SelectItem(m_Window->GetReadingOrderTree(), Root()->GetId());
    // One answer is enough for three regions, because the text regions are added without a
    // question and only img is asked about.
    m_Host.Prompts().ExpectMessage(PromptAnswer::Yes);
    m_Window->RunCommand(CReadingOrderWindow::ID_ADD_REGIONS);
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group (ordered)", "    1: Region t1",
                                           "    2: Region img", "    3: Region t2"}));
    EXPECT_TRUE(m_Document->IsModified());

    // The image region declined, and a region that is referenced already.
    Select({m_T1});
    // The current item is set again before each command, since the selection made in the view may
    // have moved it.
    SelectItem(m_Window->GetReadingOrderTree(), Root()->GetId());
    m_Host.Prompts().ExpectMessage(PromptAnswer::Ok);
    m_Window->RunCommand(CReadingOrderWindow::ID_ADD_REGIONS);
    const auto asked = m_Host.Prompts().Asked();
    // The list of prompts runs over both commands: the first entry is the question about img, the
    // second the notice about t1.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, "No Text Region");
    EXPECT_EQ(asked[0].text, "Region img is not a text region. Add it anyway?");
    EXPECT_EQ(asked[1].caption, "Already Assigend");
    EXPECT_EQ(asked[1].text, "Region t1 is already assigned to a group.");
    // The refused repeat leaves the three references of the first command as they were.
    EXPECT_EQ(Root()->GetSize(), 3);

    Undo();
    Undo();
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group (ordered)"}));
}

TEST_F(ReadingOrderWindowTest, GroupEditsAreOneUndoStepEach)
{
    Reference({"t1", "t2"});
    SelectItem(m_Window->GetReadingOrderTree(), Root()->GetId());
    m_Window->RunCommand(CReadingOrderWindow::ID_ADD_GROUP);
    ASSERT_EQ(Root()->GetSize(), 3);
    // The new group gets its id from the program, so the expected captions are built from it. It
    // is kept as a string because the undo below replaces the group object.
    const QString group = Root()->GetElement(2)->GetId();
    const QStringList ordered = {"Reading Order", "  Group (ordered)", "    1: Region t1",
                                 "    2: Region t2", "    3: Group " + group + " (ordered)"};
    EXPECT_EQ(ReadingOrder(), ordered);

    // Unordered: the numbers go, and come back with the undo.
    SelectItem(m_Window->GetReadingOrderTree(), Root()->GetId());
    m_Window->RunCommand(CReadingOrderWindow::ID_TOGGLE_ORDERED);
    EXPECT_FALSE(m_Window->GetAction(CReadingOrderWindow::ID_TOGGLE_ORDERED)->isChecked());
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group (unordered)", "    Region t1",
                                           "    Region t2", "    Group " + group + " (ordered)"}));
    // Adding the group and toggling the order make two steps; the references put in by Reference()
    // are not among them.
    EXPECT_EQ(Steps(), 2);
    // The first undo takes back the toggle, the second the added group, in the reverse order of
    // the commands.
    Undo();
    EXPECT_EQ(ReadingOrder(), ordered);
    Undo();
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group (ordered)", "    1: Region t1",
                                           "    2: Region t2"}));
}

TEST_F(ReadingOrderWindowTest, MovesRecordNothingAtTheEndsOfTheirGroup)
{
    Reference({"t1", "t2", "img"});
    // The item t2 is second of three, so it can move up once: t1, t2, img becomes t2, t1, img.
    SelectItem(m_Window->GetReadingOrderTree(), "t2");
    m_Window->RunCommand(CReadingOrderWindow::ID_MOVE_UP);
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group (ordered)", "    1: Region t2",
                                           "    2: Region t1", "    3: Region img"}));
    // The moved element stays current although its item was made again, which is why the next
    // command needs no new selection.
    EXPECT_EQ(m_Window->GetReadingOrderTree()->CurrentItem()->GetId(), "t2");
    EXPECT_EQ(Steps(), 1);
    // Now t2 is first and cannot go further up. The same holds for img, which is last, when it is
    // moved down below. Neither command may leave an empty step, so the count stays at 1.
    m_Window->RunCommand(CReadingOrderWindow::ID_MOVE_UP);
    SelectItem(m_Window->GetReadingOrderTree(), "img");
    m_Window->RunCommand(CReadingOrderWindow::ID_MOVE_DOWN);
    EXPECT_EQ(Steps(), 1);
    SelectItem(m_Window->GetReadingOrderTree(), "t1");
    // The order is t2, t1, img here, so t1 changes places with img and this move is recorded as
    // the second step.
    m_Window->RunCommand(CReadingOrderWindow::ID_MOVE_DOWN);
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group (ordered)", "    1: Region t2",
                                           "    2: Region img", "    3: Region t1"}));
    // Two undos for five commands that include two real moves. An empty step among them would
    // leave the list short of its starting order.
    Undo();
    Undo();
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group (ordered)", "    1: Region t1",
                                           "    2: Region t2", "    3: Region img"}));
}

// A move makes the group's items again: the view is told of the moved region only, not of each
// neighbour the pick passed over while the items went (a minute on a group of thousands).
TEST_F(ReadingOrderWindowTest, AMoveSelectsOnlyTheMovedRegionInTheView)
{
    // Collects the ids of the view's selected regions at every selection change, so that a region
    // selected just in passing is caught too.
    struct Recorder : CSelectionChangeListener
    {
        CDocumentView* view = nullptr;
        QStringList seen;
        void SelectionChanged(CSelectionHandler*) override
        {
            // The view may have no list of selected regions to give, so the result is tested
            // before the loop.
            if (auto regions = view->GetSelectedRegions())
                for (CRegion* region : *regions)
                    seen << region->GetId();
        }
    } recorder;
    recorder.view = m_View.get();
    Reference({"t1", "t2", "img"});
    // Selected before the recorder is registered, so that this pick is not recorded and what is
    // seen comes from the move alone.
    SelectItem(m_Window->GetReadingOrderTree(), "img");
    m_View->GetSelectionHandler().AddSelectionChangeListener(&recorder);
    m_Window->RunCommand(CReadingOrderWindow::ID_MOVE_UP);
    // The recorder lives on the test's stack and has to be taken off the view's list before it
    // goes out of scope.
    m_View->GetSelectionHandler().RemoveSelectionChangeListener(&recorder);
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group (ordered)", "    1: Region t1",
                                           "    2: Region img", "    3: Region t2"}));
    EXPECT_EQ(m_Window->GetReadingOrderTree()->CurrentItem()->GetId(), "img");
    // How often img is reported does not matter, just that no other id turns up. Had the pick
    // passed over t2 while the items were made again, "t2" would be left in the list.
    recorder.seen.removeDuplicates();
    EXPECT_EQ(recorder.seen, QStringList({"img"}));
}

TEST_F(ReadingOrderWindowTest, ANonEmptyGroupIsDeletedOnlyAfterYesAndTheDeleteKeyActsOnTheTab)
{
    CReadingOrderGroup* group = AddGroupBelowRoot({"t1"});
    // Copied as a string, because the deletion below frees the group and the expected texts still
    // need its id.
    const QString id = group->GetId();
    SelectItem(m_Window->GetReadingOrderTree(), id);
    // With No the group stays and no step is recorded: the question comes before the history is
    // touched.
    m_Host.Prompts().ExpectMessage(PromptAnswer::No);
    QTest::keyClick(m_Window->GetReadingOrderTree(), Qt::Key_Delete);
    EXPECT_EQ(Root()->GetSize(), 1);
    EXPECT_EQ(Steps(), 0);
    m_Host.Prompts().ExpectMessage(PromptAnswer::Yes);
    QTest::keyClick(m_Window->GetReadingOrderTree(), Qt::Key_Delete);
    const auto asked = m_Host.Prompts().Asked();
    // Both key presses asked. The entry at index 1 is the question that was answered with Yes.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].caption, "Delete Group");
    EXPECT_EQ(asked[1].defaultButton, PromptAnswer::No);
    EXPECT_EQ(asked[1].text, "Delete reading order group " + id + " along with all subelements?");
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group (ordered)"}));
    // The single undo brings back the group and the reference inside it, under the same id.
    Undo();
    EXPECT_EQ(ReadingOrder(),
              QStringList({"Reading Order", "  Group (ordered)",
                           "    1: Group " + id + " (ordered)", "      1: Region t1"}));
}

TEST_F(ReadingOrderWindowTest, AutomaticOrdersTakeOnlyTextRegionsAfterTheReplaceQuestion)
{
    Reference({"img"});
    // Starts at the text line level to show that the command takes the view back to the regions by
    // itself.
    m_View->SetDisplayMode(CDisplayMode::TEXTLINES);
    // The question comes up because the order is not empty: it holds the reference to img.
    m_Host.Prompts().ExpectMessage(PromptAnswer::Yes);
    m_Window->RunCommand(CReadingOrderWindow::ID_TOP_TO_BOTTOM);
    // The display modes are shared objects, so the addresses are compared to tell that it is the
    // very same mode.
    EXPECT_EQ(&m_View->GetDisplayMode(), &CDisplayMode::REGIONS);
    EXPECT_EQ(m_Host.Prompts().Asked().back().caption, "Replace Reading Order");
    EXPECT_EQ(m_Host.Prompts().Asked().back().defaultButton, PromptAnswer::No);
    // The old reference to img is gone and the image is not taken in again. The two text regions
    // follow by their tops, 0 for t1 and 200 for t2.
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group (ordered)", "    1: Region t1",
                                           "    2: Region t2"}));
    m_Host.Prompts().ExpectMessage(PromptAnswer::Yes);
    m_Window->RunCommand(CReadingOrderWindow::ID_AS_IN_LIST);
    // The layout's list runs t2, img, t1. Without the image that gives t2, t1, the reverse of the
    // order by position.
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group (ordered)", "    1: Region t2",
                                           "    2: Region t1"}));
    // A No leaves the order as it is and records nothing, so the three commands make two steps.
    m_Host.Prompts().ExpectMessage(PromptAnswer::No);
    m_Window->RunCommand(CReadingOrderWindow::ID_TOP_TO_BOTTOM);
    EXPECT_EQ(Root()->GetSize(), 2);
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group (ordered)", "    1: Region t2",
                                           "    2: Region t1"}));
    EXPECT_EQ(Steps(), 2);
    Undo();
    Undo();
    EXPECT_EQ(ReadingOrder(),
              QStringList({"Reading Order", "  Group (ordered)", "    1: Region img"}));
}

TEST_F(ReadingOrderWindowTest, DropsMoveElementsToTheEndOfAGroupButNeverIntoThemselves)
{
    Reference({"t1", "t2"});
    CReadingOrderGroup* group = AddGroupBelowRoot({"img"});
    CObjectTree* tree = m_Window->GetReadingOrderTree();
    CTreeItem* rootItem = tree->FindItem(Root()->GetId());
    // The root cannot be picked up, and the check for a valid drop refuses it as a source even
    // though the target is a group that takes other elements.
    EXPECT_FALSE(rootItem->IsDraggable());
    EXPECT_FALSE(CObjectTree::IsValidDrop(rootItem, tree->FindItem(group->GetId())));

    // A group onto its own child: nothing.
    m_Window->DropOnReadingOrder(tree->FindItem(group->GetId()), tree->FindItem("img"));
    EXPECT_EQ(Steps(), 0);

    // An element onto its own group goes to its end, renumbered.
    m_Window->DropOnReadingOrder(tree->FindItem("t1"), rootItem);
    // Built without the position number, which changes as the group moves: it is third at the
    // start, second after the first drop and first after the second.
    const QString groupLine = "Group " + group->GetId() + " (ordered)";
    EXPECT_EQ(ReadingOrder(),
              QStringList({"Reading Order", "  Group (ordered)", "    1: Region t2",
                           "    2: " + groupLine, "      1: Region img", "    3: Region t1"}));
    EXPECT_TRUE(m_Document->IsModified());
    // The reference t2 leaves the root for the inner group. It becomes 2 there, after img, and the
    // gap in the root closes: the group is 1 and t1 is 2. The items are looked up again because
    // the first drop changed the tree.
    m_Window->DropOnReadingOrder(tree->FindItem("t2"), tree->FindItem(group->GetId()));
    EXPECT_EQ(ReadingOrder(),
              QStringList({"Reading Order", "  Group (ordered)", "    1: " + groupLine,
                           "      1: Region img", "      2: Region t2", "    2: Region t1"}));
    EXPECT_EQ(Steps(), 2);
    // One undo for each of the two drops; the refused drop of the group onto its child has left
    // none.
    Undo();
    Undo();
    EXPECT_EQ(ReadingOrder(),
              QStringList({"Reading Order", "  Group (ordered)", "    1: Region t1",
                           "    2: Region t2", "    3: " + groupLine, "      1: Region img"}));
}

TEST_F(ReadingOrderWindowTest, AnUndoWhileHiddenRebuildsTheTreesWhenShownAgain)
{
    Reference({"t1", "t2"});
    CObjectTree* tree = m_Window->GetReadingOrderTree();
    // Makes the step that is undone below, changing t1, t2 into t2, t1.
    m_Window->DropOnReadingOrder(tree->FindItem("t1"), tree->FindItem(Root()->GetId()));
    m_Window->hide();
    // The undo frees the elements the items point to.
    Undo();
    // A selection change while the window is hidden must not touch the old items, since their
    // elements are gone.
    m_View->SelectObjectById(CUniString("t2"), false, false);
    m_Window->show();
    // No MarkForRebuild() before this call: the window has to have noted by itself that its trees
    // are out of date.
    m_Window->Init(m_Document, true);
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group (ordered)", "    1: Region t1",
                                           "    2: Region t2"}));
    // The tree widget is the same as before, just its items are new, so the pointer taken at the
    // start still serves.
    SelectItem(tree, "t2");
    m_Window->RunCommand(CReadingOrderWindow::ID_MOVE_UP);
    // A command after the rebuild reaches the elements that are in the layout now, so t2 really
    // becomes the first one.
    EXPECT_EQ(Root()->GetElement(0)->GetId(), "t2");
}

// A region deleted with a line of it in the reading order: the line's item goes with the region's,
// and none is left naming a freed element (the sanitizer build catches a late read).
TEST_F(ReadingOrderWindowTest, ARegionDeletedWithALineInTheOrderTakesBothItems)
{
    AddLine(m_T2, "t2l");
    // The line stands before its region in the order, so its item is a sibling of the region's
    // item and does not go as a child of it.
    Reference({"t1", "t2l", "t2"});
    Layout()->DeleteRegion(m_T2, false);
    // Read without processing events first: the items must be gone as soon as the deletion
    // returns.
    EXPECT_EQ(ReadingOrder(),
              QStringList({"Reading Order", "  Group (ordered)", "    1: Region t1"}));
    // The id must be out of the tree's look-up as well, not just off the visible list.
    EXPECT_EQ(m_Window->GetReadingOrderTree()->FindItem(CUniString("t2l")), nullptr);
}

// Regions deleted one after the other, as a deletion of a selection goes, leave the elements
// after them numbered from 1 again in every group once the change is done.
TEST_F(ReadingOrderWindowTest, DeletedRegionsLeaveEveryGroupNumberedAgain)
{
    Reference({"t1"});
    CReadingOrderGroup* group = AddGroupBelowRoot({"t2", "img"});
    // Takes position 1 from the root, so the group after it has to change from 2 to 1. The next
    // deletion does the same inside the group, where img changes from 2 to 1.
    Layout()->DeleteRegion(m_T1, false);
    Layout()->DeleteRegion(m_T2, false);
    // The numbers are set once control is back in the event loop, so the pending events are
    // handled before the tree is read.
    QCoreApplication::processEvents();
    // Deleting regions leaves the group object in place, so its id can still be read through the
    // pointer.
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group (ordered)",
                                           "    1: Group " + group->GetId() + " (ordered)",
                                           "      1: Region img"}));
}

TEST_F(ReadingOrderWindowTest, AWholeLayoutUndoWhileShownRebuildsTheTreesFromTheCopy)
{
    Reference({"t2", "t1"});
    COperationHistory* history = m_Document->GetOperationHistory();
    // Nothing is changed between recording the step and undoing it, so both trees must read as
    // before although the objects behind them have been replaced.
    history->AddOperation(history->CreateGenericOperation(CUniString("Whole layout")));
    // The step drops the reading order first, then every region, while the window listens.
    Undo();
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group (ordered)", "    1: Region t2",
                                           "    2: Region t1"}));
    // The unassigned regions follow the layout's list. The layers are checked too, although the
    // reading order tab is the one shown.
    EXPECT_EQ(Layers(), QStringList({"Layers", "  Unassigned Regions", "    Region t2",
                                     "    Region img", "    Region t1"}));
}

TEST_F(ReadingOrderWindowTest, TheLayerTreeFollowsTheSelectionAfterAnUndoOfTheReadingOrder)
{
    Reference({"t1"});
    ShowLayers();
    // Recorded before the removal, because the step keeps the state from before the change. The
    // other way round, the undo would have nothing to bring back.
    m_Document->GetOperationHistory()->AddReadingOrderOperation();
    Root()->RemoveElement(Root()->GetElement(0));
    Undo();
    // Selected in the view and not in the tree: the current item must follow, on the tab whose
    // data the undo did not touch.
    Select({m_T2});
    ASSERT_NE(m_Window->GetLayerTree()->CurrentItem(), nullptr);
    EXPECT_EQ(m_Window->GetLayerTree()->CurrentItem()->GetId(), "t2");
}

TEST_F(ReadingOrderWindowTest, TheTreesStayEmptyBelowTheRegionsLevel)
{
    Reference({"t1"});
    m_View->SetDisplayMode(CDisplayMode::WORDS);
    // Counted at the top level, since the caption helpers start from an item that is not there
    // now.
    EXPECT_EQ(m_Window->GetReadingOrderTree()->topLevelItemCount(), 0);
    EXPECT_EQ(m_Window->GetLayerTree()->topLevelItemCount(), 0);
    m_View->SetDisplayMode(CDisplayMode::REGIONS);
    EXPECT_EQ(ReadingOrder(),
              QStringList({"Reading Order", "  Group (ordered)", "    1: Region t1"}));
    // The root, "Unassigned Regions" and the three regions make 5 lines; there are no layers in
    // this test.
    EXPECT_EQ(Layers().size(), 5);
}

TEST_F(ReadingOrderWindowTest, LayersAreCreatedOnTopMovedWithinBoundsAndDeletedAfterAQuestion)
{
    AddLayer(3, {"t1"});
    AddLayer(5, {});
    ShowLayers();
    EXPECT_EQ(Layers(), QStringList({"Layers", "  Layer (5)", "  Layer (3)", "    Region t1",
                                     "  Unassigned Regions", "    Region t2", "    Region img"}));
    SelectItem(m_Window->GetLayerTree(), "t1");
    // Layer captions carry no id to search by, so the layer is reached as the parent of one of its
    // regions.
    m_Window->GetLayerTree()->setCurrentItem(m_Window->GetLayerTree()->CurrentItem()->parent());
    // The layer of 3 is the lowest of the two, so it can go up but not down.
    EXPECT_FALSE(Enabled(CReadingOrderWindow::ID_LAYER_DOWN));
    EXPECT_TRUE(Enabled(CReadingOrderWindow::ID_LAYER_UP));

    // The highest z-index is 5, so the new layer gets 6. The layer of t1 stays the current one,
    // and the commands below go on with it.
    m_Window->RunCommand(CReadingOrderWindow::ID_CREATE_LAYER);
    EXPECT_EQ(Layers().mid(0, 2), QStringList({"Layers", "  Layer (6)"}));

    // Up past the layer of 5: the z-indexes change places.
    m_Window->RunCommand(CReadingOrderWindow::ID_LAYER_UP);
    EXPECT_EQ(Layers().mid(0, 5), QStringList({"Layers", "  Layer (6)", "  Layer (5)",
                                               "    Region t1", "  Layer (3)"}));
    // The layer of t1 went from 3 to 5 in the first move and now changes with 6. After that the
    // three layers are 6 with t1, then 5 and 3, both empty.
    m_Window->RunCommand(CReadingOrderWindow::ID_LAYER_UP);
    EXPECT_FALSE(Enabled(CReadingOrderWindow::ID_LAYER_UP));
    EXPECT_EQ(Layers().mid(0, 3), QStringList({"Layers", "  Layer (6)", "    Region t1"}));

    m_Host.Prompts().ExpectMessage(PromptAnswer::Yes);
    QTest::keyClick(m_Window->GetLayerTree(), Qt::Key_Delete);
    EXPECT_EQ(m_Host.Prompts().Asked().back().caption, "Delete Layer");
    EXPECT_EQ(m_Host.Prompts().Asked().back().defaultButton, PromptAnswer::No);
    // The deleted layer's region is kept and turns up among the unassigned ones.
    EXPECT_EQ(Layers(), QStringList({"Layers", "  Layer (5)", "  Layer (3)", "  Unassigned Regions",
                                     "    Region t2", "    Region img", "    Region t1"}));
    // One creation, two moves and one deletion. The layers added by AddLayer() do not count.
    EXPECT_EQ(Steps(), 4);
    Undo();
    EXPECT_EQ(Layers().mid(0, 3), QStringList({"Layers", "  Layer (6)", "    Region t1"}));
}

// A new layer goes above all others, also above one of the highest z-index a file can hold, and
// at 1 when every layer lies below 0.
TEST_F(ReadingOrderWindowTest, ANewLayerIsAboveTheHighestAndAtLeastAt1)
{
    // One above -4 would be -3, which is below the least value for a new layer, so it gets 1.
    AddLayer(-4, {"t1"});
    ShowLayers();
    m_Window->RunCommand(CReadingOrderWindow::ID_CREATE_LAYER);
    EXPECT_EQ(Layers().mid(0, 3), QStringList({"Layers", "  Layer (1)", "  Layer (-4)"}));

    // One above the largest int would overflow, so the new layer has to share that value.
    AddLayer(std::numeric_limits<int>::max(), {"t2"});
    m_Window->MarkForRebuild();
    ShowLayers();
    m_Window->RunCommand(CReadingOrderWindow::ID_CREATE_LAYER);
    // The layers are -4, 1, the largest int and the newest one, which was added last and so has
    // index 3.
    ASSERT_EQ(Layout()->GetLayerCount(), 4);
    EXPECT_EQ(Layout()->GetLayer(3)->GetZIndex(), std::numeric_limits<int>::max());
    m_Window->MarkForRebuild();
    ShowLayers();
    // Of two layers with the same z-index the one added later is shown above, so the new layer is
    // on top although the numbers are equal. The region t2 marks the older one.
    EXPECT_EQ(Layers().mid(0, 4), QStringList({"Layers", "  Layer (2147483647)",
                                               "  Layer (2147483647)", "    Region t2"}));
}

// Two layers of one z-index: moving one past the other changes their places, and an undo puts
// them back.
TEST_F(ReadingOrderWindowTest, MovingALayerPastOneOfTheSameZIndexChangesTheirPlaces)
{
    AddLayer(5, {"t1"});
    AddLayer(5, {"t2"});
    ShowLayers();
    const QStringList before = Layers();
    // The captions of the two layers are the same, so their regions tell them apart. The later
    // one, with t2, is on top.
    ASSERT_EQ(before.mid(0, 5), QStringList({"Layers", "  Layer (5)", "    Region t2",
                                             "  Layer (5)", "    Region t1"}));
    SelectItem(m_Window->GetLayerTree(), "t2");
    m_Window->GetLayerTree()->setCurrentItem(m_Window->GetLayerTree()->CurrentItem()->parent());
    m_Window->RunCommand(CReadingOrderWindow::ID_LAYER_DOWN);
    // Exchanging two equal numbers would change nothing, so what changes here is the order of the
    // layers themselves.
    EXPECT_EQ(Layers().mid(0, 5), QStringList({"Layers", "  Layer (5)", "    Region t1",
                                               "  Layer (5)", "    Region t2"}));
    // The current item is still the layer that was moved, recognised by its region.
    EXPECT_EQ(m_Window->GetLayerTree()->CurrentItem()->child(0)->text(0), "Region t2");
    Undo();
    // Forces the tree to be read from the layout again, so that the comparison is with the
    // restored layers and not with items left from before.
    m_Window->MarkForRebuild();
    ShowLayers();
    EXPECT_EQ(Layers(), before);
}

TEST_F(ReadingOrderWindowTest, ActivatingMarksTheLayerAndDropsMoveRegionsBetweenLayers)
{
    CLayer* low = AddLayer(1, {"t1"});
    CLayer* high = AddLayer(2, {});
    ShowLayers();
    CObjectTree* tree = m_Window->GetLayerTree();
    // The first child of the root is the layer of 2. It is empty, so it cannot be found through a
    // region and is taken by its position.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    m_Window->RunCommand(CReadingOrderWindow::ID_ACTIVATE_LAYER);
    EXPECT_EQ(m_View->GetCurrentLayer(), high);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "Layer (2) [active]");

    // A region of no layer onto a layer, then from that layer back to no layer.
    m_Window->DropOnLayers(tree->FindItem("t2"),
                           static_cast<CTreeItem*>(tree->topLevelItem(0)->child(0)));
    EXPECT_TRUE(high->ContainsRegionRef(CUniString("t2")));
    // The root's children are the layers of 2 and 1 and then "Unassigned Regions", so position 2
    // stands for no layer.
    m_Window->DropOnLayers(tree->FindItem("t1"),
                           static_cast<CTreeItem*>(tree->topLevelItem(0)->child(2)));
    EXPECT_FALSE(low->ContainsRegionRef(CUniString("t1")));
    // A region that comes back to no layer is put after img, and the activated layer keeps its
    // mark through both drops.
    EXPECT_EQ(Layers(),
              QStringList({"Layers", "  Layer (2) [active]", "    Region t2", "  Layer (1)",
                           "  Unassigned Regions", "    Region img", "    Region t1"}));
    const auto descriptions = [this] {
        return QString(m_Document->GetOperationHistory()->GetCurrentOperation()->GetDescription());
    };
    // The step names the kind of change: dropping onto "Unassigned Regions" is a removal. After
    // the undo the current step is the drop before it, an attachment.
    EXPECT_EQ(descriptions(), "Modified region layers: Remove region from layer");
    Undo();
    EXPECT_EQ(descriptions(), "Modified region layers: Attach region to layer");
    TestSupport::SaveGrab(m_Window.get(), QStringLiteral("ReadingOrderWindowLayers"));
}

TEST_F(ReadingOrderWindowTest, SelectedRegionsJoinALayerInOneStepTheOthersStayingInTheirOrder)
{
    AddRegion(Layout(), "t3", 0, 300, 100, 350);
    AddLayer(1, {"img"});
    AddLayer(2, {});
    ShowLayers();
    const QStringList before = Layers();
    ASSERT_EQ(before, QStringList({"Layers", "  Layer (2)", "  Layer (1)", "    Region img",
                                   "  Unassigned Regions", "    Region t2", "    Region t1",
                                   "    Region t3"}));
    // Of the three, img is in the layer of 1 already and is passed over with a notice. The other
    // two join the current layer as t2, t3, and t1, which is not selected, stays where it is.
    Select({m_T2, m_Image, Layout()->FindRegion(CRegion::TYPE_LAYOUT_REGION, CUniString("t3"))});
    CObjectTree* tree = m_Window->GetLayerTree();
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    m_Host.Prompts().ExpectMessage(PromptAnswer::Ok);
    m_Window->RunCommand(CReadingOrderWindow::ID_ADD_TO_LAYER);
    const auto asked = m_Host.Prompts().Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Region img is already assigned to a layer.");
    EXPECT_EQ(Layers(), QStringList({"Layers", "  Layer (2)", "    Region t2", "    Region t3",
                                     "  Layer (1)", "    Region img", "  Unassigned Regions",
                                     "    Region t1"}));
    // The ids name the items in the layer now.
    EXPECT_EQ(tree->FindItem(CUniString("t3"))->parent(), tree->topLevelItem(0)->child(0));
    EXPECT_TRUE(m_Document->IsModified());
    // A single undo brings back both regions, which shows that they joined in one step.
    Undo();
    EXPECT_EQ(Layers(), before);
}

// Enough regions for the selection's look-up through the page's index and for the layer's and
// the window's containers to grow while the regions join: every one lands once, in the
// selection's order, and the undo and the redo bring back each tree as it was.
TEST_F(ReadingOrderWindowTest, ManyRegionsJoinALayerWhoseTreeTheUndoAndRedoRestore)
{
    std::vector<CRegion*> many;
    QStringList joined;
    // The regions stand in a column of their own beside the three of the fixture, 8 high and 10
    // apart, so none overlaps another: m123, for example, runs from 1230 to 1238.
    for (int i = 0; i < 200; ++i) {
        // Filled up to three digits, so 7 gives "m007" and the ids all have the same length.
        const QString id = QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0'));
        // The temporary byte array lives to the end of this statement, so the pointer into it is
        // good for the whole call.
        many.push_back(AddRegion(Layout(), id.toUtf8().constData(), 200, i * 10, 300, i * 10 + 8));
        joined << QStringLiteral("    Region ") + id;
    }
    CLayer* layer = AddLayer(2, {"t2"});
    AddLayer(1, {"img"});
    ShowLayers();
    const QStringList before = Layers();
    // Starts with t2, which the target layer holds already, so that a repeat comes first in the
    // selection and must not stop the others from joining.
    Select({m_T2});
    for (CRegion* region : many)
        m_View->SetObjectSelected(region, true);
    CObjectTree* tree = m_Window->GetLayerTree();
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    m_Host.Prompts().ExpectMessage(PromptAnswer::Ok);
    m_Window->RunCommand(CReadingOrderWindow::ID_ADD_TO_LAYER);
    ASSERT_EQ(m_Host.Prompts().Asked().size(), 1u);
    EXPECT_EQ(m_Host.Prompts().Asked()[0].text, "Region t2 is already assigned to a layer.");

    const QStringList after = QStringList({"Layers", "  Layer (2)", "    Region t2"}) + joined
                              + QStringList({"  Layer (1)", "    Region img",
                                             "  Unassigned Regions", "    Region t1"});
    EXPECT_EQ(Layers(), after);
    // The reference to t2 that was there before and the 200 new ones. The repeat of t2 did not add
    // a second one.
    ASSERT_EQ(layer->GetRegionRefCount(), 201);
    // Index 0 is t2, so the region with number i stands at i + 1. The assertion stops at the first
    // mismatch and names it.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(layer->GetRegionRef(i + 1), many[static_cast<std::size_t>(i)]->GetId()) << i;
    EXPECT_EQ(tree->FindItem(CUniString("m123"))->parent(), tree->topLevelItem(0)->child(0));
    EXPECT_EQ(Layout()->GetLayers()->GetLayerOfRegionRef(CUniString("m199")), layer);

    Undo();
    EXPECT_EQ(Layers(), before);
    EXPECT_EQ(Layout()->GetLayers()->GetLayerOfRegionRef(CUniString("m000")), nullptr);
    // The tree's look-up by id must lead to the item's new place, not to the one it had in the
    // layer.
    EXPECT_EQ(tree->FindItem(CUniString("m000"))->parent()->text(0), "Unassigned Regions");
    ASSERT_TRUE(m_Document->GetOperationHistory()->Redo());
    EXPECT_EQ(Layers(), after);
    // The undo put copies of the layers in place.
    EXPECT_EQ(Layout()->GetLayers()->GetLayerOfRegionRef(CUniString("m000")),
              Layout()->GetLayers()->GetLayerOfZIndex(2));
}

// Both toolbars and both trees show theme icons: letter tiles read as garbage, and a command
// must not look like another.
TEST_F(ReadingOrderWindowTest, ButtonsAndTreeItemsShowDistinctThemeIcons)
{
    Reference({"t1"});
    // Changed after the helper has built the tree. The next call adds another group and rebuilds
    // it, so the tree shows this one as unordered when the icons are read.
    AddGroupBelowRoot({"t2"})->SetSorted(false);
    AddGroupBelowRoot({});
    TestSupport::ExpectToolBarThemeIcons(*m_Window);
    TestSupport::ExpectTreeThemeIcons(m_Window->GetReadingOrderTree());
    // The order, its ordered and unordered groups and its regions: each kind its own icon.
    const auto iconNames = [](QTreeWidget* tree) {
        // Compares the icons by their theme names. A set drops repeats, so its size is the number
        // of different icons in the tree.
        std::set<QString> names;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            names.insert((*it)->icon(0).name());
        return names;
    };
    EXPECT_EQ(iconNames(m_Window->GetReadingOrderTree()).size(), 4u)
        << ReadingOrder().join(QLatin1Char('\n')).toStdString();
    TestSupport::SaveGrab(m_Window.get(), QStringLiteral("ReadingOrderWindowIcons"));

    AddLayer(1, {"t1"});
    AddLayer(2, {});
    ShowLayers();
    CObjectTree* layers = m_Window->GetLayerTree();
    layers->setCurrentItem(layers->topLevelItem(0)->child(0));
    // Activating the upper layer leaves the lower one plain, so both kinds of layer icon are in
    // the tree.
    m_Window->RunCommand(CReadingOrderWindow::ID_ACTIVATE_LAYER);
    TestSupport::ExpectTreeThemeIcons(layers);
    // Root, active and plain layer, regions and the unassigned ones.
    EXPECT_EQ(iconNames(layers).size(), 5u) << Layers().join(QLatin1Char('\n')).toStdString();
    TestSupport::SaveGrab(m_Window.get(), QStringLiteral("ReadingOrderWindowLayerIcons"));
}

// A file may put a region into two layers: a drop takes the region out of the layer it was dragged
// from, and the tree shows the layers as they are afterwards.
TEST_F(ReadingOrderWindowTest, DropsOfARegionThatTwoLayersHoldShowTheLayersAsTheyAre)
{
    CLayer* low = AddLayer(1, {"t1"});
    CLayer* middle = AddLayer(2, {"t1"});
    CLayer* top = AddLayer(3, {});
    ShowLayers();
    CObjectTree* tree = m_Window->GetLayerTree();
    // Looks the item up by position at every call, since a drop may have replaced the items. Here
    // 0 to 2 are the layers of 3, 2 and 1, and 3 is "Unassigned Regions".
    const auto layerItem = [tree](int position) {
        return static_cast<CTreeItem*>(tree->topLevelItem(0)->child(position));
    };
    // Takes the captions as they are shown, then has the tree built again from the layout and
    // compares. A difference means that the drop left the tree showing something the layers do not
    // hold. The tree is freshly built afterwards.
    const auto treeMatchesLayers = [this] {
        const QStringList shown = Layers();
        m_Window->MarkForRebuild();
        ShowLayers();
        return shown == Layers();
    };

    // The id t1 belongs to two items here, so a search by id would not say which one is meant.
    // This takes the one in the middle layer.
    const auto middleReference = [&layerItem] {
        return static_cast<CTreeItem*>(layerItem(1)->child(0));
    };
    // The collection's rule keeps the region out of the top layer while the low one holds it.
    m_Window->DropOnLayers(middleReference(), layerItem(0));
    EXPECT_TRUE(low->ContainsRegionRef(CUniString("t1")));
    EXPECT_FALSE(middle->ContainsRegionRef(CUniString("t1")));
    EXPECT_FALSE(top->ContainsRegionRef(CUniString("t1")));
    EXPECT_TRUE(treeMatchesLayers());

    // Puts the second reference back directly, so the tree has to be marked for a rebuild before
    // the next drop.
    middle->AddRegionRef(CUniString("t1"));
    m_Window->MarkForRebuild();
    ShowLayers();
    // Just the reference in the middle layer goes. The low layer still holds t1, so the region is
    // not listed as unassigned.
    m_Window->DropOnLayers(middleReference(), layerItem(3));
    EXPECT_TRUE(low->ContainsRegionRef(CUniString("t1")));
    EXPECT_FALSE(middle->ContainsRegionRef(CUniString("t1")));
    EXPECT_EQ(Layers(),
              QStringList({"Layers", "  Layer (3)", "  Layer (2)", "  Layer (1)", "    Region t1",
                           "  Unassigned Regions", "    Region t2", "    Region img"}));
    EXPECT_TRUE(treeMatchesLayers());
    // The undo puts copies of the layers back, in their order.
    Undo();
    EXPECT_TRUE(Layout()->GetLayer(1)->ContainsRegionRef(CUniString("t1")));
}

// A rename between two other steps: each undo and redo gives back exactly the state of its step,
// on both tabs; an unchanged text records nothing.
TEST_F(ReadingOrderWindowTest, RenamingIsAStepOfItsOwnBetweenOthers)
{
    // The button has no accessor in the window and is found by its object name.
    QPushButton* rename = m_Window->findChild<QPushButton*>(QStringLiteral("rename"));
    COperationHistory* history = m_Document->GetOperationHistory();
    SelectItem(m_Window->GetReadingOrderTree(), Root()->GetId());
    m_Window->RunCommand(CReadingOrderWindow::ID_ADD_GROUP);
    // Selected again, so that the rename is for the root and not for the group just added.
    SelectItem(m_Window->GetReadingOrderTree(), Root()->GetId());
    m_Host.Prompts().ExpectText(QStringLiteral("Body"));
    rename->click();
    EXPECT_EQ(ReadingOrder().mid(0, 2), QStringList({"Reading Order", "  Group Body (ordered)"}));
    SelectItem(m_Window->GetReadingOrderTree(), Root()->GetId());
    m_Window->RunCommand(CReadingOrderWindow::ID_TOGGLE_ORDERED);
    SelectItem(m_Window->GetReadingOrderTree(), Root()->GetId());
    // The same text as the root has already, so this rename must leave no step.
    m_Host.Prompts().ExpectText(QStringLiteral("Body"));
    rename->click();
    // Adding the group, the first rename and the toggle; the second rename is not counted.
    EXPECT_EQ(Steps(), 3);

    // Takes back the toggle alone: the root is ordered again and keeps its new name. The next undo
    // takes the name, the one after it the added group.
    Undo();
    EXPECT_EQ(Root()->GetCaption(), "Body");
    EXPECT_TRUE(Root()->IsSorted());
    Undo();
    EXPECT_EQ(Root()->GetCaption(), "");
    EXPECT_EQ(Root()->GetSize(), 1);
    Undo();
    EXPECT_EQ(Root()->GetSize(), 0);
    // All three steps go forward again, so the later part starts from the renamed and unordered
    // root.
    for (int step = 0; step < 3; ++step)
        ASSERT_TRUE(history->Redo());
    EXPECT_EQ(Root()->GetCaption(), "Body");
    EXPECT_FALSE(Root()->IsSorted());
    EXPECT_EQ(ReadingOrder().mid(0, 2), QStringList({"Reading Order", "  Group Body (unordered)"}));

    AddLayer(1, {"t1"});
    ShowLayers();
    SelectItem(m_Window->GetLayerTree(), "t1");
    m_Window->GetLayerTree()->setCurrentItem(m_Window->GetLayerTree()->CurrentItem()->parent());
    m_Host.Prompts().ExpectText(QStringLiteral("Notes"));
    rename->click();
    // One above the renamed layer's 1, so the new layer gets 2 and stands first.
    m_Window->RunCommand(CReadingOrderWindow::ID_CREATE_LAYER);
    EXPECT_EQ(Layers().mid(0, 3), QStringList({"Layers", "  Layer (2)", "  Layer Notes (1)"}));
    Undo();
    EXPECT_EQ(Layers().mid(0, 2), QStringList({"Layers", "  Layer Notes (1)"}));
    Undo();
    EXPECT_EQ(Layers().mid(0, 2), QStringList({"Layers", "  Layer (1)"}));
    // The two layer steps are undone, so this one reaches the toggle made on the other tab: both
    // tabs share one history.
    Undo();
    EXPECT_EQ(Root()->GetCaption(), "Body");
    EXPECT_TRUE(Root()->IsSorted());
    // The first redo repeats the toggle, the second the layer's rename. The creation stays undone,
    // so there is no layer of 2 in the list.
    ASSERT_TRUE(history->Redo());
    ASSERT_TRUE(history->Redo());
    EXPECT_EQ(Layers().mid(0, 2), QStringList({"Layers", "  Layer Notes (1)"}));
    EXPECT_EQ(Layout()->GetLayer(0)->GetCaption(), "Notes");
}

TEST_F(ReadingOrderWindowTest, RenamingMarksTheDocumentAndTheFramesKeysReachItsActions)
{
    SelectItem(m_Window->GetReadingOrderTree(), Root()->GetId());
    m_Host.Prompts().ExpectText(QStringLiteral("Body"));
    m_Window->findChild<QPushButton*>(QStringLiteral("rename"))->click();
    EXPECT_EQ(Root()->GetCaption(), "Body");
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group Body (ordered)"}));
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(m_Document->IsModified());

    // The counters are declared before the actions that refer to them, so they outlive the
    // actions.
    int f6 = 0;
    int f1 = 0;
    QAction levels(&m_Frame);
    levels.setShortcut(QKeySequence(Qt::Key_F6));
    QObject::connect(&levels, &QAction::triggered, [&f6] { ++f6; });
    // An action's shortcut works just for widgets the action was added to; making the frame its
    // parent is not enough.
    m_Frame.addAction(&levels);
    QAction letter(&m_Frame);
    letter.setShortcut(QKeySequence(Qt::Key_X));
    QObject::connect(&letter, &QAction::triggered, [&f1] { ++f1; });
    m_Frame.addAction(&letter);
    QTest::keyClick(m_Window->GetReadingOrderTree(), Qt::Key_F6);
    // A plain letter must stay with the tree and not set off a command of the frame, while F6 goes
    // through.
    QTest::keyClick(m_Window->GetReadingOrderTree(), Qt::Key_X);
    EXPECT_EQ(f6, 1);
    EXPECT_EQ(f1, 0);
    TestSupport::SaveGrab(m_Window.get(), QStringLiteral("ReadingOrderWindow"));
}

TEST_F(ReadingOrderWindowTest, TheDeleteKeyActsOnTheTreeNotOnTheFramesDeleteCommand)
{
    // The frame's Delete deletes the view's selected regions themselves.
    int frameDeletes = 0;
    QAction deleteRegions(&m_Frame);
    deleteRegions.setShortcut(QKeySequence(Qt::Key_Delete));
    // With the window context the frame's shortcut does not depend on which of its widgets has the
    // focus, so it could compete for the key.
    deleteRegions.setShortcutContext(Qt::WindowShortcut);
    QObject::connect(&deleteRegions, &QAction::triggered, [&frameDeletes] { ++frameDeletes; });
    m_Frame.addAction(&deleteRegions);
    m_Frame.show();
    Reference({"t1", "t2"});
    AddLayer(1, {"t1"});
    // Shortcuts and focus depend on the active window, so the window is made active before the
    // keys are sent.
    QApplication::setActiveWindow(m_Window.get());

    CObjectTree* tree = m_Window->GetReadingOrderTree();
    SelectItem(tree, "t1");
    // The focus goes to the tree first, as after a click in it, so the key press takes the way it
    // takes for a user.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(ReadingOrder(),
              QStringList({"Reading Order", "  Group (ordered)", "    1: Region t2"}));

    ShowLayers();
    SelectItem(m_Window->GetLayerTree(), "t1");
    m_Window->GetLayerTree()->setFocus();
    QTest::keyClick(m_Window->GetLayerTree(), Qt::Key_Delete);
    // Deleting in the layer tree takes t1 out of its layer. The region itself is still in the
    // layout after both key presses, so it shows up as unassigned.
    EXPECT_EQ(Layers(), QStringList({"Layers", "  Layer (1)", "  Unassigned Regions",
                                     "    Region t2", "    Region img", "    Region t1"}));
    EXPECT_EQ(frameDeletes, 0);
}

TEST_F(ReadingOrderWindowTest, TheLayersTabShowsAnAddedRegionInTheLayerTheChangeLeftItIn)
{
    CLayer* layer = AddLayer(1, {});
    ShowLayers();
    m_View->SetCurrentLayer(layer);
    // A new region goes into the view's current layer...
    AddRegion(Layout(), "t3", 0, 300, 100, 350);
    // The added region reaches the tree through the event loop, so its item is not expected before
    // this call.
    QCoreApplication::processEvents();
    EXPECT_EQ(Layers(), QStringList({"Layers", "  Layer (1) [active]", "    Region t3",
                                     "  Unassigned Regions", "    Region t2", "    Region img",
                                     "    Region t1"}));
    // ...but an undone deletion gives a region of no layer back to no layer.
    m_Document->GetOperationHistory()->AddDeleteRegionOperation(m_T2, true);
    Layout()->DeleteRegion(m_T2, false);
    Undo();
    QCoreApplication::processEvents();
    EXPECT_FALSE(layer->ContainsRegionRef(CUniString("t2")));
    // The restored region is back at the head of the unassigned ones, its old place in the list,
    // although a layer is active.
    EXPECT_EQ(Layers(), QStringList({"Layers", "  Layer (1) [active]", "    Region t3",
                                     "  Unassigned Regions", "    Region t2", "    Region img",
                                     "    Region t1"}));
}

// The worker freed the reference of t2 and holds the layout: the item the user clicks names the
// freed reference, and a refresh (the window's command again) or a change of tab read nothing of
// it or of the layout until the take-over (the sanitizer build catches a late read).
TEST_F(ReadingOrderWindowTest, DuringARunTheTreesWaitForTheTakeOver)
{
    Reference({"t1", "t2"});
    const QStringList layersBefore = Layers();
    // Shared by the test and the worker thread, so the flag is atomic and neither side has to
    // outlive the other.
    auto released = std::make_shared<std::atomic<bool>>(false);
    CDocumentLayout* layout = Layout();
    auto* run = new TestSupport::WaitingAlgorithm(released, [layout] {
        layout->DeleteRegion(layout->FindRegion(CRegion::TYPE_LAYOUT_REGION, CUniString("t2")),
                             false);
    });
    // Copied before the run is handed over, because the document may be done with the algorithm
    // while the test still waits on this flag.
    const auto deleted = run->changed;
    ASSERT_TRUE(m_Document->RunAlgorithmNoUndo(run));
    // From here on the region is deleted and the worker still holds the layout, which is the state
    // the next lines need. The time limit makes a stuck worker fail the test instead of hanging
    // it.
    ASSERT_TRUE(QTest::qWaitFor([deleted] { return deleted->load(); }, 5000));
    SelectItem(m_Window->GetReadingOrderTree(), "t2");
    m_Window->Init(m_Document, true);
    // The command is off although an item is current, since its element may not be read now.
    EXPECT_FALSE(Enabled(CReadingOrderWindow::ID_REMOVE_ELEMENT));
    // The tree goes on showing the captions it has, t2 included, rather than reading the layout.
    EXPECT_EQ(ReadingOrder(), QStringList({"Reading Order", "  Group (ordered)", "    1: Region t1",
                                           "    2: Region t2"}));
    ShowLayers();
    EXPECT_EQ(Layers(), layersBefore);

    *released = true;
    // Waiting this way handles events, and the take-over needs them to reach the window.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Document->IsAlgorithmRunning(); }, 10000));
    EXPECT_EQ(Layers(),
              QStringList({"Layers", "  Unassigned Regions", "    Region img", "    Region t1"}));
    // The layers were the shown tab during the take-over, so the reading order is checked after
    // going back to its own tab.
    m_Window->Init(m_Document, true);
    EXPECT_EQ(ReadingOrder(),
              QStringList({"Reading Order", "  Group (ordered)", "    1: Region t1"}));
}

TEST_F(ReadingOrderWindowTest, ARunLeavesTheLayoutAloneAndItsTakeOverRebuildsTheTrees)
{
    Reference({"t1", "t2"});
    // Waits with the event loop running, so that the end of a run can be taken over, and gives
    // false after 10 seconds.
    const auto idle = [this] {
        return QTest::qWaitFor([this] { return !m_Document->IsAlgorithmRunning(); }, 10000);
    };
    // While a worker owns the layout the window changes nothing in it.
    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(m_Document->RunAlgorithmNoUndo(new TestSupport::WaitingAlgorithm(released)));
    // The two attempts that follow would each record a step at any other time: a third element in
    // the root, and t1 moved to its end. The checks after the run look for just these traces.
    SelectItem(m_Window->GetReadingOrderTree(), Root()->GetId());
    m_Window->RunCommand(CReadingOrderWindow::ID_ADD_GROUP);
    CObjectTree* tree = m_Window->GetReadingOrderTree();
    m_Window->DropOnReadingOrder(tree->FindItem("t1"), tree->FindItem(Root()->GetId()));
    *released = true;
    ASSERT_TRUE(idle());
    EXPECT_EQ(Steps(), 0);
    // The drop would have made t2 the first element.
    EXPECT_EQ(Root()->GetElement(0)->GetId(), "t1");
    EXPECT_EQ(Root()->GetSize(), 2);

    // A run that deleted a referenced region: its item went with the reference.
    ASSERT_TRUE(m_Document->RunAlgorithmNoUndo(new DeletingAlgorithm(Layout(), "t2")));
    ASSERT_TRUE(idle());
    EXPECT_EQ(ReadingOrder(),
              QStringList({"Reading Order", "  Group (ordered)", "    1: Region t1"}));
}
