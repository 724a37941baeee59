// The view as the undo history's listener: its timed note, reselection, current layer and the
// edit tool's held points after undone and redone steps.

#include "ViewFixture.h"

#include "document/undo/OperationHistory.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "view/ViewToolState.h"

namespace {

using namespace Ostrel;

class UndoViewTest : public ViewFixture
{
protected:
    // Gives a page with two text regions side by side, r1 and r2, shown at the region level, or
    // null when it did not open.
    CDocumentView* Open()
    {
        CDocumentView* view =
            OpenPage(QStringLiteral("u"), 400, 300,
                     QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion><TextRegion id=\"r2\">"
                                    "%2</TextRegion>")
                         .arg(Box(20, 20, 180, 120), Box(220, 20, 380, 120)));
        if (view)
            view->SetDisplayMode(CDisplayMode::REGIONS);
        return view;
    }
    static CDocumentLayout* Layout(CDocumentView* view)
    {
        return view->GetDocument()->GetDocumentLayout();
    }
    // Collects the ids held in selection set 1, the one the tests here fill with regions. They are
    // sorted so that a comparison does not hang on the order in which the set is walked.
    static QStringList Selected(CDocumentView* view)
    {
        QStringList ids;
        for (const CRegionIdentifier& identifier : view->GetSelectionHandler().GetSet(1))
            ids << identifier.m_Id;
        ids.sort();
        return ids;
    }
};

TEST_F(UndoViewTest, AGenericUndoRemovesTheChangeReselectsSurvivorsAndResetsTheCurrentLayer)
{
    CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    CDocumentLayout* layout = Layout(view);
    // The layer joins the layout before the snapshot below is taken, so it is not part of the
    // change that gets undone.
    auto* layer = new CLayer(layout->GetIdRegister());
    layout->AddLayer(layer);
    COperationHistory* history = view->GetDocument()->GetOperationHistory();
    // The snapshot has to be taken before the layout changes and is added to the history only
    // afterwards. The step then spans whatever happened in between, here the new region.
    SmartPtr<COperation> snapshot = history->CreateGenericOperation(CUniString("Segmentation"));

    view->SetCurrentLayer(layer);
    layout->AddRegion(true);
    // Relies on AddRegion appending, so the last index is the new region.
    CRegion* added = layout->GetRegion(layout->GetRegionCount() - 1);
    // The id is kept as a value because undo takes the region out of the layout. The checks after
    // undo and redo look it up by this id and do not touch the old pointer.
    const CUniString addedId = added->GetId();
    history->AddOperation(snapshot);
    view->SetObjectSelected(layout->GetRegionById(CUniString("r1")), true);
    view->SetObjectSelected(added, true);
    // Both r1 and the new region are selected before the undo, so the single id left after it
    // shows that one was dropped and the other selected again.
    ASSERT_EQ(Selected(view).size(), 2);

    view->GetDocument()->OnEditUndo();
    EXPECT_EQ(layout->FindRegion(1, addedId), nullptr);
    EXPECT_EQ(Selected(view), QStringList({"r1"}));
    // The current layer is cleared although the layer itself was there before the step.
    EXPECT_EQ(view->GetToolState().m_CurrentLayer, nullptr);
    // The end of the note is the name given to CreateGenericOperation above.
    EXPECT_EQ(view->GetMessage(), "Undo successful: Segmentation");
    EXPECT_EQ(view->GetMessageDuration(), 50);
    EXPECT_FALSE(view->GetMessageFlag());

    view->GetDocument()->OnEditRedo();
    EXPECT_NE(layout->FindRegion(1, addedId), nullptr);
    EXPECT_EQ(view->GetMessage(), "Redo successful: Segmentation");
}

TEST_F(UndoViewTest, TheModifiedFlagFollowsTheStepOfTheLastSave)
{
    CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    CDocumentLayout* layout = Layout(view);
    COperationHistory* history = document->GetOperationHistory();
    // A new region, recorded as the drawing tools do.
    const auto edit = [&] {
        layout->AddRegion(true);
        // The region must already be in the layout, since the operation is handed the last one.
        history->AddCreateRegionOperation(layout->GetRegion(layout->GetRegionCount() - 1));
        // An edit sets the flag by hand, while undo and redo are expected to work it out
        // themselves.
        document->SetModifiedFlag(true);
    };
    // One action and the modified flag expected right after it.
    struct Step
    {
        const char* action;
        bool modified;
    };
    // Save after A; then B undone and redone around the save, A undone and redone; then a new
    // step D in place of A: no step leads back to the saved layout any more.
    const Step steps[] = {{"edit", true}, {"save", false}, {"edit", true}, {"undo", false},
                          {"redo", true}, {"undo", false}, {"undo", true}, {"redo", false},
                          {"undo", true}, {"edit", true},  {"undo", true}};
    // With A saved, undoing B returns to the file's state and gives false, but undoing A as well
    // goes behind the save and gives true. After D, the last undo leads to the layout without A,
    // which still differs from the file, so the flag stays on.
    for (const Step& step : steps) {
        const QString action = QString::fromLatin1(step.action);
        if (action == QStringLiteral("edit"))
            edit();
        else if (action == QStringLiteral("save")) {
            // The new region has no outline yet: the save says it left it out.
            m_Prompts.ExpectMessage();
            document->OnFileSave();
        } else if (action == QStringLiteral("undo"))
            document->OnEditUndo();
        else
            document->OnEditRedo();
        // Actions repeat in the list, so the message also gives the step's index, taken from its
        // distance to the start of the array.
        EXPECT_EQ(document->IsModified(), step.modified) << &step - steps << " " << step.action;
    }
    // The undone change is not in the file: closing asks.
    m_Prompts.ExpectMessage(PromptAnswer::Cancel);
    // Cancel makes SaveModified return false, which tells the caller not to go on with closing.
    EXPECT_FALSE(document->SaveModified());
    // The save above raised a message of its own, so the last prompt is the one to look at.
    EXPECT_EQ(m_Prompts.Asked().back().text, QStringLiteral("Save changes to u.xml"));
}

TEST_F(UndoViewTest, OutlineStepsDropTheHeldPointsAndTextStepsKeepThem)
{
    CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->SetToolMode(1, true);
    CViewToolState& state = view->GetToolState();
    CRegion* r1 = Layout(view)->GetRegionById(CUniString("r1"));
    const CRegionIdentifier identifier(r1);
    COperationHistory* history = view->GetDocument()->GetOperationHistory();

    // The text is not changed at all: only the kind of step matters here.
    history->AddModifyTextOperation(r1);
    state.m_SelectedPoints = {CHeldPoint(1, identifier, 1)};
    view->GetDocument()->OnEditUndo();
    EXPECT_EQ(state.m_SelectedPoints.size(), 1u);

    // Recorded before the point is moved, so that the step holds the outline to go back to.
    history->AddPolygonOperation(r1, 0, CUniString("Move polygon point"));
    r1->GetCoords()->GetHeadPoint()->SetXY(25, 25);
    // The point held since the first half is still in the list, as the check above showed, so this
    // undo is what empties it.
    view->GetDocument()->OnEditUndo();
    EXPECT_TRUE(state.m_SelectedPoints.empty());
    // The head point went from 20 to 25 and is back at 20. It is read through the same r1 pointer,
    // so this step restores the outline on the existing region.
    EXPECT_EQ(r1->GetCoords()->GetHeadPoint()->GetX(), 20);
    Grab(view);
}

} // namespace
