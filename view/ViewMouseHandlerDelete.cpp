// CViewMouseHandler: the delete command and the deletions it shares with the edit tool.

#include "view/ViewMouseHandler.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/ToolModes.h"
#include "document/undo/Operation.h"
#include "document/undo/OperationHistory.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "platform/gui/PromptService.h"
#include "view/DocumentView.h"
#include "view/EditTool.h"
#include "view/SelectionHandler.h"
#include "view/ViewToolState.h"

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_set>

namespace Ostrel {

namespace {

// Removes the selected objects of the current level, or empties the outline of the border or print
// space, once the user has agreed. OnDelete chooses the path from the display mode and the tool
// mode. DeleteObjects, DeleteBorder and DeletePrintSpace then go through the same order: check,
// ask, record the undo step, change the layout, set the modified flag. The undo step has to be
// recorded before the change, because it is given the very objects or outline that the change
// takes away. The document lock is held around the layout changes but not while a question is
// open.
struct DeleteTexts
{
    const char* caption;
    const char* question;
    // This and the next text are null for glyphs, which have no children; DeleteObjects reads them
    // only when an object of another level has some.
    const char* withChildren;
    const char* withoutChildren;
};

const DeleteTexts* TextsOfLevel(int level)
{
    // The rows must stay in the order of the type ids, region, line, word, glyph, because the
    // index is the distance from TYPE_LAYOUT_REGION: a text line is one past it and gets the
    // second row.
    static const DeleteTexts TEXTS[] = {
        {"Delete Regions", "Delete selected region(s)?", "Delete with child lines",
         "Delete region(s) only"},
        {"Delete Text Lines", "Delete selected text line(s)?", "Delete with child words",
         "Delete line(s) only"},
        {"Delete Words", "Delete selected word(s)?", "Delete with child glyphs",
         "Delete word(s) only"},
        {"Delete Glyphs", "Delete selected glyph(s)?", nullptr, nullptr},
    };
    // Null tells OnDelete and DeleteObjects that the level has no objects to delete this way.
    if (level < CRegion::TYPE_LAYOUT_REGION || level > CRegion::TYPE_GLYPH)
        return nullptr;
    return &TEXTS[level - CRegion::TYPE_LAYOUT_REGION];
}

// Whether the object is a region nested in another (a table's cell) or lies in one, pageRegions
// being the page's own regions: deletions and their undo steps take and put back the page's own
// regions and what they hold only.
bool IsInNestedRegion(const std::unordered_set<const CRegion*>& pageRegions,
                      const CRegion* object)
{
    // Climbs to the nearest region, which is the object itself when that is a region. A word in a
    // table cell leads to the cell; the cell is not among the page's own regions, so the answer is
    // true.
    const CRegion* region = object;
    while (region && region->GetTypeId() != CRegion::TYPE_LAYOUT_REGION)
        region = region->GetParent();
    // An object with no region above it counts as not nested.
    return region && pageRegions.count(region) == 0;
}

// The objects without the regions nested in another of them, which go with it.
std::vector<CRegion*> WithoutHeldRegions(const std::vector<CRegion*>& objects)
{
    // With a table and one of its cells selected, the cell lands in this set and only the table is
    // kept. A cell selected without its table is kept, and DeleteObjects then refuses it.
    std::set<const CRegion*> held;
    for (CRegion* object : objects)
        if (object->GetTypeId() == CRegion::TYPE_LAYOUT_REGION)
            for (CLayoutRegion* nested : static_cast<CLayoutRegion*>(object)->GetRegionTree())
                if (nested != object)
                    held.insert(nested);
    std::vector<CRegion*> kept;
    for (CRegion* object : objects)
        if (held.count(object) == 0)
            kept.push_back(object);
    return kept;
}

} // namespace

bool CViewMouseHandler::HasChildren(CRegion* object)
{
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION: {
        // The cast gives null for a region without text info, so such a region counts as childless
        // even when other regions are nested in it.
        auto* info =
            dynamic_cast<CTextRegionInfo*>(static_cast<CLayoutRegion*>(object)->GetRegionInfo());
        return info && info->GetTextLineCount() > 0;
    }
    case CRegion::TYPE_TEXT_LINE:
        return static_cast<CTextLine*>(object)->GetWordCount() > 0;
    case CRegion::TYPE_WORD:
        return static_cast<CWord*>(object)->GetGlyphCount() > 0;
    default:
        return false;
    }
}

