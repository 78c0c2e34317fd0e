/*
 * Describes message bodies as plain structs of fixed capacity, each with one fields() template
 * that hands its members in turn to a visitor. The order of those calls is the order of the values
 * in the message, so moving one changes the format. Counts, presence flags and the union selector
 * are visited before whatever depends on them, because a reading visitor must have filled them in
 * by then. Members under since(n) belong to protocol version n and later.
 */
#pragma once

#include "FriendMessages.h"
#include "LoginMessages.h"

// Game result (124/125), coins (128 to 131), setting bits (134/135), the GM
// console (154/155), the language (210/211), the rating prompt (212/213) and
// the invite reward (222/223).
namespace CSProto {

// The members are visited one at a time, so alignment padding stays out of the message: the values
// add up to 12 bytes, while the struct takes more in memory wherever a uint32_t must be aligned.
// Copying the struct as raw bytes would not give the same layout.
struct BlockData
{
    uint8_t bValue1;
    uint8_t bValue2;
    uint32_t dwValue3;
    uint8_t bValue4;
    uint8_t bValue5;
    uint32_t dwValue6;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(bValue1);
        v.num(bValue2);
        v.num(dwValue3);
        v.num(bValue4);
        v.num(bValue5);
        v.num(dwValue6);
    }
};

struct BombUseData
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

struct QuickMapData
{
    uint8_t bCount; // both lists
    uint8_t abList1[50];
    uint8_t abList2[50];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(bCount);
        // The byte count can say up to 255 but each list holds 50, so a sender must keep bCount at
        // 50 or less.
        v.bytes(abList1, bCount);
        v.bytes(abList2, bCount);
    }
};

// One count drives three arrays, so their entries have to be filled in parallel. With bCount 3,
// three bytes of each list are used and, from version 9, three bomb uses of two values each. All
// three arrays hold 50, so raising one capacity alone gains nothing.
struct QuickSpecialData
{
    uint8_t bCount; // both lists and, from version 9, the bomb uses
    uint8_t abList1[50];
    uint8_t abList2[50];
    uint8_t bValue1;
    uint8_t bValue2;
    uint8_t bValue3;
    uint16_t wValue4;
    QuickMapData stMapData;
    BombUseData astBombUse[50];
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.num(bCount);
        v.bytes(abList1, bCount);
        v.bytes(abList2, bCount);
        v.num(bValue1);
        v.num(bValue2);
        v.num(bValue3);
        v.num(wValue4);
        // The map data carries its own bCount, independent of the one above, so the two may
        // differ.
        v.sub(stMapData);
        v.since(9).list(astBombUse, bCount);
    }
};

struct EndlessSpecialData
{
    uint8_t bValue1;
    uint8_t bValue2;
    uint8_t bValue3;
    uint16_t wValue4;
    uint8_t bValue5;
    uint16_t wValue6;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(bValue1);
        v.num(bValue2);
        v.num(bValue3);
        v.num(wValue4);
        v.num(bValue5);
        v.num(wValue6);
    }
};

// The mode part of a game result, chosen by SeasonScoreReq::bMode.
union SpecialModeData {
    QuickSpecialData stQuick;     // bMode 0
    EndlessSpecialData stEndless; // bMode 1
    static constexpr uint64_t kSelectors[] = {0, 1};
    CSPROTO_UNION(kProtoVersion)
    template <class V>
    void fields(V& v, uint64_t selector)
    {
        // The union does not record which member is in use, so the selector alone decides. Any
        // other value visits neither member. A new mode needs a branch here and its number in
        // kSelectors.
        if (selector == 0)
            v.sub(stQuick);
        else if (selector == 1)
            v.sub(stEndless);
    }
};

struct SafeCheckExt
{
    uint8_t bValue1;
    uint8_t bValue2;
    uint8_t bValue3;
    uint8_t bValue4;
    uint8_t bValue5;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(bValue1);
        v.num(bValue2);
        v.num(bValue3);
        v.num(bValue4);
        v.num(bValue5);
    }
};

