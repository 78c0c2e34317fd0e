/*
 * Checks how the frame loop drives the network layer: a per-frame hook runs the socket manager's
 * update, and the manager then calls its services and the login and avatar steps. Services made
 * here count or log their updates, which shows whether and when a frame reached them. Hooks,
 * manager and forced network type are shared by the process, so each test clears what it has set.
 */
#include "NPNetWorkUtils.h"
#include "NPNetworkPump.h"
#include "NetworkState.h"
#include "NetworkTestUtil.h"
#include "TestPortwayService.h"
#include "v3oPerFrameHooks.h"

#include <gtest/gtest.h>

#include <ctime>

TEST(NPNetworkPump, PumpsOncePerFrameExceptWhileOffline)
{
    // The hook list outlives a single test, so a hook left by another one would spoil the count
    // below.
    v3oPerFrameHooks::Clear();
    TestPortwayService service;
    // The shell asks the gameplay configuration; here the test answers.
    bool offline = false;
    NPNetworkPump::Attach(nullptr);
    // The second Attach replaces the question of the first and adds no second hook, otherwise each
    // frame would pump twice.
    NPNetworkPump::Attach([&offline] { return offline; });
    EXPECT_EQ(1, v3oPerFrameHooks::Count());

    v3oPerFrameHooks::RunAll();
    EXPECT_EQ(1, service.updates);

    offline = true;
    v3oPerFrameHooks::RunAll();
    // Two offline frames, and the counter stays at 1. The skipped frames aren't made up for later
    // either: the next online frame adds just one.
    v3oPerFrameHooks::RunAll();
    EXPECT_EQ(1, service.updates);

    offline = false;
    v3oPerFrameHooks::RunAll();
    EXPECT_EQ(2, service.updates);

    NPNetworkPump::Detach();
    v3oPerFrameHooks::RunAll();
    EXPECT_EQ(2, service.updates);
    EXPECT_EQ(0, v3oPerFrameHooks::Count());
    NPSocketManager::ShutDown();
}

TEST(NPNetworkPump, WithoutAnOfflineQuestionItPumpsEveryFrame)
{
    v3oPerFrameHooks::Clear();
    TestPortwayService service;
    NPNetworkPump::Attach(nullptr);
    v3oPerFrameHooks::RunAll();
    v3oPerFrameHooks::RunAll();
    EXPECT_EQ(2, service.updates);
    NPNetworkPump::Detach();
    NPSocketManager::ShutDown();
}

TEST(NPNetworkPump, ManagerRunsTheLoginAndAvatarStepsAfterTheServices)
{
    std::vector<std::string> order;
    struct Probe : TestPortwayService
    {
        // A local struct can't use the variables of the function around it, so the list is handed
        // in by pointer.
        std::vector<std::string>* order = nullptr;
        void Update(float frameTime) override
        {
            order->push_back("service");
            TestPortwayService::Update(frameTime);
        }
    } service;
    service.order = &order;
    NPSocketManager::SetLoginServiceUpdate([&](float) { order.push_back("login"); });
    NPSocketManager::SetAvatarUpdate([&] { order.push_back("avatar"); });
    NPSocketManager::Update(0.016f);
    EXPECT_EQ((std::vector<std::string>{"service", "login", "avatar"}), order);
    NPSocketManager::ShutDown();
}

TEST(NPNetWorkUtils, NetworkTypeFollowsTheReachabilityStandIn)
{
    const struct
    {
        int forced;
        int type;
        bool available;
    } cases[] = {{-1, NETWORK_NONE, false}, {0, NETWORK_WIFI, true}, {1, NETWORK_MOBILE, true}};
    for (const auto& c : cases) {
        NetworkState::ForceType(c.forced);
        EXPECT_EQ(c.type, NPNetWorkUtils::GetCurrentNetworkType());
        EXPECT_EQ(c.available, NPNetWorkUtils::IsNetworkAvailable());
    }
    // Undoes the last forced type, which would otherwise stay in force for the tests that follow.
    NetworkState::Reset();
    double wall = NPNetWorkUtils::GetCurTime();
    EXPECT_NEAR(double(std::time(nullptr)), wall, 2.0);
}
