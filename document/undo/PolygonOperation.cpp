/*
 * Keeps one outline as it was before an edit and copies it back on undo. Two flags choose the
 * border or the print space; with neither set, the object is looked up by level and identifier at
 * undo time, so no object pointer is stored. An undo of the original step first records the
 * present outline in a counterpart, built by the same constructors, and then restores the kept
 * one.
 */
#include "document/undo/PolygonOperation.h"

#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"

namespace Ostrel {

CPolygonOperation::CPolygonOperation(bool isCounterpart, COperationHistory* history,
                                     CPointList* outline, CRegion* object, int actionId,
                                     const CUniString& description)
    : COperation(history, isCounterpart),
      m_Description(description),
      m_Id(object->GetId()),
      m_Level(object->GetTypeId()),
      m_ActionId(actionId)
{
    KeepOutline(outline);
}

CPolygonOperation::CPolygonOperation(bool isCounterpart, COperationHistory* history,
                                     const CUniString& description, CPointList* polygon,
                                     bool isBorder, int actionId)
    : COperation(history, isCounterpart),
      m_Description(description),
      m_IsBorder(isBorder),
      m_IsPrintSpace(!isBorder),
      m_ActionId(actionId)
{
    KeepOutline(polygon);
}

CPolygonOperation::~CPolygonOperation() = default;

void CPolygonOperation::KeepOutline(CPointList* outline)
{
    Record([this, outline] {
        m_Outline.reset(outline ? outline->CloneWithMark() : new CRegionPointList());
    });
}

bool CPolygonOperation::Undo()
{
    CDocumentLayout* layout = GetLayout();
    if (!layout || !IsRecorded())
        return false;
    CPointList* target = nullptr;
    CRegion* object = nullptr;
    if (m_IsBorder)
        target = layout->GetBorder();
    else if (m_IsPrintSpace)
        target = layout->GetPrintSpace();
    else if ((object = layout->FindRegion(m_Level, m_Id)) != nullptr)
        target = object->GetCoords();
    // The state to redo must be captured before the points change below; a counterpart makes none
    // of its own, which ends the chain.
    if (!IsCounterpart()) {
        CPolygonOperation* counterpart = nullptr;
        if (object)
            counterpart = KeepCounterpart([&] {
                // Action id 0 keeps a counterpart from counting as a continuation of another step.
                return std::make_unique<CPolygonOperation>(true, GetHistory(), target, object, 0,
                                                           m_Description);
            });
        else if (target)
            counterpart = KeepCounterpart([&] {
                return std::make_unique<CPolygonOperation>(true, GetHistory(), m_Description,
                                                           target, m_IsBorder, 0);
            });
        else
            SetCounterpart(nullptr);
        // Without a counterpart the change could not be redone, so the outline is left as it is.
        if (target && !counterpart)
            return false;
    }
    // A border or print space that is gone has nothing to take the points.
    if (!target)
        return false;
    return Prepare([&] { target->CopyPointsWithMark(m_Outline.get()); });
}

bool CPolygonOperation::IsContinuationOf(SmartPtr<COperation> previous)
{
    SmartPtr<CPolygonOperation> polygon;
    polygon = previous;
    // Ids 7 then 7 merge into one step, 7 then 8 do not, and 0 then 0 never do. The object is not
    // compared, so separate edits need different ids.
    return previous.IsTypeOf(typeid(CPolygonOperation)) && !polygon.IsNull() && m_ActionId != 0
           && m_ActionId == polygon->m_ActionId;
}

CUniString CPolygonOperation::GetLogMessage() const
{
    QString detail = m_Id;
    if (m_IsBorder)
        detail = QStringLiteral("Border");
    else if (m_IsPrintSpace)
        detail = QStringLiteral("Print Space");
    return CUniString(COperation::GetLogMessage() + QLatin1Char(' ') + detail);
}

} // namespace Ostrel
