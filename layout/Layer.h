#pragma once
// Layers group the layout regions of a page by a stacking position (the z-index), apart from
// the reading order. A layer names its regions by id; CLayerCollection keeps a region in at most
// one of its layers (AddRegionRefToLayer).
//
// Ownership: the collection lists its layers but does not delete them; the document layout
// deletes them. A layer taken out with RemoveLayer belongs to the caller. Copies are made with
// Clone, never by value.

#include "foundation/IdRegister.h"
#include "foundation/UniString.h"
#include "layout/Region.h"
#include "layout/RegionRefList.h"

#include <set>
#include <vector>

namespace Ostrel {

class CLayer : public CRegion
{
public:
    // A new id from the register, registered to the layer. The z-index is 0 until the creator
    // sets it.
    explicit CLayer(CIdRegister<void*>* idRegister);

    int GetTypeId() const override { return CRegion::TYPE_LAYER; }

    // A new layer in idRegister (so with a new id) with this layer's z-index, caption and
    // references; the caller owns it.
    CLayer* Clone(CIdRegister<void*>* idRegister) const;
    // The same, but under this layer's id where idRegister does not hold it yet: a layer put
    // back by an undo keeps the id a save writes.
    CLayer* CloneKeepingId(CIdRegister<void*>* idRegister) const;

    // False when id is in this layer already (other layers are not looked at).
    bool AddRegionRef(const CUniString& id);
    // Room for count more references: growing one at a time copied every reference held,
    // touching each id's characters scattered over a big page, again at each growth.
    void ReserveRegionRefs(std::size_t count) { m_RegionRefs.Reserve(count); }
    bool ContainsRegionRef(const CUniString& id) const;
    // Removes the entry, if any.
    void RemoveRegionRef(const CUniString& id);
    // Nothing out of range.
    void RemoveRegionRef(int index);
    // Removes every entry in ids; the others keep their order.
    void RemoveRegionRefs(const std::set<QString>& ids);
    int GetRegionRefCount() const { return static_cast<int>(m_RegionRefs.GetSize()); }
    // Empty out of range.
    CUniString GetRegionRef(int index) const;

    CUniString GetCaption() const { return m_Caption; }
    void SetCaption(const CUniString& caption) { m_Caption = caption; }
    int GetZIndex() const { return m_ZIndex; }
    void SetZIndex(int zIndex) { m_ZIndex = zIndex; }

private:
    int m_ZIndex = 0;
    CRegionRefList m_RegionRefs;
    CUniString m_Caption;
};

class CLayerCollection
{
public:
    // The register is the layout's; not owned.
    explicit CLayerCollection(CIdRegister<void*>* idRegister) : m_IdRegister(idRegister) {}

    CLayerCollection(const CLayerCollection&) = delete;
    CLayerCollection& operator=(const CLayerCollection&) = delete;

    // Appends the layer unless it is in the list already.
    void AddLayer(CLayer* layer);
    int GetSize() const { return static_cast<int>(m_Layers.size()); }
    // Null out of range.
    CLayer* GetLayer(int index) const;
    // The first layer in list order with that z-index, or null.
    CLayer* GetLayerOfZIndex(int zIndex) const;
    // The first layer in list order that holds id, or null.
    CLayer* GetLayerOfRegionRef(const CUniString& id) const;
    bool ContainsRegionRef(const CUniString& id) const
    {
        return GetLayerOfRegionRef(id) != nullptr;
    }
    // The layer of the layout region that object (a region, text line, word or glyph) belongs
    // to; null for other kinds, a broken parent chain or a region in no layer.
    CLayer* GetLayerOfRegion(const CRegion* object) const;
    // Adds id to layer only when layer is in this collection and no layer holds id yet.
    bool AddRegionRefToLayer(const CUniString& id, CLayer* layer);
    // Takes the layer out of the list without deleting it (the caller owns it then); with
    // unregister its id is released from the register too.
    void RemoveLayer(CLayer* layer, bool unregister);
    // Nothing out of range.
    void RemoveLayer(int index, bool unregister);
    // Removes region's id from the first layer that holds it; the layout calls it when a region
    // is deleted.
    void OnDeleteRegion(const CRegion* region);

private:
    CIdRegister<void*>* m_IdRegister;
    std::vector<CLayer*> m_Layers;
};

} // namespace Ostrel
