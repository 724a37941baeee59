#pragma once
// The reading order of a page: a tree of ordered and unordered groups whose leaves name layout
// regions by id. CReadingOrder owns the tree through its root group and keeps the set of all ids
// below the root, so that no region and no group occurs twice. Elements refer to regions by id
// only, never by pointer.
//
// Ownership: a group owns its elements. An element whose addition was refused stays the
// caller's. Copies are made with Clone, never by value.

#include "foundation/IdRegister.h"
#include "foundation/UniString.h"
#include "layout/Region.h"

#include <atomic>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Ostrel {

class CReadingOrderGroup;

class CReadingOrderElement
{
public:
    static constexpr int TYPE_GROUP = 1;
    static constexpr int TYPE_REGION_REF = 2;

    virtual ~CReadingOrderElement() = default;

    CReadingOrderElement(const CReadingOrderElement&) = delete;
    CReadingOrderElement& operator=(const CReadingOrderElement&) = delete;

    // Deletes what the element owns below it (a group: its elements) and releases its id.
    virtual void dispose() = 0;
    // A group's own id, or the id a reference names.
    virtual CUniString GetId() const = 0;
    // A copy under newParent that uses idList; the caller adds it to newParent.
    virtual CReadingOrderElement* Clone(CReadingOrderGroup* newParent,
                                        std::set<CUniString>* idList) = 0;

    // The index an indexed group of a file gave the element; 0 unless set.
    int GetOriginalIndex() const { return m_OriginalIndex; }
    void SetOriginalIndex(int index) { m_OriginalIndex = index; }
    int GetType() const { return m_Type; }

    // The id set of the reading order the element belongs to; null until it is added to a group.
    void SetIdList(std::set<CUniString>* idList) { m_IdList = idList; }

    // Not owned; null for the root.
    CReadingOrderGroup* GetParentGroup() const { return m_ParentGroup; }
    void SetParentGroup(CReadingOrderGroup* parent) { m_ParentGroup = parent; }

protected:
    CReadingOrderElement(CReadingOrderGroup* parent, int type) : m_Type(type), m_ParentGroup(parent)
    {
    }

    int m_OriginalIndex = 0;
    int m_Type;
    std::set<CUniString>* m_IdList = nullptr;
    CReadingOrderGroup* m_ParentGroup;

private:
    friend class CReadingOrderGroup;
    // Where the element stood in its group's list at the last look (checked before use).
    mutable std::atomic<int> m_IndexHint{-1};
};

// A leaf: the id of a layout region.
class CReadingOrderRegionRef : public CReadingOrderElement
{
public:
    // Not linked into parent: the caller adds it.
    CReadingOrderRegionRef(CReadingOrderGroup* parent, const CUniString& idRef);

    void dispose() override {}
    CUniString GetId() const override { return m_IdRef; }
    CReadingOrderElement* Clone(CReadingOrderGroup* newParent,
                                std::set<CUniString>* idList) override;

    CUniString GetIdRef() const { return m_IdRef; }
    void SetIdRef(const CUniString& idRef) { m_IdRef = idRef; }

private:
    CUniString m_IdRef;
};

// An ordered (sorted) or unordered group. Its id is its CRegion id, kept in the layout's
// identifier register.
class CReadingOrderGroup : public CReadingOrderElement, public CRegion
{
public:
    // Without id the group takes a new one from the register (which registers it); a given id
    // is stored and not registered. Not linked into parent: the caller adds it.
    CReadingOrderGroup(CReadingOrderGroup* parent, CIdRegister<void*>* idRegister,
                       const CUniString* id);
    ~CReadingOrderGroup() override;

