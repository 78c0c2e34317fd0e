/*
 * Checks how a login ticket is packed into a record and opened again, and how tickets are held in
 * memory by app id and name. A record carries the user number, app id, name, key and ticket, each
 * of the last three after a two-byte count. It stays plain when the key pointer is null and is
 * enciphered otherwise. Opening it checks the key, the user number, the app id and every count.
 * The held tickets have a priority per app id, which decides the top one.
 */
#include "DeploySettings.h"
#include "FenwickLog.h"
#include "MemUserAppidSig.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const char* const kFallbackKey = "accountLogin.pwdSigFallbackKey";

class PwdSigRecord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Exactly 16 characters, the only size accepted for the fallback key.
        DeploySettings::Set(kFallbackKey, "0123456789abcdef");
        user.setUserUin(10001);
        ticket.sigName = "TGTGT";
        ticket.dwAppid = 0x601;
        ticket.sigKey = Bytes(16, 0x4B);
        ticket.sig.resize(60);
        // Varied bytes make a shifted or cut ticket show up in a comparison. The cast wraps, so
        // byte 37 is 259 - 256 = 3.
        for (size_t i = 0; i < ticket.sig.size(); ++i)
            ticket.sig[i] = static_cast<uint8_t>(i * 7);
        // The sink captures this fixture, so TearDown must remove it before the object is gone.
        FenwickLog::SetSink([this](const std::string& line) { log += line + "\n"; });
        fenwick_login_level = 2;
    }

    void TearDown() override
    {
        fenwick_login_level = 0;
        FenwickLog::SetSink(nullptr);
        DeploySettings::Clear();
    }

    MemUserAppidSig user{8001, 0x601, 1};
    MemSig ticket;
    std::string log;
};

Bytes Key(size_t size, uint8_t seed)
{
    // Neighbouring seeds give different keys of the same size, which is how a wrong key is made
    // below.
    Bytes key(size);
    for (size_t i = 0; i < size; ++i)
        key[i] = static_cast<uint8_t>(seed + i);
    return key;
}

} // namespace

TEST_F(PwdSigRecord, PlainRecordLayout)
{
    Bytes record;
    ASSERT_TRUE(user.encodeUserPwdSig(ticket, nullptr, record));
    // 4 user number + 4 app id + 2 + 5 name + 2 + 16 key + 2 + 60 ticket = 95.
    ASSERT_EQ(record.size(), 95u);
    // Numbers are stored high byte first: 10001 is 0x2711 and gives 00 00 27 11. The key count
    // follows at offset 15 and the ticket count at 33, after the 16 key bytes.
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 15),
              (Bytes{0x00, 0x00, 0x27, 0x11, 0x00, 0x00, 0x06, 0x01, 0x00, 0x05, 'T', 'G', 'T', 'G', 'T'}));
    EXPECT_EQ(Bytes(record.begin() + 15, record.begin() + 17), (Bytes{0x00, 0x10}));
    EXPECT_EQ(Bytes(record.begin() + 33, record.begin() + 35), (Bytes{0x00, 0x3C}));

    MemSig back;
    ASSERT_EQ(user.decodeUserPwdSigData(record, 0x601, nullptr, back), 0);
    EXPECT_EQ(back.sigName, "TGTGT");
    EXPECT_EQ(back.sigKey, ticket.sigKey);
    EXPECT_EQ(back.sig, ticket.sig);
    EXPECT_EQ(back.dwAppid, 0x601u);
}

TEST_F(PwdSigRecord, KeyedRecordOnlyOpensForItsUserAndAppid)
{
    Bytes key = Key(16, 1);
    Bytes record;
    ASSERT_TRUE(user.encodeUserPwdSig(ticket, &key, record));
    // The pad brings 95 + 10 = 105 up to the next multiple of 8.
    EXPECT_EQ(record.size(), 112u); // 95 + 10 + p (p = 7)

    MemSig back;
    ASSERT_EQ(user.decodeUserPwdSigData(record, 0x601, &key, back), 0);
    EXPECT_EQ(back.sig, ticket.sig);

    // Differs from the first user only in its number. The key is right, so the refusal comes from
    // the number inside the record.
    MemUserAppidSig other(8001, 0x601, 1);
    other.setUserUin(10002);
    EXPECT_EQ(other.decodeUserPwdSigData(record, 0x601, &key, back), -1);
    EXPECT_NE(log.find("dwUin error"), std::string::npos);

    MemSig wrongApp;
    EXPECT_EQ(user.decodeUserPwdSigData(record, 0x602, &key, wrongApp), -1);
    EXPECT_NE(log.find("dwAppid error"), std::string::npos);
    // The output is filled from the record before the app id is compared, so a caller must go by
    // the return value and not by what the ticket holds.
    EXPECT_EQ(wrongApp.dwAppid, 0x601u);

    Bytes wrongKey = Key(16, 2);
    EXPECT_EQ(user.decodeUserPwdSigData(record, 0x601, &wrongKey, back), -1);
    EXPECT_NE(log.find("MivoDecrypt error"), std::string::npos);
}

