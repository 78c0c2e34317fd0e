#include "ProtoTestUtil.h"
#include "gs_client_proto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace CSProto;
using namespace prototest;

namespace {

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
    token->iTokenLen = 513;
    int rc = 0;
    Pack(*token, 0, &rc);
    EXPECT_EQ(ErrCountOverflow, rc);
    token->iTokenLen = -1;
    Pack(*token, 0, &rc);
    EXPECT_EQ(ErrNegativeCount, rc);
    token->iTokenLen = 0;
    EXPECT_EQ(12u, Pack(*token, 0, &rc).size());
    EXPECT_EQ(0, rc);

    auto enter = New<EnterGameRes>();
    enter->chHasData = 2;
    Pack(*enter, 0, &rc);
    EXPECT_EQ(ErrCountOverflow, rc);
    enter->chHasData = -1;
    Pack(*enter, 0, &rc);
    EXPECT_EQ(ErrNegativeCount, rc);

    auto focus = New<SetFocusGroupMemberReq>();
    focus->bAddCount = 51;
    Pack(*focus, 0, &rc);
    EXPECT_EQ(ErrCountOverflow, rc);

    // Unpacking: the count alone on the wire, no elements behind it.
    struct Case
    {
        const char* what;
        std::function<int(const std::vector<uint8_t>&)> unpack;
        std::vector<uint8_t> bytes;
        int expect;
    };
    auto as = [](auto* tag) {
        using S = std::remove_pointer_t<decltype(tag)>;
        return [](const std::vector<uint8_t>& bytes) {
            auto s = New<S>();
            return Unpack(*s, bytes, 0);
        };
    };
    const Case cases[] = {
        {"token length 513", as((GSOpenToken*)nullptr), Bytes().u64(1).u32(513), ErrCountOverflow},
        {"token length -1", as((GSOpenToken*)nullptr), Bytes().u64(1).u32(0xFFFFFFFF), ErrNegativeCount},
        {"item count -1", as((ItemInfo*)nullptr), Bytes().u16(0xFFFF), ErrNegativeCount},
        {"item count 17", as((ItemInfo*)nullptr), Bytes().u16(17), ErrCountOverflow},
        {"enter-game records 2", as((EnterGameRes*)nullptr), Bytes().u16(0).u8(2).u8(0), ErrCountOverflow},
        {"enter-game records -1", as((EnterGameRes*)nullptr), Bytes().u16(0).u8(0xFF).u8(0), ErrNegativeCount},
        {"rank page of 91", as((GetRankListRes*)nullptr), Bytes().u16(0).u8(1).u8(1).u8(91).u8(0).u8(0).u8(0).u32(0).u16(91), ErrCountOverflow},
        {"shop list -1", as((DiamondExchangeMartRes*)nullptr), Bytes().u16(0).u16(0xFFFF).u16(0).u16(0), ErrNegativeCount},
        {"share states -1", as((GSShareStatusList*)nullptr), Bytes().u32(0xFFFFFFFF), ErrNegativeCount},
        {"share states 51", as((GSShareStatusList*)nullptr), Bytes().u32(51), ErrCountOverflow},
        {"compressed 40961", as((CSCompressedNtf*)nullptr), Bytes().u32(40961), ErrCountOverflow},
        {"friend flag 2", as((GetHeartStatusRes*)nullptr), Bytes().u32(0).str("t").u8(0).u32(0).u8(2), ErrCountOverflow},
        {"reward flag 2", as((InviteFriendSuccRes*)nullptr), Bytes().u32(0).u8(0).u8(2), ErrCountOverflow},
        {"cells 21", as((GetPlayerListByLocationReq*)nullptr), Bytes().u8(0).u8(0).u8(21).u8(0).u64(0).u64(0), ErrCountOverflow},
        {"friend entry base flag 2", as((CltFriendEntry*)nullptr), Bytes().str("f").u8(2).u8(0).u8(0).u8(0).u8(0), ErrCountOverflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expect, c.unpack(c.bytes));
    }
}

TEST(MessageCodec, FullListsPackCompletely)
{
    auto focus = New<SetFocusGroupMemberReq>();
    focus->bAddCount = 50;
    focus->bDelCount = 50;
    for (int i = 0; i < 50; ++i) {
        std::snprintf(focus->aszAddID[i], 64, "add%d", i);
        std::snprintf(focus->aszDelID[i], 64, "del%d", i);
    }
    int rc = -1;
    std::vector<uint8_t> bytes = Pack(*focus, 0, &rc);
    ASSERT_EQ(0, rc);
    auto back = New<SetFocusGroupMemberReq>();
    ASSERT_EQ(0, Unpack(*back, bytes, 0));
    EXPECT_STREQ("add49", back->aszAddID[49]);
    EXPECT_STREQ("del49", back->aszDelID[49]);

    auto where = New<GetPlayerListByLocationReq>();
    where->bCellCount = 20;
    where->bWifiCount = 20;
    for (int i = 0; i < 20; ++i)
        std::strcpy(where->astWifi[i].szName, "net");
    bytes = Pack(*where, 0, &rc);
    ASSERT_EQ(0, rc);
    EXPECT_EQ(2u + 2u + 16u + 20u * 20u + 20u * (4u + 4u + 4u), bytes.size());
    where->bWifiCount = 21;
    Pack(*where, 0, &rc);
    EXPECT_EQ(ErrCountOverflow, rc);
}

