// Undo steps on objects, outlines and baselines, and the snapshot steps.

#include "document/undo/GenericOperation.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/ReadingOrder.h"
#include "layout/Word.h"

#include "UndoFixture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace Ostrel;

// Checks that edit steps on a page layout and its images can be undone and redone without losing
// anything. A test builds objects through the fixture, hands a step to History(), makes the edit
// directly on Layout() or m_Document, then calls Undo and Redo and compares the result. The
// history does not make the first edit itself, so a step must be recorded or created while the old
// state is still there; only a creation is recorded afterwards. Objects may be replaced by a step,
// so tests keep ids and outline strings and look objects up again. The helpers return ids in
// stored order, which makes comparisons sensitive to order.
class EditOperationsTest : public UndoFixture
{
protected:
    // Puts the layer into the layout first and adds the region reference through the layout's
    // layer set afterwards. The returned pointer lets a test add further references straight to
    // the layer.
    CLayer* AddLayer(int zIndex, const CUniString& regionId)
    {
        auto* layer = new CLayer(Layout()->GetIdRegister());
        layer->SetZIndex(zIndex);
        Layout()->AddLayer(layer);
        Layout()->GetLayers()->AddRegionRefToLayer(regionId, layer);
        return layer;
    }
    static std::vector<CUniString> RefsOf(const CLayer* layer)
    {
        std::vector<CUniString> ids;
        for (int i = 0; i < layer->GetRegionRefCount(); ++i)
            ids.push_back(layer->GetRegionRef(i));
        return ids;
    }
    void AddToReadingOrder(const CUniString& id)
    {
        CReadingOrderGroup* root = Layout()->GetReadingOrder()->GetRoot();
        root->AddElement(new CReadingOrderRegionRef(root, id));
    }
    std::vector<CUniString> ReadingOrderIds()
    {
        std::vector<CUniString> ids;
        CReadingOrder* order = Layout()->GetReadingOrder();
        // A missing reading order gives an empty list, the same as one without entries. A test
        // that has to tell the two apart must check GetReadingOrder() itself.
        for (int i = 0; order && i < order->GetRoot()->GetSize(); ++i)
            ids.push_back(order->GetRoot()->GetElement(i)->GetId());
        return ids;
    }
    static std::vector<CUniString> LineIds(CRegion* region)
    {
        std::vector<CUniString> ids;
        CTextRegionInfo* info = TextRegionInfoOf(region);
        // A region without text region info gives an empty list instead of failing.
        for (int i = 0; info && i < info->GetTextLineCount(); ++i)
            ids.push_back(info->GetTextLine(i)->GetId());
        return ids;
    }
};

TEST_F(EditOperationsTest, CreationUndoneRedoneAndUndoneAgain)
{
    CLayoutRegion* region = AddTextRegion(0, 0);
    const CUniString id = region->GetId();
    // A creation is recorded once the region exists, unlike a deletion, which is recorded while
    // the object can still be read.
    History()->AddCreateRegionOperation(region);

    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Layout()->FindRegion(1, id), nullptr);
    ASSERT_TRUE(History()->Redo());
    ASSERT_NE(Layout()->FindRegion(1, id), nullptr);
    // The outline is compared as a string, so the redone region needs the same four corners in the
    // same order, not just the same id.
    EXPECT_EQ(Points(Layout()->FindRegion(1, id)->GetCoords()), "0,0 50,0 50,100 0,100");
    // The second undo shows that a redo leaves the step ready to be undone again, and that it
    // finds the region that the redo brought back.
    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Layout()->FindRegion(1, id), nullptr);
}

