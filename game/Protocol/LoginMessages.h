/*
 * Describes each message once, as a struct whose fields method lists its members in wire order.
 * Packer and unpacker both walk that list, so it alone decides the layout; the order of
 * declaration and the host's padding do not reach the wire. A count is visited before the array it
 * governs, because a reader needs it decoded by then. Members behind since(n) exist on the wire
 * only from protocol version n, and the number given to CSPROTO_STRUCT is the highest such version
 * in the struct or its nested ones.
 */
#pragma once

#include "MessageDefs.h"
#include "ProtoEnums.h"

// Login, session and configuration messages: the login token (120/121),
// enter game (100/101), the player and configuration records and the
// session notifications 111 and 117.
namespace CSProto {

constexpr uint16_t GsResult_Success = 0;

// One platform token.
struct GSOpenToken
{
    uint64_t ullExpireTime;
    // Number of bytes in use in abToken, which holds up to 512. It is signed, so code that fills
    // or reads the token has to keep it between 0 and 512.
    int32_t iTokenLen;
    uint8_t abToken[512];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(ullExpireTime);
        v.num(iTokenLen);
        v.bytes(abToken, iTokenLen);
    }
};

// Four token slots that are visited in turn with no count, so an unused slot still takes its place
// on the wire with its expiry time and length. The login request and its reply both carry this
// block.
struct GSOpenAuth
{
    GSOpenToken stToken1;
    GSOpenToken stToken2;
    GSOpenToken stToken3;
    GSOpenToken stToken4;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.sub(stToken1);
        v.sub(stToken2);
        v.sub(stToken3);
        v.sub(stToken4);
    }
};

// The device and client description sent with the login token.
struct CltPlatform
{
    uint16_t wPlatform;
    char szClientVer[64];
    char szSystemSoftware[64];
    char szSystemHardware[64];
    char szTelecomOper[64];
    char szNetwork[64];
    // Carried as an integer, so the bits must be copied and not converted: a density of 1.5 is
    // 0x3FC00000 here, while a plain assignment from the float would store 1.
    uint32_t fDensity; // the 32 bits of a float
    uint16_t wScreenWidth;
    uint16_t wScreenHeight;
    uint16_t wChannelID;
    uint16_t wMemory;
    char szUUID[64];
    char szCpuHardware[64];
    char szGLRender[64];
    char szGLVersion[64];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(wPlatform);
        v.str(szClientVer);
        v.str(szSystemSoftware);
        v.str(szSystemHardware);
        v.str(szTelecomOper);
        v.str(szNetwork);
        v.num(fDensity);
        v.num(wScreenWidth);
        v.num(wScreenHeight);
        v.num(wChannelID);
        v.num(wMemory);
        v.str(szUUID);
        v.str(szCpuHardware);
        v.str(szGLRender);
        v.str(szGLVersion);
    }
};

// Request 120.
struct AccountLoginReq
{
    uint16_t wAccountType;
    GSOpenAuth stOpenAuth;
    uint32_t dwClientVersion; // a.b.c.d as one byte each, a first
    CltPlatform stCltPlatform;
    uint16_t wLanguage;
    CSPROTO_STRUCT(2)
    template <class V>
    void fields(V& v)
    {
        v.num(wAccountType);
        v.sub(stOpenAuth);
        v.num(dwClientVersion);
        v.sub(stCltPlatform);
        // The last field, so a version 1 request simply ends after the platform description.
        v.since(2).num(wLanguage);
    }
};

struct CommentAward
{
    uint32_t dwItemID;
    uint32_t dwCount;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(dwItemID);
        v.num(dwCount);
    }
};

// Reply 121.
struct AccountLoginRes
{
    uint16_t nResult;
    uint32_t dwValue;
    GSOpenAuth stOpenAuth;
    char szMessage[280];
    uint8_t bValue;
    // Number of entries used in astAward, at most 8.
    uint8_t bAwardCount;
    CommentAward astAward[8];
    CSPROTO_STRUCT(6)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(dwValue);
        v.sub(stOpenAuth);
        // The reply grew at its end: version 1 stops after the tokens, versions 2 and 3 add the
        // message, 4 and 5 add bValue, and 6 adds the awards.
        v.since(2).str(szMessage);
        v.since(4).num(bValue);
        v.since(6).num(bAwardCount);
        // Needs the same gate as its count; with different gates some version would carry one
        // without the other and the two sides would lose step.
        v.since(6).list(astAward, bAwardCount);
    }
};

struct LoginRewardInfo
{
    uint16_t wRewardDay;
    uint16_t wValue;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(wRewardDay);
        v.num(wValue);
    }
};

