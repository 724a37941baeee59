/*
 * Stores groups of region ids, each with a z-index and a caption, and finds the group a region
 * belongs to. Lookups by region id scan the layers in list order and ask each one whether it holds
 * the id, so the first holder wins. Adding a reference, climbing up from a glyph and cleaning up
 * after a deleted region build on that scan.
 */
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
    return copy.release();
}

CLayer* CLayer::CloneKeepingId(CIdRegister<void*>* idRegister) const
{
    std::unique_ptr<CLayer> copy(Clone(idRegister));
    // Where the id is taken, as when cloning into the register that still holds this layer, the
    // copy stays under the new id from Clone.
    if (!idRegister->HasId(GetId()))
        copy->SetId(GetId(), true);
    return copy.release();
}

bool CLayer::AddRegionRef(const CUniString& id)
{
    return m_RegionRefs.Append(id);
}

bool CLayer::ContainsRegionRef(const CUniString& id) const
{
    return m_RegionRefs.Contains(id);
}

void CLayer::RemoveRegionRef(const CUniString& id)
{
    if (const std::size_t position = m_RegionRefs.Find(id); position != CRegionRefList::NOT_FOUND)
        m_RegionRefs.RemoveAt(position);
}

void CLayer::RemoveRegionRef(int index)
{
    // The sign is tested before the cast, since -1 as std::size_t would be a huge position.
    if (index >= 0 && index < GetRegionRefCount())
        m_RegionRefs.RemoveAt(static_cast<std::size_t>(index));
}

void CLayer::RemoveRegionRefs(const std::set<QString>& ids)
{
    m_RegionRefs.RemoveAll(ids);
}

CUniString CLayer::GetRegionRef(int index) const
{
    if (index < 0 || index >= GetRegionRefCount())
        return CUniString();
    return m_RegionRefs.Get(static_cast<std::size_t>(index));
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
    // Nothing keeps z-indexes unique, so list order decides between equal ones.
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
    // Relies on the type ids of the four levels being consecutive: a glyph climbs three times and
    // must meet a word, a text line and a layout region in turn. A layout region skips the loop.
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
    // The membership test also refuses a null layer, because AddLayer stores none, so layer can be
    // dereferenced below. Calling CLayer::AddRegionRef directly bypasses the check across layers
    // that keeps a region in one layer.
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
    // An index out of range becomes null here, which is never in the list, so the other overload
    // returns at once.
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