TEST_F(EditOperationsTest, DeletedTextRegionWithKeptLinesReturnsWithLinesLayerAndReadingOrder)
{
    CLayoutRegion* first = AddTextRegion(0, 0);
    CLayoutRegion* region = AddTextRegion(100, 2);
    const CUniString firstId = first->GetId();
    const CUniString id = region->GetId();
    // Ids are taken before the deletion, because they are what the restored region and lines are
    // found and compared by.
    const std::vector<CUniString> lines = LineIds(region);
    AddLayer(3, id);
    AddToReadingOrder(firstId);
    AddToReadingOrder(id);

    // The two flags have opposite senses: false here says that the children are not deleted with
    // the region, while true in DeleteRegion says that they are kept. Both describe the same
    // deletion and must agree whenever the object has children.
    History()->AddDeleteRegionOperation(region, false);
    Layout()->DeleteRegion(region, true);
    ASSERT_EQ(Layout()->FindRegion(1, id), nullptr);
    for (const CUniString& line : lines)
        EXPECT_EQ(Layout()->FindRegion(2, line)->GetParent(), Layout()->GetTempTextRegion());
    // A later reading-order edit is reverted by the undo as well.
    Layout()->GetReadingOrder()->RemoveRegionRef(firstId);

    ASSERT_TRUE(History()->Undo());
    CRegion* restored = Layout()->FindRegion(1, id);
    ASSERT_NE(restored, nullptr);
    // The lines must leave the temporary region and return in their old order; the parent check
    // that follows makes sure that they are attached to the restored region.
    EXPECT_EQ(LineIds(restored), lines);
    for (const CUniString& line : lines)
        EXPECT_EQ(Layout()->FindRegion(2, line)->GetParent(), restored);
    EXPECT_EQ(Layout()->GetLayers()->GetLayerOfRegionRef(id)->GetZIndex(), 3);
    // The entry of the first region was removed after the step was recorded, yet it is expected
    // back. The undo therefore restores the reading order as a whole and does not just insert the
    // deleted region's entry.
    EXPECT_EQ(ReadingOrderIds(), std::vector<CUniString>({firstId, id}));

    // Redo deletes it again, its lines kept in the temporary region.
    ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(Layout()->FindRegion(1, id), nullptr);
    for (const CUniString& line : lines)
        EXPECT_EQ(Layout()->FindRegion(2, line)->GetParent(), Layout()->GetTempTextRegion());
}

// The deleted region goes back into the layer it was taken from: not into another layer of the
// same z-index, and into each of the two layers that a file put it in.
TEST_F(EditOperationsTest, DeletedRegionReturnsToItsOwnLayer)
{
    const CUniString a = AddTextRegion(0, 0)->GetId();
    const CUniString b = AddTextRegion(60, 0)->GetId();
    const CUniString c = AddTextRegion(120, 0)->GetId();
    // Both layers get z-index 1, so a step that remembered only the z-index could not tell which
    // one a region came from.
    CLayer* first = AddLayer(1, a);
    CLayer* second = AddLayer(1, b);
    second->AddRegionRef(c);
    // Region a is now in both layers, and the references of the second one read b, c, a.
    second->AddRegionRef(a);
    const std::vector<CUniString> secondBefore = RefsOf(second);

    // Deleting b and then a takes the second layer from b, c, a to c, a and then to c, and empties
    // the first. The undos run backwards: a returns to both layers, then b goes back in front of
    // c.
    for (const CUniString& id : {b, a}) {
        CRegion* region = Layout()->FindRegion(1, id);
        History()->AddDeleteRegionOperation(region, true);
        Layout()->DeleteRegion(region, true);
    }
    ASSERT_TRUE(History()->Undo());
    ASSERT_TRUE(History()->Undo());

    EXPECT_EQ(RefsOf(first), std::vector<CUniString>({a}));
    // Comparing with the saved list also checks the position of each reference; appending b at the
    // end would give c, a, b and fail.
    EXPECT_EQ(RefsOf(second), secondBefore);
}

TEST_F(EditOperationsTest, DeletedLineWhoseParentIsGoneIsNotReinserted)
{
    CLayoutRegion* region = AddTextRegion(0, 1);
    CTextLine* line = TextRegionInfoOf(region)->GetTextLine(0);
    const CUniString lineId = line->GetId();
    History()->AddDeleteRegionOperation(line, true);
    Layout()->DeleteRegion(line, false);
    // The region's own deletion is not recorded, so the line's step is the one that the next undo
    // meets, with no parent left to put the line into.
    Layout()->DeleteRegion(region, false);

    // The step counts as undone although there is nothing to restore. Compare the multi-point
    // step, which fails and stays undoable when one of its objects is missing.
    EXPECT_TRUE(History()->Undo());
    EXPECT_EQ(Layout()->FindRegion(2, lineId), nullptr);
}

// A text line in the reading order: its deletion takes the entry out, its undo puts the entry
// back in its place, and redo takes it out again.
TEST_F(EditOperationsTest, DeletedLineReturnsToItsPlaceInTheReadingOrder)
{
    CLayoutRegion* region = AddTextRegion(0, 3);
    const std::vector<CUniString> lines = LineIds(region);
    for (const CUniString& id : lines)
        AddToReadingOrder(id);
    // The middle one of three lines is used so that its old place differs from both ends; an undo
    // that appended the entry would give the order 0, 2, 1.
    CRegion* middle = Layout()->FindRegion(2, lines[1]);
    History()->AddDeleteRegionOperation(middle, true);
    Layout()->DeleteRegion(middle, false);
    EXPECT_EQ(ReadingOrderIds(), std::vector<CUniString>({lines[0], lines[2]}));

    ASSERT_TRUE(History()->Undo());
    ASSERT_NE(Layout()->FindRegion(2, lines[1]), nullptr);
    EXPECT_EQ(ReadingOrderIds(), lines);
    ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(Layout()->FindRegion(2, lines[1]), nullptr);
    EXPECT_EQ(ReadingOrderIds(), std::vector<CUniString>({lines[0], lines[2]}));
}