struct LoginRewardConfig
{
    // One entry for each of seven days. The length is part of the protocol and no count is sent,
    // so resizing the array changes the layout for each version.
    uint16_t awDayReward[7];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.fixed(awDayReward);
    }
};

struct HeartInfo
{
    uint64_t ullHeartTime;
    uint32_t dwHeartValue;
    uint32_t dwRecoverTime; // seconds until the next heart
    uint32_t dwHeartNum;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(ullHeartTime);
        v.num(dwHeartValue);
        v.num(dwRecoverTime);
        v.num(dwHeartNum);
    }
};

struct ItemCountInfo
{
    uint16_t wItemType;
    uint16_t wCount;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(wItemType);
        v.num(wCount);
    }
};

// The player's owned item counts as sent; the catalogue's item is Lumora::ItemInfo.
struct ItemInfoWire
{
    // Entries used in astItem, 0 to 16. Each entry names its own item type, so the position in the
    // array need not stand for the type.
    int16_t shCount;
    ItemCountInfo astItem[16];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(shCount);
        v.list(astItem, shCount);
    }
};

// Record of the quick mode. It starts like EndlessInfo but differs from bBestStage on and has no
// wMaxClear, so one cannot be read or copied as the other.
struct QuickPlayInfo
{
    uint32_t dwLastScore;
    uint32_t dwScore;
    uint16_t wMaxCombo;
    uint16_t wGoldMedal;
    uint16_t wSilverMedal;
    uint16_t wBronzeMedal;
    uint32_t dwBestPlay;
    uint32_t dwBestScore;
    uint16_t wValue;
    uint8_t bBestBomb;
    uint8_t bBestStage;
    uint16_t wSeasonRank;
    uint16_t wBestRank;
    uint16_t wBestCombo;
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.num(dwLastScore);
        v.num(dwScore);
        v.num(wMaxCombo);
        v.num(wGoldMedal);
        v.num(wSilverMedal);
        v.num(wBronzeMedal);
        v.num(dwBestPlay);
        v.num(dwBestScore);
        v.num(wValue);
        v.num(bBestBomb);
        v.num(bBestStage);
        v.num(wSeasonRank);
        v.num(wBestRank);
        // Last in this struct but not in the packet: inside CltPlayer the endless record follows
        // it. Reading version 8 data as version 9 would take two bytes of that record and shift
        // all that comes after.
        v.since(9).num(wBestCombo);
    }
};

struct EndlessInfo
{
    uint32_t dwLastScore;
    uint32_t dwScore;
    uint16_t wMaxCombo;
    uint16_t wGoldMedal;
    uint16_t wSilverMedal;
    uint16_t wBronzeMedal;
    uint32_t dwBestPlay;
    uint32_t dwBestScore;
    uint16_t wValue;
    uint8_t bBestBomb;
    uint8_t bBestFever;
    uint16_t wSeasonRank;
    uint16_t wBestRank;
    uint16_t wMaxClear;
    uint16_t wBestCombo;
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.num(dwLastScore);
        v.num(dwScore);
        v.num(wMaxCombo);
        v.num(wGoldMedal);
        v.num(wSilverMedal);
        v.num(wBronzeMedal);
        v.num(dwBestPlay);
        v.num(dwBestScore);
        v.num(wValue);
        v.num(bBestBomb);
        v.num(bBestFever);
        v.num(wSeasonRank);
        v.num(wBestRank);
        // Comes before the gated wBestCombo, so each version carries it.
        v.num(wMaxClear);
        v.since(9).num(wBestCombo);
    }
};

struct CltStaticPlayer
{
    char szPlayerID[64];
    char szName[64];
    char szIconUrl[512];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.str(szPlayerID);
        v.str(szName);
        v.str(szIconUrl);
    }
};

// Six bytes of achievement additions, one per achievement.
constexpr size_t kAchieveCount = sizeof(AchieveInfo);

// The player's dynamic record (enter-game reply, notification 116).
struct CltPlayer
{
    uint8_t bGender;
    uint8_t bValue;
    uint16_t wLevel;
    uint32_t dwExp;
    uint32_t dwLevelUpExp;
    uint32_t dwToggleSetting;
    uint32_t dwCoin;
    HeartInfo stHeartInfo;
    QuickPlayInfo stQuickPlayInfo;
    EndlessInfo stEndlessInfo;
    uint32_t dwValue;
    ItemInfoWire stItemInfo;
    // One byte per achievement, in the member order of AchieveInfo, so that order is part of the
    // protocol as well.
    uint8_t abAchieveInfo[kAchieveCount];
    uint16_t wFocusMaxNum;
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.num(bGender);
        v.num(bValue);
        v.num(wLevel);
        v.num(dwExp);
        v.num(dwLevelUpExp);
        v.num(dwToggleSetting);
        v.num(dwCoin);
        v.sub(stHeartInfo);
        v.sub(stQuickPlayInfo);
        v.sub(stEndlessInfo);
        v.num(dwValue);
        v.sub(stItemInfo);
        v.fixed(abAchieveInfo);
        v.since(9).num(wFocusMaxNum);
    }
};

