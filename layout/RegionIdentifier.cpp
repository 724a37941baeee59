/*
 * Records an object's own id and type together with the ids of its containers, read by climbing
 * the parent links, and compares such records by own id alone.
 */
#include "layout/RegionIdentifier.h"

#include "layout/Region.h"

namespace Ostrel {

CRegionIdentifier::CRegionIdentifier(CRegion* region)
{
    if (region == nullptr)
        return;
    m_Id = region->GetId();
    m_Type = region->GetTypeId();

    // The ids of the ancestors, nearest first, into the fields that the type uses.
    CUniString* path[3] = {nullptr, nullptr, nullptr};
    // For a word, slot 0 receives the line's id and slot 1 the region's; other types keep only
    // their own id and type.
    switch (m_Type) {
    case CRegion::TYPE_TEXT_LINE:
        path[0] = &m_RegionId;
        break;
    case CRegion::TYPE_WORD:
        path[0] = &m_TextLineId;
        path[1] = &m_RegionId;
        break;
    case CRegion::TYPE_GLYPH:
        path[0] = &m_WordId;
        path[1] = &m_TextLineId;
        path[2] = &m_RegionId;
        break;
    default:
        return;
    }
    CRegion* ancestor = region->GetParent();
    // Stops at the first unused slot, so nothing above the layout region is recorded.
    for (CUniString* field : path) {
        if (field == nullptr || ancestor == nullptr)
            break;
        *field = ancestor->GetId();
        ancestor = ancestor->GetParent();
    }
}

void CRegionIdentifier::SetNull()
{
    m_Id = CUniString();
    m_Type = 0;
}

bool CRegionIdentifier::operator==(const CRegionIdentifier& other) const
{
    return QString::compare(m_Id, other.m_Id, Qt::CaseSensitive) == 0;
}

bool CRegionIdentifier::operator<(const CRegionIdentifier& other) const
{
    return QString::compare(m_Id, other.m_Id, Qt::CaseSensitive) < 0;
}

} // namespace Ostrel
