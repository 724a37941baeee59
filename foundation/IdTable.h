#pragma once
// CIdTable: the map from identifier to holder under the id register. An open table (linear
// probing, entries moved back on erasure) that keeps each key's hash: a look-up reads one or two
// neighbouring entries instead of following a chain of separately allocated nodes, which is
// what reading a page of tens of thousands of ids spends its time on.
//
// Copies are independent tables (the keys are shared strings).

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <utility>
#include <vector>

namespace Ostrel {

template <typename T>
class CIdTable
{
public:
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

    std::size_t Size() const { return m_Count; }

    // The place of the key's entry, or NONE.
    std::size_t Find(const QString& key) const
    {
        if (m_Count == 0)
            return NONE;
        const std::size_t place = Locate(key, Tag(key));
        return m_Slots[place].tag != 0 ? place : NONE;
    }

    // The key's entry, made with value when there was none; its place and whether it was made.
    std::pair<std::size_t, bool> Insert(const QString& key, T value)
    {
        const std::size_t tag = Tag(key);
        if ((m_Count + 1) * 2 > m_Slots.size())
            Grow();
        const std::size_t place = Locate(key, tag);
        Slot& slot = m_Slots[place];
        if (slot.tag != 0)
            return {place, false};
        slot.tag = tag;
        slot.key = key;
        slot.value = std::move(value);
        ++m_Count;
        return {place, true};
    }

    T& ValueAt(std::size_t place) { return m_Slots[place].value; }
    const T& ValueAt(std::size_t place) const { return m_Slots[place].value; }

    // Removes the entry at place (from Find or Insert); other places may change.
    void EraseAt(std::size_t place)
    {
        const std::size_t mask = m_Slots.size() - 1;
        std::size_t hole = place;
        for (std::size_t next = (hole + 1) & mask; m_Slots[next].tag != 0;
             next = (next + 1) & mask) {
            // The entry at next may fill the hole unless its home lies after the hole (cyclically,
            // up to next): probing from its home would then never reach the hole.
            const std::size_t home = m_Slots[next].tag & mask;
            const bool homeAfterHole =
                hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (!homeAfterHole) {
                m_Slots[hole] = std::move(m_Slots[next]);
                hole = next;
            }
        }
        m_Slots[hole] = Slot();
        --m_Count;
    }

    bool Erase(const QString& key)
    {
        const std::size_t place = Find(key);
        if (place == NONE)
            return false;
        EraseAt(place);
        return true;
    }

private:
    struct Slot
    {
        std::size_t tag = 0; // the key's hash with the top bit set; 0 for a free slot
        QString key;
        T value{};
    };

    static std::size_t Tag(const QString& key)
    {
        constexpr std::size_t TOP = std::size_t(1) << (sizeof(std::size_t) * 8 - 1);
        return qHash(QStringView(key)) | TOP;
    }

    // The place of the key's entry, or of the free slot where it would go (the table has one).
    std::size_t Locate(const QString& key, std::size_t tag) const
    {
        const std::size_t mask = m_Slots.size() - 1;
        for (std::size_t place = tag & mask;; place = (place + 1) & mask) {
            const Slot& slot = m_Slots[place];
            if (slot.tag == 0 || (slot.tag == tag && slot.key == key))
                return place;
        }
    }

    void Grow()
    {
        std::vector<Slot> old(m_Slots.empty() ? 16 : m_Slots.size() * 2);
        old.swap(m_Slots);
        const std::size_t mask = m_Slots.size() - 1;
        for (Slot& slot : old) {
            if (slot.tag == 0)
                continue;
            std::size_t place = slot.tag & mask;
            while (m_Slots[place].tag != 0)
                place = (place + 1) & mask;
            m_Slots[place] = std::move(slot);
        }
    }

    std::vector<Slot> m_Slots;
    std::size_t m_Count = 0;
};

} // namespace Ostrel
