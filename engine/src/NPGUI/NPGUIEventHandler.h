#pragma once

#include "NPGUIEventArgs.h"

// A callable bound by the key-frame controllers; its holder owns it.
class NPGUIEventHandler
{
public:
    virtual ~NPGUIEventHandler() = default;
    virtual void Invoke(NPGUIEventArgs& args) = 0;
};

// Calls one member function of a target control; nothing when either is
// unset.
template <class T>
class NPGUIEventHandlerMem : public NPGUIEventHandler
{
public:
    using Member = void (T::*)(NPGUIEventArgs&);
    NPGUIEventHandlerMem(T* target, Member member) : m_pTarget(target), m_pMember(member) {}
    void Invoke(NPGUIEventArgs& args) override
    {
        if (m_pTarget != nullptr && m_pMember != nullptr)
            (m_pTarget->*m_pMember)(args);
    }

private:
    T* m_pTarget; // not owned
    Member m_pMember;
};