TEST_F(EditOperationsTest, BorderReplacedAndBaselineDrawnAreUndone)
{
    auto* border = new CRegionPointList();
    border->AddPoint(1, 1);
    border->AddPoint(9, 1);
    border->AddPoint(9, 9);
    Layout()->SetBorder(border);
    // The step gets the border that is in force before the change. The change here is its removal,
    // so undo must give the triangle back and redo must leave no border.
    History()->AddCreateBorderOperation(Layout()->GetBorder());
    Layout()->SetBorder(nullptr);
    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Points(Layout()->GetBorder()), "1,1 9,1 9,9");
    ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(Layout()->GetBorder(), nullptr);

    CTextLine* line = TextRegionInfoOf(AddTextRegion(0, 1))->GetTextLine(0);
    // Recorded while the line has no baseline, so undo must leave a null baseline and not an empty
    // one. The new baseline is set only afterwards, which means that redo depends on the step
    // reading it from the line at a later point, before undo takes it away.
    History()->AddBaselineOperation(line, 0, CUniString("Draw baseline"));
    auto* baseline = new CPointList();
    baseline->AddPoint(0, 5);
    baseline->AddPoint(50, 5);
    line->SetBaseline(baseline);
    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(line->GetBaseline(), nullptr);
    ASSERT_TRUE(History()->Redo());
    // The same line pointer is used throughout: a baseline step changes the line in place and does
    // not replace it.
    EXPECT_EQ(Points(line->GetBaseline()), "0,5 50,5");
}

TEST_F(EditOperationsTest, MultiPointDeletionRestoresEachOutlineAndIsNeverHalfApplied)
{
    CLayoutRegion* a = AddTextRegion(0, 0);
    CLayoutRegion* b = AddTextRegion(100, 0);
    // The outlines are kept as strings, since the point lists themselves are about to change.
    const QString outlineA = Points(a->GetCoords());
    const QString outlineB = Points(b->GetCoords());
    // Selected in the other order than the layout's.
    std::vector<CRegionPoint*> points = {b->GetCoords()->GetHeadPoint(),
                                         a->GetCoords()->GetHeadPoint()};
    // The step has to be recorded before the points are deleted, because it is given pointers to
    // them.
    History()->AddCreateOrDeleteMultiplePolygonPointsOperation(1, points);
    // Index 0 is the head point that was passed to the step. The undo has to put it back in front,
    // or the outline string would start at another corner.
    b->GetCoords()->DeletePoint(0);
    a->GetCoords()->DeletePoint(0);

    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Points(a->GetCoords()), outlineA);
    EXPECT_EQ(Points(b->GetCoords()), outlineB);

    // Redo, then remove one of the two objects: the undo must not touch the other one.
    ASSERT_TRUE(History()->Redo());
    // With its head point gone again, the outline of a runs 50,0 50,100 0,100. This is the state
    // that the failed undo has to leave alone.
    const QString changedA = Points(a->GetCoords());
    Layout()->DeleteRegion(b, false);
    // One of the two regions is missing, so the whole step is refused: it returns false, the
    // outline of a is not touched, and the step stays on the undo side.
    EXPECT_FALSE(History()->Undo());
    EXPECT_EQ(Points(a->GetCoords()), changedA);
    EXPECT_TRUE(History()->CanUndo());
}

TEST_F(EditOperationsTest, MovedBorderPointsAreMovedBack)
{
    auto* border = new CRegionPointList();
    border->AddPoint(0, 0);
    border->AddPoint(10, 0);
    border->AddPoint(10, 10);
    Layout()->SetBorder(border);
    // Created before the move, so that it holds the old position, and added to the history after
    // it. Only the head point is passed, but all three points are moved and all three are expected
    // back.
    SmartPtr<COperation> move = History()->CreateMoveMultiplePolygonPointsOperation(
        CRegion::TYPE_BORDER, {Layout()->GetBorder()->GetHeadPoint()});
    Layout()->GetBorder()->Move(5, 5);
    History()->AddOperation(move);
    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Points(Layout()->GetBorder()), "0,0 10,0 10,10");
    ASSERT_TRUE(History()->Redo());
    // Every point is shifted by 5,5, so 10,0 becomes 15,5 and 10,10 becomes 15,15.
    EXPECT_EQ(Points(Layout()->GetBorder()), "5,5 15,5 15,15");
}

