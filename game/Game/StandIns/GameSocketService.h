#pragma once

#include <cstdint>

// Stand-in of the game-server socket service until it lands: the traffic
// counters the save file adds to the day's record. No instance exists yet.
class GameSocketService
{
public:
    static GameSocketService* GetInstance() { return nullptr; }
    uint64_t GetTotalRecvBytes(int) const { return 0; }
    uint64_t GetTotalSendBytes(int) const { return 0; }
};
