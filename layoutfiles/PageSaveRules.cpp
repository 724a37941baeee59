/*
 * Looks for two distinct points; the baseline test settles a lone point against the line's outline
 * and hands every other case, null included, to the outline test.
 */
#include "layoutfiles/PageSaveRules.h"

#include "geometry/PointList.h"
#include "geometry/RegionPoint.h"

namespace Ostrel {

bool HasWritableOutline(CPointList* outline)
{
    if (!outline)
        return false;
    if (outline->IsModified())
        outline->SimplifyPolygon();
    const CRegionPoint* head = outline->GetHeadPoint();
    for (const CRegionPoint* p = head; p; p = p->GetNextPoint())
        if (!p->Equals(head))
            return true;
    return false;
}

bool HasWritableBaseline(CPointList* baseline, CPointList* lineOutline)
{
    if (baseline && baseline->GetNoPoints() == 1 && lineOutline && lineOutline->GetNoPoints() > 0) {
        const int x = baseline->GetHeadPoint()->GetX();
        // False only if no edge lies apart from x: at x 10, edges 10 and 50 pass, 10 and 10 fail.
        return lineOutline->GetBBX1() < x || x < lineOutline->GetBBX2();
    }
    return HasWritableOutline(baseline);
}

} // namespace Ostrel
