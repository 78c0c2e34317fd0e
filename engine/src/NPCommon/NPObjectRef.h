#pragma once

#include "NPBase.h"
#include "NPRTTI.h"

// The base of every engine object. It carries a reference count that starts
// at 1 and that the destructor lowers; nothing else consults it. Owners end an
// object's life through DeleteThis, never through a bare delete, so that a
// class may change how it goes away.
class NPObjectRef : public NPBase
{
public:
    static const NPRTTI sRTTI;

    NPObjectRef() = default;
    NPObjectRef(const NPObjectRef&) = delete;
    NPObjectRef& operator=(const NPObjectRef&) = delete;

    virtual const NPRTTI* GetRTTI() const { return &sRTTI; }
    virtual ~NPObjectRef();
    virtual void DeleteThis();

    // Deletes `object` through its DeleteThis; a null object is ignored.
    static void DeleteThis(NPObjectRef* object);

    // True when the object's record or one of its ancestors is `record`;
    // false for a null object.
    static bool IsSubKindOf(const NPRTTI* record, const NPObjectRef* object);

    // The object when it is of kind `record`, else null.
    static NPObjectRef* DynamicCast(const NPRTTI* record, NPObjectRef* object);
    static const NPObjectRef* DynamicCast(const NPRTTI* record, const NPObjectRef* object);

    // Typed form: `NPObjectRef::DynamicCast<NPIDAllocator>(object)`.
    template <class T>
    static T* DynamicCast(NPObjectRef* object)
    {
        return IsSubKindOf(&T::sRTTI, object) ? static_cast<T*>(object) : nullptr;
    }

    int GetRefCount() const { return m_iRefCount; }

private:
    int m_iRefCount = 1;
};