struct ItemConfig
{
    uint16_t wItemType;
    uint16_t wUnlockLevel;
    uint16_t wGoldPrice;
    // Text, not a number: it has to be split at the commas before the indexes can be used. The
    // list and its closing NUL share the 128 bytes.
    char szEffectIndex[128]; // one index, or several separated by ","
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(wItemType);
        v.num(wUnlockLevel);
        v.num(wGoldPrice);
        v.str(szEffectIndex);
    }
};

struct ItemConfigInfo
{
    // Entries used in astItem, at most 16; the rest of the array is not part of the message.
    uint16_t wCount;
    ItemConfig astItem[16];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(wCount);
        v.list(astItem, wCount);
    }
};

struct ComboConfigPair
{
    uint8_t bComboCount;
    // A value of 25 means 2.5 seconds, and the longest time a byte can express is 25.5 seconds.
    uint8_t bComboTime; // tenths of a second
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(bComboCount);
        v.num(bComboTime);
    }
};

struct ComboConfig
{
    uint16_t wCount;
    ComboConfigPair astPair[16];
    uint16_t wValue1;
    uint16_t wValue2;
    uint16_t wValue3;
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.num(wCount);
        v.list(astPair, wCount);
        // These follow a list of variable length, so their offset depends on wCount and they can
        // be found only by walking the fields.
        v.since(9).num(wValue1);
        v.since(9).num(wValue2);
        v.since(9).num(wValue3);
    }
};

// The check counts as sent; the game collects them in Lumora::SafeCheckInfo.
struct SafeCheckInfoWire
{
    uint16_t wCount;
    uint16_t awValue[16];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(wCount);
        // The elements are plain 16-bit integers here, not structs; list takes both kinds.
        v.list(awValue, wCount);
    }
};

// Fixed tables without counts: 8 bytes and then six rows of 10, always 68 bytes on the wire.
struct RandomConfig
{
    uint8_t abValue1[8];
    uint8_t abRow1[10];
    uint8_t abRow2[10];
    uint8_t abRow3[10];
    uint8_t abRow4[10];
    uint8_t abRow5[10];
    uint8_t abRow6[10];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.fixed(abValue1);
        v.fixed(abRow1);
        v.fixed(abRow2);
        v.fixed(abRow3);
        v.fixed(abRow4);
        v.fixed(abRow5);
        v.fixed(abRow6);
    }
};

struct AchieveConfig
{
    uint32_t dwValue1;
    uint32_t dwValue2;
    uint32_t dwValue3;
    uint32_t dwValue4;
    uint32_t dwValue5;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(dwValue1);
        v.num(dwValue2);
        v.num(dwValue3);
        v.num(dwValue4);
        v.num(dwValue5);
    }
};

// A fixed table of 50 bytes and nine single bytes, 59 on the wire. CltConfig sends it only from
// version 9.
struct BombConfig
{
    uint8_t abValue[50];
    uint8_t bValue1;
    uint8_t bValue2;
    uint8_t bValue3;
    uint8_t bValue4;
    uint8_t bValue5;
    uint8_t bValue6;
    uint8_t bValue7;
    uint8_t bValue8;
    uint8_t bValue9;
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.fixed(abValue);
        v.num(bValue1);
        v.num(bValue2);
        v.num(bValue3);
        v.num(bValue4);
        v.num(bValue5);
        v.num(bValue6);
        v.num(bValue7);
        v.num(bValue8);
        v.num(bValue9);
    }
};

