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
      m_Baseline(baseline ? baseline->CloneWithMark() : nullptr),
      m_ActionId(actionId)
{
}

CBaselineOperation::~CBaselineOperation() = default;

bool CBaselineOperation::Undo()
{
    CDocumentLayout* layout = GetLayout();
    auto* line = layout
                     ? dynamic_cast<CTextLine*>(layout->FindRegion(CRegion::TYPE_TEXT_LINE, m_Id))
                     : nullptr;
    if (!IsCounterpart())
        SetCounterpart(line ? new CBaselineOperation(true, GetHistory(), line->GetBaseline(), line,
                                                     0, m_Description)
                            : nullptr);
    if (!line)
        return false;
    if (line->GetBaseline()) {
        if (m_Baseline)
            line->GetBaseline()->CopyPointsWithMark(m_Baseline.get());
        else
            line->SetBaseline(nullptr);
    } else if (m_Baseline) {
        line->SetBaseline(m_Baseline->CloneWithMark());
    }
    return true;
}

bool CBaselineOperation::IsContinuationOf(SmartPtr<COperation> previous)
{
    SmartPtr<CBaselineOperation> baseline;
    baseline = previous;
    return previous.IsTypeOf(typeid(CBaselineOperation)) && !baseline.IsNull() && m_ActionId != 0
           && m_ActionId == baseline->m_ActionId;
}

CUniString CBaselineOperation::GetLogMessage() const
{
    return CUniString(COperation::GetLogMessage() + QLatin1Char(' ') + m_Id);
}

} // namespace Ostrel
