#pragma once
// CHeldPoint: an outline point that the view holds (hovered, grabbed, pending insert or selected
// by the edit tool), named by its object and its index in the outline, never by a pointer into
// the outline: an outline may be replaced, an object removed or a step undone while the view
// still holds the point, and the name then resolves to nothing instead of freed memory.

#include "layout/RegionIdentifier.h"

namespace Ostrel {

class CDocumentLayout;
class CPointList;
class CRegionPoint;

class CHeldPoint
{
public:
    CHeldPoint() = default;
    // objectType: 1 to 4 for an object named by identifier, 7 for the border, 8 for the print
    // space (identifier unused).
    CHeldPoint(int objectType, const CRegionIdentifier& identifier, int index);

    bool IsSet() const { return m_Index >= 0; }
    void Clear();
    int GetObjectType() const { return m_ObjectType; }
    const CRegionIdentifier& GetObject() const { return m_Object; }
    int GetIndex() const { return m_Index; }
    // Whether the point belongs to the object (type and id).
    bool IsOf(const CRegionIdentifier& identifier) const;

    // The outline and the point the name gives in layout, or null when the object or the index
    // no longer exists.
    CPointList* ResolveOutline(CDocumentLayout* layout) const;
    CRegionPoint* Resolve(CDocumentLayout* layout) const;

    bool operator==(const CHeldPoint& other) const;

private:
    int m_ObjectType = 0;
    CRegionIdentifier m_Object;
    int m_Index = -1;
};

} // namespace Ostrel