void CViewMouseHandler::OnDelete()
{
    CDocumentLayout* layout = GetLayout();
    if (!layout)
        return;
    CViewToolState& state = GetState();
    const CDisplayMode& level = m_View.GetDisplayMode();
    // Display modes are told apart by address, so a copy of one would match no branch here.
    if (&level == &CDisplayMode::IMAGE) {
        if (!state.m_SelectedComponents.empty())
            m_View.OnRemoveComponents();
    } else if (m_View.GetToolMode() == TOOL_MODE_EDIT) {
        // Tested before the border, print space and object levels, so that in the edit tool the
        // command works on outline points and leaves whole objects alone.
        CEditTool::DeleteSelectedPoints(*this);
    } else if (&level == &CDisplayMode::BORDER) {
        if (state.m_BorderSelected)
            DeleteBorder();
    } else if (&level == &CDisplayMode::PRINTSPACE) {
        if (state.m_PrintSpaceSelected)
            DeletePrintSpace();
    } else if (TextsOfLevel(level.GetObjectType())) {
        // The list is owned here, the objects in it are not; it can also be null.
        const std::unique_ptr<std::vector<CRegion*>> selected = m_View.GetSelectedRegions();
        if (selected)
            DeleteObjects(*selected);
    }
    // Also needed after a cancel, since DeleteObjects has emptied the selection by then.
    m_View.viewport()->update();
}

bool CViewMouseHandler::DeleteObjects(const std::vector<CRegion*>& selected)
{
    const int level = m_View.GetDisplayMode().GetObjectType();
    const DeleteTexts* texts = TextsOfLevel(level);
    CEditorHost* host = m_View.GetHost();
    CDocumentLayout* layout = GetLayout();
    if (selected.empty() || !texts || !host || !layout)
        return false;
    // The steps below use this list instead of the selection, so a nested region that goes with
    // its holder neither triggers the refusal nor is deleted a second time.
    const std::vector<CRegion*> objects = WithoutHeldRegions(selected);
    // A set, for a deletion of every region of a big page asks for each of thousands.
    std::unordered_set<const CRegion*> pageRegions;
    pageRegions.reserve(static_cast<std::size_t>(layout->GetRegionCount()));
    for (int i = 0; i < layout->GetRegionCount(); ++i)
        pageRegions.insert(layout->GetRegion(i));
    // A single nested object refuses the whole list, before the selection, the undo history or the
    // layout is touched.
    if (std::any_of(objects.begin(), objects.end(), [&pageRegions](const CRegion* object) {
            return IsInNestedRegion(pageRegions, object);
        })) {
        host->GetPrompts().ShowMessage(
            {QString::fromLatin1(texts->caption),
             QStringLiteral("Regions nested in other regions (table cells) and what they hold "
                            "cannot be deleted. Nothing was deleted."),
             PromptButtons::Ok, PromptIcon::Warning});
        return false;
    }
    // Emptied first, so that no deleted object stays selected, also after a cancel.
    m_View.GetSelectionHandler().UnselectAll(level, true);
    // One question covers the whole list, so one object with children is enough to offer both
    // choices.
    bool twoChoices = false;
    if (level != CRegion::TYPE_GLYPH)
        for (CRegion* object : objects)
            twoChoices = twoChoices || HasChildren(object);
    const int choice = host->GetPrompts().AskDeleteChoice(
        QString::fromLatin1(texts->caption), QString::fromLatin1(texts->question),
        twoChoices ? QString::fromLatin1(texts->withChildren) : QStringLiteral("Delete"),
        twoChoices ? QString::fromLatin1(texts->withoutChildren) : QString());
    if (choice == 0)
        return false;
    // Choice 2 is the "only" text; any other answer but 0 deletes the children too.
    const bool keepChildren = choice == 2;
    CQuilloraDoc* document = m_View.GetDocument();
    // Has to run while the objects are still in the layout with their references. Several objects
    // share one generic operation named by the caption, so the deletion is one entry in the
    // history.
    if (COperationHistory* history = document->GetOperationHistory()) {
        if (objects.size() == 1)
            history->AddDeleteRegionOperation(objects.front(), !keepChildren);
        else
            history->AddOperation(
                history->CreateGenericOperation(CUniString(QString::fromLatin1(texts->caption))));
    }
    // Declared outside the locked block, so the elements taken out live until the function
    // returns, after the objects have been deleted.
    std::vector<std::unique_ptr<CReadingOrderElement>> references;
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
        references = layout->TakeOutReferences(objects, !keepChildren);
    }
    if (level == CRegion::TYPE_LAYOUT_REGION) {
        // Together: each taken out on its own looked itself up in the page's list.
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
        layout->DeleteRegions(objects, keepChildren);
    } else {
        for (CRegion* object : objects) {
            // Taken afresh for each object, so the lock is free between two deletions.
            std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
            if (object->GetTypeId() == CRegion::TYPE_GLYPH) {
                // A glyph is removed through the word that holds it, and keepChildren plays no
                // part.
                if (auto* word = dynamic_cast<CWord*>(object->GetParent()))
                    word->DeleteGlyph(object);
            } else {
                layout->DeleteRegion(object, keepChildren);
            }
        }
    }
    host->UpdatePropertiesDialog();
    document->SetModifiedFlag(true);
    return true;
}

