#pragma once
// COperationHistory: the bounded list of undo steps of one document, its current position and
// the listeners told after each undo or redo. The recording operations build the matching
// operation from the layout's state at that moment; those named Add append it at once, those
// named Create hand it back for the caller to add later. The history never looks inside an
// operation. GUI thread only; undo and redo run under the document lock.

#include "document/undo/Operation.h"
#include "foundation/SmartPtr.h"
#include "foundation/UniString.h"

#include <list>
#include <set>
#include <vector>

namespace Ostrel {

class CPointList;
class CQuilloraDoc;
class CRegion;
class CRegionPoint;
class CTextLine;
class CUndoRedoListener;

class COperationHistory
{
public:
    static constexpr int DEFAULT_LIMIT = 10;

    // limit: the largest number of steps kept; 0 or less records nothing. document: borrowed.
    COperationHistory(int limit, CQuilloraDoc* document);
    ~COperationHistory();
    COperationHistory(const COperationHistory&) = delete;
    COperationHistory& operator=(const COperationHistory&) = delete;

    CQuilloraDoc* GetDocument() const { return m_Document; }
    bool IsEnabled() const { return m_Enabled; }
    int GetLimit() const { return m_Limit; }
    int GetSize() const { return static_cast<int>(m_Operations.size()); }

    // Appends a recorded step after the current one, dropping what could be redone, unless it
    // continues the current step.
    void AddOperation(SmartPtr<COperation> operation);
    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // The step the next undo reverts; null when there is none.
    COperation* GetCurrentOperation() const;

    // The layout was saved, or the black-and-white image saved or replaced: the current step is
    // the one at which it equals the file. After each undo and redo the document's modified
    // flags tell whether a step that changes the layout (or the image) lies between the current
    // step and that mark. A mark whose step leaves the history goes to the nearest step kept
    // when no step between them changes what it marks; otherwise it counts as changed.
    void MarkLayoutSaved();
    void MarkBiLevelImageSaved();
    bool IsLayoutChangedSinceSave() const;
    // The layout was changed by an edit that no step records (the meta data, a caption): no
    // undo or redo takes it back, so no step equals the file any more until the next save.
    void MarkLayoutChangedWithoutStep();
    bool IsBiLevelImageChangedSinceSave() const;

    // Listeners are borrowed and must remove themselves before they go.
    void AddListener(CUndoRedoListener* listener);
    void RemoveListener(CUndoRedoListener* listener);
    void NotifyListeners(COperation* operation);

    // Recording. Objects, outlines and points are borrowed.
    void AddCreateRegionOperation(CRegion* object);
    void AddDeleteRegionOperation(CRegion* object, bool withChildren);
    void AddCreateBorderOperation(CPointList* border);
    void AddCreatePrintSpaceOperation(CPointList* printSpace);
    void AddBorderOutlineOperation(int actionId, const CUniString& description);
    void AddPrintSpaceOutlineOperation(int actionId, const CUniString& description);
    void AddPolygonOperation(CRegion* object, int actionId, const CUniString& description);
    void AddBaselineOperation(CTextLine* line, int actionId, const CUniString& description);
    void AddReadingOrderOperation();
    void AddModifyTextOperation(CRegion* object);
    void AddModifyLayersOperation(const CUniString& caption);
    void AddModifyBinaryImageOperation();
    void AddCreateOrDeleteMultiplePolygonPointsOperation(int level,
                                                         const std::vector<CRegionPoint*>& points);
    SmartPtr<COperation>
    CreateMoveMultiplePolygonPointsOperation(int level, const std::vector<CRegionPoint*>& points);
    SmartPtr<COperation> CreateModifyBinaryImageOperation();
    SmartPtr<COperation> CreateBorderOperation();
    SmartPtr<COperation> CreateGenericOperation(const CUniString& description);

private:
    using OperationList = std::list<SmartPtr<COperation>>;

    // Where the layout or the black-and-white image equals its file: a position in the history,
    // the step last applied or null before the first one.
    struct SaveMark
    {
        // What it marks: the black-and-white image, else the layout.
        const bool image;
        const COperation* step = nullptr;
        bool reachable = true;
    };

    void InvalidateView() const;
    void ShowResult(const char* prefix, COperation* operation) const;
    // The steps in [first, last), which follow the current one, leave the history: a mark on one
    // of them goes to the current step, or is lost when a step up to it changed what it marks.
    void MoveMarksOutOf(OperationList::iterator first, OperationList::iterator last);
    // The oldest step leaves the history: a mark before it is lost when it changed what the mark
    // marks; a mark on it is now before the first step.
    void DropOldestStep();
    // continuation was absorbed by the current step, which changes more than when it was marked.
    void ForgetMarksOnCurrent(const COperation& continuation);
    bool IsChangedSince(const SaveMark& mark) const;
    void UpdateModifiedFlags() const;

    CQuilloraDoc* m_Document;
    OperationList m_Operations;
    OperationList::iterator m_Current;
    bool m_BeforeFirst = true;
    int m_Limit;
    bool m_Enabled;
    std::set<CUndoRedoListener*> m_Listeners;
    SaveMark m_LayoutSaved{false};
    SaveMark m_ImageSaved{true};
};

} // namespace Ostrel
