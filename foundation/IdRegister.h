#pragma once
// CIdRegister: the identifiers of one layout, kept unique. New identifiers are "r" followed by a
// counter that only grows; an identifier that is already taken is replaced by a new one and the
// replacement is written to the collision log ("<old> changed to <new>", one line each).
//
// The register does not own the objects it maps to. Copies are independent registers.

#include "foundation/UniString.h"
#include "foundation/UniStringHash.h"

#include <unordered_map>

namespace Ostrel {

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
        if (id.isEmpty())
            return id;
        if (m_Map.try_emplace(id, object).second)
            return id;
        CUniString newId = CreateId(object);
        m_Collisions.Append(id);
        m_Collisions.Append(" changed to ");
        m_Collisions.Append(newId);
        m_Collisions.Append("\n");
        return newId;
    }

    // Registers the object under GetValidId() and returns that identifier.
    CUniString CreateId(T object)
    {
        CUniString id = GetValidId();
        m_Map.emplace(id, object);
        return id;
    }

    // "r" and the first free counter value; the number returned is used up even when the caller
    // never registers it.
    CUniString GetValidId()
    {
        CUniString id = MakeId(m_Counter);
        while (HasId(id))
            id = MakeId(++m_Counter);
        ++m_Counter;
        return id;
    }

    void UnregisterId(const CUniString& id) { m_Map.erase(id); }

    bool HasId(const CUniString& id) const { return m_Map.find(id) != m_Map.end(); }

    // The registered object, or a null (value-initialised) T.
    T GetRegion(const CUniString& id) const
    {
        const auto it = m_Map.find(id);
        return it == m_Map.end() ? T{} : it->second;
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

    // Hashed: a page registers tens of thousands of ids, and nothing walks them in order.
    std::unordered_map<CUniString, T, CUniStringHash> m_Map;
    int m_Counter = 0;
    CUniString m_Collisions;
};

} // namespace Ostrel
