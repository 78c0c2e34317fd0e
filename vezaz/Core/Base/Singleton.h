#pragma once

#include <memory>

#include "AllocObject.h"

namespace Vezaz {

// One process-wide instance of T, created explicitly in a fixed order by its
// owner and read through `self`; there is no lazy creation. T derives from
// Singleton<T> and has a virtual destructor. Destroy() lets the owner (and
// tests that build and tear down a game several times) release it. `self`
// is a view of the one owner, s_Instance, and is null whenever it is empty.
template <class T>
class Singleton : public AllocObject<>
{
public:
    static T* self;

    static void Create()
    {
        if (self == nullptr) {
            s_Instance = std::make_unique<T>();
            self = s_Instance.get();
        }
    }

    // self is cleared first, so that the destructor never sees itself as
    // the live instance.
    static void Destroy()
    {
        self = nullptr;
        s_Instance.reset();
    }

private:
    static std::unique_ptr<T> s_Instance;
};

template <class T>
T* Singleton<T>::self = nullptr;

template <class T>
std::unique_ptr<T> Singleton<T>::s_Instance;

} // namespace Vezaz
