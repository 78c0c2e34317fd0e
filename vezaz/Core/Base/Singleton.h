#pragma once

#include "AllocObject.h"

namespace Vezaz {

// One process-wide instance of T, created explicitly in a fixed order by its
// owner and read through `self`; there is no lazy creation. T derives from
// Singleton<T> and has a virtual destructor. Destroy() lets the owner (and
// tests that build and tear down a game several times) release it.
template <class T>
class Singleton : public AllocObject<>
{
public:
    static T* self;

    static void Create()
    {
        if (self == nullptr)
            self = new T();
    }

    static void Destroy()
    {
        T* instance = self;
        self = nullptr;
        delete instance;
    }
};

template <class T>
T* Singleton<T>::self = nullptr;

} // namespace Vezaz
