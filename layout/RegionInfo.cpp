/*
 * Ties each info's parameters to the attributes map of its region for as long as the info lives.
 * Construction rebuilds the map with pointers to the info's own members, and destruction takes
 * those pointers out again. The templates do this work once for the classes with attribute tables,
 * and the macro generates the constructor, destructor and clone that call them. Noise and unknown
 * regions only empty and name the map.
 */
#include "layout/RegionInfo.h"

#include "layout/DocumentLayoutContext.h"
#include "layout/Region.h"

namespace Ostrel {

namespace {

// Rebuilds the region's attributes map from the info's parameters (table order), names it,
// applies the catalogue and, when asked, the program's default values.
template <typename Info>
void InstallAttributes(Info& info, const char* schemaType, bool useDefaults)
{
    CRegion* region = info.GetRegion();
    CParameterMap* map = region->GetParameters();
    map->Clear();
    // The map receives addresses of members of the info, not copies, so it depends on the info
    // staying alive and at the same address.
    info.ForEachAttribute([map](CParameter& parameter) { map->Add(&parameter); });
    map->SetSchemaType(schemaType);
    map->SetName(schemaType);
    region->InitParameterDescriptions(true);
    region->InitParameterSortIndexes();
    CParameterMap* defaults = CDocumentLayoutContext::GetDefaultValues();
    // Runs last so that defaults replace the initial values from the table: a default for id 1105
    // overrides a chart's "white" background. Without a defaults map the table values stand.
    if (useDefaults && defaults != nullptr)
        map->CopyValues(defaults);
}

// Takes the info's parameters out of its region's map, where they are still listed.
template <typename Info>
void DetachAttributes(Info& info)
{
    // Reads the region's map, so the region must still exist at this point.
    CParameterMap* map = info.GetRegion()->GetParameters();
    info.ForEachAttribute([map](CParameter& parameter) { map->Remove(&parameter, false); });
}

// The copy starts without the program's defaults because the loop then copies every attribute over
// from the source, pairing parameters of the same table row.
template <typename Info>
CRegionInfo* CloneAttributes(Info& info, CRegion* newRegion)
{
    auto* copy = new Info(newRegion, false);
    info.ForEachAttribute(*copy, [](CParameter& from, CParameter& to) { from.CopyTo(&to); });
    return copy;
}

} // namespace

// Detaching happens in each derived destructor because the parameters are members of the derived
// class and are already destroyed when the base destructor runs.
#define OSTREL_REGION_INFO_DEFINITIONS_(Class, schemaType)                                         \
    Class::Class(CRegion* region, bool useDefaults) : CRegionInfo(region)                          \
    {                                                                                              \
        InstallAttributes(*this, schemaType, useDefaults);                                         \
    }                                                                                              \
    Class::~Class()                                                                                \
    {                                                                                              \
        DetachAttributes(*this);                                                                   \
    }                                                                                              \
    CRegionInfo* Class::Clone(CRegion* newRegion, bool)                                            \
    {                                                                                              \
        return CloneAttributes(*this, newRegion);                                                  \
    }

OSTREL_REGION_INFO_DEFINITIONS_(CChartRegionInfo, "ChartRegionType")
OSTREL_REGION_INFO_DEFINITIONS_(CGraphicRegionInfo, "GraphicRegionType")
OSTREL_REGION_INFO_DEFINITIONS_(CImageRegionInfo, "ImageRegionType")
OSTREL_REGION_INFO_DEFINITIONS_(CLineDrawingRegionInfo, "LineDrawingRegionType")
OSTREL_REGION_INFO_DEFINITIONS_(CMathsRegionInfo, "MathsRegionType")
OSTREL_REGION_INFO_DEFINITIONS_(CSeparatorRegionInfo, "SeparatorRegionType")
OSTREL_REGION_INFO_DEFINITIONS_(CTableRegionInfo, "TableRegionType")
OSTREL_REGION_INFO_DEFINITIONS_(CAdvertRegionInfo, "AdvertRegionType")
OSTREL_REGION_INFO_DEFINITIONS_(CChemRegionInfo, "ChemRegionType")
OSTREL_REGION_INFO_DEFINITIONS_(CMusicRegionInfo, "MusicRegionType")

#undef OSTREL_REGION_INFO_DEFINITIONS_

CNoiseRegionInfo::CNoiseRegionInfo(CRegion* region) : CRegionInfo(region)
{
    // No parameters are added, so there is nothing to detach and the inherited destructor is
    // enough.
    CParameterMap* map = region->GetParameters();
    map->Clear();
    map->SetSchemaType("NoiseRegionType");
    map->SetName("NoiseRegionType");
}

CRegionInfo* CNoiseRegionInfo::Clone(CRegion* newRegion, bool)
{
    // There are no values to carry over; the constructor sets up the new region's map.
    return new CNoiseRegionInfo(newRegion);
}

CUnknownRegionInfo::CUnknownRegionInfo(CRegion* region) : CRegionInfo(region)
{
    CParameterMap* map = region->GetParameters();
    map->Clear();
    map->SetName("UnknownRegionType");
}

CRegionInfo* CUnknownRegionInfo::Clone(CRegion* newRegion, bool)
{
    return new CUnknownRegionInfo(newRegion);
}

} // namespace Ostrel
