/*
 * Keeps the relations of a page in two structures that must stay in step: a vector that owns the
 * records and fixes their order, and a map from each object's identifier to the records that name
 * it. New pairs are looked up through ContainsRelation before Index enters them in both. Before a
 * single record is deleted, Unindex takes it out of the map and the caller takes it out of the
 * vector.
 */
#include "layout/Relation.h"

#include <algorithm>

namespace Ostrel {

CRelation* CRelation::Clone() const
{
    auto* copy = new CRelation(m_Region1, m_Region2, m_Type);
    copy->m_Custom = m_Custom;
    copy->m_Id = m_Id;
    copy->m_Comments = m_Comments;
    return copy;
}

CRelations::~CRelations()
{
    for (CRelation* record : m_Relations)
        delete record;
}

CRelation* CRelations::ContainsRelation(const CRegionIdentifier& first,
                                        const CRegionIdentifier& second) const
{
    // The records of first are enough to search, since Index enters a record under both of its
    // objects: a relation stored as (B, A) is also found when asked for as (A, B).
    const auto entry = m_Index.find(first);
    if (entry == m_Index.end())
        return nullptr;
    for (CRelation* record : entry->second) {
        const CRegionIdentifier one = record->GetRegion1();
        const CRegionIdentifier two = record->GetRegion2();
        if ((one == first && two == second) || (one == second && two == first))
            return record;
    }
    return nullptr;
}

CRelation* CRelations::AddRelation(const CRegionIdentifier& first, const CRegionIdentifier& second,
                                   int type)
{
    // The type plays no part in the match: asking for a join where a link exists returns the link.
    if (CRelation* existing = ContainsRelation(first, second))
        return existing;
    auto* record = new CRelation(first, second, type);
    Index(record);
    return record;
}

bool CRelations::AddRelation(CRelation* record)
{
    if (record == nullptr
        || ContainsRelation(record->GetRegion1(), record->GetRegion2()) != nullptr)
        return false;
    Index(record);
    return true;
}

void CRelations::Index(CRelation* record)
{
    m_Relations.push_back(record);
    // A relation of an object with itself names one key twice, and the set then holds the record
    // once.
    m_Index[record->GetRegion1()].insert(record);
    m_Index[record->GetRegion2()].insert(record);
}

void CRelations::Unindex(CRelation* record)
{
    for (const CRegionIdentifier& named : {record->GetRegion1(), record->GetRegion2()}) {
        const auto entry = m_Index.find(named);
        // The entry may be gone already: the first pass erased it for a relation of an object with
        // itself, or RemoveRelationsOf did so beforehand.
        if (entry == m_Index.end())
            continue;
        entry->second.erase(record);
        if (entry->second.empty())
            m_Index.erase(entry);
    }
}

std::vector<CUniString> CRelations::PassOn(const CUniString& id,
                                           const std::vector<CRegionIdentifier>& to)
{
    std::vector<CUniString> removedIds;
    CRegionIdentifier key;
    key.m_Id = id;
    const auto entry = m_Index.find(key);
    if (entry == m_Index.end() || to.empty())
        return removedIds;
    // A copy, because Unindex below shrinks this set and erases the whole entry with its last
    // record.
    const std::set<CRelation*> named = entry->second;
    // In the order of the collection, which is the order they are written in.
    std::vector<CRelation*> records;
    for (CRelation* record : m_Relations)
        if (named.count(record) != 0)
            records.push_back(record);
    for (CRelation* record : records) {
        // Out of the map first, so that the record being replaced does not count as an existing
        // relation when the targets are checked.
        Unindex(record);
        auto place = std::find(m_Relations.begin(), m_Relations.end(), record);
        place = m_Relations.erase(place);
        const bool namedFirst = record->GetRegion1().m_Id == id;
        const CRegionIdentifier other = namedFirst ? record->GetRegion2() : record->GetRegion1();
        bool idTaken = false;
        for (const CRegionIdentifier& target : to) {
            const CRegionIdentifier& first = namedFirst ? target : other;
            const CRegionIdentifier& second = namedFirst ? other : target;
            if (other.m_Id == id || first == second || ContainsRelation(first, second) != nullptr)
                continue;
            auto* passed = new CRelation(first, second, record->GetType());
            passed->SetCustom(record->GetCustom());
            passed->SetComments(record->GetComments());
            // A skipped target does not use up the id: when A and B take over from X, its relation
            // with A cannot pass to A, so B gets the id.
            if (!idTaken)
                passed->SetId(record->GetId());
            idTaken = true;
            // The insertion may move the vector's storage, so place is renewed from its result.
            // With A and B as targets, [r0, r, r2] becomes [r0, rA, rB, r2].
            place = std::next(m_Relations.insert(place, passed));
            m_Index[first].insert(passed);
            m_Index[second].insert(passed);
        }
        if (!idTaken && !record->GetId().isEmpty())
            removedIds.push_back(record->GetId());
        delete record;
    }
    return removedIds;
}

std::vector<CUniString> CRelations::RemoveRelationsOf(const CUniString& id)
{
    std::vector<CUniString> removedIds;
    CRegionIdentifier key;
    key.m_Id = id;
    const auto entry = m_Index.find(key);
    if (entry == m_Index.end())
        return removedIds;
    // The set is moved out before its entry goes, so the loop can walk it while Unindex changes
    // the map. It is ordered by address, so the returned ids follow no page order.
    const std::set<CRelation*> doomed = std::move(entry->second);
    m_Index.erase(entry);
    for (CRelation* record : doomed) {
        // Its entry under the other object; that of the id is gone already.
        Unindex(record);
        m_Relations.erase(std::find(m_Relations.begin(), m_Relations.end(), record));
        if (!record->GetId().isEmpty())
            removedIds.push_back(record->GetId());
        delete record;
    }
    return removedIds;
}

CRelations* CRelations::Clone() const
{
    auto* copy = new CRelations();
    for (const CRelation* record : m_Relations) {
        CRelation* recordCopy = record->Clone();
        if (!copy->AddRelation(recordCopy))
            delete recordCopy;
    }
    return copy;
}

} // namespace Ostrel
