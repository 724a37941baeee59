/*
 * Keeps the undo steps of one document in a list, oldest first, with a cursor that undo moves back
 * and redo moves forward. m_Current is the step last applied; as an iterator cannot stand before
 * the first step, m_BeforeFirst marks the state where all steps are undone. Adding a step cuts off
 * the undone ones after the cursor. Two save marks, for the layout and the black-and-white image,
 * name the step that was current at a save. They are compared by address, so code that removes or
 * merges steps must adjust them first.
 */
#include "document/undo/OperationHistory.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "document/undo/BaselineOperation.h"
#include "document/undo/CreateBorderOrPrintspaceOperation.h"
#include "document/undo/CreateOrDeleteMultiplePolygonPointsOperation.h"
#include "document/undo/CreateRegionOperation.h"
#include "document/undo/DeleteRegionOperation.h"
#include "document/undo/GenericOperation.h"
#include "document/undo/ModifyBinaryImageOperation.h"
#include "document/undo/ModifyLayersOperation.h"
#include "document/undo/ModifyTextOperation.h"
#include "document/undo/MoveMultiplePolygonPointsOperation.h"
#include "document/undo/PolygonOperation.h"
#include "document/undo/ReadingOrderOperation.h"
#include "document/undo/UndoRedoListener.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/TextLine.h"

#include <algorithm>
#include <memory>

namespace Ostrel {

namespace {

constexpr int MESSAGE_SECONDS = 5;

// The document's host while it logs, else null.
CEditorHost* LoggingHost(const CQuilloraDoc* document)
{
    CEditorHost* host = document ? document->GetHost() : nullptr;
    return host && host->IsLogging() ? host : nullptr;
}

} // namespace

// With a limit of 0 or less the history starts disabled, and AddOperation, Undo and Redo do
// nothing.
COperationHistory::COperationHistory(int limit, CQuilloraDoc* document)
    : m_Document(document), m_Current(m_Operations.end()), m_Limit(limit), m_Enabled(limit > 0)
{
}

COperationHistory::~COperationHistory() = default;

// Appends the operation or lets the current step absorb it. The order matters: cut the undone
// steps, try to merge, turn away an unrecorded step, then append and trim to the limit.
void COperationHistory::AddOperation(SmartPtr<COperation> operation)
{
    if (!m_Enabled || operation.IsNull())
        return;
    if (!m_Operations.empty()) {
        // With steps A, B and C undone back to A, dropped points at B, and B and C go. With all
        // three undone it points at A, and the list is emptied.
        const OperationList::iterator dropped =
            m_BeforeFirst ? m_Operations.begin() : std::next(m_Current);
        MoveMarksOutOf(dropped, m_Operations.end());
        m_Operations.erase(dropped, m_Operations.end());
        // A list that is not empty here means m_BeforeFirst was false, so m_Current survived the
        // cut and is the last step. An absorbed operation is not stored: one undo of the current
        // step has to take back both changes.
        if (!m_Operations.empty() && operation->IsContinuationOf(*m_Current)) {
            ForgetMarksOnCurrent(*operation._UnsafeGetConventionalPointer());
            return;
        }
    }
    if (!operation->IsRecorded()) {
        // The change is made all the same; the user must know that no undo takes it back.
        if (operation->ChangesBiLevelImage())
            m_ImageSaved.reachable = false;
        else
            MarkLayoutChangedWithoutStep();
        if (CQuilloraView* view = m_Document ? m_Document->GetView() : nullptr)
            view->ShowMessage(CUniString(QStringLiteral("Not enough memory to record the step: ")
                                         + operation->GetDescription()
                                         + QStringLiteral(" cannot be undone")),
                              CMessageSeconds(10), MessageAlarm::Yes);
        return;
    }
    m_Operations.push_back(operation);
    m_Current = std::prev(m_Operations.end());
    m_BeforeFirst = false;
    if (static_cast<int>(m_Operations.size()) > m_Limit)
        DropOldestStep();
    if (CEditorHost* host = LoggingHost(m_Document))
        host->LogOperation(operation->GetLogMessage());
    // Undo becomes available.
    if (CEditorHost* host = m_Document ? m_Document->GetHost() : nullptr)
        host->UpdateCommands();
}

bool COperationHistory::Undo()
{
    if (!m_Enabled || m_Operations.empty() || m_BeforeFirst)
        return false;
    // Keep the step alive while it runs and the listeners hear of it.
    SmartPtr<COperation> operation = *m_Current;
    bool done = false;
    {
        // The lock covers only the step itself; the end of the block releases it before the host
        // and the listeners are called.
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(m_Document));
        done = operation->TryUndo();
    }
    InvalidateView();
    if (done) {
        if (CEditorHost* host = LoggingHost(m_Document))
            host->LogUndoRedo(operation->GetLogMessage(), true);
        // There is no position before the first step, so m_Current stays on it and the flag alone
        // says that it is undone.
        if (m_Current == m_Operations.begin())
            m_BeforeFirst = true;
        else
            --m_Current;
        // Needs the cursor already moved, as the flags compare its position with the save marks.
        UpdateModifiedFlags();
        ShowResult("Undo successful: ", operation._UnsafeGetConventionalPointer());
        NotifyListeners(operation._UnsafeGetConventionalPointer());
    }
    return done;
}

