#pragma once

namespace Lumora {

// One one-shot timer: counts down its remaining seconds and fires once.
class TimerBase
{
public:
    explicit TimerBase(float delay) : m_fRemaining(delay), m_bExpired(false) {}
    virtual ~TimerBase() = default;

    // Calls the owner back.
    virtual void Fire() const = 0;
    // The owner as an untyped pointer.
    virtual void* GetObj() const = 0;

    float m_fRemaining; // seconds left until the timer fires
    bool m_bExpired;    // set once the timer has fired
};

} // namespace Lumora
