#pragma once

#include "NPSlotBase3.h"

// A slot bound to an object and one of its member functions:
//     new NPMemberSlot3<Page, A1, A2, A3>(this, &Page::OnReply)
template <class T, class A1, class A2, class A3>
class NPMemberSlot3 : public NPSlotBase3<A1, A2, A3>
{
public:
    typedef void (T::*Member)(A1, A2, A3);

    NPMemberSlot3(T* object, Member member) : m_pObject(object), m_member(member) {}

    void Invoke(A1 a1, A2 a2, A3 a3) override
    {
        if (m_pObject && m_member)
            (m_pObject->*m_member)(a1, a2, a3);
    }
    void* GetThis() const override { return m_pObject; }

private:
    T* m_pObject;
    Member m_member;
};