bool COperationHistory::Redo()
{
    if (!m_Enabled || m_Operations.empty())
        return false;
    // After a full undo m_Current still points at the first step, so std::next would skip it. With
    // A, B and C all undone the candidate is A; with only A applied it is B.
    const OperationList::iterator candidate =
        m_BeforeFirst ? m_Operations.begin() : std::next(m_Current);
    if (candidate == m_Operations.end())
        return false;
    SmartPtr<COperation> operation = *candidate;
    bool done = false;
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(m_Document));
        done = operation->TryRedo();
    }
    InvalidateView();
    if (done) {
        if (CEditorHost* host = LoggingHost(m_Document))
            host->LogUndoRedo(operation->GetLogMessage(), false);
        m_Current = candidate;
        m_BeforeFirst = false;
        UpdateModifiedFlags();
        ShowResult("Redo successful: ", operation._UnsafeGetConventionalPointer());
        NotifyListeners(operation._UnsafeGetConventionalPointer());
    }
    return done;
}

bool COperationHistory::CanUndo() const
{
    return m_Enabled && !m_Operations.empty() && !m_BeforeFirst;
}

bool COperationHistory::CanRedo() const
{
    if (!m_Enabled || m_Operations.empty())
        return false;
    // The flag is tested first: with a single step that is undone, std::next(m_Current) is already
    // the end, yet that step can be redone.
    return m_BeforeFirst || std::next(m_Current) != m_Operations.end();
}

// Null means the state before the first step. The save marks store this result, so null in a mark
// is a position too, not a missing mark.
COperation* COperationHistory::GetCurrentOperation() const
{
    if (m_Operations.empty() || m_BeforeFirst)
        return nullptr;
    return m_Current->_UnsafeGetConventionalPointer();
}

void COperationHistory::MarkLayoutSaved()
{
    m_LayoutSaved.step = GetCurrentOperation();
    m_LayoutSaved.reachable = true;
}

void COperationHistory::MarkBiLevelImageSaved()
{
    m_ImageSaved.step = GetCurrentOperation();
    m_ImageSaved.reachable = true;
}

void COperationHistory::MarkLayoutChangedWithoutStep()
{
    // No undo or redo leads back to the saved layout now; it counts as changed until the next
    // MarkLayoutSaved.
    m_LayoutSaved.reachable = false;
}

bool COperationHistory::IsLayoutChangedSinceSave() const
{
    return IsChangedSince(m_LayoutSaved);
}

bool COperationHistory::IsBiLevelImageChangedSinceSave() const
{
    return IsChangedSince(m_ImageSaved);
}

// Moves marks off the steps about to be erased and onto the current step, where that is the same
// state. With A current and a layout save at C, the mark moves to A if B and C both change only
// the image. If either changes the layout, C itself included, the saved state is lost and the mark
// becomes unreachable.
void COperationHistory::MoveMarksOutOf(OperationList::iterator first, OperationList::iterator last)
{
    for (SaveMark* mark : {&m_LayoutSaved, &m_ImageSaved}) {
        bool changed = false;
        for (OperationList::iterator step = first; step != last; ++step) {
            changed = changed || (*step)->ChangesBiLevelImage() == mark->image;
            if (step->_UnsafeGetConventionalPointer() != mark->step)
                continue;
            // What it marks is the same at the current step as at the step that goes.
            if (changed)
                mark->reachable = false;
            else
                mark->step = GetCurrentOperation();
            break;
        }
    }
}