// The server's configuration for the client (enter-game reply).
struct CltConfig
{
    uint8_t bQuickTimeLimit;   // seconds
    uint8_t bEndlessTimeLimit; // seconds
    uint8_t bBombKillCount;
    uint8_t bValue3;
    uint8_t bValue4;
    uint8_t bValue5;
    uint16_t wHeartRecoverTime; // 0 keeps the client's own
    uint8_t bMaxHeart;
    // A bonus of 20 is sent as 120, so 100 has to be subtracted before use. The byte leaves room
    // for bonuses up to 155.
    uint8_t bVipAdd; // VIP bonus plus 100
    ItemConfigInfo stItemConfig;
    LoginRewardConfig stLoginReward;
    ComboConfig stComboConfig;
    SafeCheckInfoWire stSafeCheck;
    uint8_t bHeartBeatTime; // seconds
    uint8_t bHeartBeatTime2;
    uint16_t wValue;
    RandomConfig stRandomConfig;
    // One record per achievement, each of five 32-bit values: six records make 120 bytes on the
    // wire.
    AchieveConfig astAchieve[kAchieveCount];
    uint32_t dwValue1;
    uint32_t dwValue2;
    uint8_t bValue6;
    uint8_t bValue7;
    uint8_t bInviteReward;
    uint16_t wValue3;
    uint16_t wMaxNoResponseSend;
    uint16_t wPaperMaxSize;
    uint8_t bValue8;
    uint8_t bValue9;
    BombConfig stBombConfig;
    uint8_t bValue10;
    uint8_t bFocusMinNum;
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.num(bQuickTimeLimit);
        v.num(bEndlessTimeLimit);
        v.num(bBombKillCount);
        v.num(bValue3);
        v.num(bValue4);
        v.num(bValue5);
        v.num(wHeartRecoverTime);
        v.num(bMaxHeart);
        v.num(bVipAdd);
        v.sub(stItemConfig);
        v.sub(stLoginReward);
        v.sub(stComboConfig);
        v.sub(stSafeCheck);
        v.num(bHeartBeatTime);
        v.num(bHeartBeatTime2);
        v.num(wValue);
        v.sub(stRandomConfig);
        v.fixed(astAchieve);
        v.since(7).num(dwValue1);
        v.since(7).num(dwValue2);
        // The gates do not rise in order, so a newer field can sit between older ones. At version
        // 8 this byte is skipped and bValue7 comes straight after dwValue2; at version 7 the
        // record ends with dwValue2. Sorting these lines by version would change the version 9
        // layout.
        v.since(9).num(bValue6);
        v.since(8).num(bValue7);
        v.since(8).num(bInviteReward);
        v.since(8).num(wValue3);
        v.since(8).num(wMaxNoResponseSend);
        v.since(8).num(wPaperMaxSize);
        v.since(9).num(bValue8);
        v.since(9).num(bValue9);
        v.since(9).sub(stBombConfig);
        v.since(9).num(bValue10);
        v.since(9).num(bFocusMinNum);
    }
};

// Reply 101: the four records share the one count chHasData.
struct EnterGameRes
{
    uint16_t nResult;
    // Must be visited before the records, as each opt call below takes its count from it. With one
    // value for all four, a reply cannot carry just some of them.
    int8_t chHasData;
    uint8_t bValue;
    CltStaticPlayer stStaticPlayer;
    CltPlayer stPlayer;
    LoginRewardInfo stLoginReward;
    CltConfig stConfig;
    CSPROTO_STRUCT(9)
    template <class V>
    void fields(V& v)
    {
        v.num(nResult);
        v.num(chHasData);
        v.num(bValue);
        v.opt(stStaticPlayer, chHasData);
        v.opt(stPlayer, chHasData);
        v.opt(stLoginReward, chHasData);
        // The largest record comes last, and its version-gated tail closes the packet.
        v.opt(stConfig, chHasData);
    }
};

// Notification 111: the server ends the session.
struct LeaveGameNot
{
    uint8_t bReason;
    char szMessage[280];
    CSPROTO_STRUCT(8)
    template <class V>
    void fields(V& v)
    {
        v.num(bReason);
        // Before version 8 the notification is the reason byte alone. A client reading such a
        // packet through GsPack finds an empty message, because the body is zeroed first.
        v.since(8).str(szMessage);
    }
};

// Notification 117: the bytes decompress to one whole packet.
struct CSCompressedNtf
{
    int32_t iLen;
    // The array is part of the struct, so each instance takes over 40 KB however small iLen is;
    // that matters when one is placed on the stack or copied. Only the first iLen bytes belong to
    // the message.
    uint8_t abData[40960];
    CSPROTO_STRUCT(1)
    template <class V>
    void fields(V& v)
    {
        v.num(iLen);
        v.bytes(abData, iLen);
    }
};

// Integer bodies of this group.
using EnterGameReq = IntBody<uint8_t, 100>;  // the byte is 2
using LeaveGameReq = IntBody<uint16_t, 108>; // the value is 0
using LeaveGameRes = IntBody<uint16_t, 109>; // result
using KillAppNtf = IntBody<uint16_t, 118>;   // the server tells the client to quit
using HeartBeatReq = IntBody<uint32_t, 122>; // the value is 0
using HeartBeatRes = IntBody<uint32_t, 123>;
using GameStartTypeReq = IntBody<uint8_t, 204>;

} // namespace CSProto