TEST_F(EditOperationsTest, GenericUndoRemovesTheChangeReselectsSurvivorsAndResetsTheLayer)
{
    CLayoutRegion* kept = AddTextRegion(0, 1);
    const CUniString keptId = kept->GetId();
    AddLayer(0, keptId);
    AddToReadingOrder(keptId);
    // The snapshot is taken here and added to the history only after the edits, so everything
    // between the two calls belongs to one step: the new region and the removed reading-order
    // entry.
    SmartPtr<COperation> snapshot = History()->CreateGenericOperation(CUniString("Segmentation"));

    CLayoutRegion* added = AddTextRegion(100, 3);
    const CUniString addedId = added->GetId();
    Layout()->GetReadingOrder()->GetRoot()->RemoveElement(
        Layout()->GetReadingOrder()->GetRoot()->GetElement(0));
    History()->AddOperation(snapshot);
    // The selection names one region that survives the undo and one that does not. Afterwards the
    // view must hold just the survivor, found by its id.
    m_View.selected = {keptId, addedId};

    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Layout()->FindRegion(1, addedId), nullptr);
    ASSERT_NE(Layout()->FindRegion(1, keptId), nullptr);
    EXPECT_EQ(LineIds(Layout()->FindRegion(1, keptId)).size(), 1u);
    EXPECT_EQ(ReadingOrderIds(), std::vector<CUniString>({keptId}));
    EXPECT_EQ(Layout()->GetLayerCount(), 1);
    EXPECT_TRUE(Layout()->GetLayers()->ContainsRegionRef(keptId));
    EXPECT_EQ(m_View.selected, std::set<CUniString>({keptId}));
    // Undo and redo each reset the view's current layer once, so the counter is 1 here and 2 after
    // the redo.
    EXPECT_EQ(m_View.currentLayerResets, 1);

    ASSERT_TRUE(History()->Redo());
    EXPECT_NE(Layout()->FindRegion(1, addedId), nullptr);
    EXPECT_EQ(m_View.currentLayerResets, 2);
}

// The meta data window writes the creator, the comments and the page identifier straight into
// the layout, outside the history: undoing or redoing a snapshot step before or after such an
// edit gives the step's objects back and leaves those as the user last wrote them.
TEST_F(EditOperationsTest, GenericUndoAndRedoKeepTheMetaDataWrittenSince)
{
    const CUniString regionId = AddTextRegion(0, 1)->GetId();
    const CUniString freed = AddTextRegion(100, 0)->GetId();
    Layout()->SetCreator(CUniString("scanner"));
    Layout()->SetGtsId(CUniString("pc-1"));
    SmartPtr<COperation> step = History()->CreateGenericOperation(CUniString("Modify properties"));
    // Looks the parameter up again on each call, since undoing or redoing a snapshot replaces the
    // region and a kept pointer would belong to the old one.
    const auto leading = [this, &regionId] {
        return dynamic_cast<CIntParameter*>(
            Layout()->FindRegion(1, regionId)->GetParameters()->Get(CUniString("leading")));
    };
    // This value and the deletion of the second region are the step's own changes. Unlike the meta
    // data they must go with the undo and return with the redo.
    leading()->SetValue(12);
    Layout()->DeleteRegion(1, false);
    History()->AddOperation(step);

    Layout()->SetCreator(CUniString("me"));
    // An empty comment that has been set is not the same as no comment: the undo must keep it as
    // set, although its text is empty.
    Layout()->SetComments(CUniString(""));
    Layout()->SetGtsId(CUniString("pc-2"));
    const auto expectMetaData = [this](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Layout()->GetCreator().toStdString(), "me");
        EXPECT_TRUE(Layout()->IsCommentsSet());
        EXPECT_EQ(Layout()->GetComments().toStdString(), "");
        EXPECT_EQ(Layout()->GetGTSID().toStdString(), "pc-2");
        // The old page identifier must also be gone from the id register. Restoring the snapshot
        // must not register it again beside pc-2.
        EXPECT_FALSE(Layout()->GetIdRegister()->HasId(CUniString("pc-1")));
    };
    ASSERT_TRUE(History()->Undo());
    // The value had not been set when the snapshot was taken, so undo has to give back an unset
    // parameter, not one that holds some number.
    EXPECT_FALSE(leading()->IsSet());
    expectMetaData("undone");
    ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(leading()->GetValue(), 12);
    expectMetaData("redone");

    // A page identifier that an object brought back by the undo holds now stays that object's.
    Layout()->SetGtsId(freed);
    // The redo removed the second region, so its id was free for the page to take. This undo
    // brings that region back with the same id; the region keeps it, and the page must end up with
    // a different one.
    ASSERT_TRUE(History()->Undo());
    ASSERT_NE(Layout()->FindRegion(1, freed), nullptr);
    EXPECT_NE(Layout()->GetGTSID(), freed);
}

