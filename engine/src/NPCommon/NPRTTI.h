#pragma once

#include "NPBase.h"

// The run-time type record of one class: its name and its parent's record
// (null for a root). Records are constant-initialised, so a record may name
// its parent's record from any translation unit without an ordering problem.
class NPRTTI : public NPBase
{
public:
    constexpr NPRTTI(const char* name, const NPRTTI* parent) : m_pName(name), m_pParent(parent) {}

    const char* GetName() const { return m_pName; }
    const NPRTTI* GetParent() const { return m_pParent; }

    // True when this record is `other` or descends from it.
    bool IsKindOf(const NPRTTI* other) const;

private:
    const char* m_pName;     // not owned
    const NPRTTI* m_pParent; // null for a root
};

// Declares the class's record and its GetRTTI inside a class body derived
// from NPObjectRef; what follows it is public. Pair with NP_IMPLEMENT_RTTI
// in the source file (or define sRTTI by hand where the record's name or
// parent differs from the class's).
#define NP_DECLARE_RTTI                                                                                                \
public:                                                                                                                \
    static const NPRTTI sRTTI;                                                                                         \
    const NPRTTI* GetRTTI() const override                                                                             \
    {                                                                                                                  \
        return &sRTTI;                                                                                                 \
    }

// Defines the record: the name is the class's own, the parent names the
// class whose record is the next link of the chain.
#define NP_IMPLEMENT_RTTI(ClassName, ParentName) const NPRTTI ClassName::sRTTI(#ClassName, &ParentName::sRTTI);
