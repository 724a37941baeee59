/*
 * Undoes a drag of several outline points by putting whole outlines back instead of moving single
 * points. A step copies the outlines when it is built, into m_Outlines for the objects of a level
 * or m_PageOutline for the border or print space, and IsPageOutline picks between the two. Undo
 * first keeps a counterpart with the outlines of that moment, then overwrites them, so the step
 * must be built before the points move.
 */
#include "document/undo/MoveMultiplePolygonPointsOperation.h"

#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"

namespace Ostrel {

CMoveMultiplePolygonPointsOperation::CMoveMultiplePolygonPointsOperation(
    COperationHistory* history, int level, const std::vector<CRegionPoint*>& points)
    : COperation(history, false), m_Description("Moved multiple polygon points"), m_Level(level)
{
    Record([&] {
        if (IsPageOutline()) {
            // Only the first owning outline is copied for a page level. If none owns the points,
            // m_PageOutline stays null and Undo returns false.
            const std::vector<CPointList*> outlines = COutlineCopies::OwningOutlines(points);
            if (!outlines.empty())
                m_PageOutline.reset(outlines.front()->CloneWithMark());
        } else {
            m_Outlines = COutlineCopies::OfSelectedPoints(GetLayout(), level, points);
        }
    });
}

CMoveMultiplePolygonPointsOperation::CMoveMultiplePolygonPointsOperation(COperationHistory* history,
                                                                         int level,
                                                                         COutlineCopies outlines,
                                                                         CPointList* pageOutline)
    : COperation(history, true),
      m_Description("Moved multiple polygon points"),
      m_Level(level),
      m_Outlines(std::move(outlines))
{
    // Null for object levels, whose state is in m_Outlines. A clone that runs out of memory leaves
    // the counterpart unrecorded, and KeepCounterpart rejects it.
    if (pageOutline)
        Record([this, pageOutline] { m_PageOutline.reset(pageOutline->CloneWithMark()); });
}

CMoveMultiplePolygonPointsOperation::~CMoveMultiplePolygonPointsOperation() = default;

bool CMoveMultiplePolygonPointsOperation::IsPageOutline() const
{
    return m_Level == CRegion::TYPE_BORDER || m_Level == CRegion::TYPE_PRINTSPACE;
}

CPointList* CMoveMultiplePolygonPointsOperation::CurrentPageOutline() const
{
    CDocumentLayout* layout = GetLayout();
    if (!layout)
        return nullptr;
    return m_Level == CRegion::TYPE_BORDER ? layout->GetBorder() : layout->GetPrintSpace();
}

bool CMoveMultiplePolygonPointsOperation::Undo()
{
    if (!IsRecorded())
        return false;
    CPointList* current = IsPageOutline() ? CurrentPageOutline() : nullptr;
    // Comes before the restore because it copies the outlines that the restore overwrites; a
    // failure here ends the undo with nothing restored.
    if (!IsCounterpart() && !KeepCounterpart([this, current] {
            return std::make_unique<CMoveMultiplePolygonPointsOperation>(
                GetHistory(), m_Level,
                IsPageOutline() ? COutlineCopies()
                                : m_Outlines.CurrentOutlines(GetLayout(), m_Level),
                current);
        }))
        return false;
    if (!IsPageOutline()) {
        // Prepare tells only whether memory sufficed; restored carries the answer of Restore
        // itself, and both must be true.
        bool restored = false;
        return Prepare([&] { restored = m_Outlines.Restore(GetLayout(), m_Level); }) && restored;
    }
    if (!current || !m_PageOutline)
        return false;
    return Prepare([&] { current->CopyPointsWithMark(m_PageOutline.get()); });
}

} // namespace Ostrel