TEST_F(EditOperationsTest, LayersAndReadingOrderAndTextSnapshots)
{
    CLayoutRegion* region = AddTextRegion(0, 1);
    const CUniString id = region->GetId();

    // Layers: undo brings the old set back and leaves the view without a current layer.
    History()->AddModifyLayersOperation(CUniString("Create layer"));
    AddLayer(1, id);
    ASSERT_TRUE(History()->Undo());
    // The message is put together from the result, the kind of step and the name that was passed
    // when the step was recorded.
    EXPECT_EQ(m_View.messages.back().text, "Undo successful: Modified region layers: Create layer");
    EXPECT_EQ(Layout()->GetLayerCount(), 0);
    EXPECT_EQ(m_View.currentLayerResets, 1);
    ASSERT_TRUE(History()->Redo());
    EXPECT_TRUE(Layout()->GetLayers()->ContainsRegionRef(id));
    EXPECT_EQ(m_View.currentLayerResets, 2);

    // A reading order recorded while there was none leaves none.
    Layout()->SetReadingOrder(nullptr);
    History()->AddReadingOrderOperation();
    Layout()->SetReadingOrder(new CReadingOrder(Layout()->GetIdRegister()));
    AddToReadingOrder(id);
    ASSERT_TRUE(History()->Undo());
    // Checked on the pointer, because ReadingOrderIds() would also be empty for an order that has
    // a root without entries.
    EXPECT_EQ(Layout()->GetReadingOrder(), nullptr);
    ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(ReadingOrderIds(), std::vector<CUniString>({id}));

    // Text of a line, and of a region that is no text region (nothing to restore).
    CTextLine* line = TextRegionInfoOf(region)->GetTextLine(0);
    line->SetTextUnicode(CUniString("old"));
    History()->AddModifyTextOperation(line);
    line->SetTextUnicode(CUniString("new"));
    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(line->GetTextUnicode(), "old");
    ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(line->GetTextUnicode(), "new");

    Layout()->AddRegion(true);
    // The region added last is at the end of the layout's list, hence the index count minus one.
    CLayoutRegion* image = Layout()->GetRegion(Layout()->GetRegionCount() - 1);
    ASSERT_TRUE(image->SetType(CLayoutRegion::TYPE_IMAGE, true));
    History()->AddModifyTextOperation(image);
    // An image region has no text to put back, and the undo must still report success.
    EXPECT_TRUE(History()->Undo());
}

TEST_F(EditOperationsTest, ImageUndoAndRedoRebuildTheComponents)
{
    auto* image = COpenCvBiLevelImage::Create(20, 20, RGBCOLOUR_WHITE);
    // A single black pixel makes one connected component, which is the count expected after the
    // undo.
    image->SetBlack(2, 2);
    m_Document.SetBiLevelImage(image);
    // The set starts out empty, so the counts checked below can come only from components that the
    // undo and redo rebuilt.
    m_Document.SetConnectedComponents(new CConnectedComponents());
    History()->AddModifyBinaryImageOperation();
    // The tool's result: a second blob.
    auto* changed = static_cast<COpenCvBiLevelImage*>(image->Clone());
    // Drawn on the clone, so the recorded image keeps its one blob. The pixel at 10,10 does not
    // touch the one at 2,2, so the changed image has two components.
    changed->SetBlack(10, 10);
    m_Document.SetBiLevelImage(changed);

    ASSERT_TRUE(History()->Undo());
    ASSERT_NE(m_Document.GetConnectedComponents(), nullptr);
    EXPECT_EQ(m_Document.GetConnectedComponents()->GetCcCount(), 1);
    EXPECT_TRUE(m_Document.GetBiLevelImage()->IsWhite(10, 10));
    ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(m_Document.GetConnectedComponents()->GetCcCount(), 2);
    EXPECT_FALSE(m_Document.GetBiLevelImage()->IsWhite(10, 10));
}

