#include "document/undo/CreateBorderOrPrintspaceOperation.h"

#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"

namespace Ostrel {

CCreateBorderOrPrintspaceOperation::CCreateBorderOrPrintspaceOperation(bool isCounterpart,
                                                                       COperationHistory* history,
                                                                       CPointList* polygon,
                                                                       bool isBorder)
    : COperation(history, isCounterpart),
      m_Description(isBorder ? "New border" : "New printspace"),
      m_Polygon(polygon ? polygon->CloneWithMark() : nullptr),
      m_IsBorder(isBorder)
{
}

CCreateBorderOrPrintspaceOperation::~CCreateBorderOrPrintspaceOperation() = default;

bool CCreateBorderOrPrintspaceOperation::Undo()
{
    CDocumentLayout* layout = GetLayout();
    if (!layout)
        return false;
    CRegionPointList* current = m_IsBorder ? layout->GetBorder() : layout->GetPrintSpace();
    if (!IsCounterpart())
        SetCounterpart(
            new CCreateBorderOrPrintspaceOperation(true, GetHistory(), current, m_IsBorder));
    CRegionPointList* restored = nullptr;
    if (m_Polygon) {
        restored = new CRegionPointList();
        restored->CopyPointsWithMark(m_Polygon.get());
    }
    if (m_IsBorder)
        layout->SetBorder(restored);
    else
        layout->SetPrintSpace(restored);
    return true;
}

} // namespace Ostrel
