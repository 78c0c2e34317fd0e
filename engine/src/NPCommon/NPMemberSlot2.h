#pragma once

#include "NPSlotBase2.h"

// A slot bound to an object and one of its member functions:
//     new NPMemberSlot2<Page, A1, A2>(this, &Page::OnReply)
template <class T, class A1, class A2>
class NPMemberSlot2 : public NPSlotBase2<A1, A2>
{
public:
    typedef void (T::*Member)(A1, A2);

    NPMemberSlot2(T* object, Member member) : m_pObject(object), m_member(member) {}

    void Invoke(A1 a1, A2 a2) override
    {
        if (m_pObject && m_member)
            (m_pObject->*m_member)(a1, a2);
    }
    void* GetThis() const override { return m_pObject; }

private:
    T* m_pObject;
    Member m_member;
};
