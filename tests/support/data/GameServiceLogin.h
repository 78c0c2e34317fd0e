#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <iterator>
#include <thread>

#include "FakeGameServer.h"
#include "GameSocketService.h"
#include "NPNetWorkUtils.h"
#include "NPSocketManager.h"
#include "SocketPump.h"

// The game socket service logged in to the fake game server: 120 and 100
// with the server's replies (zeroed unless scripted), then the follow-ups
// the service sends after entering the game. The follow-ups are taken off
// the server's wait list, and RequestBase() marks where the test's own
// requests start.
class GameServiceLogin
{
public:
    static constexpr unsigned int kFollowUps[] = {182, 196, 138, 168, 184, 192, 198};
    static constexpr unsigned int kTopTen = 182;

    // Socket updates until done() holds; real sockets need real time.
    static bool Pump(const std::function<bool()>& done, int timeoutMs = 5000) { return PumpUntil(done, timeoutMs); }
    // Every request the game sent has had its answer handled. A wait for an
    // answer ends on this, not on a pause that a busy machine outlasts.
    static bool AllAnswered() { return GameSocketService::GetInstance()->GetRequestCount() == 0; }

    // The process-wide service pointed at the server and logged in; null on
    // failure.
    static GameSocketService* LogIn(FakeGameServer& server, size_t& requestBase)
    {
        GameSocketService* service = GameSocketService::GetInstance();
        service->SetHostInfoVec({NPHostInfo("127.0.0.1", server.Port(), 5)});
        service->StartLogin();
        if (!Pump([&] { return service->GetLoginState() == NPSocketService::LOGIN_AUTHENTICATED; }))
            return nullptr;
        // The top ten (182) goes out only while the server ranks by serial
        // (its enter-game reply says so); the others always do.
        auto arrived = [&server] {
            size_t count = 0;
            for (const FakeGameServer::Request& request : server.Requests()) {
                for (unsigned int cmd : kFollowUps)
                    count += cmd != kTopTen && request.head.wCmd == cmd;
            }
            return count >= std::size(kFollowUps) - 1;
        };
        if (!Pump(arrived))
            return nullptr;
        for (unsigned int cmd : kFollowUps)
            server.WaitForRequest(uint16_t(cmd), nullptr, 0);
        // Their zeroed answers reach the game before the test begins: one
        // arriving later would overwrite what the test set up.
        if (!Pump(AllAnswered))
            return nullptr;
        requestBase = server.Requests().size();
        return service;
    }

    static void LogOut()
    {
        GameSocketService::DestroyInstance();
        NPSocketManager::ShutDown();
    }
};
