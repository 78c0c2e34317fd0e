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

// A one-page friends' ranking answering `asked` with the two rows given, as
// the server pages it (page 0 asks for the player's own page: the first).
inline void FillTwoRowRankPage(const CSProto::GetRankListReq& asked, CSProto::GetRankListRes& res,
                               const CSProto::CltFriendEntry& first, const CSProto::CltFriendEntry& second)
{
    res.bValue1 = asked.bValue2;
    res.bValue3 = asked.bPage == 0 ? 1 : asked.bPage;
    res.bValue4 = asked.bPage;
    res.wTotalCount = 2;
    res.bCount = 2;
    res.astFriend[0] = first;
    res.astFriend[1] = second;
}
