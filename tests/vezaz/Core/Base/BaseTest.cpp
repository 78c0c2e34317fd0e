/*
 * Checks that RTTI records point to their parent record by address, and that a singleton's Create
 * and Destroy can each be repeated without a second object or a second delete.
 */
#include "RTTI.h"
#include "Singleton.h"

#include <gtest/gtest.h>

namespace {

struct Managed : Vezaz::Singleton<Managed>
{
    // Counts into a static, which can still be read after the object is deleted.
    virtual ~Managed() { ++destroyed; }
    static int destroyed;
};
int Managed::destroyed = 0;

} // namespace

TEST(RTTI, RecordsChainToTheirParent)
{
    static const Vezaz::RTTI component("Component", nullptr);
    static const Vezaz::RTTI visual("LumoraVisualComponent", &component);
    EXPECT_STREQ(visual.GetName(), "LumoraVisualComponent");
    EXPECT_EQ(visual.GetParent(), &component);
    EXPECT_EQ(component.GetParent(), nullptr);
}

TEST(Singleton, CreateOnceAndDestroyResets)
{
    EXPECT_EQ(Managed::self, nullptr);
    Managed::Create();
    Managed* first = Managed::self;
    Managed::Create();
    EXPECT_EQ(Managed::self, first);
    Managed::Destroy();
    EXPECT_EQ(Managed::self, nullptr);
    EXPECT_EQ(Managed::destroyed, 1);
    Managed::Destroy();
    EXPECT_EQ(Managed::destroyed, 1);
}