// A table cell is a text region nested in the table region, not in the layout's list: a text
// step on the cell or on its line, word or glyph must still undo and redo.
TEST_F(EditOperationsTest, TextOfATableCellAndItsObjectsUndoneAndRedone)
{
    Layout()->AddRegion(true);
    CLayoutRegion* table = Layout()->GetRegion(Layout()->GetRegionCount() - 1);
    ASSERT_TRUE(table->SetType(CLayoutRegion::TYPE_TABLE, true));
    SetBox(table, 0, 0, 100, 100);
    auto* cell = new CLayoutRegion(Layout(), true);
    ASSERT_TRUE(cell->SetType(CLayoutRegion::TYPE_TEXT, true));
    SetBox(cell, 10, 10, 90, 40);
    // The cell is added to the table alone. A step that searched only the layout's own list of
    // regions would not find it or anything inside it.
    table->AddRegion(cell);
    CTextLine* line = TextRegionInfoOf(cell)->AddTextLine();
    SetBox(line, 12, 12, 88, 30);
    CWord* word = line->AddWord();
    SetBox(word, 14, 14, 40, 28);
    CGlyph* glyph = word->AddGlyph();
    SetBox(glyph, 14, 14, 20, 28);

    // Reads the text through the pointers taken at the start, so the test also requires that a
    // text step changes the objects in place.
    const auto text = [&](int level) {
        switch (level) {
        case CRegion::TYPE_LAYOUT_REGION:
            return TextRegionInfoOf(cell)->GetTextUnicode();
        case CRegion::TYPE_TEXT_LINE:
            return line->GetTextUnicode();
        case CRegion::TYPE_WORD:
            return word->GetTextUnicode();
        default:
            return glyph->GetTextUnicode();
        }
    };
    const auto setText = [&](int level, const CUniString& value) {
        switch (level) {
        case CRegion::TYPE_LAYOUT_REGION:
            TextRegionInfoOf(cell)->SetTextUnicode(value);
            break;
        case CRegion::TYPE_TEXT_LINE:
            line->SetTextUnicode(value);
            break;
        case CRegion::TYPE_WORD:
            word->SetTextUnicode(value);
            break;
        default:
            glyph->SetTextUnicode(value);
            break;
        }
    };
    CRegion* objects[] = {cell, line, word, glyph};
    // Each round records, undoes and redoes one step for one level, from the cell down to the
    // glyph.
    for (CRegion* object : objects) {
        const int level = object->GetTypeId();
        SCOPED_TRACE(level);
        setText(level, CUniString("old"));
        History()->AddModifyTextOperation(object);
        setText(level, CUniString("new"));
        ASSERT_TRUE(History()->Undo());
        EXPECT_EQ(text(level), "old");
        ASSERT_TRUE(History()->Redo());
        EXPECT_EQ(text(level), "new");
    }
}

// A snapshot step gives the outlines back with their marks: one as read stays as read for the
// next save, one changed before the step is still simplified by it.
TEST_F(EditOperationsTest, GenericUndoAndRedoKeepWhichOutlinesWereChanged)
{
    CLayoutRegion* read = AddTextRegion(0, 1);
    const CUniString readId = read->GetId();
    // Building an outline marks it as modified. Resetting the mark makes it look as if it had been
    // read from a file.
    read->GetCoords()->ResetModified();
    CTextLine* line = TextRegionInfoOf(read)->GetTextLine(0);
    line->GetCoords()->ResetModified();
    line->SetBaseline(new CRegionPointList());
    line->GetBaseline()->AddPoint(0, 6);
    line->GetBaseline()->AddPoint(50, 6);
    // The reset must follow the last AddPoint, since adding points marks the baseline again.
    line->GetBaseline()->ResetModified();
    // This region's mark is left on, so it stands for an outline that was changed before the step.
    const CUniString changedId = AddTextRegion(100, 0)->GetId();
    SmartPtr<COperation> step = History()->CreateGenericOperation(CUniString("Modify properties"));
    AddTextRegion(200, 0);
    History()->AddOperation(step);

    const auto expectMarks = [this, &readId, &changedId](const char* when) {
        SCOPED_TRACE(when);
        CRegion* region = Layout()->FindRegion(1, readId);
        // A failed ASSERT inside a lambda leaves only the lambda, not the test; here it keeps the
        // lines below from using a null region.
        ASSERT_NE(region, nullptr);
        EXPECT_FALSE(region->GetCoords()->IsModified());
        CTextLine* restored = TextRegionInfoOf(static_cast<CLayoutRegion*>(region))->GetTextLine(0);
        EXPECT_FALSE(restored->GetCoords()->IsModified());
        EXPECT_FALSE(restored->GetBaseline()->IsModified());
        EXPECT_TRUE(Layout()->FindRegion(1, changedId)->GetCoords()->IsModified());
    };
    ASSERT_TRUE(History()->Undo());
    expectMarks("undone");
    ASSERT_TRUE(History()->Redo());
    expectMarks("redone");
}