    int GetTypeId() const override { return CRegion::TYPE_READING_ORDER_GROUP; }
    void dispose() override;
    CUniString GetId() const override { return CRegion::GetId(); }
    // A copy with this group's id, sorted flag, caption and a copy of every element, in the
    // register of newParent. The id is registered to the copy when that register does not hold
    // it yet, so the register never hands it out to another object.
    CReadingOrderElement* Clone(CReadingOrderGroup* newParent,
                                std::set<CUniString>* idList) override;
    // Appends a clone of element (borrowed) to group, or frees the clone when AddElement
    // refuses it; when memory runs out, std::bad_alloc leaves no part of the clone behind.
    static void AddClone(CReadingOrderGroup* group, CReadingOrderElement* element,
                         std::set<CUniString>* idList = nullptr);

    std::set<CUniString>* GetIdList() const { return m_IdList; }
    // Not owned.
    CIdRegister<void*>* GetIdRegister() const { return m_GroupIdRegister; }

    bool IsSorted() const { return m_Sorted; }
    void SetSorted(bool sorted) { m_Sorted = sorted; }
    CUniString GetCaption() const { return m_Caption; }
    void SetCaption(const CUniString& caption) { m_Caption = caption; }

    // The attributes a file gave the group besides its id, caption and index (name, value), in
    // the file's order: the editor does not use them, a save writes them back.
    using Attributes = std::vector<std::pair<CUniString, CUniString>>;
    const Attributes& GetOtherAttributes() const { return m_OtherAttributes; }
    void SetOtherAttributes(Attributes attributes) { m_OtherAttributes = std::move(attributes); }
    // The group's "UserDefined" element as XML text, its elements of the page's namespace
    // written without one; empty when it has none. Kept for the save alone.
    const CUniString& GetUserDefined() const { return m_UserDefined; }
    void SetUserDefined(const CUniString& xml) { m_UserDefined = xml; }
    // Takes caption, sorted flag, other attributes and user-defined element of group.
    void CopyPropertiesFrom(const CReadingOrderGroup& group);

    // Appends the element and takes it over, unless its id (or, for a group, an id of its
    // subtree) is already in the reading order: then false, and the caller keeps the element.
    // The element's parent pointer is not changed.
    bool AddElement(CReadingOrderElement* element);
    // As AddElement, but before the first element with a greater original index.
    bool InsertElement(CReadingOrderElement* element);
    // As AddElement, but at index (appended when index is not in the list).
    bool InsertElementAt(CReadingOrderElement* element, int index);
    // Deletes an element of this group with its subtree; their ids leave the reading order.
    // An element of another group is left alone.
    void RemoveElement(CReadingOrderElement* element);
    // Takes the element out without deleting it and without touching the id set, for a move
    // within the same reading order; PasteElement appends it here and makes this its parent.
    void CutElement(CReadingOrderElement* element);
    void PasteElement(CReadingOrderElement* element);
    // Swap with the neighbour; false, with nothing changed, in an unordered group, when there is
    // no neighbour on that side or the element is not in this group.
    bool MoveElementUp(CReadingOrderElement* element);
    bool MoveElementDown(CReadingOrderElement* element);
    // Deletes every group below this one that is or becomes empty; this group stays.
    void RemoveEmptyGroups();