// Request 124: the result of a finished game.
struct SeasonScoreReq
{
    uint8_t bMode; // 0 quick, 1 endless; selects stSpecialData
    uint8_t bValue1;
    uint16_t wValue2;
    BlockData stBlockData;
    uint16_t wValue3;
    uint32_t dwValue4;
    SpecialModeData stSpecialData;
    SafeCheckInfoWire stSafeCheck;
    uint16_t awCheck[16];
    SafeCheckExt stSafeCheckExt;
    uint64_t ullValue;
    uint16_t wItemCount;
    uint16_t awItem[32];
    uint16_t wValue5;
    uint16_t wValue6;
    uint16_t wValue7;
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.num(bMode);
        v.num(bValue1);
        v.num(wValue2);
        v.sub(stBlockData);
        v.num(wValue3);
        v.num(dwValue4);
        // Relies on bMode having been visited first: a reader needs the received mode to choose
        // between the two layouts, which differ in length. Everything after this point is misread
        // if the wrong one is chosen.
        v.pick(bMode, stSpecialData);
        v.sub(stSafeCheck);
        // This array has no count beside it, unlike awItem, so all 16 entries matter and a sender
        // should leave none unset.
        v.fixed(awCheck);
        v.sub(stSafeCheckExt);
        v.num(ullValue);
        // The count and its list carry the same version mark. If they differed, some version would
        // hold a count without items, or a list whose count was never received. At most 32 items
        // fit.
        v.since(8).num(wItemCount);
        v.since(8).list(awItem, wItemCount);
        v.since(9).num(wValue5);
        v.since(9).num(wValue6);
        v.since(9).num(wValue7);
    }
};

// Reply 125.
struct SeasonScoreRes
{
    uint16_t nResult;
    uint16_t wLevel;
    uint32_t dwExp;
    uint32_t dwLevelUpExp;
    uint32_t dwValue1;
    uint16_t wValue2;
    uint16_t wValue3;
    uint8_t bValue4;
    uint8_t bValue5;
    uint8_t bValue6;
    uint8_t bValue7;
    uint32_t dwValue8;
    uint32_t dwValue9;
    uint32_t dwValue10;
    uint32_t dwValue11;
    HeartInfo stHeartInfo;
    QuickPlayInfo stQuickPlayInfo;
    EndlessInfo stEndlessInfo;
    uint16_t wValue12;
    uint16_t wValue13;
    uint8_t abValue[6];
    uint16_t wValue14;
    ItemInfoWire stItemInfo;
    uint16_t wRank;
    uint8_t bValue16;
    uint8_t bHasFriend;
    CltFriendEntry stFriend;
    uint8_t bCommentStatus; // COMMENT_STATUS
    uint16_t wValue17;
    uint8_t bValue18;
    uint8_t bValue19;
    // Room for 127 characters and the terminating NUL, which is part of the received string.
    char szMessage[128];
    uint16_t wValue20;
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(wLevel);
        v.num(dwExp);
        v.num(dwLevelUpExp);
        v.num(dwValue1);
        v.num(wValue2);
        v.num(wValue3);
        v.num(bValue4);
        v.num(bValue5);
        v.num(bValue6);
        v.num(bValue7);
        v.num(dwValue8);
        v.num(dwValue9);
        v.num(dwValue10);
        v.num(dwValue11);
        v.sub(stHeartInfo);
        v.sub(stQuickPlayInfo);
        v.sub(stEndlessInfo);
        v.num(wValue12);
        v.num(wValue13);
        v.fixed(abValue);
        v.num(wValue14);
        v.sub(stItemInfo);
        v.num(wRank);
        v.num(bValue16);
        v.num(bHasFriend);
        // The flag just read decides whether a friend entry follows, so the position of every
        // later value depends on it.
        v.opt(stFriend, bHasFriend);
        // The version marks from here on are not in ascending order: 4, 8, 9, 9, 7, 9. Later
        // additions sit in front of the version 7 text, so sorting these lines by version would
        // change the message. At version 8, for example, bCommentStatus, wValue17 and szMessage
        // are present and the version 9 values are absent.
        v.since(4).num(bCommentStatus);
        v.since(8).num(wValue17);
        v.since(9).num(bValue18);
        v.since(9).num(bValue19);
        v.since(7).str(szMessage);
        v.since(9).num(wValue20);
    }
};

// Reply 129.
struct QueryGoldInfoRes
{
    uint16_t nResult;
    HeartInfo stHeartInfo;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.sub(stHeartInfo);
    }
};

