#pragma once
// CPolygonOperation: the outline of an object, of the page border or of the print space before
// a change of its points. Consecutive operations with the same non-zero action id (one drag)
// make one step, which restores the outline from before the drag.

#include "document/undo/Operation.h"

#include <memory>

namespace Ostrel {

class CPointList;

class CPolygonOperation : public COperation
{
public:
    // Object form: outline and object borrowed, the outline copied.
    CPolygonOperation(bool isCounterpart, COperationHistory* history, CPointList* outline,
                      CRegion* object, int actionId, const CUniString& description);
    // Border (isBorder) or print-space form.
    CPolygonOperation(bool isCounterpart, COperationHistory* history, const CUniString& description,
                      CPointList* polygon, bool isBorder, int actionId);
    ~CPolygonOperation() override;

    bool Undo() override;
    CUniString GetDescription() const override { return m_Description; }
    bool IsContinuationOf(SmartPtr<COperation> previous) override;
    CUniString GetLogMessage() const override;
    int GetActionId() const { return m_ActionId; }

private:
    // Keeps a copy of outline (borrowed; null for none, kept as an empty outline).
    void KeepOutline(CPointList* outline);

    CUniString m_Description;
    CUniString m_Id;
    int m_Level = 0;
    bool m_IsBorder = false;
    bool m_IsPrintSpace = false;
    std::unique_ptr<CPointList> m_Outline;
    int m_ActionId;
};

} // namespace Ostrel
