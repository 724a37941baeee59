#pragma once
// CFrameRegionInfo: the attributes of a layout region of the deprecated frame type (256): its
// background colour and whether it has a border. Kept for the library interface of the OCR
// bridge; the region types of the model do not make it.
//
// Like the other region infos it enters its parameters into its region's attributes map when it
// is made and takes them out when it is destroyed, so it is deleted before its region.

#include "layout/RegionInfo.h"

namespace Ostrel {

#define OSTREL_FRAME_REGION_ATTRIBUTES(ROW)                                                        \
    ROW(1201, "bgColour", BgColour, CStringParameter, "")                                          \
    ROW(1202, "borderPresent", BorderPresent, CBoolParameter, false)

class CFrameRegionInfo : public CRegionInfo
{
public:
    // Rebuilds the region's attributes map from the two parameters (with descriptions and sort
    // indexes from the catalogue); with useDefaults and a default values map present, they
    // take its values.
    CFrameRegionInfo(CRegion* region, bool useDefaults);
    ~CFrameRegionInfo() override;
    // The attributes map points at this object's parameters: copies would share or lose them.
    CFrameRegionInfo(const CFrameRegionInfo&) = delete;
    CFrameRegionInfo& operator=(const CFrameRegionInfo&) = delete;

    // A new info for newRegion, without default values, with this one's two values; the bool is
    // not used. The caller owns it.
    CRegionInfo* Clone(CRegion* newRegion, bool unused) override;

    OSTREL_ATTRIBUTE_ACCESSORS(OSTREL_FRAME_REGION_ATTRIBUTES)

private:
    OSTREL_ATTRIBUTE_VISITORS(OSTREL_FRAME_REGION_ATTRIBUTES, ForEachAttribute)
    OSTREL_ATTRIBUTE_MEMBERS(OSTREL_FRAME_REGION_ATTRIBUTES)
};

} // namespace Ostrel
