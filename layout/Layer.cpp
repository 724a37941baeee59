#include "layout/Layer.h"

#include <algorithm>
#include <memory>

namespace Ostrel {

CLayer::CLayer(CIdRegister<void*>* idRegister) : CRegion(idRegister) {}

CLayer* CLayer::Clone(CIdRegister<void*>* idRegister) const
{
    // Memory that runs out half-way frees the copy and its id.
    std::unique_ptr<CLayer> copy(new CLayer(idRegister));
    copy->m_ZIndex = m_ZIndex;
    copy->m_Caption = m_Caption;
    copy->m_RegionRefs = m_RegionRefs;
    copy->m_RegionRefIds = m_RegionRefIds;
    return copy.release();
}

CLayer* CLayer::CloneKeepingId(CIdRegister<void*>* idRegister) const
{
    std::unique_ptr<CLayer> copy(Clone(idRegister));
    if (!idRegister->HasId(GetId()))
        copy->SetId(GetId(), true);
    return copy.release();
}

bool CLayer::AddRegionRef(const CUniString& id)
{
    if (!m_RegionRefIds.insert(id).second)
        return false;
    // Memory that runs out leaves the list and its look-up as they were, in step.
    try {
        m_RegionRefs.push_back(id);
    } catch (...) {
        m_RegionRefIds.erase(id);
        throw;
    }
    return true;
}

void CLayer::ReserveRegionRefs(std::size_t count)
{
    // At least doubled, so that many small reservations stay as cheap as single additions.
    const std::size_t needed = m_RegionRefs.size() + count;
    if (needed > m_RegionRefs.capacity())
        m_RegionRefs.reserve(std::max(needed, 2 * m_RegionRefs.capacity()));
    if (static_cast<double>(needed)
        > static_cast<double>(m_RegionRefIds.bucket_count()) * m_RegionRefIds.max_load_factor())
        m_RegionRefIds.reserve(std::max(needed, 2 * m_RegionRefIds.size()));
}

bool CLayer::ContainsRegionRef(const CUniString& id) const
{
    return m_RegionRefIds.contains(id);
}

void CLayer::RemoveRegionRef(const CUniString& id)
{
    if (m_RegionRefIds.erase(id) != 0)
        m_RegionRefs.erase(std::find(m_RegionRefs.begin(), m_RegionRefs.end(), id));
}

void CLayer::RemoveRegionRef(int index)
{
    if (index < 0 || index >= GetRegionRefCount())
        return;
    m_RegionRefIds.erase(m_RegionRefs[static_cast<std::size_t>(index)]);
    m_RegionRefs.erase(m_RegionRefs.begin() + index);
}

void CLayer::RemoveRegionRefs(const std::set<QString>& ids)
{
    // Most deletions name no region of the layer: those leave its list unwalked.
    if (std::none_of(ids.begin(), ids.end(),
                     [this](const QString& id) { return m_RegionRefIds.contains(id); }))
        return;
    const auto gone = [&ids](const CUniString& id) { return ids.contains(id); };
    m_RegionRefs.erase(std::remove_if(m_RegionRefs.begin(), m_RegionRefs.end(), gone),
                       m_RegionRefs.end());
    for (const QString& id : ids)
        m_RegionRefIds.erase(id);
}

CUniString CLayer::GetRegionRef(int index) const
{
    if (index < 0 || index >= GetRegionRefCount())
        return CUniString();
    return m_RegionRefs[static_cast<std::size_t>(index)];
}

void CLayerCollection::AddLayer(CLayer* layer)
{
    if (layer != nullptr && std::find(m_Layers.begin(), m_Layers.end(), layer) == m_Layers.end())
        m_Layers.push_back(layer);
}

CLayer* CLayerCollection::GetLayer(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return m_Layers[static_cast<std::size_t>(index)];
}

CLayer* CLayerCollection::GetLayerOfZIndex(int zIndex) const
{
    for (CLayer* layer : m_Layers) {
        if (layer->GetZIndex() == zIndex)
            return layer;
    }
    return nullptr;
}

CLayer* CLayerCollection::GetLayerOfRegionRef(const CUniString& id) const
{
    for (CLayer* layer : m_Layers) {
        if (layer->ContainsRegionRef(id))
            return layer;
    }
    return nullptr;
}

CLayer* CLayerCollection::GetLayerOfRegion(const CRegion* object) const
{
    if (object == nullptr)
        return nullptr;
    // Climb from the object's level to its layout region, checking each parent's kind.
    int type = object->GetTypeId();
    if (type < CRegion::TYPE_LAYOUT_REGION || type > CRegion::TYPE_GLYPH)
        return nullptr;
    while (type > CRegion::TYPE_LAYOUT_REGION) {
        object = object->GetParent();
        --type;
        if (object == nullptr || object->GetTypeId() != type)
            return nullptr;
    }
    return GetLayerOfRegionRef(object->GetId());
}

bool CLayerCollection::AddRegionRefToLayer(const CUniString& id, CLayer* layer)
{
    if (std::find(m_Layers.begin(), m_Layers.end(), layer) == m_Layers.end()
        || ContainsRegionRef(id))
        return false;
    return layer->AddRegionRef(id);
}

void CLayerCollection::RemoveLayer(CLayer* layer, bool unregister)
{
    const auto position = std::find(m_Layers.begin(), m_Layers.end(), layer);
    if (position == m_Layers.end())
        return;
    m_Layers.erase(position);
    // Only the layer's own registration is released.
    if (unregister && m_IdRegister != nullptr
        && m_IdRegister->GetRegion(layer->GetId()) == static_cast<CRegion*>(layer))
        m_IdRegister->UnregisterId(layer->GetId());
}

void CLayerCollection::RemoveLayer(int index, bool unregister)
{
    RemoveLayer(GetLayer(index), unregister);
}

void CLayerCollection::OnDeleteRegion(const CRegion* region)
{
    if (region == nullptr)
        return;
    if (CLayer* layer = GetLayerOfRegionRef(region->GetId()))
        layer->RemoveRegionRef(region->GetId());
}

} // namespace Ostrel
