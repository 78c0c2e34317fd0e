/*
 * Implements object deletion and casts by type record. Both DynamicCast forms here rest on
 * IsSubKindOf, which starts from the object's virtual GetRTTI and so tests its actual class.
 */
#include "NPObjectRef.h"

const NPRTTI NPObjectRef::sRTTI("NPObjectRef", nullptr);

NPObjectRef::~NPObjectRef()
{
    --m_iRefCount;
}

void NPObjectRef::DeleteThis()
{
    // The object must come from `new`, and nothing may touch it afterwards.
    delete this;
}

void NPObjectRef::DeleteThis(NPObjectRef* object)
{
    if (object)
        object->DeleteThis();
}

bool NPObjectRef::IsSubKindOf(const NPRTTI* record, const NPObjectRef* object)
{
    if (!object || !record)
        return false;
    return object->GetRTTI()->IsKindOf(record);
}

NPObjectRef* NPObjectRef::DynamicCast(const NPRTTI* record, NPObjectRef* object)
{
    return IsSubKindOf(record, object) ? object : nullptr;
}

const NPObjectRef* NPObjectRef::DynamicCast(const NPRTTI* record, const NPObjectRef* object)
{
    return IsSubKindOf(record, object) ? object : nullptr;
}