struct GoldCostEvent
{
    uint16_t wCostType;
    uint16_t wValue;
    uint8_t bValue1;
    uint8_t bValue2;
    uint32_t dwCost;
    uint32_t dwTime;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(wCostType);
        v.num(wValue);
        v.num(bValue1);
        v.num(bValue2);
        v.num(dwCost);
        v.num(dwTime);
    }
};

// Request 130.
struct GoldCostOrder
{
    // Number of used entries in astEvent, at most 16. More events than that have to be spread over
    // several orders.
    uint8_t bCount;
    uint8_t bValue;
    GoldCostEvent astEvent[16];
    uint64_t ullTime; // milliseconds
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(bCount);
        v.num(bValue);
        v.list(astEvent, bCount);
        v.num(ullTime);
    }
};

// Reply 131.
struct CostGoldOrderRes
{
    uint16_t nResult;
    HeartInfo stHeartInfo;
    uint32_t dwCoin;
    ItemInfoWire stItemInfo;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.sub(stHeartInfo);
        v.num(dwCoin);
        v.sub(stItemInfo);
    }
};

// Request 134.
struct SetToggleBitReq
{
    uint8_t bBit;   // PlayerSettingBit
    uint8_t bValue; // 0 or 1, as the sender computes it
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(bBit);
        v.num(bValue);
    }
};

// Reply 135.
struct SetToggleBitRes
{
    uint16_t nResult;
    // The request names a single bit, but the reply carries a whole 32-bit value.
    uint32_t dwToggleSetting;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(dwToggleSetting);
    }
};

// Request 154.
struct GMCmdReq
{
    char szCmd[256];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szCmd);
    }
};

// Reply 155.
struct GMCmdRes
{
    uint16_t nResult;
    // Signed, unlike bHasFriend in SeasonScoreRes, and visited before the player it announces.
    int8_t chHasPlayer;
    uint8_t bValue;
    CltPlayer stPlayer;
    char szAnswer[256];
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(chHasPlayer);
        v.num(bValue);
        v.opt(stPlayer, chHasPlayer);
        // Comes after the optional player, so where the answer starts depends on chHasPlayer.
        v.str(szAnswer);
    }
};

// Request 210.
struct ChangeLanguageReq
{
    uint16_t wLanguage;
    CSPROTO_STRUCT(3)
    template <class V>
    void fields(V& v)
    {
        v.num(wLanguage);
    }
};

// Reply 211.
struct ChangeLanguageRes
{
    int32_t iResult;
    CSPROTO_STRUCT(3)
    template <class V>
    void fields(V& v)
    {
        v.num(iResult);
    }
};

// Reply 213.
struct StarCommentRes
{
    int32_t iResult;
    uint8_t bAwardCount;
    CommentAward astAward[8];
    CSPROTO_STRUCT(6)
    template <class V>
    void fields(V& v)
    {
        v.num(iResult);
        // Must be visited before the list, which takes its length from it; astAward has room for
        // 8.
        v.since(6).num(bAwardCount);
        v.since(6).list(astAward, bAwardCount);
    }
};

// Reply 223: the six reward fields share the one count bHasReward.
struct InviteFriendSuccRes
{
    int32_t iResult;
    uint8_t bValue;
    uint8_t bHasReward;
    uint16_t wValue1;
    HeartInfo stHeartInfo;
    uint16_t wValue2;
    uint32_t dwValue3;
    uint16_t wValue4;
    uint32_t dwValue5;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(iResult);
        v.num(bValue);
        v.num(bHasReward);
        // Each optional field is passed the same flag separately, so they come together or not at
        // all: with 0 the message ends after bHasReward, with 1 all six follow in this order. A
        // receiver should check bHasReward before using any of them.
        v.opt(wValue1, bHasReward);
        v.opt(stHeartInfo, bHasReward);
        v.opt(wValue2, bHasReward);
        v.opt(dwValue3, bHasReward);
        v.opt(wValue4, bHasReward);
        v.opt(dwValue5, bHasReward);
    }
};

using QueryGoldInfoReq = IntBody<uint8_t, 128>; // the byte is 0
using StarCommentReq = IntBody<uint16_t, 212>;  // the rating type
using StartGameReq = IntBody<uint32_t, 216>;    // the value is 0
using StartGameRes = IntBody<uint32_t, 217>;
using InviteFriendSuccReq = IntBody<uint32_t, 222>; // the value is 0

} // namespace CSProto
