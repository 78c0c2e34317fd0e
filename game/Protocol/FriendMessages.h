/*
 * Defines friend, heart and duel message bodies as plain structures with fixed-capacity arrays,
 * each listing its fields once in a fields template that packers and unpackers share. The order of
 * the calls in that template, not the order of the members, sets the wire format. A count or
 * presence flag must be visited before the array or member it governs, because the unpacker needs
 * its value by then. A nested structure walks at the lower of the enclosing version and its own,
 * so an outer structure caps those inside it. DecodeReply passes a reply on only when its whole
 * walk succeeded.
 */
#pragma once

#include "LoginMessages.h"

// Friend ranking (206/207), top ten (183), other players' data (190/191,
// 214/215), hearts (110, 132/133, 137, 139, 218 to 221), the followed group
// (225) and the duel messages (227 to 234).
namespace CSProto {

// Bounds the ids of request 206 and the entries of replies 207 and 228. A count of 91 stops the
// walk with ErrCountOverflow before any element is touched.
constexpr size_t kMaxRankFriends = 90;
// Bounds both the ids asked for and the players returned, so 25 ids take three requests: 10, 10
// and 5.
constexpr size_t kMaxStrangers = 10;

// One player's entry in reply 191. Both mode records are nested with sub and so are on the wire
// for each player, whereas CltFriendEntry can leave either out by its flag.
struct FriendDynamicInfo
{
    char szPlayerID[64];
    QuickPlayInfo stQuickPlayInfo;
    EndlessInfo stEndlessInfo;
    uint8_t bValue1;
    uint8_t bValue2;
    uint16_t wLevel;
    uint32_t dwValue3;
    char szValue4[64];
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.str(szPlayerID);
        v.sub(stQuickPlayInfo);
        v.sub(stEndlessInfo);
        v.num(bValue1);
        v.num(bValue2);
        v.num(wLevel);
        v.num(dwValue3);
        v.str(szValue4);
    }
};

// Request 206: a page of the friend ranking.
struct GetRankListReq
{
    uint8_t bValue1;
    uint8_t bValue2;
    uint8_t bMode; // 1 quick, 2 endless
    uint8_t bPageSize;
    uint8_t bPage;
    uint8_t bIDCount;
    char aszPlayerID[kMaxRankFriends][64];
    uint8_t bValue3;
    uint8_t bIDCount2;
    char aszPlayerID2[10][64];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(bValue1);
        v.num(bValue2);
        v.num(bMode);
        v.num(bPageSize);
        v.num(bPage);
        v.num(bIDCount);
        // Only the first bIDCount ids are sent: three friends cost three strings, not ninety
        // slots. The fields after the list therefore have no fixed offset.
        v.list(aszPlayerID, bIDCount);
        v.num(bValue3);
        v.num(bIDCount2);
        v.list(aszPlayerID2, bIDCount2);
    }
};

// Shared by the ranking entry, the heart status reply and the duel structures, so a change here
// alters all of their layouts. A field added for a later version also needs a higher version in
// each structure on the way down; the duel structures walk at version 1 and would otherwise cap
// it.
struct CltBaseFriend
{
    char szPlayerID[64];
    char szIconUrl[512];
    uint8_t bGender;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szPlayerID);
        v.str(szIconUrl);
        v.num(bGender);
    }
};

struct CltCommFriend
{
    uint16_t wLevel;
    uint16_t wHeartCoolDown; // seconds
    uint32_t dwToggleSetting;
    uint16_t wValue3;
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.num(wLevel);
        v.num(wHeartCoolDown);
        v.num(dwToggleSetting);
        // At version 8 the structure ends after dwToggleSetting, 8 bytes in; at version 9 this
        // field makes it 10. The mark applies to the next field alone.
        v.since(9).num(wValue3);
    }
};

