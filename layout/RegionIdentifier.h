#pragma once
// CRegionIdentifier: names a layout object by its type and the chain of ids from its layout
// region down to it, so that selections, relations and undo records can refer to an object
// without holding a pointer to it. Equality and order look at the object's own id alone
// (ordinal, case-sensitive), so an identifier serves as the key of ordered sets and maps.

#include "foundation/UniString.h"

namespace Ostrel {

class CRegion;

class CRegionIdentifier
{
public:
    CRegionIdentifier() = default;
    // Null gives the empty identifier. The path ids come from the parent links; a missing link
    // leaves the ids above it empty.
    explicit CRegionIdentifier(CRegion* region);

    // Whether the own id is empty; the other fields are not looked at.
    bool IsNull() const { return m_Id.isEmpty(); }
    // Empties the own id and the type; the path ids stay as they were.
    void SetNull();

    bool operator==(const CRegionIdentifier& other) const;
    bool operator!=(const CRegionIdentifier& other) const { return !(*this == other); }
    bool operator<(const CRegionIdentifier& other) const;

    CUniString m_Id;
    // The object's CRegion type id; 0 when empty.
    int m_Type = 0;
    // Ids of the containing layout region, text line and word, where there are such.
    CUniString m_RegionId;
    CUniString m_TextLineId;
    CUniString m_WordId;
};

} // namespace Ostrel
