#pragma once
// An ordered list of distinct ids with a look-up of where each stands: the references of a layer.
// The look-up is an open-addressed table of the ids' hashes and positions, at most half full: on
// a page of many regions, finding an id reads a slot or two and compares no other id, and adding
// one makes no node of its own (with a node a reference, adding every region of a big page to a
// layer read and wrote memory scattered over the heap for each).

#include "foundation/UniString.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace Ostrel {

class CRegionRefList
{
public:
    static constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);

    std::size_t GetSize() const { return m_Ids.size(); }
    // In range only.
    const CUniString& Get(std::size_t position) const { return m_Ids[position]; }
    // Where id stands, or NOT_FOUND.
    std::size_t Find(const QString& id) const;
    bool Contains(const QString& id) const { return Find(id) != NOT_FOUND; }
    // Appends id unless the list holds it already (then false). Memory that runs out leaves the
    // list as it was.
    bool Append(const CUniString& id);
    // Room for count more ids, at least doubled, so that many small reservations stay as cheap
    // as single additions.
    void Reserve(std::size_t count);
    // The ids after it move up one. In range only.
    void RemoveAt(std::size_t position);
    // Removes every id in ids; the others keep their order.
    void RemoveAll(const std::set<QString>& ids);

private:
    struct CSlot
    {
        std::uint32_t hash = 0;
        // The position plus one; 0 marks an empty slot.
        std::uint32_t place = 0;
    };

    static std::uint32_t HashOf(const QString& id);
    // The slot that holds id, or the empty slot where it would go.
    std::size_t SlotOf(const QString& id, std::uint32_t hash) const;
    // A table of at least twice capacity slots, filled from the list. Memory that runs out
    // leaves the table as it was.
    void Rehash(std::size_t capacity);
    // The table, of its size, filled anew from the list.
    void Refill();

    std::vector<CUniString> m_Ids;
    std::vector<CSlot> m_Slots;
};

} // namespace Ostrel