// A deleted object comes back by its undo with its outlines as they were: those as read stay as
// read for the next save, a changed one is still simplified by it. The same for a line deleted
// on its own.
TEST_F(EditOperationsTest, ADeletionUndoneKeepsWhichOutlinesWereChanged)
{
    CLayoutRegion* region = AddTextRegion(0, 2);
    const CUniString regionId = region->GetId();
    region->GetCoords()->ResetModified();
    CTextLine* line = TextRegionInfoOf(region)->GetTextLine(0);
    const CUniString lineId = line->GetId();
    line->GetCoords()->ResetModified();
    line->SetBaseline(new CRegionPointList());
    line->GetBaseline()->AddPoint(0, 6);
    line->GetBaseline()->AddPoint(50, 6);
    line->GetBaseline()->ResetModified();
    // The second line is not reset and is the one whose mark must survive the deletion and its
    // undo.
    const CUniString changedId = TextRegionInfoOf(region)->GetTextLine(1)->GetId();

    const auto expectMarks = [this, &regionId, &lineId, &changedId](bool regionToo) {
        // The region's mark is checked only when the region itself was deleted and restored; the
        // second pass deletes just one of its lines.
        if (regionToo) {
            EXPECT_FALSE(Layout()->FindRegion(1, regionId)->GetCoords()->IsModified());
        }
        auto* restored = static_cast<CTextLine*>(Layout()->FindRegion(2, lineId));
        ASSERT_NE(restored, nullptr);
        EXPECT_FALSE(restored->GetCoords()->IsModified());
        EXPECT_FALSE(restored->GetBaseline()->IsModified());
        EXPECT_TRUE(Layout()->FindRegion(2, changedId)->GetCoords()->IsModified());
    };
    History()->AddDeleteRegionOperation(region, true);
    Layout()->DeleteRegion(region, false);
    ASSERT_TRUE(History()->Undo());
    ASSERT_NE(Layout()->FindRegion(1, regionId), nullptr);
    expectMarks(true);

    // The first line was deleted and brought back with its region, so the pointer from before must
    // not be used; it is found again by its id.
    line = static_cast<CTextLine*>(Layout()->FindRegion(2, lineId));
    History()->AddDeleteRegionOperation(line, true);
    Layout()->DeleteRegion(line, false);
    ASSERT_TRUE(History()->Undo());
    expectMarks(false);
}

// Deleting the temporary line or word alone, its children kept, hands them to a new holder; the
// undo must leave one holder again, with them, and the redo as well.
TEST_F(EditOperationsTest, DeletedHolderReturnsAsTheOnlyHolder)
{
    for (const int level : {CRegion::TYPE_TEXT_LINE, CRegion::TYPE_WORD}) {
        SCOPED_TRACE(level);
        CLayoutRegion* region = AddTextRegion(0, 1);
        CTextLine* line = TextRegionInfoOf(region)->GetTextLine(0);
        CWord* word = line->AddWord();
        SetBox(word, 0, 0, 20, 8);
        SetBox(word->AddGlyph(), 0, 0, 10, 8);
        // The orphan is the child one level below the deleted object: the word of a line, or the
        // glyph of a word.
        const CUniString orphanId =
            level == CRegion::TYPE_TEXT_LINE ? word->GetId() : word->GetGlyph(0)->GetId();
        // This first deletion is not recorded. It serves to hand the child to the temporary line
        // or word, which becomes the holder that is deleted next.
        Layout()->DeleteRegion(
            level == CRegion::TYPE_TEXT_LINE ? static_cast<CRegion*>(line) : word, true);
        CRegion* holder = level == CRegion::TYPE_TEXT_LINE
                              ? static_cast<CRegion*>(Layout()->GetTempTextLine())
                              : Layout()->GetTempWord();
        History()->AddDeleteRegionOperation(holder, false);
        Layout()->DeleteRegion(holder, true);

        // Collects every temporary object of the tested level inside the temporary text region, so
        // a second holder left behind by a step would show up in the count.
        const auto holders = [this, level] {
            std::vector<CRegion*> found;
            CTextRegionInfo* info = TextRegionInfoOf(Layout()->GetTempTextRegion());
            for (int i = 0; i < info->GetTextLineCount(); ++i) {
                CTextLine* each = info->GetTextLine(i);
                if (level == CRegion::TYPE_TEXT_LINE && each->IsTemporary())
                    found.push_back(each);
                for (int w = 0; level == CRegion::TYPE_WORD && w < each->GetWordCount(); ++w)
                    if (each->GetWord(w)->IsTemporary())
                        found.push_back(each->GetWord(w));
            }
            return found;
        };
        // The same checks run after the undo and after the redo: one holder, which is the one the
        // layout calls current and the parent of the orphan.
        for (const bool undo : {true, false}) {
            ASSERT_TRUE(undo ? History()->Undo() : History()->Redo()) << undo;
            const std::vector<CRegion*> found = holders();
            ASSERT_EQ(found.size(), 1u) << (undo ? "undo" : "redo");
            CRegion* current = level == CRegion::TYPE_TEXT_LINE
                                   ? static_cast<CRegion*>(Layout()->GetTempTextLine())
                                   : Layout()->GetTempWord();
            EXPECT_EQ(found.front(), current);
            // Adding one to the level relies on the type ids rising by one from line to word to
            // glyph.
            CRegion* orphan = Layout()->FindRegion(level + 1, orphanId);
            ASSERT_NE(orphan, nullptr);
            EXPECT_EQ(orphan->GetParent(), current);
        }
        // Clears the layout so that holders and orphans of the line round are not counted in the
        // word round.
        CGenericOperation::EmptyLayout(Layout());
    }
}

