/*
 * Checks the message structures by packing them to bytes and unpacking them again, mostly against
 * byte sequences written by hand with Bytes. Each test makes its messages with New, sets the few
 * fields it cares about, calls Pack or Unpack, then compares sizes, bytes, error codes or single
 * fields. Version 0 asks for the current protocol version; a higher number asks for the layout of
 * that version. Round trips alone would miss two fields swapped on both sides, so layouts that
 * matter are also spelled out byte by byte.
 */
#include "ProtoTestUtil.h"
#include "gs_client_proto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace CSProto;
using namespace prototest;

namespace {

// The object is value-initialised on the heap and construct() runs before a test touches it. Tests
// depend on this: a field they don't set is expected as zero on the wire.
template <class S>
std::unique_ptr<S> New()
{
    auto s = std::make_unique<S>();
    s->construct();
    return s;
}

} // namespace

TEST(MessageCodec, CountsAreCheckedBeforeAnyElementOnBothSides)
{
    // Packing refuses what the host structure cannot hold or send.
    auto token = New<GSOpenToken>();
    // Too many and negative have separate error codes, so the count must be tested as a signed
    // number. Compared as unsigned, -1 would look like a huge count and report ErrCountOverflow.
    token->iTokenLen = 513;
    int rc = 0;
    Pack(*token, 0, &rc);
    EXPECT_EQ(ErrCountOverflow, rc);
    token->iTokenLen = -1;
    Pack(*token, 0, &rc);
    EXPECT_EQ(ErrNegativeCount, rc);
    token->iTokenLen = 0;
    // An empty token is 8 bytes of u64 plus the 4-byte count, 12 in all. The login test below
    // relies on the same figure.
    EXPECT_EQ(12u, Pack(*token, 0, &rc).size());
    EXPECT_EQ(0, rc);

    auto enter = New<EnterGameRes>();
    // Although named like a flag, this is a signed record count that may be 0 or 1, so 2 overflows
    // and -1 is negative.
    enter->chHasData = 2;
    Pack(*enter, 0, &rc);
    EXPECT_EQ(ErrCountOverflow, rc);
    enter->chHasData = -1;
    Pack(*enter, 0, &rc);
    EXPECT_EQ(ErrNegativeCount, rc);

    auto focus = New<SetFocusGroupMemberReq>();
    // One above the limit; FullListsPackCompletely shows that 50 still packs.
    focus->bAddCount = 51;
    Pack(*focus, 0, &rc);
    EXPECT_EQ(ErrCountOverflow, rc);

    // Unpacking: the count alone on the wire, no elements behind it.
    struct Case
    {
        const char* what;
        // std::function hides the message type, so rows for different structures fit in one table.
        std::function<int(const std::vector<uint8_t>&)> unpack;
        std::vector<uint8_t> bytes;
        int expect;
    };
    // The argument only carries a type: callers pass a null pointer cast to S*, and it is never
    // dereferenced. The result is a function that unpacks the bytes into a fresh S at the current
    // version.
    auto as = [](auto* tag) {
        using S = std::remove_pointer_t<decltype(tag)>;
        return [](const std::vector<uint8_t>& bytes) {
            auto s = New<S>();
            return Unpack(*s, bytes, 0);
        };
    };
    // The bytes end at or shortly after the bad count. A reader that went for the elements first
    // would run out of input and return ErrShortRead instead of the expected code. The -1 rows use
    // the width of the count on the wire: 0xFF, 0xFFFF or 0xFFFFFFFF.
    const Case cases[] = {
        {"token length 513", as((GSOpenToken*)nullptr), Bytes().u64(1).u32(513), ErrCountOverflow},
        {"token length -1", as((GSOpenToken*)nullptr), Bytes().u64(1).u32(0xFFFFFFFF), ErrNegativeCount},
        {"item count -1", as((ItemInfoWire*)nullptr), Bytes().u16(0xFFFF), ErrNegativeCount},
        {"item count 17", as((ItemInfoWire*)nullptr), Bytes().u16(17), ErrCountOverflow},
        {"enter-game records 2", as((EnterGameRes*)nullptr), Bytes().u16(0).u8(2).u8(0), ErrCountOverflow},
        {"enter-game records -1", as((EnterGameRes*)nullptr), Bytes().u16(0).u8(0xFF).u8(0), ErrNegativeCount},
        {"rank page of 91", as((GetRankListRes*)nullptr),
         Bytes().u16(0).u8(1).u8(1).u8(91).u8(0).u8(0).u8(0).u32(0).u16(91), ErrCountOverflow},
        {"shop list -1", as((DiamondExchangeMartRes*)nullptr), Bytes().u16(0).u16(0xFFFF).u16(0).u16(0),
         ErrNegativeCount},
        {"share states -1", as((GSShareStatusList*)nullptr), Bytes().u32(0xFFFFFFFF), ErrNegativeCount},
        {"share states 51", as((GSShareStatusList*)nullptr), Bytes().u32(51), ErrCountOverflow},
        {"compressed 40961", as((CSCompressedNtf*)nullptr), Bytes().u32(40961), ErrCountOverflow},
        {"friend flag 2", as((GetHeartStatusRes*)nullptr), Bytes().u32(0).str("t").u8(0).u32(0).u8(2),
         ErrCountOverflow},
        {"reward flag 2", as((InviteFriendSuccRes*)nullptr), Bytes().u32(0).u8(0).u8(2), ErrCountOverflow},
        {"cells 21", as((GetPlayerListByLocationReq*)nullptr), Bytes().u8(0).u8(0).u8(21).u8(0).u64(0).u64(0),
         ErrCountOverflow},
        {"friend entry base flag 2", as((CltFriendEntry*)nullptr), Bytes().str("f").u8(2).u8(0).u8(0).u8(0).u8(0),
         ErrCountOverflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // EXPECT rather than ASSERT, so one failing row doesn't hide the others; the trace names
        // the row.
        EXPECT_EQ(c.expect, c.unpack(c.bytes));
    }
}

TEST(MessageCodec, FullListsPackCompletely)
{
    auto focus = New<SetFocusGroupMemberReq>();
    focus->bAddCount = 50;
    focus->bDelCount = 50;
    // Numbered texts make each slot different, so an entry read into the wrong slot can be seen.
    for (int i = 0; i < 50; ++i) {
        std::snprintf(focus->aszAddID[i], 64, "add%d", i);
        std::snprintf(focus->aszDelID[i], 64, "del%d", i);
    }
    int rc = -1;
    std::vector<uint8_t> bytes = Pack(*focus, 0, &rc);
    ASSERT_EQ(0, rc);
    auto back = New<SetFocusGroupMemberReq>();
    ASSERT_EQ(0, Unpack(*back, bytes, 0));
    // Slot 49 is the last of 50, the one an off-by-one in either loop would lose.
    EXPECT_STREQ("add49", back->aszAddID[49]);
    EXPECT_STREQ("del49", back->aszDelID[49]);

    auto where = New<GetPlayerListByLocationReq>();
    where->bCellCount = 20;
    where->bWifiCount = 20;
    // A set name makes the size of an entry predictable: "net" takes a 4-byte length and 4 bytes
    // with its NUL.
    for (int i = 0; i < 20; ++i)
        std::strcpy(where->astWifi[i].szName, "net");
    bytes = Pack(*where, 0, &rc);
    ASSERT_EQ(0, rc);
    // Two single bytes, two counts and two u64 make 20; twenty cells of 20 bytes make 400; twenty
    // networks of 12 bytes make 240. The total is 660.
    EXPECT_EQ(2u + 2u + 16u + 20u * 20u + 20u * (4u + 4u + 4u), bytes.size());
    where->bWifiCount = 21;
    Pack(*where, 0, &rc);
    EXPECT_EQ(ErrCountOverflow, rc);
}

TEST(MessageCodec, EnterGameWithoutDataIsResultAndByte)
{
    auto res = New<EnterGameRes>();
    // The two bytes of the result differ, so swapped byte order would fail.
    res->nResult = 0x0102;
    res->bValue = 0x33;
    res->stPlayer.wLevel = 9; // not sent: no records
    EXPECT_EQ((std::vector<uint8_t>{0x01, 0x02, 0x00, 0x33}), Pack(*res, 0));

    // The same wLevel now travels, because the count is 1. That the reader gets 9 back shows the
    // count alone decides whether the player record is sent.
    res->chHasData = 1;
    std::vector<uint8_t> full = Pack(*res, 0);
    auto back = New<EnterGameRes>();
    ASSERT_EQ(0, Unpack(*back, full, 0));
    EXPECT_EQ(9, back->stPlayer.wLevel);
}

TEST(MessageCodec, GameResultCarriesTheModePartItsModeSelects)
{
    auto req = New<SeasonScoreReq>();
    // Mode 5 selects no special part, so its size is the base against which the other two modes
    // are measured.
    req->bMode = 5;
    size_t none = Pack(*req, 0).size();
    req->bMode = 1;
    size_t endless = Pack(*req, 0).size();
    req->bMode = 0;
    // With no entries the quick part shrinks to its fixed fields, 7 bytes, which keeps the sum
    // below simple.
    req->stSpecialData.stQuick.bCount = 0;
    size_t quick = Pack(*req, 0).size();
    EXPECT_EQ(none + 8, endless);
    EXPECT_EQ(none + 1 + 5 + 1, quick); // counts, four statistics, the map count

    req->bMode = 1;
    req->stSpecialData.stEndless.wValue6 = 0xBEEF;
    // The new object has not been given a mode, so the reader has to choose the endless part from
    // the bMode it finds in the bytes.
    auto back = New<SeasonScoreReq>();
    ASSERT_EQ(0, Unpack(*back, Pack(*req, 0), 0));
    EXPECT_EQ(0xBEEF, back->stSpecialData.stEndless.wValue6);
}

TEST(MessageCodec, QuickResultReadAtVersionEightHasNoBombUses)
{
    auto quick = New<QuickSpecialData>();
    // Two entries account for the 4 bytes by which the version 9 form is longer, 2 bytes each.
    quick->bCount = 2;
    quick->astBombUse[0].bValue1 = 7;
    auto at9 = Pack(*quick, 9);
    auto at8 = Pack(*quick, 8);
    EXPECT_EQ(at9.size(), at8.size() + 4);

    auto back = New<QuickSpecialData>();
    back->astBombUse[0].bValue1 = 99; // whatever was there is cleared
    // Version 9 bytes are read here as version 8 on purpose. The result is still 0, so input that
    // goes on after the last field of the requested version is not an error for the structure's
    // unpack.
    ASSERT_EQ(0, Unpack(*back, at9, 8));
    EXPECT_EQ(2, back->bCount);
    EXPECT_EQ(0, back->astBombUse[0].bValue1);
}

TEST(MessageCodec, GmAnswerWithoutPlayerFollowsTheByte)
{
    auto res = New<GMCmdRes>();
    res->bValue = 4;
    std::strcpy(res->szAnswer, "ok");
    // The zero between the result and the 4 is the absent player. The whole reply is 11 bytes: 2 +
    // 1 + 1, then 4 for the length and 3 for "ok" with its NUL.
    EXPECT_EQ(Bytes().u16(0).u8(0).u8(4).str("ok").get(), Pack(*res, 0));
}

TEST(MessageCodec, FriendEntryWithoutMembersIsIdAndFiveZeros)
{
    // The five zeros are one presence byte for each optional part. A level set in stComm must not
    // leak out while bHasComm is 0.
    auto entry = New<CltFriendEntry>();
    std::strcpy(entry->szPlayerID, "F1");
    entry->stComm.wLevel = 3; // absent
    EXPECT_EQ(Bytes().str("F1").zeros(5).get(), Pack(*entry, 0));

    entry->bHasComm = 1;
    entry->bHasName = 1;
    std::strcpy(entry->szName, "Nia");
    // All five presence bytes come first, then the parts that are present. Here the second and
    // fifth are 1, so the 10-byte stComm and then the name follow: 7 + 5 + 10 + 8 = 30 bytes.
    EXPECT_EQ(Bytes().str("F1").u8(0).u8(1).u8(0).u8(0).u8(1).u16(3).u16(0).u32(0).u16(0).str("Nia").get(),
              Pack(*entry, 0));
}

TEST(MessageCodec, ActivityEntryExtraByteOnlyForTypesZeroAndThree)
{
    auto entry = New<ActivityEntry>();
    entry->dwBeginDate = 20260101;
    // The extra byte is set for all types, so its absence in the first loop is due to bType and
    // not to an empty field.
    entry->stSpecial.bValue = 0x44;
    for (uint8_t type : {1, 2, 4}) {
        entry->bType = type;
        // The cast prints the type as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(13u, Pack(*entry, 0).size()) << int(type);
    }
    for (uint8_t type : {0, 3}) {
        entry->bType = type;
        std::vector<uint8_t> bytes = Pack(*entry, 0);
        ASSERT_EQ(14u, bytes.size());
        EXPECT_EQ(0x44, bytes.back());
    }
}

TEST(MessageCodec, ReceiptIsCutToItsBuffer)
{
    auto req = New<IapRechargeReq>();
    // The buffer holds 4096 bytes, so 4095 characters plus the NUL left from construction are the
    // longest text that passes unchanged.
    std::memset(req->szReceipt, 'r', 4095);
    std::vector<uint8_t> bytes = Pack(*req, 0);
    auto back = New<IapRechargeReq>();
    ASSERT_EQ(0, Unpack(*back, bytes, 0));
    EXPECT_EQ(std::string(4095, 'r'), back->szReceipt);

    std::memset(req->szReceipt, 's', 4096); // fills the buffer, no NUL
    // With no NUL to find, the packer has to stop at the buffer's end and send 4095 characters and
    // a terminator. Sent without one, the text would be refused with ErrStrUnterminated, as a
    // later test shows.
    ASSERT_EQ(0, Unpack(*back, Pack(*req, 0), 0));
    EXPECT_EQ(std::string(4095, 's'), back->szReceipt);
}

TEST(MessageCodec, LoginMessagesAtVersionOneEndEarly)
{
    auto req = New<AccountLoginReq>();
    req->wLanguage = 1;
    auto res = New<AccountLoginRes>();
    // Message and award count are filled so that the version 1 size proves they are left out, not
    // merely empty.
    std::strcpy(res->szMessage, "hi");
    res->bAwardCount = 1;
    EXPECT_EQ(Pack(*req, 2).size() - 2, Pack(*req, 1).size());
    // Header of the reply, four empty tokens; nothing after stOpenAuth.
    EXPECT_EQ(2u + 4u + 4u * 12u, Pack(*res, 1).size());
    // The first part is the 54 bytes of version 1. "hi" adds 4 + 3 = 7, and the remaining fields
    // 10 more, 71 in all.
    EXPECT_EQ(2u + 4u + 4u * 12u + 7u + 1u + 1u + 8u, Pack(*res, 0).size());
}

TEST(MessageCodec, FieldsFollowTheirOrderWidthsAndStrings)
{
    auto give = New<GiveHeartReq>();
    std::strcpy(give->szPlayerID, "P9");
    give->dwValue = 2;
    EXPECT_EQ(Bytes().str("P9").u32(2).get(), Pack(*give, 0));

    // Fields of the same width get different values, so two of them changing places would show.
    // The two zeros in the expected bytes are fields left unset.
    auto rank = New<GetRankListReq>();
    rank->bValue2 = 1;
    rank->bMode = 2;
    rank->bPageSize = 30;
    rank->bPage = 4;
    rank->bIDCount = 1;
    std::strcpy(rank->aszPlayerID[0], "A");
    rank->bIDCount2 = 1;
    std::strcpy(rank->aszPlayerID2[0], "B");
    EXPECT_EQ(Bytes().u8(0).u8(1).u8(2).u8(30).u8(4).u8(1).str("A").u8(0).u8(1).str("B").get(), Pack(*rank, 0));

    auto share = New<P2PShareReq>();
    std::strcpy(share->szText1, "t1");
    std::strcpy(share->szPlayerID, "F");
    // Four different bytes pin down the byte order as well as the position.
    share->dwValue = 0x01020304;
    std::strcpy(share->szText2, "t2");
    EXPECT_EQ(Bytes().str("t1").str("F").u32(0x01020304).str("t2").get(), Pack(*share, 0));

    auto heart = New<HeartInfo>();
    heart->ullHeartTime = 0x0102030405060708ULL;
    heart->dwHeartNum = 5;
    EXPECT_EQ(Bytes().u64(0x0102030405060708ULL).u32(0).u32(0).u32(5).get(), Pack(*heart, 0));
}

TEST(MessageCodec, FailedStringLeavesTheHostBufferTerminated)
{
    auto res = New<GiveHeartRes>();
    // The declared length of 64 equals the size of szPlayerID, and none of the 64 bytes is a NUL,
    // so the text fits but cannot end.
    std::vector<uint8_t> bytes = Bytes().u32(64).raw(std::string(64, 'z').data(), 64);
    EXPECT_EQ(ErrStrUnterminated, Unpack(*res, bytes, 0));
    // strnlen returns 64 if it meets no NUL, so a smaller value proves there is one inside the
    // buffer even after the error. Code that logs the field after a failed unpack depends on that.
    EXPECT_LT(strnlen(res->szPlayerID, 64), 64u);
}

// The configuration record mixes fields of versions 7, 8 and 9 (bValue6 of
// version 9 comes before bValue7 of version 8). Its bytes are written out
// here field by field, so that a field out of place fails, not only a field
// lost on the way back.
TEST(MessageCodec, ConfigurationRecordFollowsItsFieldOrderAtVersionsEightAndNine)
{
    // Values mostly count upwards in wire order, so a mismatch points to the field that moved. A
    // new field needs a value here and a line in expected below.
    auto config = New<CltConfig>();
    CltConfig& c = *config;
    c.bQuickTimeLimit = 1;
    c.bEndlessTimeLimit = 2;
    c.bBombKillCount = 3;
    c.bValue3 = 4;
    c.bValue4 = 5;
    c.bValue5 = 6;
    c.wHeartRecoverTime = 0x0708;
    c.bMaxHeart = 9;
    c.bVipAdd = 10;
    c.stItemConfig.wCount = 1;
    c.stItemConfig.astItem[0] = {0x0B, 0x0C, 0x0D, "1,2"};
    for (int i = 0; i < 7; ++i)
        c.stLoginReward.awDayReward[i] = uint16_t(0x11 + i);
    c.stComboConfig.wCount = 1;
    c.stComboConfig.astPair[0] = {0x18, 0x19};
    c.stComboConfig.wValue1 = 0x1A;
    c.stComboConfig.wValue2 = 0x1B;
    c.stComboConfig.wValue3 = 0x1C;
    c.stSafeCheck.wCount = 1;
    c.stSafeCheck.awValue[0] = 0x1D;
    c.bHeartBeatTime = 0x1E;
    c.bHeartBeatTime2 = 0x1F;
    c.wValue = 0x20;
    // One pointer runs from the first row through the whole structure. This works only while it
    // consists of nothing but byte arrays without padding: 8 + 6 * 10 = 68 bytes, 0x80 to 0xC3.
    uint8_t* random = c.stRandomConfig.abValue1;
    for (size_t i = 0; i < sizeof(c.stRandomConfig); ++i)
        random[i] = uint8_t(0x80 + i); // the seven byte rows lie back to back
    // Record k holds k * 10 + 1 to k * 10 + 5, so record 2 is 21 to 25, and both record and column
    // can be read from a wrong value.
    for (size_t k = 0; k < kAchieveCount; ++k)
        c.astAchieve[k] = {uint32_t(k * 10 + 1), uint32_t(k * 10 + 2), uint32_t(k * 10 + 3), uint32_t(k * 10 + 4),
                           uint32_t(k * 10 + 5)};
    c.dwValue1 = 0x21;
    c.dwValue2 = 0x22;
    c.bValue6 = 0x23;
    c.bValue7 = 0x24;
    c.bInviteReward = 0x25;
    c.wValue3 = 0x26;
    c.wMaxNoResponseSend = 0x27;
    c.wPaperMaxSize = 0x28;
    c.bValue8 = 0x29;
    c.bValue9 = 0x2A;
    for (int i = 0; i < 50; ++i)
        c.stBombConfig.abValue[i] = uint8_t(0xC0 + i);
    // Only the first and last of these nine bytes are set; the seven between them appear as
    // zeros(7) in the expected bytes.
    c.stBombConfig.bValue1 = 0xF1;
    c.stBombConfig.bValue9 = 0xF9;
    c.bValue10 = 0x2B;
    c.bFocusMinNum = 0x2C;

    // Builds the bytes without using the codec. Sizes are literals (68 random bytes, 6
    // achievements) rather than sizeof or kAchieveCount, so a change of the structure's size fails
    // here instead of being followed silently.
    auto expected = [&](unsigned version) {
        Bytes b;
        b.u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u16(0x0708).u8(9).u8(10);
        b.u16(1).u16(0x0B).u16(0x0C).u16(0x0D).str("1,2");
        for (int i = 0; i < 7; ++i)
            b.u16(uint16_t(0x11 + i));
        b.u16(1).u8(0x18).u8(0x19);
        // These three words stand in the middle of the record, before the safe check list. A wrong
        // version test on one side would shift everything after them.
        if (version >= 9)
            b.u16(0x1A).u16(0x1B).u16(0x1C);
        b.u16(1).u16(0x1D);
        b.u8(0x1E).u8(0x1F).u16(0x20);
        for (size_t i = 0; i < 8 + 6 * 10; ++i)
            b.u8(uint8_t(0x80 + i));
        for (uint32_t k = 0; k < 6; ++k)
            b.u32(k * 10 + 1).u32(k * 10 + 2).u32(k * 10 + 3).u32(k * 10 + 4).u32(k * 10 + 5);
        b.u32(0x21).u32(0x22);
        if (version >= 9)
            b.u8(0x23);
        b.u8(0x24).u8(0x25).u16(0x26).u16(0x27).u16(0x28);
        // Together with the three words and bValue6 above, this block makes the version 9 record 6
        // + 1 + 63 = 70 bytes longer than that of version 8.
        if (version >= 9) {
            b.u8(0x29).u8(0x2A);
            for (int i = 0; i < 50; ++i)
                b.u8(uint8_t(0xC0 + i));
            b.u8(0xF1).zeros(7).u8(0xF9);
            b.u8(0x2B).u8(0x2C);
        }
        return b.get();
    };
    for (unsigned version : {9u, 8u}) {
        SCOPED_TRACE(version);
        std::vector<uint8_t> bytes = Pack(c, version);
        EXPECT_EQ(expected(version), bytes);
        auto back = New<CltConfig>();
        ASSERT_EQ(0, Unpack(*back, bytes, version));
        // bValue7 follows the version 9 byte directly. A reader that took bValue6 at version 8
        // would get 0x25 here.
        EXPECT_EQ(0x24, back->bValue7);
        // Fields the version doesn't carry read as 0, not as the values set in the sender's
        // structure.
        EXPECT_EQ(version >= 9 ? 0x23 : 0, back->bValue6);
        EXPECT_EQ(version >= 9 ? 0x2C : 0, back->bFocusMinNum);
    }
}

// The game result reply, the record the post-game pages show, byte by byte
// with the friend entry present.
TEST(MessageCodec, GameResultReplyFollowsItsFieldOrder)
{
    auto res = New<SeasonScoreRes>();
    SeasonScoreRes& r = *res;
    r.nResult = 0x0102;
    r.wLevel = 0x0304;
    r.dwExp = 0x05060708;
    r.dwLevelUpExp = 0x090A0B0C;
    r.dwValue1 = 0x11;
    r.wValue2 = 0x12;
    r.wValue3 = 0x13;
    r.bValue4 = 0x14;
    r.bValue5 = 0x15;
    r.bValue6 = 0x16;
    r.bValue7 = 0x17;
    r.dwValue8 = 0x18;
    r.dwValue9 = 0x19;
    r.dwValue10 = 0x1A;
    r.dwValue11 = 0x1B;
    // The nested records get one or two marks each and stay zero otherwise; the marks fix where
    // each record starts and which slot the field has.
    r.stHeartInfo.dwHeartNum = 5;
    r.stQuickPlayInfo.dwBestScore = 0x1C;
    r.stQuickPlayInfo.wBestCombo = 0x1D;
    r.stEndlessInfo.wMaxClear = 0x1E;
    r.wValue12 = 0x1F;
    r.wValue13 = 0x20;
    // The length 6 leaves out the literal's own NUL.
    std::memcpy(r.abValue, "\x21\x22\x23\x24\x25\x26", 6);
    r.wValue14 = 0x27;
    r.stItemInfo.shCount = 1;
    r.stItemInfo.astItem[0] = {0x28, 0x29};
    r.wRank = 0x2A;
    r.bValue16 = 0x2B;
    r.bHasFriend = 1;
    std::strcpy(r.stFriend.szPlayerID, "F");
    r.bCommentStatus = 0x2C;
    r.wValue17 = 0x2D;
    r.bValue18 = 0x2E;
    r.bValue19 = 0x2F;
    std::strcpy(r.szMessage, "gg");
    r.wValue20 = 0x30;

    Bytes b;
    b.u16(0x0102).u16(0x0304).u32(0x05060708).u32(0x090A0B0C).u32(0x11).u16(0x12).u16(0x13);
    b.u8(0x14).u8(0x15).u8(0x16).u8(0x17).u32(0x18).u32(0x19).u32(0x1A).u32(0x1B);
    b.u64(0).u32(0).u32(0).u32(5);                                           // hearts
    // Zeros stand for unset fields, grouped by width: 20 bytes, the best score, 8 bytes, the best
    // combo, 34 in all.
    b.zeros(4 + 4 + 2 * 4 + 4).u32(0x1C).zeros(2 + 1 + 1 + 2 + 2).u16(0x1D); // quick records
    // The marked field is at offset 32, as the combo is in the quick record, but one more word
    // follows, which makes 36 bytes.
    b.zeros(4 + 4 + 2 * 4 + 4 + 4 + 2 + 1 + 1 + 2 + 2).u16(0x1E).u16(0);     // endless records
    b.u16(0x1F).u16(0x20).raw("\x21\x22\x23\x24\x25\x26", 6).u16(0x27);
    b.u16(1).u16(0x28).u16(0x29);
    // The 1 is bHasFriend; the friend entry follows as its id and five zero presence bytes, the
    // form checked in the friend entry test.
    b.u16(0x2A).u8(0x2B).u8(1).str("F").zeros(5);
    b.u8(0x2C).u16(0x2D).u8(0x2E).u8(0x2F).str("gg").u16(0x30);
    EXPECT_EQ(b.get(), Pack(r, 0));
}
