#include "layout/RegionRefList.h"

#include <QHash>

#include <algorithm>

namespace Ostrel {

std::uint32_t CRegionRefList::HashOf(const QString& id)
{
    return static_cast<std::uint32_t>(qHash(id));
}

std::size_t CRegionRefList::SlotOf(const QString& id, std::uint32_t hash) const
{
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t at = hash & mask;
    while (m_Slots[at].place != 0
           && !(m_Slots[at].hash == hash && m_Ids[m_Slots[at].place - 1] == id))
        at = (at + 1) & mask;
    return at;
}

void CRegionRefList::Rehash(std::size_t capacity)
{
    std::size_t size = 16;
    while (size < 2 * capacity)
        size *= 2;
    std::vector<CSlot> slots(size);
    m_Slots.swap(slots);
    Refill();
}

void CRegionRefList::Refill()
{
    std::fill(m_Slots.begin(), m_Slots.end(), CSlot());
    for (std::size_t position = 0; position < m_Ids.size(); ++position) {
        const std::uint32_t hash = HashOf(m_Ids[position]);
        m_Slots[SlotOf(m_Ids[position], hash)] = {hash, static_cast<std::uint32_t>(position + 1)};
    }
}

std::size_t CRegionRefList::Find(const QString& id) const
{
    if (m_Ids.empty())
        return NOT_FOUND;
    const CSlot& slot = m_Slots[SlotOf(id, HashOf(id))];
    return slot.place == 0 ? NOT_FOUND : slot.place - 1;
}

bool CRegionRefList::Append(const CUniString& id)
{
    // Both grow before anything changes: a failed growth leaves the list and its table in step.
    if (m_Ids.size() == m_Ids.capacity() || 2 * (m_Ids.size() + 1) > m_Slots.size())
        Reserve(1);
    const std::uint32_t hash = HashOf(id);
    const std::size_t at = SlotOf(id, hash);
    if (m_Slots[at].place != 0)
        return false;
    m_Ids.push_back(id);
    m_Slots[at] = {hash, static_cast<std::uint32_t>(m_Ids.size())};
    return true;
}

void CRegionRefList::Reserve(std::size_t count)
{
    const std::size_t needed = m_Ids.size() + count;
    if (needed > m_Ids.capacity())
        m_Ids.reserve(std::max(needed, 2 * m_Ids.capacity()));
    if (2 * needed > m_Slots.size())
        Rehash(std::max(needed, m_Slots.size()));
}

void CRegionRefList::RemoveAt(std::size_t position)
{
    // The slot is emptied by moving back the later slots of its run that may stand in it, so
    // that every look-up still ends at the first empty slot; a rehash would read every id.
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t hole = SlotOf(m_Ids[position], HashOf(m_Ids[position]));
    for (std::size_t next = (hole + 1) & mask; m_Slots[next].place != 0; next = (next + 1) & mask) {
        const std::size_t home = m_Slots[next].hash & mask;
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            m_Slots[hole] = m_Slots[next];
            hole = next;
        }
    }
    m_Slots[hole] = {};
    for (CSlot& slot : m_Slots)
        if (slot.place > position + 1)
            --slot.place;
    m_Ids.erase(m_Ids.begin() + static_cast<std::ptrdiff_t>(position));
}

void CRegionRefList::RemoveAll(const std::set<QString>& ids)
{
    // Most deletions name no id of the list: those leave it unwalked.
    if (std::none_of(ids.begin(), ids.end(), [this](const QString& id) { return Contains(id); }))
        return;
    const auto gone = [&ids](const CUniString& id) { return ids.contains(id); };
    m_Ids.erase(std::remove_if(m_Ids.begin(), m_Ids.end(), gone), m_Ids.end());
    // In the table as it is: taking references out must not need memory.
    Refill();
}

} // namespace Ostrel
