/*
 * Keeps two frame parameters in their region's attributes map for as long as the info lives.
 */
#include "layout/FrameRegionInfo.h"

#include "layout/DocumentLayoutContext.h"
#include "layout/Region.h"

namespace Ostrel {

CFrameRegionInfo::CFrameRegionInfo(CRegion* region, bool useDefaults) : CRegionInfo(region)
{
    CParameterMap* map = region->GetParameters();
    map->Clear();
    ForEachAttribute([map](CParameter& parameter) { map->Add(&parameter); });
    region->InitParameterDescriptions(true);
    region->InitParameterSortIndexes();
    CParameterMap* defaults = CDocumentLayoutContext::GetDefaultValues();
    if (useDefaults && defaults != nullptr)
        map->CopyValues(defaults);
}

CFrameRegionInfo::~CFrameRegionInfo()
{
    // The parameters die with this object, so pointers left in the map would dangle.
    CParameterMap* map = GetRegion()->GetParameters();
    ForEachAttribute([map](CParameter& parameter) { map->Remove(&parameter, false); });
}

CRegionInfo* CFrameRegionInfo::Clone(CRegion* newRegion, bool)
{
    // Skips the defaults, as both values are overwritten next; the constructor also clears
    // newRegion's attributes map.
    auto* copy = new CFrameRegionInfo(newRegion, false);
    ForEachAttribute(*copy, [](CParameter& from, CParameter& to) { from.CopyTo(&to); });
    return copy;
}

} // namespace Ostrel
