#pragma once

#include "TimerBase.h"

namespace Lumora {

// The member-function type of a timer callback of owners of class T.
template <class T>
struct TimerCallBack
{
    typedef void (T::*funcType)();
};

// A timer that calls back one member function of an owner of class T.
// The owner is not owned.
template <class T>
class Timer : public TimerBase
{
public:
    Timer(float delay, T* owner, typename TimerCallBack<T>::funcType callback)
        : TimerBase(delay), m_pOwner(owner), m_pCallback(callback)
    {}

    void Fire() const override { (m_pOwner->*m_pCallback)(); }
    void* GetObj() const override { return m_pOwner; }

private:
    T* m_pOwner;
    typename TimerCallBack<T>::funcType m_pCallback;
};

} // namespace Lumora
