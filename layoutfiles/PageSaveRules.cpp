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

} // namespace Ostrel
