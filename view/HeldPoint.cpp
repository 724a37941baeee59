/*
 * Looks a held point up afresh in the layout it is given: first the outline by object type, then
 * the point by counting from the head of the outline's list. A lookup that fails at either stage
 * gives null, which callers must expect.
 */
#include "view/HeldPoint.h"

#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"

namespace Ostrel {

CHeldPoint::CHeldPoint(int objectType, const CRegionIdentifier& identifier, int index)
    : m_ObjectType(objectType), m_Object(identifier), m_Index(index)
{
}

void CHeldPoint::Clear()
{
    m_ObjectType = 0;
    m_Object = CRegionIdentifier();
    m_Index = -1;
}

bool CHeldPoint::IsOf(const CRegionIdentifier& identifier) const
{
    return IsSet() && m_ObjectType == identifier.m_Type && m_Object == identifier;
}

CPointList* CHeldPoint::ResolveOutline(CDocumentLayout* layout) const
{
    if (!layout || !IsSet())
        return nullptr;
    switch (m_ObjectType) {
    case CRegion::TYPE_BORDER:
        return layout->GetBorder();
    case CRegion::TYPE_PRINTSPACE:
        return layout->GetPrintSpace();
    default: {
        CRegion* object = layout->FindRegion(m_Object);
        // The type is compared as well, so an object of another type found under this identifier
        // does not pass for the held one.
        return object && object->GetTypeId() == m_ObjectType ? object->GetCoords() : nullptr;
    }
    }
}

CRegionPoint* CHeldPoint::Resolve(CDocumentLayout* layout) const
{
    CPointList* outline = ResolveOutline(layout);
    // ResolveOutline has turned away negative indices, so only the upper end is checked: with 3
    // points, index 2 is the last.
    if (!outline || m_Index >= outline->GetNoPoints())
        return nullptr;
    CRegionPoint* point = outline->GetHeadPoint();
    for (int i = 0; point && i < m_Index; ++i)
        point = point->GetNextPoint();
    return point;
}

bool CHeldPoint::operator==(const CHeldPoint& other) const
{
    return m_ObjectType == other.m_ObjectType && m_Index == other.m_Index
           && m_Object == other.m_Object;
}

} // namespace Ostrel