// One entry of the friend ranking: five counts, one per optional member.
struct CltFriendEntry
{
    char szPlayerID[64];
    // Each flag is a count of capacity 1: 0 leaves the member out, 1 walks it, and 2 fails the
    // whole message with ErrCountOverflow. The walk does not touch a member whose flag is 0, so
    // test the flag before reading the member.
    uint8_t bHasBase;
    uint8_t bHasComm;
    uint8_t bHasQuick;
    uint8_t bHasEndless;
    uint8_t bHasName;
    CltBaseFriend stBase;
    CltCommFriend stComm;
    QuickPlayInfo stQuick;
    EndlessInfo stEndless;
    char szName[64];
    // No field here carries a version mark, yet the 9 matters: a lower number would cap stComm and
    // drop its wValue3 from the wire.
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.str(szPlayerID);
        v.num(bHasBase);
        v.num(bHasComm);
        v.num(bHasQuick);
        v.num(bHasEndless);
        v.num(bHasName);
        // The bodies follow all five flags, in the flags' order and without gaps. Flags 1, 0, 1,
        // 0, 0 put stQuick directly after stBase.
        v.opt(stBase, bHasBase);
        v.opt(stComm, bHasComm);
        v.opt(stQuick, bHasQuick);
        v.opt(stEndless, bHasEndless);
        v.opt(szName, bHasName);
    }
};

// Reply 207.
struct GetRankListRes
{
    uint16_t nResult;
    uint8_t bValue1;
    uint8_t bValue2;
    // The number of valid entries in astFriend; loops must stop here. wTotalCount is a plain
    // number to the walk and bounds nothing.
    uint8_t bCount;
    uint8_t bValue3;
    uint8_t bValue4;
    uint8_t bIDCount;
    uint32_t dwValue5;
    uint16_t wTotalCount;
    // Ninety entries take more than 64,000 bytes even before their mode records are counted, so
    // keep this structure off the stack, as ReplySlot does.
    CltFriendEntry astFriend[kMaxRankFriends];
    char aszPlayerID[10][64];
    uint16_t wValue6;
    uint8_t bValue7;
    uint8_t bValue8;
    uint8_t bValue9;
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(bValue1);
        v.num(bValue2);
        v.num(bCount);
        v.num(bValue3);
        v.num(bValue4);
        v.num(bIDCount);
        v.num(dwValue5);
        v.num(wTotalCount);
        v.list(astFriend, bCount);
        v.list(aszPlayerID, bIDCount);
        // The tail grew in two steps: a walk at version 6 has none of these four fields, version 7
        // or 8 has the first two, and version 9 has all. New fields belong after them with a
        // higher mark, or older layouts shift.
        v.since(7).num(wValue6);
        v.since(7).num(bValue7);
        v.since(9).num(bValue8);
        v.since(9).num(bValue9);
    }
};

// Unlike a ranking entry, this one has no flags: the name and icon address are present each time,
// if only as short strings.
struct TopRankEntry
{
    char szPlayerID[64];
    char szName[64];
    char szIconUrl[512];
    uint32_t dwScore;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szPlayerID);
        v.str(szName);
        v.str(szIconUrl);
        v.num(dwScore);
    }
};

// Reply 183.
struct GetFriendTopListRes
{
    uint16_t nResult;
    uint16_t wCount1;
    uint16_t wCount2;
    TopRankEntry astTop1[10];
    TopRankEntry astTop2[10];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(wCount1);
        v.num(wCount2);
        // Both counts come before both lists. Counts of 3 and 2 mean three entries of astTop1 and
        // then two of astTop2, with nothing between them.
        v.list(astTop1, wCount1);
        v.list(astTop2, wCount2);
    }
};

// Request 190.
struct GetStrangerInfoReq
{
    uint16_t wValue;
    uint16_t wCount;
    char aszPlayerID[kMaxStrangers][64];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(wValue);
        v.num(wCount);
        v.list(aszPlayerID, wCount);
    }
};

// Reply 191.
struct GetStrangerInfoRes
{
    uint16_t nResult;
    uint16_t wCount;
    FriendDynamicInfo astInfo[kMaxStrangers];
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(wCount);
        v.list(astInfo, wCount);
    }
};

// Request 214.
struct GetStrangerReq
{
    uint16_t wValue;
    uint16_t wCount;
    char aszPlayerID[kMaxStrangers][64];
    CSPROTO_STRUCT(5)
    template <class V>
    void fields(V& v)
    {
        v.num(wValue);
        v.num(wCount);
        v.list(aszPlayerID, wCount);
    }
};