TEST_F(PwdSigRecord, KeysUseTheirFirstSixteenBytesAndShortKeysTheFallback)
{
    Bytes longKey = Key(20, 9);
    // The last four bytes of the long key play no part: a record made with all 20 opens with the
    // first 16.
    Bytes prefix(longKey.begin(), longKey.begin() + 16);
    Bytes record;
    ASSERT_TRUE(user.encodeUserPwdSig(ticket, &longKey, record));
    MemSig back;
    EXPECT_EQ(user.decodeUserPwdSigData(record, 0x601, &prefix, back), 0);

    // Keys under 16 bytes are replaced as a whole, not padded, so unrelated short keys open each
    // other's records. An empty key also takes the fallback; only a null pointer means a plain
    // record.
    Bytes shortA = Key(15, 3), shortB = Key(4, 200), empty;
    record.clear();
    ASSERT_TRUE(user.encodeUserPwdSig(ticket, &shortA, record));
    EXPECT_EQ(user.decodeUserPwdSigData(record, 0x601, &shortB, back), 0);
    EXPECT_EQ(user.decodeUserPwdSigData(record, 0x601, &empty, back), 0);
    Bytes fallback = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    EXPECT_EQ(user.decodeUserPwdSigData(record, 0x601, &fallback, back), 0);
}

// Without a deployed fallback key (or with one of the wrong size) a short
// key cannot make or open a record: there is no built-in key to fall on.
TEST_F(PwdSigRecord, ShortKeyWithoutFallbackSettingFails)
{
    Bytes shortKey = Key(8, 1);
    Bytes record;
    // Made while the fixture's good setting is in place. The later refusal to open it is then due
    // to the changed setting, which is read at the time of use.
    ASSERT_TRUE(user.encodeUserPwdSig(ticket, &shortKey, record));
    for (const char* setting : {"", "fifteen-chars..", "seventeen-chars.."}) {
        SCOPED_TRACE(setting);
        DeploySettings::Set(kFallbackKey, setting);
        Bytes again;
        EXPECT_FALSE(user.encodeUserPwdSig(ticket, &shortKey, again));
        // A refused call leaves nothing behind in the output.
        EXPECT_TRUE(again.empty());
        MemSig back;
        EXPECT_EQ(user.decodeUserPwdSigData(record, 0x601, &shortKey, back), -1);
    }
}

TEST_F(PwdSigRecord, RecordTooLongToEncipherIsRefused)
{
    Bytes key = Key(16, 1);
    // 4 + 4 + 2 + 5 + 2 + 16 + 2 = 35 bytes around the ticket.
    ticket.sig.assign(10223 - 35, 0x33);
    Bytes record;
    // The longest record that can be enciphered: 10223 + 10 + 7 = 10240. One more ticket byte is
    // refused below.
    ASSERT_TRUE(user.encodeUserPwdSig(ticket, &key, record));
    MemSig back;
    EXPECT_EQ(user.decodeUserPwdSigData(record, 0x601, &key, back), 0);
    EXPECT_EQ(back.sig.size(), 10223u - 35);

    ticket.sig.push_back(0x33);
    record.clear();
    EXPECT_FALSE(user.encodeUserPwdSig(ticket, &key, record));
    EXPECT_TRUE(record.empty());
    EXPECT_TRUE(user.encodeUserPwdSig(ticket, nullptr, record)); // plain records have no cipher buffer
}

// Counts inside the record are checked against the bytes that follow.
TEST_F(PwdSigRecord, CutOrOverlongRecordsAnswerMinusOne)
{
    Bytes good;
    ASSERT_TRUE(user.encodeUserPwdSig(ticket, nullptr, good));
    struct Case
    {
        const char* what;
        size_t offset;
        uint8_t value;
        size_t keep;
    };
    // Offsets 9, 16 and 34 are the low bytes of the three counts. The changed name count asks for
    // 96 bytes where 85 follow, the key count for 80 where 78 follow, and the ticket count for 61
    // where 60 follow. The other cases cut the record inside a field; keeping 34 bytes, for
    // example, leaves half of the ticket count.
    for (Case c : {Case{"name count too big", 9, 0x60, 95}, Case{"key count too big", 16, 0x50, 95},
                   Case{"ticket count too big", 34, 0x3D, 95}, Case{"ticket cut", 0, 0x00, 94},
                   Case{"no ticket count", 0, 0x00, 34}, Case{"uin cut", 0, 0x00, 3}, Case{"appid cut", 0, 0x00, 7}}) {
        SCOPED_TRACE(c.what);
        Bytes record(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.keep));
        // Offset 0 means that the record is only cut, with no byte changed.
        if (c.offset != 0)
            record[c.offset] = c.value;
        MemSig back;
        EXPECT_EQ(user.decodeUserPwdSigData(record, 0x601, nullptr, back), -1);
    }
}

