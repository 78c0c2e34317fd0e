#pragma once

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
    int bound = 0;
};
