#include "layout/Region.h"

#include "geometry/RegionPointList.h"
#include "layout/RegionListener.h"

#include <algorithm>
#include <utility>

namespace Ostrel {

// The members' initialisers leave the object as init(nullptr, CUniString()) would.
CRegion::CRegion() = default;

CRegion::CRegion(CIdRegister<void*>* idRegister)
{
    init(idRegister, idRegister->CreateId(static_cast<CRegion*>(this)));
}

CRegion::~CRegion()
{
    ReleaseId();
    NotifyDelete();
}

void CRegion::init(CIdRegister<void*>* idRegister, CUniString id)
{
    m_Temporary = HasTemporarySuffix(id);
    m_Id = std::move(id);
    m_IdRegister = idRegister;
    m_Coords.reset();
    m_Parent = nullptr;
    m_Listeners.clear();
    m_Notes.reset();
}

bool CRegion::IsRegisteredToThis(CIdRegister<void*>* idRegister, const CUniString& id) const
{
    if (idRegister == nullptr || id.isEmpty())
        return false;
    return IsThis(idRegister->GetRegion(id));
}

// A subclass with several bases may have registered its complete object rather than its CRegion
// part, so both addresses count as this object.
bool CRegion::IsThis(const void* holder) const
{
    return holder != nullptr
           && (holder == static_cast<const void*>(this)
               || holder == dynamic_cast<const void*>(this));
}

void CRegion::ReleaseId()
{
    if (m_IdRegister == nullptr || m_Id.isEmpty())
        return;
    if (m_ReleasedFrom == m_IdRegister && m_ReleasedAt == m_IdRegister->GetStamp()
        && m_ReleasedId == m_Id)
        return;
    if (m_IdRegister->UnregisterIdIf(m_Id, [this](const void* holder) { return IsThis(holder); })) {
        m_ReleasedId = m_Id;
        m_ReleasedFrom = m_IdRegister;
        m_ReleasedAt = m_IdRegister->GetStamp();
    }
}

// The old id is released whenever it is ours (see the header), so unregisterOld changes nothing
// any more; an old id held by another object is left alone either way.
void CRegion::SetId(CUniString id, [[maybe_unused]] bool unregisterOld)
{
    m_Temporary = HasTemporarySuffix(id);
    if (m_IdRegister == nullptr) {
        m_Id = std::move(id);
        return;
    }
    if (m_Id.isEmpty()) {
        // Nothing of ours to release: one look-up registers the id or finds it ours already.
        m_Id = m_IdRegister->RegisterIdUnlessHeld(
            id, static_cast<CRegion*>(this), [this](const void* holder) { return IsThis(holder); });
        return;
    }
    if (IsRegisteredToThis(m_IdRegister, id)) {
        if (id != m_Id)
            ReleaseId();
        m_Id = std::move(id);
        return;
    }
    ReleaseId();
    m_Id = m_IdRegister->RegisterId(id, static_cast<CRegion*>(this));
}

void CRegion::SetCoords(CRegionPointList* outline)
{
    // Handing over the outline already held must not delete it.
    if (outline != m_Coords.get())
        m_Coords.reset(outline);
}

void CRegion::AddListener(CRegionListener* listener)
{
    m_Listeners.push_back(listener);
}

void CRegion::RemoveListener(CRegionListener* listener)
{
    for (std::size_t i = 0; i < m_Listeners.size(); ++i) {
        if (m_Listeners[i] != listener)
            continue;
        m_Listeners.erase(m_Listeners.begin() + static_cast<std::ptrdiff_t>(i));
        // An entry at or before the one being notified moved the rest down by one place.
        if (m_NotifyPosition >= 0 && static_cast<int>(i) <= m_NotifyPosition)
            --m_NotifyPosition;
        return;
    }
}

void CRegion::NotifyDelete()
{
    if (m_DeleteNotified)
        return;
    m_DeleteNotified = true;
    // The id is free by the time the listeners hear of the deletion.
    ReleaseId();
    for (m_NotifyPosition = 0; m_NotifyPosition < static_cast<int>(m_Listeners.size());
         ++m_NotifyPosition)
        m_Listeners[static_cast<std::size_t>(m_NotifyPosition)]->RegionDeleted(this);
    m_NotifyPosition = -1;
}

void CRegion::CopyTo(CRegion* target, CIdRegister<void*>* idRegister, CRegion* parent,
                     bool registerId, bool copyAttributes)
{
    CUniString previousId = target->m_Id;
    CIdRegister<void*>* previousRegister = target->m_IdRegister;

    target->m_IdRegister = idRegister;
    target->SetCoords(m_Coords ? static_cast<CRegionPointList*>(m_Coords->Clone()) : nullptr);

    if (registerId && idRegister != nullptr && !idRegister->HasId(m_Id))
        target->m_Id = idRegister->RegisterId(m_Id, static_cast<CRegion*>(target));
    else
        target->m_Id = m_Id;
    // The target's previous registration would otherwise outlive it.
    if ((previousRegister != idRegister || previousId != target->m_Id)
        && target->IsRegisteredToThis(previousRegister, previousId))
        previousRegister->UnregisterId(previousId);

    target->m_Temporary = m_Temporary;

    if (copyAttributes) {
        CParameterMap* attributes = GetParameters();
        CParameterMap* targetAttributes = target->GetParameters();
        std::vector<int> addedIds;
        for (int i = 0; i < attributes->GetSize(); ++i) {
            const int id = attributes->Get(i)->GetId();
            if (id != 0 && targetAttributes->GetParamForId(id) == nullptr)
                addedIds.push_back(id);
        }
        targetAttributes->MergeWith(attributes, false);
        for (int id : addedIds) {
            if (CParameter* added = targetAttributes->GetParamForId(id))
                target->m_MergedAttributes.emplace_back(added);
        }
    }

    target->m_Parent = parent;
    CopyNotesTo(target);
}

void CRegion::CopyNotesTo(CRegion* target) const
{
    if (m_Notes) {
        m_Notes->m_Custom.CopyTo(&target->Notes().m_Custom);
        m_Notes->m_Comments.CopyTo(&target->Notes().m_Comments);
        target->m_Notes->m_UserDefined = m_Notes->m_UserDefined;
    } else {
        target->m_Notes.reset();
    }
}

CParameterMap* CRegion::MakeParameterMap()
{
    m_Parameters = std::make_unique<CParameterMap>();
    m_Parameters->SetPropIdTypeMap(&m_PropIdTypeMap);
    MakeParameters(m_Parameters.get());
    return m_Parameters.get();
}

CRegion::CNotes& CRegion::Notes()
{
    if (!m_Notes)
        m_Notes = std::make_unique<CNotes>();
    return *m_Notes;
}

const CRegion::CNotes& CRegion::ReadNotes() const
{
    static const CNotes none;
    return m_Notes ? *m_Notes : none;
}

void CRegion::SortByPosition(std::vector<CRegion*>* regions, bool byX, bool ascending)
{
    // Each region's box is read once: comparing through the outlines read two regions' points
    // at every comparison, which the cache no longer held on pages of thousands of regions.
    struct CKey
    {
        int primary;
        int secondary;
        CRegion* region;
    };
    std::vector<CKey> keys;
    keys.reserve(regions->size());
    for (CRegion* region : *regions) {
        const CRegionPointList* outline = region->GetCoords();
        const int left = outline->GetBBX1();
        keys.push_back({byX ? left : outline->GetBBY1(), byX ? 0 : left, region});
    }
    // Whether b must come before a.
    const auto before = [ascending](const CKey& b, const CKey& a) {
        if (b.primary != a.primary)
            return ascending ? b.primary < a.primary : b.primary > a.primary;
        return ascending ? b.secondary < a.secondary : b.secondary > a.secondary;
    };
    // Stable, as the swaps of neighbours it stands for: equal keys keep their order.
    std::stable_sort(keys.begin(), keys.end(), before);
    for (std::size_t i = 0; i < keys.size(); ++i)
        (*regions)[i] = keys[i].region;
}

void CRegion::SortByPosition(std::vector<CRegion*>* regions, bool byX)
{
    SortByPosition(regions, byX, true);
}

} // namespace Ostrel
