/*
 * Restores the outlines of several objects in one step. The deleting form copies them when built;
 * its undo hands the outlines as they are now to a creating form, which becomes the counterpart,
 * and then restores its own copies.
 */
#include "document/undo/CreateOrDeleteMultiplePolygonPointsOperation.h"

namespace Ostrel {

CCreateOrDeleteMultiplePolygonPointsOperation::CCreateOrDeleteMultiplePolygonPointsOperation(
    COperationHistory* history, int level, const std::vector<CRegionPoint*>& points)
    : COperation(history, false),
      m_Description("Deleted multiple polygon points"),
      m_Level(level)
{
    Record([&] { m_Outlines = COutlineCopies::OfSelectedPoints(GetLayout(), level, points); });
}

CCreateOrDeleteMultiplePolygonPointsOperation::CCreateOrDeleteMultiplePolygonPointsOperation(
    COperationHistory* history, int level, COutlineCopies outlines)
    : COperation(history, true),
      m_Description("Created multiple polygon points"),
      m_Level(level),
      m_Outlines(std::move(outlines))
{
}

bool CCreateOrDeleteMultiplePolygonPointsOperation::Undo()
{
    if (!IsRecorded())
        return false;
    // Taken before Restore, because afterwards the current outlines would equal the held ones and
    // the counterpart would change nothing.
    if (!IsCounterpart() && !KeepCounterpart([this] {
            return std::make_unique<CCreateOrDeleteMultiplePolygonPointsOperation>(
                GetHistory(), m_Level, m_Outlines.CurrentOutlines(GetLayout(), m_Level));
        }))
        return false;
    bool restored = false;
    // Both results count: Prepare may succeed although Restore itself reported false.
    return Prepare([&] { restored = m_Outlines.Restore(GetLayout(), m_Level); }) && restored;
}

} // namespace Ostrel
