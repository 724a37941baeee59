#pragma once
// CBorrowedPointer<T>: a shared pointer to an object that belongs to someone else. The extra
// reference keeps every copy from deleting the object, and the count and lock, which only the
// pointers use, are freed here once the last copy is gone. Copies must not outlive this holder.

#include "foundation/SmartPtr.h"

namespace Ostrel {

template <class T>
class CBorrowedPointer
{
public:
    explicit CBorrowedPointer(T* object) : m_Pointer(object)
    {
        m_Pointer._UnsafeIncreaseReferenceCount();
        m_Count = m_Pointer._UnsafeGetReferenceCount();
        m_Lock = m_Pointer._UnsafeGetCriticalSection();
    }
    ~CBorrowedPointer()
    {
        m_Pointer = SmartPtr<T>();
        delete m_Count;
        delete m_Lock;
    }
    CBorrowedPointer(const CBorrowedPointer&) = delete;
    CBorrowedPointer& operator=(const CBorrowedPointer&) = delete;

    const SmartPtr<T>& Get() const { return m_Pointer; }

private:
    SmartPtr<T> m_Pointer;
    int* m_Count = nullptr;
    CCriticalSection* m_Lock = nullptr;
};

} // namespace Ostrel
