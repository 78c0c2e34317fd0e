#pragma once

#include <cstdint>
#include <cstdio>

#include "FriendMessages.h"

// A friends' ranking row as the server sends it: id, name, level and the
// quick mode's best score (five games played).
inline CSProto::CltFriendEntry FriendRankEntry(const char* id, const char* name, uint16_t level, uint32_t bestScore)
{
    CSProto::CltFriendEntry entry{};
    std::snprintf(entry.szPlayerID, sizeof(entry.szPlayerID), "%s", id);
    entry.bHasName = 1;
    std::snprintf(entry.szName, sizeof(entry.szName), "%s", name);
    entry.bHasComm = 1;
    entry.stComm.wLevel = level;
    entry.bHasQuick = 1;
    entry.stQuick.dwBestScore = bestScore;
    entry.stQuick.dwBestPlay = 5;
    return entry;
}
