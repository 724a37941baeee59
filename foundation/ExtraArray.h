#pragma once
// CExtraArray<T>: an array that grows in steps of 100 items and holds its items by value.
// The destructor frees the items, not what they may point to.

#include "foundation/Diagnostics.h"

#include <limits>
#include <new>

namespace Ostrel {

template <class T>
class CExtraArray
{
public:
    CExtraArray() = default;
    CExtraArray(const CExtraArray&) = delete;
    CExtraArray& operator=(const CExtraArray&) = delete;
    ~CExtraArray() { delete[] m_Items; }

    // Appends a copy of item. False, with the array unchanged, when it cannot grow.
    bool AddItem(T item)
    {
        if (m_Count == m_Capacity) {
            T* items = m_Capacity <= std::numeric_limits<int>::max() - m_GrowthStep
                           ? new (std::nothrow) T[m_Capacity + m_GrowthStep]
                           : nullptr;
            if (items == nullptr) {
                CDiagnostics::Print(CDiagnostics::Stream::Error,
                                    "AddItem: Couldn't Allocate Memory\n");
                return false;
            }
            for (int i = 0; i < m_Count; ++i)
                items[i] = m_Items[i];
            delete[] m_Items;
            m_Items = items;
            m_Capacity += m_GrowthStep;
        }
        m_Items[m_Count++] = item;
        return true;
    }

    // No bounds check: index must lie in [0, GetNoItems()).
    T& GetItem(int index) { return m_Items[index]; }
    int GetNoItems() const { return m_Count; }

private:
    int m_Count = 0;
    int m_Capacity = 0;
    int m_GrowthStep = 100;
    T* m_Items = nullptr;
};

} // namespace Ostrel
