#pragma once

namespace Vezaz {

// A class's run-time type record: its unqualified name and its parent's
// record (null for a root). Each class keeps one static record, built at
// program start, so records are compared by identity.
class RTTI
{
public:
    RTTI(const char* name, const RTTI* parent);

    const char* GetName() const { return m_pName; }
    const RTTI* GetParent() const { return m_pParent; }

private:
    const char* m_pName;
    const RTTI* m_pParent;
};

} // namespace Vezaz
