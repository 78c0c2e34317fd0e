#pragma once

// A callback of 2 arguments held on the heap by whoever will call it (the
// request layer owns the success and failure slots it is given and deletes
// them after use). GetThis answers the object the slot calls into, so an
// owner can drop the slots of an object that goes away.
template <class A1, class A2>
class NPSlotBase2
{
public:
    virtual ~NPSlotBase2() = default;
    virtual void Invoke(A1 a1, A2 a2) = 0;
    virtual void* GetThis() const = 0;
};
