#pragma once
// SmartPtr<T>: a reference-counted pointer. Every SmartPtr made from a raw pointer (null
// included) owns the object together with a new count and a new lock; copies share all three,
// and the last one to go deletes the object (through delete of T). The lock guards the count
// only, never the object. A SmartPtr<CSingleLock> made from a locked CSingleLock is a scoped
// lock that unlocks when its last copy goes.

#include "platform/CriticalSection.h"

#include <mutex>
#include <typeinfo>

namespace Ostrel {

template <class T>
class SmartPtr
{
public:
    // Takes ownership of object.
    SmartPtr(T* object = nullptr)
        : m_Object(object), m_Count(new int(1)), m_Lock(new CCriticalSection)
    {
    }

    SmartPtr(const SmartPtr& other)
        : m_Object(other.m_Object), m_Count(other.m_Count), m_Lock(other.m_Lock)
    {
        Share();
    }

    ~SmartPtr() { Release(); }

    SmartPtr& operator=(const SmartPtr& other)
    {
        if (m_Count == other.m_Count)
            return *this;
        // Share first, so that other stays valid even when it lives inside the object released.
        SmartPtr keep(other);
        Release();
        m_Object = keep.m_Object;
        m_Count = keep.m_Count;
        m_Lock = keep.m_Lock;
        Share();
        return *this;
    }

    // Run-time down-cast: shares other's object when it is a U that is also a T, and holds
    // nothing otherwise.
    template <class U>
    SmartPtr& operator=(const SmartPtr<U>& other)
    {
        T* object = dynamic_cast<T*>(other.m_Object);
        if (object == nullptr) {
            *this = SmartPtr();
            return *this;
        }
        SmartPtr<U> keep(other);
        Release();
        m_Object = object;
        m_Count = keep.m_Count;
        m_Lock = keep.m_Lock;
        Share();
        return *this;
    }

    T* operator->() const { return m_Object; }
    T* _UnsafeGetConventionalPointer() const { return m_Object; }
    bool IsNull() const { return m_Object == nullptr; }
    bool operator==(const SmartPtr& other) const { return m_Object == other.m_Object; }
    bool operator!=(const SmartPtr& other) const { return m_Object != other.m_Object; }

    // True when the object is not null and its dynamic type is exactly the given one.
    bool IsTypeOf(const std::type_info& type) const
    {
        return m_Object != nullptr && typeid(*m_Object) == type;
    }

    // For code that hands the object across a boundary where a SmartPtr cannot travel.
    void _UnsafeIncreaseReferenceCount()
    {
        std::lock_guard<CCriticalSection> guard(*m_Lock);
        ++*m_Count;
    }
    int* _UnsafeGetReferenceCount() const { return m_Count; }
    CCriticalSection* _UnsafeGetCriticalSection() const { return m_Lock; }

private:
    template <class>
    friend class SmartPtr;

    void Share()
    {
        std::lock_guard<CCriticalSection> guard(*m_Lock);
        ++*m_Count;
    }

    void Release()
    {
        bool last = false;
        {
            std::lock_guard<CCriticalSection> guard(*m_Lock);
            last = --*m_Count == 0;
        }
        // Nobody else shares count and lock once the count is 0.
        if (last) {
            delete m_Object;
            delete m_Count;
            delete m_Lock;
        }
        m_Object = nullptr;
        m_Count = nullptr;
        m_Lock = nullptr;
    }

    T* m_Object;
    int* m_Count;
    CCriticalSection* m_Lock;
};

} // namespace Ostrel
