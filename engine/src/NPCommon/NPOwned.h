#pragma once

#include <memory>

// Ends an engine object's life the way the object model asks: through
// DeleteThis, never a bare delete. Works for any type with a DeleteThis()
// member (NPObjectRef and everything derived from it).
struct NPDeleteThis
{
    template <class T>
    void operator()(T* object) const
    {
        if (object)
            object->DeleteThis();
    }
};

// The single owner of an engine object: members, containers and hand-overs
// that own an object say so by their type instead of a comment.
template <class T>
using NPOwned = std::unique_ptr<T, NPDeleteThis>;

// Takes ownership of a freshly made object: `auto tex = NPMakeOwned<NPTexture>(...)`.
template <class T, class... Args>
NPOwned<T> NPMakeOwned(Args&&... args)
{
    return NPOwned<T>(new T(std::forward<Args>(args)...));
}