// Null in a mark means the state before the front step, so its meaning shifts when the front goes.
// A mark on the oldest step becomes null; one that was null already stays valid only if that step
// left alone what it tracks. With a limit of 2 and steps A, B, C, a save made after A becomes a
// save before B.
void COperationHistory::DropOldestStep()
{
    const COperation* oldest = m_Operations.front()._UnsafeGetConventionalPointer();
    for (SaveMark* mark : {&m_LayoutSaved, &m_ImageSaved}) {
        if (!mark->step && oldest->ChangesBiLevelImage() == mark->image)
            mark->reachable = false;
        else if (mark->step == oldest)
            mark->step = nullptr;
    }
    m_Operations.pop_front();
}

// A merge changes the page while the current step stays the same, so a mark on that step would
// still look up to date. After a save in the middle of a drag, the rest of the drag would count as
// no change.
void COperationHistory::ForgetMarksOnCurrent(const COperation& continuation)
{
    for (SaveMark* mark : {&m_LayoutSaved, &m_ImageSaved})
        if (mark->step && mark->step == GetCurrentOperation()
            && ((*m_Current)->ChangesBiLevelImage() == mark->image
                || continuation.ChangesBiLevelImage() == mark->image))
            mark->reachable = false;
}

// Looks for a step of the mark's kind between the mark and the cursor, whichever comes first. Take
// A and C as layout steps and B as an image step, with the mark on A and the cursor on B: only
// index 1 is checked, so the image has changed and the layout has not.
bool COperationHistory::IsChangedSince(const SaveMark& mark) const
{
    if (!mark.reachable)
        return true;
    // Positions: -1 before the first step, else the index of the step last applied.
    int markIndex = mark.step ? -2 : -1;
    int currentIndex = -1;
    int index = 0;
    for (auto step = m_Operations.begin(); step != m_Operations.end(); ++step, ++index) {
        if (step->_UnsafeGetConventionalPointer() == mark.step)
            markIndex = index;
        if (!m_BeforeFirst && step == m_Current)
            currentIndex = index;
    }
    // The marked step is no longer in the list, so its position is unknown and the answer is
    // changed.
    if (markIndex == -2)
        return true;
    // The step at from is left out of the search, because its change is part of both states; at -1
    // there is no such step.
    const int from = std::min(markIndex, currentIndex);
    const int to = std::max(markIndex, currentIndex);
    index = 0;
    for (auto step = m_Operations.begin(); step != m_Operations.end(); ++step, ++index)
        if (index > from && index <= to && (*step)->ChangesBiLevelImage() == mark.image)
            return true;
    return false;
}

void COperationHistory::UpdateModifiedFlags() const
{
    if (!m_Document)
        return;
    // An undone first binarisation leaves no image: nothing to save, whatever was saved of it.
    m_Document->SetBiLevelImageModified(m_Document->GetBiLevelImage()
                                        && IsBiLevelImageChangedSinceSave());
    // Last: it renews the frame title, which shows both.
    m_Document->SetModifiedFlag(IsLayoutChangedSinceSave());
}

void COperationHistory::AddListener(CUndoRedoListener* listener)
{
    // Held as a bare pointer in a set: adding a listener twice counts once, and it must be removed
    // before it is destroyed.
    m_Listeners.insert(listener);
}

void COperationHistory::RemoveListener(CUndoRedoListener* listener)
{
    m_Listeners.erase(listener);
}

void COperationHistory::NotifyListeners(COperation* operation)
{
    // A listener may remove itself while it is told.
    const std::set<CUndoRedoListener*> listeners = m_Listeners;
    // The live set is asked again before each call, so a listener that an earlier one removed is
    // skipped. One added meanwhile is not in the copy and first hears of the next undo or redo.
    for (CUndoRedoListener* listener : listeners)
        if (m_Listeners.count(listener))
            listener->UndoRedoPerformed(operation);
}

void COperationHistory::InvalidateView() const
{
    if (CQuilloraView* view = m_Document ? m_Document->GetView() : nullptr)
        view->Invalidate();
}

void COperationHistory::ShowResult(const char* prefix, COperation* operation) const
{
    if (CQuilloraView* view = m_Document ? m_Document->GetView() : nullptr)
        view->ShowMessage(CUniString(QString::fromLatin1(prefix) + operation->GetDescription()),
                          CMessageSeconds(MESSAGE_SECONDS), MessageAlarm::No);
}

void COperationHistory::AddCreateRegionOperation(CRegion* object)
{
    if (object)
        AddOperation(SmartPtr<COperation>(new CCreateRegionOperation(false, this, object)));
}

