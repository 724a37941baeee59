/*
 * Puts a text line's baseline back to the copy taken when the operation was built. Undo looks the
 * line up again by its id, keeps the present baseline in a counterpart operation and only then
 * changes the line, so a counterpart that cannot be made leaves the line as it was.
 */
#include "document/undo/BaselineOperation.h"

#include "geometry/PointList.h"
#include "layout/DocumentLayout.h"
#include "layout/TextLine.h"

namespace Ostrel {

CBaselineOperation::CBaselineOperation(bool isCounterpart, COperationHistory* history,
                                       CPointList* baseline, CTextLine* line, int actionId,
                                       const CUniString& description)
    : COperation(history, isCounterpart),
      m_Description(description),
      m_Id(line->GetId()),
      m_ActionId(actionId)
{
    // With no baseline m_Baseline stays null, which Undo takes as the order to remove the line's
    // baseline.
    if (baseline)
        Record([this, baseline] { m_Baseline.reset(baseline->CloneWithMark()); });
}

CBaselineOperation::~CBaselineOperation() = default;

bool CBaselineOperation::Undo()
{
    CDocumentLayout* layout = GetLayout();
    auto* line = layout && IsRecorded()
                     ? dynamic_cast<CTextLine*>(layout->FindRegion(CRegion::TYPE_TEXT_LINE, m_Id))
                     : nullptr;
    if (!IsCounterpart()) {
        if (!line)
            SetCounterpart(nullptr);
        else if (!KeepCounterpart([&] {
                     // Action id 0 keeps the counterpart from joining a step with its neighbours.
                     return std::make_unique<CBaselineOperation>(
                         true, GetHistory(), line->GetBaseline(), line, 0, m_Description);
                 }))
            return false;
    }
    if (!line)
        return false;
    if (!m_Baseline) {
        line->SetBaseline(nullptr);
        return true;
    }
    // A baseline the line already has stays the same object; only its points are overwritten.
    if (line->GetBaseline())
        return Prepare([&] { line->GetBaseline()->CopyPointsWithMark(m_Baseline.get()); });
    std::unique_ptr<CPointList> restored;
    if (!Prepare([&] { restored.reset(m_Baseline->CloneWithMark()); }))
        return false;
    // The line receives a clone, so m_Baseline stays with this operation.
    line->SetBaseline(restored.release());
    return true;
}

bool CBaselineOperation::IsContinuationOf(SmartPtr<COperation> previous)
{
    SmartPtr<CBaselineOperation> baseline;
    baseline = previous;
    // Two operations with id 7 make one step; two with id 0 stay separate.
    return previous.IsTypeOf(typeid(CBaselineOperation)) && !baseline.IsNull() && m_ActionId != 0
           && m_ActionId == baseline->m_ActionId;
}

CUniString CBaselineOperation::GetLogMessage() const
{
    return CUniString(COperation::GetLogMessage() + QLatin1Char(' ') + m_Id);
}

} // namespace Ostrel
