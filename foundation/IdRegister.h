#pragma once
// CIdRegister: the identifiers of one layout, kept unique. New identifiers are "r" followed by a
// counter that only grows; an identifier that is already taken is replaced by a new one and the
// replacement is written to the collision log ("<old> changed to <new>", one line each).
//
// The register does not own the objects it maps to. Copies are independent registers.

#include "foundation/IdTable.h"
#include "foundation/UniString.h"

#include <QString>

#include <atomic>
#include <climits>
#include <cstdint>
#include <unordered_set>

namespace Ostrel {

// The source of the registers' change stamps, unique across all registers.
inline std::atomic<std::uint64_t> g_IdRegisterStamps{0};

template <typename T>
class CIdRegister
{
public:
    CIdRegister() = default;

    // The identifier under which the object is now registered: an empty id is returned as it is
    // and nothing is registered; a free id is taken; a taken id stays with its holder and the
    // object gets a new identifier from CreateId, which is logged and returned.
    CUniString RegisterId(const CUniString& id, T object)
    {
        return RegisterIdUnlessHeld(id, object, [](const T&) { return false; });
    }

    // RegisterId, except that an id whose holder satisfies held(holder) stays with it and is
    // returned as it is. One look-up where GetRegion and RegisterId would take two.
    template <typename Held>
    CUniString RegisterIdUnlessHeld(const CUniString& id, T object, Held held)
    {
        if (id.isEmpty())
            return id;
        const auto [entry, inserted] = m_Map.Insert(id, object);
        if (inserted) {
            AddedOrErase(id);
            return id;
        }
        if (held(m_Map.ValueAt(entry)))
            return id;
        CUniString newId = CreateId(object);
        try {
            m_Collisions.Append(id);
            m_Collisions.Append(" changed to ");
            m_Collisions.Append(newId);
            m_Collisions.Append("\n");
        } catch (...) {
            // The caller never learns the new id: it must not stay held for the object.
            UnregisterId(newId);
            throw;
        }
        return newId;
    }

    // Registers the object under GetValidId() and returns that identifier.
    CUniString CreateId(T object)
    {
        CUniString id = GetValidId();
        m_Map.Insert(id, object);
        AddedOrErase(id);
        return id;
    }

    // "r" and the first free counter value; the number returned is used up even when the caller
    // never registers it.
    CUniString GetValidId() { return MakeId(TakeCounter()); }
    // Uses up the identifier GetValidId would return, without making it.
    void SkipValidId() { TakeCounter(); }

    // Keeps GetValidId from making the identifier until ReleaseReservedIds: a reader that knows
    // every id of a file before it registers them reserves them all, so that no id it gives out
    // meanwhile (a substitute for a clash, the id of an object without one) is one that an object
    // read later holds in the file.
    void ReserveId(const QString& id)
    {
        if (const int number = CounterNumber(id); number >= 0)
            m_Reserved.insert(number);
    }
    void ReleaseReservedIds() { m_Reserved.clear(); }

    void UnregisterId(const CUniString& id)
    {
        if (m_Map.Erase(id))
            Removed(id);
    }

    // Unregisters the identifier when held(object) is true of the object that holds it; whether
    // it did. One look-up where HasId and UnregisterId would take two.
    template <typename Held>
    bool UnregisterIdIf(const CUniString& id, Held held)
    {
        const std::size_t entry = m_Map.Find(id);
        if (entry == CIdTable<T>::NONE || !held(m_Map.ValueAt(entry)))
            return false;
        m_Map.EraseAt(entry);
        Removed(id);
        return true;
    }

    // Changes with every registration and release, to a value no register had before: a holder
    // that noted the stamp when it released its id knows, while the stamp is unchanged, that the
    // register has not taken it back.
    std::uint64_t GetStamp() const { return m_Stamp; }

    bool HasId(const CUniString& id) const { return m_Map.Find(id) != CIdTable<T>::NONE; }

    // The registered object, or a null (value-initialised) T.
    T GetRegion(const CUniString& id) const
    {
        const std::size_t entry = m_Map.Find(id);
        return entry == CIdTable<T>::NONE ? T{} : m_Map.ValueAt(entry);
    }

    // False when the identifier begins with a decimal digit (also true for an empty one).
    static bool IsIdValid(const CUniString& id)
    {
        return id.isEmpty() || id.at(0) < u'0' || id.at(0) > u'9';
    }

    bool HasCollisions() const { return !m_Collisions.isEmpty(); }
    CUniString GetCollisions() const { return m_Collisions; }

private:
    static CUniString MakeId(int number)
    {
        CUniString id("r");
        id.Append(number);
        return id;
    }

    // The number n of an identifier spelt as MakeId(n) spells it, or -1.
    static int CounterNumber(const QString& id)
    {
        const qsizetype size = id.size();
        if (size < 2 || size > 11 || id.at(0) != u'r' || (id.at(1) == u'0' && size > 2))
            return -1;
        long long number = 0;
        for (qsizetype i = 1; i < size; ++i) {
            const char16_t c = id.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            number = number * 10 + (c - u'0');
        }
        return number <= INT_MAX ? static_cast<int>(number) : -1;
    }

    void Added(const QString& id)
    {
        if (const int number = CounterNumber(id); number >= 0)
            m_CounterIds.insert(number);
        m_Stamp = g_IdRegisterStamps.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    // Added for an id just inserted; when memory runs out the entry goes again, so that no id
    // stays held for an object that never learns it.
    void AddedOrErase(const QString& id)
    {
        try {
            Added(id);
        } catch (...) {
            m_Map.Erase(id);
            throw;
        }
    }

    void Removed(const QString& id)
    {
        if (const int number = CounterNumber(id); number >= 0)
            m_CounterIds.erase(number);
        m_Stamp = g_IdRegisterStamps.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    // The first counter value whose identifier is free and not reserved; the counter moves past
    // it.
    int TakeCounter()
    {
        while (m_CounterIds.count(m_Counter) > 0 || m_Reserved.count(m_Counter) > 0)
            ++m_Counter;
        return m_Counter++;
    }

    // Hashed: a page registers tens of thousands of ids, and nothing walks them in order.
    CIdTable<T> m_Map;
    // The numbers of the registered identifiers that GetValidId could make, so that finding a
    // free number makes no strings.
    std::unordered_set<int> m_CounterIds;
    // The numbers of identifiers reserved with ReserveId.
    std::unordered_set<int> m_Reserved;
    int m_Counter = 0;
    std::uint64_t m_Stamp = 0;
    CUniString m_Collisions;
};

} // namespace Ostrel