// Reply 215.
struct GetStrangerRes
{
    uint16_t nResult;
    uint16_t wCount;
    // The enclosing version is 5, so these players walk at version 5 at most, even if
    // CltStaticPlayer itself goes higher.
    CltStaticPlayer astPlayer[kMaxStrangers];
    CSPROTO_STRUCT(5)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(wCount);
        v.list(astPlayer, wCount);
    }
};

// Request 132.
struct GiveHeartReq
{
    char szPlayerID[64];
    uint32_t dwValue;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szPlayerID);
        v.num(dwValue);
    }
};

// Reply 133.
struct GiveHeartRes
{
    char szPlayerID[64];
    uint16_t wValue1;
    uint16_t wValue2;
    uint32_t dwValue3;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szPlayerID);
        v.num(wValue1);
        v.num(wValue2);
        v.num(dwValue3);
    }
};

// Notification 110 and an element of the heart list.
struct HeartRec
{
    // The same layout serves the single notification and each list element, so a field added here
    // changes both messages.
    uint32_t dwHeartID;
    char szSenderID[64];
    uint64_t ullTime;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(dwHeartID);
        v.str(szSenderID);
        v.num(ullTime);
    }
};

// Reply 139.
struct GetHeartListRes
{
    uint16_t nResult;
    uint16_t wCount;
    HeartRec astHeart[50];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(wCount);
        v.list(astHeart, wCount);
    }
};

// Reply 137.
struct AcceptHeartRes
{
    uint16_t nResult;
    uint16_t wValue1;
    uint32_t dwValue2;
    // Not optional: the record is on the wire whatever nResult says, so check the result before
    // applying it. PlayerData::DealHeartInfo takes such a record.
    HeartInfo stHeartInfo;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(wValue1);
        v.num(dwValue2);
        v.sub(stHeartInfo);
    }
};

// Request 218.
struct GetHeartStatusReq
{
    char szPlayerID[64];
    uint8_t bValue; // StealHeartOpt: 0 query, 1 feed, 2 grow again
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szPlayerID);
        v.num(bValue);
    }
};

// Reply 219.
struct GetHeartStatusRes
{
    int32_t iResult;
    char szPlayerID[64]; // the thief
    uint8_t bValue1;     // heart status
    uint32_t dwValue2;   // seconds
    uint8_t bHasFriend;
    CltBaseFriend stFriend;
    // Sits after the optional friend, so its offset depends on bHasFriend and on the lengths of
    // the strings.
    uint8_t bValue3; // transition
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(iResult);
        v.str(szPlayerID);
        v.num(bValue1);
        v.num(dwValue2);
        v.num(bHasFriend);
        v.opt(stFriend, bHasFriend);
        v.num(bValue3);
    }
};

// Request 220.
struct StealHeartReq
{
    char szPlayerID[64];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szPlayerID);
    }
};

// Reply 221.
struct StealHeartRes
{
    int32_t iResult;
    // Present on failure too, as in AcceptHeartRes; iResult has to be tested first.
    HeartInfo stHeartInfo;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(iResult);
        v.sub(stHeartInfo);
    }
};

// Request 225.
struct SetFocusGroupMemberReq
{
    uint8_t bAddCount;
    uint8_t bDelCount;
    char aszAddID[50][64];
    char aszDelID[50][64];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(bAddCount);
        v.num(bDelCount);
        // The two lists are independent, with up to 50 ids each, and either may be empty. Both
        // counts are read before the first id.
        v.list(aszAddID, bAddCount);
        v.list(aszDelID, bDelCount);
    }
};

// Request 227.
struct GetPvPFriendRankReq
{
    uint8_t bValue1;
    uint8_t bValue2;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(bValue1);
        v.num(bValue2);
    }
};

// One entry of the duel ranking. The friend's base data is mandatory here, not flagged as in
// CltFriendEntry.
struct PvPFriendInfo
{
    CltBaseFriend stFriend;
    uint16_t wValue1;
    uint32_t dwValue2;
    uint8_t bValue3;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.sub(stFriend);
        v.num(wValue1);
        v.num(dwValue2);
        v.num(bValue3);
    }
};

