/*
 * Swaps the whole page border or print space for the polygon held since construction. Undo first
 * builds the new outline, then keeps the present one in a counterpart, and touches the layout
 * last, so a failure in either preparation leaves the page unchanged.
 */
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
      m_IsBorder(isBorder)
{
    if (polygon)
        Record([this, polygon] { m_Polygon.reset(polygon->CloneWithMark()); });
}

CCreateBorderOrPrintspaceOperation::~CCreateBorderOrPrintspaceOperation() = default;

bool CCreateBorderOrPrintspaceOperation::Undo()
{
    CDocumentLayout* layout = GetLayout();
    if (!layout || !IsRecorded())
        return false;
    CRegionPointList* current = m_IsBorder ? layout->GetBorder() : layout->GetPrintSpace();
    std::unique_ptr<CRegionPointList> restored;
    // Without a held polygon this is skipped and restored stays null, which clears the border or
    // print space below.
    if (m_Polygon && !Prepare([&] {
            restored = std::make_unique<CRegionPointList>();
            restored->CopyPointsWithMark(m_Polygon.get());
        }))
        return false;
    // Must come before the layout is set: current is borrowed from the layout, and the counterpart
    // copies its points while it is still the outline in place.
    if (!IsCounterpart() && !KeepCounterpart([this, current] {
            return std::make_unique<CCreateBorderOrPrintspaceOperation>(true, GetHistory(), current,
                                                                        m_IsBorder);
        }))
        return false;
    if (m_IsBorder)
        layout->SetBorder(restored.release());
    else
        layout->SetPrintSpace(restored.release());
    return true;
}

} // namespace Ostrel
