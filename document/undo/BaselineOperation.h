#pragma once
// CBaselineOperation: a text line's baseline (or its absence) before a change. Consecutive
// operations with the same non-zero action id make one step.

#include "document/undo/Operation.h"

#include <memory>

namespace Ostrel {

class CPointList;
class CTextLine;

class CBaselineOperation : public COperation
{
public:
    // baseline (null for none) and line borrowed; the baseline is copied.
    CBaselineOperation(bool isCounterpart, COperationHistory* history, CPointList* baseline,
                       CTextLine* line, int actionId, const CUniString& description);
    ~CBaselineOperation() override;

    bool Undo() override;
    CUniString GetDescription() const override { return m_Description; }
    bool IsContinuationOf(SmartPtr<COperation> previous) override;
    CUniString GetLogMessage() const override;

private:
    CUniString m_Description;
    CUniString m_Id;
    std::unique_ptr<CPointList> m_Baseline;
    int m_ActionId;
};

} // namespace Ostrel