    int GetSize() const { return static_cast<int>(m_Elements.size()); }
    // 0 <= index < GetSize().
    CReadingOrderElement* GetElement(int index) const
    {
        return m_Elements[static_cast<std::size_t>(index)];
    }
    // -1 when absent.
    int GetIndexOfElement(const CReadingOrderElement* element) const;
    bool ContainsRegionRef(const CUniString& id, bool recursive) const;
    // Depth first in element order; null when there is none.
    CReadingOrderRegionRef* FindRegionRef(const CUniString& id) const;
    // Deletes the first reference to id found depth first in group (not in this object);
    // groups it leaves empty stay. False when there is none.
    bool RemoveRegionRef(const CUniString& id, CReadingOrderGroup* group);
    // Takes every reference below this group whose id is in ids out, in one walk, and appends
    // it to cut, which owns it then; their ids leave the reading order, groups left empty stay.
    // When memory runs out, std::bad_alloc leaves the order and cut as they were.
    void CutRegionRefs(const std::set<QString>& ids,
                       std::vector<std::unique_ptr<CReadingOrderElement>>& cut);

protected:
    // No parent, no register, no id.
    CReadingOrderGroup();

private:
    // Gives the subtree idList; false when one of its ids is in idList already.
    bool AdoptIds(CReadingOrderElement* element);
    // Takes the element's subtree ids out of the id set.
    void ForgetIds(CReadingOrderElement* element);
    // CutRegionRefs' two halves: how many references it takes, then the taking, into a cut with
    // room for them all, which allocates nothing.
    std::size_t CountRegionRefs(const std::set<QString>& ids) const;
    void CutCountedRegionRefs(const std::set<QString>& ids,
                              std::vector<std::unique_ptr<CReadingOrderElement>>& cut);

    CIdRegister<void*>* m_GroupIdRegister = nullptr;
    bool m_Sorted = true;
    std::vector<CReadingOrderElement*> m_Elements;
    CUniString m_Caption;
    Attributes m_OtherAttributes;
    CUniString m_UserDefined;
};

class CReadingOrder
{
public:
    static constexpr const char* ROOT_GROUP_ID = "ro357564684568544579089";

    static constexpr int RELATION_PREDECESSOR = 1;
    static constexpr int RELATION_SUCCESSOR = 2;
    static constexpr int RELATION_UNORDERED = 3;
    static constexpr int RELATION_UNKNOWN = 4;
    static constexpr int RELATION_UNRELATED = 5;
    static constexpr int RELATION_NOT_DEFINED = 6;
    static constexpr int RELATION_BEFORE = 7;
    static constexpr int RELATION_AFTER = 8;

    // The root takes ROOT_GROUP_ID in the register, or the register's substitute when another
    // object holds that id there. The register is not owned.
    explicit CReadingOrder(CIdRegister<void*>* idRegister);
    ~CReadingOrder();

    CReadingOrder(const CReadingOrder&) = delete;
    CReadingOrder& operator=(const CReadingOrder&) = delete;

    // Still owned by the reading order.
    CReadingOrderGroup* GetRoot() const { return m_Root; }
    bool ContainsRegionRef(const CUniString& id) const;
    void RemoveRegionRef(const CUniString& id);
    // Deletes every element of the root; the root, its caption and sorted flag stay.
    void Clear();
    // A copy in idRegister with the same groups (and ids), references, captions and sorted
    // flags; the caller owns it.
    CReadingOrder* Clone(CIdRegister<void*>* idRegister) const;
    // The root's present id becomes the one its copies take: a layout that takes the order
    // writes that id.
    void KeepRootId() { m_RootStandsFor.clear(); }

    // The place of region id1 relative to region id2, as a set of RELATION_ values: 1 or 2 directly
    // before or after, 7 or 8 directly before or after in some reading that an unordered group
    // allows, 3 unordered, 5 not next to each other, 4 the same id, 6 one of them not referenced.
    std::set<int> CalculateRelation(const CUniString& id1, const CUniString& id2) const;

protected:
    // The reference to id, then its parent group and so on up to the root; empty when id is not
    // referenced.
    std::vector<CReadingOrderElement*> GetPathToRoot(const CUniString& id) const;
    // Clears the flags that one level of the two paths rules out; true when the level is an
    // unordered group that allows another neighbour.
    static bool SortOutRelations(const CReadingOrderGroup* g1, const CReadingOrderGroup* g2,
                                 int index1, int index2, bool* flags);

private:
    CReadingOrderGroup* m_Root;
    // The fixed root id, while the root has a substitute for it because another order's root
    // held it in the register of the copy; empty otherwise.
    CUniString m_RootStandsFor;
    std::set<CUniString> m_IdList;
};

} // namespace Ostrel
