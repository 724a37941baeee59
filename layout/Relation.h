#pragma once
// Relations: links and joins between pairs of layout objects of a page, each naming its two
// objects by CRegionIdentifier. Between two objects there is at most one relation, whatever its
// type and in whichever order the two are named.
//
// Ownership: CRelations owns its records. Copies are made with Clone, never by value.

#include "foundation/UniString.h"
#include "layout/RegionIdentifier.h"

#include <map>
#include <set>
#include <vector>

namespace Ostrel {

class CRelation
{
public:
    static constexpr int TYPE_LINK = 1;
    static constexpr int TYPE_JOIN = 2;

    CRelation(const CRegionIdentifier& first, const CRegionIdentifier& second, int type)
        : m_Region1(first), m_Region2(second), m_Type(type)
    {
    }

    CRelation(const CRelation&) = delete;
    CRelation& operator=(const CRelation&) = delete;

    CRegionIdentifier GetRegion1() const { return m_Region1; }
    CRegionIdentifier GetRegion2() const { return m_Region2; }
    int GetType() const { return m_Type; }
    CUniString GetCustom() const { return m_Custom; }
    void SetCustom(const CUniString& custom) { m_Custom = custom; }
    CUniString GetComments() const { return m_Comments; }
    void SetComments(const CUniString& comments) { m_Comments = comments; }
    // The relation's own id as a file gave it; empty when it has none. The layout registers it
    // when it takes over the collection (CDocumentLayout::SetRelations), so that no object of the
    // page is given the same id: set it before.
    CUniString GetId() const { return m_Id; }
    void SetId(const CUniString& id) { m_Id = id; }

    // A new record with the same identifiers, type, id, custom and comments; the caller owns it.
    CRelation* Clone() const;

private:
    CRegionIdentifier m_Region1;
    CRegionIdentifier m_Region2;
    int m_Type;
    CUniString m_Custom;
    CUniString m_Comments;
    CUniString m_Id;
};

class CRelations
{
public:
    CRelations() = default;
    ~CRelations();

    CRelations(const CRelations&) = delete;
    CRelations& operator=(const CRelations&) = delete;

    // The relation between the two objects, named in either order, or null.
    CRelation* ContainsRelation(const CRegionIdentifier& first,
                                const CRegionIdentifier& second) const;
    // The relation between the two objects: the one already there (unchanged), or a new one of
    // that type. Still owned by the collection.
    CRelation* AddRelation(const CRegionIdentifier& first, const CRegionIdentifier& second,
                           int type);
    // Takes over record unless a relation between its two objects exists already: then nothing
    // is stored, the record stays the caller's and false is returned.
    bool AddRelation(CRelation* record);
    // Deletes every relation that names the object with that id, so that no relation outlives
    // an object of the page. Returns the ids of the deleted relations that had one.
    std::vector<CUniString> RemoveRelationsOf(const CUniString& id);

    // Hands the relations of the object with that id on to the objects of to, before the object
    // goes: the first of them takes each record over in its place (with its id, custom text and
    // comments), each further one gets a copy without an id after it. A relation that would then
    // join an object with itself or repeat one between the same two objects is deleted, and so
    // is one of the object with itself. Nothing changes when to is empty. Returns the ids of the
    // deleted relations that had one.
    std::vector<CUniString> PassOn(const CUniString& id, const std::vector<CRegionIdentifier>& to);
    int GetSize() const { return static_cast<int>(m_Relations.size()); }
    // The relations in the order they were added; 0 <= index < GetSize().
    CRelation* GetRelation(int index) const { return m_Relations[static_cast<std::size_t>(index)]; }

    // A copy of every relation; the caller owns the collection.
    CRelations* Clone() const;

private:
    void Index(CRelation* record);
    void Unindex(CRelation* record);

    std::vector<CRelation*> m_Relations;
    std::map<CRegionIdentifier, std::set<CRelation*>> m_Index;
};

} // namespace Ostrel
