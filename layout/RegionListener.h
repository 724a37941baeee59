#pragma once
// CRegionListener: hears that a layout object it keeps a pointer to is being destroyed. It must
// not rely on the object after RegionDeleted returns, and removes itself from the object's
// listeners before it goes away.

namespace Ostrel {

class CRegion;

class CRegionListener
{
public:
    virtual ~CRegionListener() = default;

    // The object is still whole (type, id, outline and attributes readable) while this runs.
    virtual void RegionDeleted(CRegion* region) = 0;
};

} // namespace Ostrel