bool CViewMouseHandler::DeleteBorder()
{
    CDocumentLayout* layout = GetLayout();
    CEditorHost* host = m_View.GetHost();
    // An outline without points is one deleted already: nothing to ask or record.
    if (!layout || !host || !layout->GetBorder() || layout->GetBorder()->GetNoPoints() == 0)
        return false;
    // No is the preset answer, and anything but Yes leaves the outline as it is.
    if (host->GetPrompts().ShowMessage(
            {QStringLiteral("Delete Border"), QStringLiteral("Delete document border?"),
             PromptButtons::YesNoCancel, PromptIcon::Question, PromptAnswer::No})
        != PromptAnswer::Yes)
        return false;
    CQuilloraDoc* document = m_View.GetDocument();
    // The create operation serves the deletion too; it must get the outline before DeletePoints
    // empties it.
    if (COperationHistory* history = document->GetOperationHistory())
        history->AddCreateBorderOperation(layout->GetBorder());
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
        // Only the points go and the border object stays in the layout, which is why the check at
        // the top counts points as well as testing for null.
        layout->GetBorder()->DeletePoints();
    }
    // The emptied border stays selected; a second delete command gets here again and ends at the
    // check for zero points, without a question.
    GetState().m_BorderSelected = true;
    document->SetModifiedFlag(true);
    return true;
}

// Mirrors DeleteBorder step by step, so a change to the order of steps in one belongs in the
// other.
bool CViewMouseHandler::DeletePrintSpace()
{
    CDocumentLayout* layout = GetLayout();
    CEditorHost* host = m_View.GetHost();
    // An outline without points is one deleted already: nothing to ask or record.
    if (!layout || !host || !layout->GetPrintSpace() || layout->GetPrintSpace()->GetNoPoints() == 0)
        return false;
    if (host->GetPrompts().ShowMessage(
            {QStringLiteral("Delete Printspace"), QStringLiteral("Delete document printspace?"),
             PromptButtons::YesNoCancel, PromptIcon::Question, PromptAnswer::No})
        != PromptAnswer::Yes)
        return false;
    CQuilloraDoc* document = m_View.GetDocument();
    // Recorded ahead of DeletePoints, while the outline still has its points.
    if (COperationHistory* history = document->GetOperationHistory())
        history->AddCreatePrintSpaceOperation(layout->GetPrintSpace());
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
        layout->GetPrintSpace()->DeletePoints();
    }
    GetState().m_PrintSpaceSelected = true;
    document->SetModifiedFlag(true);
    return true;
}

} // namespace Ostrel
