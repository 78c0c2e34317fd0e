#pragma once

#include <cstddef>
#include <cstdio>

#include "DesignBind.h"
#include "NPGUIControl.h"

namespace Lumora {

// Binds a layout class's members when its layout has loaded, walking the
// class's Members table with the pages' binding rule (BindControl: first of
// the name in pre-order, of the member's class, else null without a
// report). Numbered members take names formatted with n = 1, 2, ...
class DesignBinder
{
public:
    // Room for a formatted name; longer formats are cut (and find nothing).
    static constexpr size_t NAME_CAPACITY = 64;

    explicit DesignBinder(NPGUIControl* root) : m_pRoot(root) {}

    template <class T>
    static T* Find(NPGUIControl* root, const char* name)
    {
        return BindControl<T>(root, name);
    }

    template <class T>
    void Bind(T*& member, const char* name)
    {
        member = Find<T>(m_pRoot, name);
    }

    template <class T, size_t N>
    void Element(T* (&members)[N], int n, const char* format)
    {
        if (n < 1 || static_cast<size_t>(n) > N)
            return;
        char name[NAME_CAPACITY];
        std::snprintf(name, sizeof(name), format, n);
        members[n - 1] = Find<T>(m_pRoot, name);
    }

    template <class T, size_t N>
    void Array(T* (&members)[N], const char* format)
    {
        for (size_t i = 0; i < N; ++i) {
            char name[NAME_CAPACITY];
            std::snprintf(name, sizeof(name), format, static_cast<int>(i + 1));
            members[i] = Find<T>(m_pRoot, name);
        }
    }

private:
    NPGUIControl* m_pRoot;
};

} // namespace Lumora