// Deleting lines alone, their words kept, puts each line's words into the temporary line last
// word first, after what it held (a page read from a file may bring a holder with words); undo
// brings them back to their own lines in their order and leaves the holder as it was, and redo
// does the deletion again the same way. One line is one deletion step, several a snapshot step.
TEST_F(EditOperationsTest, TheWordsOfDeletedLinesComeBackInTheirOrderAndRedoMovesThemAsBefore)
{
    // Leaves out temporary words, because the temporary line can also contain the holder for
    // glyphs, which is not one of the words being moved.
    const auto wordsOf = [](CTextLine* holder) {
        std::vector<std::string> ids;
        for (int i = 0; holder && i < holder->GetWordCount(); ++i)
            if (!holder->GetWord(i)->IsTemporary())
                ids.push_back(holder->GetWord(i)->GetId().toStdString());
        return ids;
    };
    for (const int lines : {1, 2}) {
        SCOPED_TRACE(lines);
        // Both rounds use the ids heldWord and l0w1 to l0w3, so the layout must be empty before
        // the second round sets them again.
        CGenericOperation::EmptyLayout(Layout());
        CWord* held = Layout()->GetTempTextLine()->AddWord();
        held->SetId(CUniString("heldWord"), true);
        SetBox(held, 0, 0, 5, 5);
        const CUniString regionId = AddTextRegion(100, lines)->GetId();
        // Found anew after each step: a snapshot step replaces every object.
        const auto lineOf = [&](int l) {
            return TextRegionInfoOf(Layout()->FindRegion(CRegion::TYPE_LAYOUT_REGION, regionId))
                ->GetTextLine(l);
        };
        std::vector<CRegion*> deleted;
        // Builds the expected content of the temporary line, which starts with the word that it
        // held before the deletion.
        std::vector<std::string> words{"heldWord"};
        for (int l = 0; l < lines; ++l) {
            CTextLine* line = lineOf(l);
            deleted.push_back(line);
            for (int w = 1; w <= 3; ++w) {
                CWord* word = line->AddWord();
                SetBox(word, 100, 0, 110, 8);
                const std::string id = "l" + std::to_string(l) + "w" + std::to_string(w);
                word->SetId(CUniString(id.c_str()), true);
                words.push_back(id);
            }
            // Turns round just the three words of this line. For two lines the list becomes
            // heldWord, l0w3, l0w2, l0w1, l1w3, l1w2, l1w1.
            std::reverse(words.end() - 3, words.end());
        }
        // Either step is recorded after the words are in place and before any line is deleted. The
        // snapshot too is added before its change here, so the redo depends on the state that is
        // found at undo time.
        if (lines == 1)
            History()->AddDeleteRegionOperation(deleted.front(), false);
        else
            History()->AddOperation(History()->CreateGenericOperation(CUniString("Delete")));
        // The stored pointers are still valid here, because no step has been undone or redone
        // since they were collected.
        for (CRegion* line : deleted)
            Layout()->DeleteRegion(line, true);
        EXPECT_EQ(wordsOf(Layout()->GetTempTextLine()), words) << "deletion";
        ASSERT_TRUE(History()->Undo());
        for (int l = 0; l < lines; ++l) {
            const std::string stem = "l" + std::to_string(l) + "w";
            // Although the words were moved last first, each line must get them back as w1, w2,
            // w3, and none may land in the other line.
            EXPECT_EQ(wordsOf(lineOf(l)),
                      (std::vector<std::string>{stem + "1", stem + "2", stem + "3"}));
        }
        EXPECT_EQ(wordsOf(Layout()->GetTempTextLine()), std::vector<std::string>{"heldWord"});
        ASSERT_TRUE(History()->Redo());
        EXPECT_EQ(wordsOf(Layout()->GetTempTextLine()), words) << "redo";
    }
}