// Reply 228.
struct GetPvPFriendRankRes
{
    int32_t iResult;
    uint8_t bValue;
    uint16_t wCount;
    PvPFriendInfo astFriend[kMaxRankFriends];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(iResult);
        v.num(bValue);
        v.num(wCount);
        v.list(astFriend, wCount);
    }
};

// Request 229.
struct SendPvPReq
{
    char szPlayerID[64];
    uint32_t dwValue1;
    uint8_t bCount;
    uint32_t adwValue[16];
    uint32_t dwValue2;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szPlayerID);
        v.num(dwValue1);
        v.num(bCount);
        // The values are walked as separate 32-bit numbers, so five of them take 20 bytes. A count
        // of 17 fails the message.
        v.list(adwValue, bCount);
        v.num(dwValue2);
    }
};

// Request 233.
struct GetPvPChallengeInfoReq
{
    uint8_t bValue1;
    uint8_t bValue2;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(bValue1);
        v.num(bValue2);
    }
};

// The single pushed entry of reply 234, held by value and not in a counted list.
struct SystemPushPvPInfo
{
    CltBaseFriend stFriend;
    uint8_t bValue;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.sub(stFriend);
        v.num(bValue);
    }
};

// Element of the first of reply 234's three lists.
struct RecvPvPInfo
{
    CltBaseFriend stFriend;
    uint32_t dwValue;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.sub(stFriend);
        v.num(dwValue);
    }
};

// Same layout as RecvPvPInfo but a separate type, so either can change without the other.
struct SendPvPInfo
{
    CltBaseFriend stFriend;
    uint32_t dwValue;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.sub(stFriend);
        v.num(dwValue);
    }
};

// Element of the last list of reply 234, with three numbers where the other two kinds have one.
struct FinishPvPInfo
{
    CltBaseFriend stFriend;
    uint32_t dwValue1;
    uint32_t dwValue2;
    uint32_t dwValue3;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.sub(stFriend);
        v.num(dwValue1);
        v.num(dwValue2);
        v.num(dwValue3);
    }
};

// Reply 234.
struct GetPvPChallengeInfoRes
{
    int32_t iResult;
    uint8_t bValue;
    // Has no presence flag, so its fields are on the wire even when they hold nothing of use.
    SystemPushPvPInfo stSystemPush;
    uint8_t bRecvCount;
    RecvPvPInfo astRecv[50];
    uint8_t bSendCount;
    SendPvPInfo astSend[50];
    uint8_t bFinishCount;
    FinishPvPInfo astFinish[50];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(iResult);
        v.num(bValue);
        v.sub(stSystemPush);
        // Here each count stands directly before its own list, unlike SetFocusGroupMemberReq. With
        // nothing received, a 0 byte is followed at once by bSendCount. Moving the counts together
        // would break the format.
        v.num(bRecvCount);
        v.list(astRecv, bRecvCount);
        v.num(bSendCount);
        v.list(astSend, bSendCount);
        v.num(bFinishCount);
        v.list(astFinish, bFinishCount);
    }
};

// Request 231.
struct RecvPvPReq
{
    char szPlayerID[64];
    uint8_t bCount;
    uint32_t adwValue[16];
    uint32_t dwValue;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szPlayerID);
        v.num(bCount);
        // Bounded at 16 like the list in SendPvPReq, but here the count follows the id directly.
        v.list(adwValue, bCount);
        v.num(dwValue);
    }
};

// Reply 232.
struct RecvPvPRes
{
    int32_t iResult;
    uint32_t dwValue;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(iResult);
        v.num(dwValue);
    }
};

using AcceptHeartReq = IntBody<int32_t, 136>; // the heart, -1 all
using StealHeartNtf = IntBody<uint8_t, 224>;
using SetFocusGroupMemberRes = IntBody<uint32_t, 226>;
using SendPvPRes = IntBody<uint32_t, 230>;

} // namespace CSProto