void COperationHistory::AddDeleteRegionOperation(CRegion* object, bool withChildren)
{
    if (object)
        AddOperation(
            SmartPtr<COperation>(new CDeleteRegionOperation(this, false, object, withChildren)));
}

void COperationHistory::AddCreateBorderOperation(CPointList* border)
{
    AddOperation(
        SmartPtr<COperation>(new CCreateBorderOrPrintspaceOperation(false, this, border, true)));
}

void COperationHistory::AddCreatePrintSpaceOperation(CPointList* printSpace)
{
    AddOperation(SmartPtr<COperation>(
        new CCreateBorderOrPrintspaceOperation(false, this, printSpace, false)));
}

void COperationHistory::AddBorderOutlineOperation(int actionId, const CUniString& description)
{
    CDocumentLayout* layout = m_Document ? m_Document->GetDocumentLayout() : nullptr;
    if (layout && layout->GetBorder())
        AddOperation(SmartPtr<COperation>(
            new CPolygonOperation(false, this, description, layout->GetBorder(), true, actionId)));
}

void COperationHistory::AddPrintSpaceOutlineOperation(int actionId, const CUniString& description)
{
    CDocumentLayout* layout = m_Document ? m_Document->GetDocumentLayout() : nullptr;
    if (layout && layout->GetPrintSpace())
        AddOperation(SmartPtr<COperation>(new CPolygonOperation(
            false, this, description, layout->GetPrintSpace(), false, actionId)));
}

void COperationHistory::AddPolygonOperation(CRegion* object, int actionId,
                                            const CUniString& description)
{
    if (object && object->GetCoords())
        AddOperation(SmartPtr<COperation>(new CPolygonOperation(false, this, object->GetCoords(),
                                                                object, actionId, description)));
}

void COperationHistory::AddBaselineOperation(CTextLine* line, int actionId,
                                             const CUniString& description)
{
    if (line)
        AddOperation(SmartPtr<COperation>(
            new CBaselineOperation(false, this, line->GetBaseline(), line, actionId, description)));
}

void COperationHistory::AddReadingOrderOperation()
{
    CDocumentLayout* layout = m_Document ? m_Document->GetDocumentLayout() : nullptr;
    if (layout)
        AddOperation(SmartPtr<COperation>(
            new CReadingOrderOperation(false, this, layout->GetReadingOrder())));
}

void COperationHistory::AddModifyTextOperation(CRegion* object)
{
    // The step reads both texts in its constructor, so this must be called before the text is
    // changed.
    if (object)
        AddOperation(SmartPtr<COperation>(new CModifyTextOperation(false, this, object)));
}

void COperationHistory::AddModifyLayersOperation(const CUniString& caption)
{
    // Must be called before the layers change, as the constructor clones them. Without a layout
    // the step records no layers and its Undo returns false.
    AddOperation(SmartPtr<COperation>(new CModifyLayersOperation(false, this, caption)));
}

void COperationHistory::AddModifyBinaryImageOperation()
{
    AddOperation(CreateModifyBinaryImageOperation());
}

void COperationHistory::AddCreateOrDeleteMultiplePolygonPointsOperation(
    int level, const std::vector<CRegionPoint*>& points)
{
    AddOperation(SmartPtr<COperation>(
        new CCreateOrDeleteMultiplePolygonPointsOperation(this, level, points)));
}

SmartPtr<COperation> COperationHistory::CreateMoveMultiplePolygonPointsOperation(
    int level, const std::vector<CRegionPoint*>& points)
{
    // Not added here: the caller has to pass it to AddOperation for it to count. The constructor
    // copies the outlines at once, so it must be created before the drag moves a point.
    return SmartPtr<COperation>(new CMoveMultiplePolygonPointsOperation(this, level, points));
}

SmartPtr<COperation> COperationHistory::CreateModifyBinaryImageOperation()
{
    return SmartPtr<COperation>(new CModifyBinaryImageOperation(this, false));
}

SmartPtr<COperation> COperationHistory::CreateBorderOperation()
{
    CDocumentLayout* layout = m_Document ? m_Document->GetDocumentLayout() : nullptr;
    // Without a layout or a border a step is still made, with null for the outline, where
    // AddBorderOutlineOperation would add nothing.
    return SmartPtr<COperation>(new CCreateBorderOrPrintspaceOperation(
        false, this, layout ? layout->GetBorder() : nullptr, true));
}

SmartPtr<COperation> COperationHistory::CreateGenericOperation(const CUniString& description)
{
    return SmartPtr<COperation>(new CGenericOperation(false, this, description));
}

} // namespace Ostrel
