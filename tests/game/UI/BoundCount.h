#pragma once

#include <cstddef>

#include <gtest/gtest.h>

// Walks a layout class's binding table after its layout has loaded and
// counts the members that found their control; each missing one fails with
// its name.
struct BoundCount
{
    template <class T>
    void Bind(T*& member, const char* name)
    {
        EXPECT_NE(member, nullptr) << name;
        if (member != nullptr)
            ++bound;
    }
    template <class T, size_t N>
    void Array(T* (&members)[N], const char* format)
    {
        for (size_t i = 0; i < N; ++i)
            Bind(members[i], format);
    }
    int bound = 0;
};