TEST(MemAppidSigManager, TicketsAreHeldPerAppidAndName)
{
    MemUserAppidSig user(8001, 0x601, 1);
    auto tgt = std::make_shared<MemSig>();
    tgt->sigName = "TGT";
    tgt->dwAppid = 7;
    tgt->sig = {1};
    user.setSig(tgt);
    // The first ticket for an app id creates its entry, with priority and time at zero until
    // setPriority is called.
    const MemAppidSig& created = user.userSigList().appidSigDic.at(7);
    EXPECT_EQ(created.dwAppid, 7u);
    EXPECT_EQ(created.dwPriority, 0u);
    EXPECT_EQ(created.dwTime, 0u);

    // A separate copy with the same app id and name, so storing it must replace the first ticket.
    // The ST ticket below has another name and is held beside it.
    auto newer = std::make_shared<MemSig>(*tgt);
    newer->sig = {2};
    user.setSig(newer);
    auto st = std::make_shared<MemSig>(*tgt);
    st->sigName = "ST";
    user.setSig(st);
    EXPECT_EQ(user.sigByAppid(7, "TGT")->sig, (Bytes{2}));
    // Compares pointers: the store hands back the very object it was given.
    EXPECT_EQ(user.sigByAppid(7, "ST"), st);
    EXPECT_EQ(user.sigByAppid(7, "A2"), nullptr);
    EXPECT_EQ(user.sigByAppid(8, "TGT"), nullptr);

    user.removeSigByAppid(7);
    EXPECT_EQ(user.sigByAppid(7, "TGT"), nullptr);
    EXPECT_EQ(user.sigByAppid(7, "ST"), nullptr);
}

TEST(MemAppidSigManager, TopPriorityIsTheLowestPriorityValue)
{
    struct Case
    {
        std::vector<std::pair<uint32_t, uint32_t>> appids;
        uint32_t top;
    };
    // An empty store answers 0. The same two app ids in either order give 9, so the order of
    // adding does not decide. With equal priorities the answer is 7, both the lower app id and the
    // first added.
    const std::vector<Case> cases = {
        {{}, 0}, {{{7, 3}, {9, 1}}, 9}, {{{9, 1}, {7, 3}}, 9}, {{{7, 2}, {9, 2}}, 7}, {{{12, 5}}, 12},
    };
    for (const Case& c : cases) {
        MemAppidSigManager manager;
        for (auto [appid, priority] : c.appids) {
            auto sig = std::make_shared<MemSig>();
            sig->sigName = "TGT";
            sig->dwAppid = appid;
            // The ticket must go in first, because a priority for an app id that is not held is
            // ignored.
            manager.setMemSig(sig);
            manager.setMemPriority(priority, 0, appid);
        }
        EXPECT_EQ(manager.topPriorityAppid(), c.top);
    }
}

TEST(MemAppidSigManager, PriorityTimeIsNowPlusSpan)
{
    MemUserAppidSig user(8001, 0x601, 1);
    auto sig = std::make_shared<MemSig>();
    sig->dwAppid = 7;
    user.setSig(sig);
    // The clock may tick during the calls, so the stored time is checked against a range taken
    // before and after them and not against one exact value.
    uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    user.setPriority(3, 3600, 7);
    user.setPriority(1, 3600, 99); // unknown app id: nothing
    uint32_t after = static_cast<uint32_t>(std::time(nullptr));
    const MemAppidSig& held = user.userSigList().appidSigDic.at(7);
    EXPECT_EQ(held.dwPriority, 3u);
    EXPECT_GE(held.dwTime, before + 3600);
    EXPECT_LE(held.dwTime, after + 3600);
    // Setting a priority must not create an entry without a ticket.
    EXPECT_EQ(user.userSigList().appidSigDic.count(99), 0u);
}

TEST(MemSig, DescriptionsShowLengthsNotBytes)
{
    MemSig sig;
    sig.sigName = "ST";
    sig.dwAppid = 5;
    sig.sig = {'S', 'E', 'C', 'R', 'E', 'T'};
    sig.sigKey = Bytes(16, 'K');
    // Tickets and keys are credentials and this text may end up in a log, so it gives only their
    // sizes, here 6 and 16 bytes.
    EXPECT_EQ(sig.description(), "MemSig Appid=5, ST, siglen=6, sigKeylen=16");
}