TEST(MessageCodec, EnterGameWithoutDataIsResultAndByte)
{
    auto res = New<EnterGameRes>();
    res->nResult = 0x0102;
    res->bValue = 0x33;
    res->stPlayer.wLevel = 9; // not sent: no records
    EXPECT_EQ((std::vector<uint8_t>{0x01, 0x02, 0x00, 0x33}), Pack(*res, 0));

    res->chHasData = 1;
    std::vector<uint8_t> full = Pack(*res, 0);
    auto back = New<EnterGameRes>();
    ASSERT_EQ(0, Unpack(*back, full, 0));
    EXPECT_EQ(9, back->stPlayer.wLevel);
}

TEST(MessageCodec, GameResultCarriesTheModePartItsModeSelects)
{
    auto req = New<SeasonScoreReq>();
    req->bMode = 5;
    size_t none = Pack(*req, 0).size();
    req->bMode = 1;
    size_t endless = Pack(*req, 0).size();
    req->bMode = 0;
    req->stSpecialData.stQuick.bCount = 0;
    size_t quick = Pack(*req, 0).size();
    EXPECT_EQ(none + 8, endless);
    EXPECT_EQ(none + 1 + 5 + 1, quick); // counts, four statistics, the map count

    req->bMode = 1;
    req->stSpecialData.stEndless.wValue6 = 0xBEEF;
    auto back = New<SeasonScoreReq>();
    ASSERT_EQ(0, Unpack(*back, Pack(*req, 0), 0));
    EXPECT_EQ(0xBEEF, back->stSpecialData.stEndless.wValue6);
}

TEST(MessageCodec, QuickResultReadAtVersionEightHasNoBombUses)
{
    auto quick = New<QuickSpecialData>();
    quick->bCount = 2;
    quick->astBombUse[0].bValue1 = 7;
    auto at9 = Pack(*quick, 9);
    auto at8 = Pack(*quick, 8);
    EXPECT_EQ(at9.size(), at8.size() + 4);

    auto back = New<QuickSpecialData>();
    back->astBombUse[0].bValue1 = 99; // whatever was there is cleared
    ASSERT_EQ(0, Unpack(*back, at9, 8));
    EXPECT_EQ(2, back->bCount);
    EXPECT_EQ(0, back->astBombUse[0].bValue1);
}

TEST(MessageCodec, GmAnswerWithoutPlayerFollowsTheByte)
{
    auto res = New<GMCmdRes>();
    res->bValue = 4;
    std::strcpy(res->szAnswer, "ok");
    EXPECT_EQ(Bytes().u16(0).u8(0).u8(4).str("ok").get(), Pack(*res, 0));
}

TEST(MessageCodec, FriendEntryWithoutMembersIsIdAndFiveZeros)
{
    auto entry = New<CltFriendEntry>();
    std::strcpy(entry->szPlayerID, "F1");
    entry->stComm.wLevel = 3; // absent
    EXPECT_EQ(Bytes().str("F1").zeros(5).get(), Pack(*entry, 0));

    entry->bHasComm = 1;
    entry->bHasName = 1;
    std::strcpy(entry->szName, "Nia");
    EXPECT_EQ(Bytes().str("F1").u8(0).u8(1).u8(0).u8(0).u8(1).u16(3).u16(0).u32(0).u16(0).str("Nia").get(),
              Pack(*entry, 0));
}

TEST(MessageCodec, ActivityEntryExtraByteOnlyForTypesZeroAndThree)
{
    auto entry = New<ActivityEntry>();
    entry->dwBeginDate = 20260101;
    entry->stSpecial.bValue = 0x44;
    for (uint8_t type : {1, 2, 4}) {
        entry->bType = type;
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
    std::memset(req->szReceipt, 'r', 4095);
    std::vector<uint8_t> bytes = Pack(*req, 0);
    auto back = New<IapRechargeReq>();
    ASSERT_EQ(0, Unpack(*back, bytes, 0));
    EXPECT_EQ(std::string(4095, 'r'), back->szReceipt);

    std::memset(req->szReceipt, 's', 4096); // fills the buffer, no NUL
    ASSERT_EQ(0, Unpack(*back, Pack(*req, 0), 0));
    EXPECT_EQ(std::string(4095, 's'), back->szReceipt);
}

TEST(MessageCodec, LoginMessagesAtVersionOneEndEarly)
{
    auto req = New<AccountLoginReq>();
    req->wLanguage = 1;
    auto res = New<AccountLoginRes>();
    std::strcpy(res->szMessage, "hi");
    res->bAwardCount = 1;
    EXPECT_EQ(Pack(*req, 2).size() - 2, Pack(*req, 1).size());
    // Header of the reply, four empty tokens; nothing after stOpenAuth.
    EXPECT_EQ(2u + 4u + 4u * 12u, Pack(*res, 1).size());
    EXPECT_EQ(2u + 4u + 4u * 12u + 7u + 1u + 1u + 8u, Pack(*res, 0).size());
}

TEST(MessageCodec, FieldsFollowTheirOrderWidthsAndStrings)
{
    auto give = New<GiveHeartReq>();
    std::strcpy(give->szPlayerID, "P9");
    give->dwValue = 2;
    EXPECT_EQ(Bytes().str("P9").u32(2).get(), Pack(*give, 0));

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
    std::vector<uint8_t> bytes = Bytes().u32(64).raw(std::string(64, 'z').data(), 64);
    EXPECT_EQ(ErrStrUnterminated, Unpack(*res, bytes, 0));
    EXPECT_LT(strnlen(res->szPlayerID, 64), 64u);
}
