/*
 * Checks how the tagged fields of the login protocol are written and read: a two-byte tag, a
 * two-byte length, then the value, with numbers in big-endian order. Encode covers the sending
 * side. DecodeList covers the receiving side by reading a tag, asking FenwickTlvFactory for a
 * record and letting that record consume the length and value. The tests look at exact bytes, at
 * counts that don't fit their value, at the round trip from bytes to records and back, and at what
 * the fields write to the log.
 */
#include "FenwickTlvFactory.h"
#include "FenwickTlv_0x105.h"
#include "FenwickTlv_0x113.h"
#include "FenwickTlv_0x116.h"
#include "FenwickTlv_0x11a.h"
#include "FenwickTlv_0x11d.h"
#include "FenwickTlv_0x11f.h"
#include "FenwickTlv_0x130.h"
#include "FenwickTlv_0x140.h"
#include "FenwickTlv_0x141.h"
#include "FenwickTlv_0x17.h"
#include "FenwickTlv_0x18.h"
#include "FenwickTlv_0x2.h"
#include "FenwickTlv_0xa.h"
#include "FenwickTlv_Buff.h"
#include "FenwickTlv_String.h"
#include "FenwickLog.h"
#include "FenwickWireInts.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A failed encode is recorded but doesn't stop the test, so callers still get whatever bytes were
// written.
Bytes Encode(FenwickTlv& tlv)
{
    Bytes out;
    EXPECT_EQ(tlv.encode(out), 0);
    return out;
}

// The length follows the two tag bytes and leaves out the four header bytes: a field of 26 bytes
// in all carries 22, or 0x16.
uint16_t LengthOf(const Bytes& field)
{
    return static_cast<uint16_t>((field[2] << 8) | field[3]);
}

// Reads a counted run of fields as the engine does: tag, then the class the
// factory picks for it. Answers the records, or stops at the first failure.
std::vector<std::unique_ptr<FenwickTlv>> DecodeList(const Bytes& bytes, int32_t* result)
{
    std::vector<std::unique_ptr<FenwickTlv>> records;
    const uint8_t* cursor = bytes.data();
    int32_t left = static_cast<int32_t>(bytes.size());
    *result = 0;
    while (left > 0) {
        uint16_t tag = 0;
        if (GetWord(&cursor, &left, &tag) != 0) {
            *result = -1;
            break;
        }
        std::unique_ptr<FenwickTlv> record = FenwickTlvFactory::initTlvWithTag(tag);
        // The tag is already consumed, so decode starts at the length word. It must move cursor
        // and left past the whole value, or the next round would take value bytes for a tag.
        if (record->decode(&cursor, &left) != 0) {
            *result = -1;
            break;
        }
        // Only complete records are kept; after a failure the caller still gets those read before
        // it.
        records.push_back(std::move(record));
    }
    return records;
}

// Builds a field by hand, independent of the encoders under test. Field(0xa, {0, 1}) gives 00 0A
// 00 02 00 01. The size is narrowed to 16 bits, so a value must stay below 65536 bytes.
Bytes Field(uint16_t tag, const Bytes& value)
{
    Bytes out;
    FenwickPutWord(out, tag);
    FenwickPutWord(out, static_cast<uint16_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace

TEST(FenwickTlv, SentFieldsHaveTheirLengths)
{
    FenwickTlv_0x18 ping;
    ping.dwAppClientVer = 8001;
    Bytes bytes = Encode(ping);
    ASSERT_EQ(bytes.size(), 26u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x00, 0x18, 0x00, 0x16}));
    // 8001 is 0x1F41, written as four bytes that start ten bytes into the value.
    EXPECT_EQ(Bytes(bytes.begin() + 14, bytes.begin() + 18), (Bytes{0x00, 0x00, 0x1F, 0x41}));

    FenwickTlv_0x116 wanted;
    EXPECT_EQ(Encode(wanted).size(), 14u);
    // Ten bytes are fixed and each listed appid adds four, so a count of 3 gives 10 + 12 = 22.
    EXPECT_EQ(LengthOf(Encode(wanted)), 10);
    wanted.cAppidNum = 3;
    EXPECT_EQ(LengthOf(Encode(wanted)), 22);

    FenwickTlv_0x141 network;
    network.sOperator = "Unknown";
    network.wResvLen = 9; // always written as 0
    Bytes netBytes = Encode(network);
    // The seven letters of "Unknown" plus eight fixed bytes make 15. The last two are the reserved
    // length, which comes out as 0 in spite of the 9 set above.
    EXPECT_EQ(LengthOf(netBytes), 15);
    EXPECT_EQ(Bytes(netBytes.end() - 2, netBytes.end()), (Bytes{0, 0}));

    FenwickTlv_0x2 answer;
    answer.wPicSigVer = 2;
    answer.sCode = "abcd";
    answer.acEncryptKey = Bytes(8, 0x11);
    Bytes answerBytes = Encode(answer);
    // Two bytes of version, two of code length and four of code leave ten: the eight key bytes and
    // two more.
    EXPECT_EQ(LengthOf(answerBytes), 18);
    EXPECT_EQ(Bytes(answerBytes.begin() + 4, answerBytes.begin() + 12),
              (Bytes{0x00, 0x02, 0x00, 0x04, 'a', 'b', 'c', 'd'}));
}

TEST(FenwickTlv, AppidListIsBoundedToTen)
{
    FenwickTlv_0x116 wanted;
    EXPECT_TRUE(wanted.setAdwAppidList(0x01020304, 9));
    // Valid indexes run from 0 to 9. Beyond them the setter answers false and the getter answers
    // 0.
    EXPECT_FALSE(wanted.setAdwAppidList(5, 10));
    EXPECT_EQ(wanted.adwAppidWithIndex(9), 0x01020304u);
    EXPECT_EQ(wanted.adwAppidWithIndex(10), 0u);
    wanted.cAppidNum = 12; // cut at ten when written
    Bytes bytes = Encode(wanted);
    // Ten entries of four bytes plus the ten fixed ones, although the count was set to 12.
    EXPECT_EQ(LengthOf(bytes), 50);
    EXPECT_EQ(bytes[13], 10);

    // A count above ten on the wire is refused rather than overrun the list.
    bytes[13] = 11;
    bytes.insert(bytes.end(), {0, 0, 0, 1});
    // Four more bytes and a length of 50 + 4 = 54 make room for an eleventh entry, so the count
    // itself is the only thing left to refuse.
    bytes[3] = 54;
    int32_t result = 0;
    DecodeList(bytes, &result);
    EXPECT_EQ(result, -1);
}

TEST(FenwickTlv, UnknownTagIsSkippedAndNextFieldRead)
{
    // The tag 0x1234 has no class of its own. Its five bytes have to be skipped by length alone
    // for the 0x113 field to be found; 0x3039 there is 12345.
    Bytes list = Concat({Field(0x1234, {1, 2, 3, 4, 5}), Field(0x113, {0, 0, 0x30, 0x39, 0, 1, 0, 2, 'a', 'b'})});
    int32_t result = -1;
    auto records = DecodeList(list, &result);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(records.size(), 2u);
    const FenwickTlv& first = *records[0];
    EXPECT_EQ(typeid(first), typeid(FenwickTlv));
    auto* name = dynamic_cast<FenwickTlv_0x113*>(records[1].get());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->dwUin, 12345u);
    EXPECT_EQ(name->wNameTag, 1);
    EXPECT_EQ(name->sName, "ab");
}

// A value longer than its fields must not shift the next tag: the reader
// moves on from the end of the value, not from the last field it read.
TEST(FenwickTlv, LongValueDoesNotMisreadNextTag)
{
    Bytes list = Concat({Field(0x11f, {0, 0, 0, 3, 0, 0, 0x0E, 0x10, 0, 0, 0xAA, 0xBB, 0xCC}),
                         Field(0xa, {0, 1, 0, 5, 0, 2, 'n', 'o'})});
    int32_t result = -1;
    auto records = DecodeList(list, &result);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(records.size(), 2u);
    auto* priority = dynamic_cast<FenwickTlv_0x11f*>(records[0].get());
    ASSERT_NE(priority, nullptr);
    EXPECT_EQ(priority->dwPriority, 3u);
    // 0x0E10 is 3600, so the known fields are read correctly even though the value carries surplus
    // bytes.
    EXPECT_EQ(priority->dwExchangeTime, 3600u);
    auto* error = dynamic_cast<FenwickTlv_0xa*>(records[1].get());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->wErrorCode, 5);
    EXPECT_EQ(error->sErrorInfo, "no");
}

TEST(FenwickTlv, ReservedBytesMustFitTheValue)
{
    // Twelve bytes of fixed fields, to which each case adds a two-byte reserved count and four
    // reserved bytes. A count of 4 fits exactly, while 5 reaches one byte past the value.
    const Bytes head = {0, 1, 0x5F, 0x5E, 0x10, 0x00, 0x0A, 0, 0, 1, 0x1F, 0x90};
    struct Case
    {
        uint16_t resv;
        bool ok;
    };
    for (uint16_t tag : {uint16_t(0x17), uint16_t(0x130)}) {
        for (Case c : {Case{4, true}, Case{5, false}}) {
            SCOPED_TRACE(std::to_string(tag) + "/" + std::to_string(c.resv));
            Bytes value = head;
            value.insert(value.end(), {uint8_t(c.resv >> 8), uint8_t(c.resv), 9, 9, 9, 9});
            Bytes field = Field(tag, value);
            // Starts behind the tag, just as DecodeList does before it calls decode.
            const uint8_t* cursor = field.data() + 2;
            int32_t left = static_cast<int32_t>(field.size()) - 2;
            auto record = FenwickTlvFactory::initTlvWithTag(tag);
            EXPECT_EQ(record->decode(&cursor, &left), c.ok ? 0 : -1);
            // A refused value is still consumed to its end, and the fields ahead of the bad count
            // keep what was read.
            EXPECT_EQ(left, 0);
            EXPECT_EQ(cursor, field.data() + field.size());
            // The cast has to work for both tags, so the class made for 0x130 must derive from
            // FenwickTlv_0x17.
            auto* time = dynamic_cast<FenwickTlv_0x17*>(record.get());
            ASSERT_NE(time, nullptr);
            EXPECT_EQ(time->dwTime, 0x5F5E1000u);
            EXPECT_EQ(time->dwClientIP, 0x0A000001u);
            EXPECT_EQ(time->wClientPort, 8080);
        }
    }
}

TEST(FenwickTlv, ShortValuesFail)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    // In the Field cases the outer length is right and an inner count is too large: 0x113 claims a
    // name of three bytes and has one. The bare byte lists break the outer header instead, such as
    // a length of 9 with two bytes following.
    const std::vector<Case> cases = {
        {"0x11d sig count beyond value", Field(0x11d, Concat({{0, 0, 0, 7}, Bytes(16, 1), {0, 9, 1, 2}}))},
        {"length beyond bytes", Bytes{0x01, 0x13, 0x00, 0x09, 0, 0}},
        {"unknown tag length beyond bytes", Bytes{0x12, 0x34, 0x00, 0x09, 0}},
        {"cut length", Bytes{0x00, 0x0a, 0x00}},
        {"0x113 name count beyond value", Field(0x113, {0, 0, 0, 1, 0, 0, 0, 3, 'a'})},
        {"0x11a nick count beyond value", Field(0x11a, {0, 1, 20, 1, 4, 'b', 'o'})},
        {"0x140 reserved beyond value", Field(0x140, {0, 1, 0, 1, 'h', 0x01, 0xBB, 0, 2, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t result = 0;
        DecodeList(c.bytes, &result);
        EXPECT_EQ(result, -1);
    }
}

TEST(FenwickTlv, ReceivedFieldsDecodeByteForByte)
{
    Bytes list = Concat({
        Field(0x140, {0, 1, 0, 11, 'l', 'o', 'g', 'i', 'n', '.', 'e', 'x', 'a', 'm', 'p', 0x01, 0xBB, 0, 1, 0}),
        Field(0x11a, {0x01, 0x02, 30, 1, 4, 'b', 'o', 'b', 'o'}),
        Field(0x11d, Concat({{0, 0, 0x02, 0x10}, Bytes(16, 0x77), {0, 3, 9, 8, 7}})),
        Field(0x105, {0, 2, 's', 'g', 0, 3, 'p', 'n', 'g'}),
        Field(0x10a, {1, 2, 3}),
        Field(0x109, {'d', 'e', 'v'}),
    });
    int32_t result = -1;
    auto records = DecodeList(list, &result);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(records.size(), 6u);
    // A cast to a reference throws when the class is wrong, so no null check is needed here.
    auto& next = dynamic_cast<FenwickTlv_0x140&>(*records[0]);
    EXPECT_EQ(next.sLoginHost, "login.examp");
    // 0x01BB is 443.
    EXPECT_EQ(next.wLoginPort, 443);
    auto& face = dynamic_cast<FenwickTlv_0x11a&>(*records[1]);
    EXPECT_EQ(face.wFaceId, 0x0102);
    EXPECT_EQ(face.cAge, 30);
    EXPECT_EQ(face.cGender, 1);
    EXPECT_EQ(face.sNickName, "bobo");
    auto& other = dynamic_cast<FenwickTlv_0x11d&>(*records[2]);
    EXPECT_EQ(other.dwAppid, 0x210u);
    EXPECT_EQ(other.acSigKey, Bytes(16, 0x77));
    EXPECT_EQ(other.acSig, (Bytes{9, 8, 7}));
    auto& picture = dynamic_cast<FenwickTlv_0x105&>(*records[3]);
    EXPECT_EQ(picture.acSig, (Bytes{'s', 'g'}));
    EXPECT_EQ(picture.acPicData, (Bytes{'p', 'n', 'g'}));
    EXPECT_EQ(dynamic_cast<FenwickTlv_Buff&>(*records[4]).acSigBuff, (Bytes{1, 2, 3}));
    EXPECT_EQ(dynamic_cast<FenwickTlv_String&>(*records[5]).sString, "dev");

    // Written back, each gives the same bytes (the fake server's replies).
    Bytes again;
    // Each encode appends to the same buffer, so the result can be compared with the whole list.
    // This also requires the reserved byte at the end of 0x140 to be written back.
    for (auto& record : records)
        ASSERT_EQ(record->encode(again), 0);
    EXPECT_EQ(again, list);
}

TEST(FenwickTlvFactory, PicksTheClassOfEachTag)
{
    struct Case
    {
        uint16_t tag;
        const std::type_info& type;
        const char* text;
    };
    // Tags without a class of their own, 0x11b and 0xffff here, give the plain base record rather
    // than null. The tag text is lowercase hex without leading zeros.
    const std::vector<Case> cases = {
        {0x2, typeid(FenwickTlv_0x2), "0x2"},        {0xa, typeid(FenwickTlv_0xa), "0xa"},
        {0x17, typeid(FenwickTlv_0x17), "0x17"},     {0x18, typeid(FenwickTlv_0x18), "0x18"},
        {0x104, typeid(FenwickTlv_Buff), "0x104"},   {0x109, typeid(FenwickTlv_String), "0x109"},
        {0x112, typeid(FenwickTlv_String), "0x112"}, {0x11a, typeid(FenwickTlv_0x11a), "0x11a"},
        {0x11b, typeid(FenwickTlv), "0x11b"},        {0x121, typeid(FenwickTlv_Buff), "0x121"},
        {0x130, typeid(FenwickTlv_0x130), "0x130"},  {0x141, typeid(FenwickTlv_0x141), "0x141"},
        {0xffff, typeid(FenwickTlv), "0xffff"},
    };
    for (const Case& c : cases) {
        auto record = FenwickTlvFactory::initTlvWithTag(c.tag);
        // Applied to a reference to a polymorphic object, typeid names the class actually made and
        // not the pointer's declared type.
        const auto& made = *record;
        EXPECT_EQ(typeid(made), c.type) << c.text;
        EXPECT_EQ(record->wTlvT(), c.tag);
        EXPECT_EQ(record->getTlvTagString(), c.text);
    }
}

TEST(FenwickTlv, OversizedTextIsRefusedWhenEncoding)
{
    FenwickTlv_0x141 network;
    network.sOperator.assign(70000, 'x');
    Bytes out;
    EXPECT_EQ(network.encode(out), -1);
    // A refused field must leave no partial bytes, since callers append several fields to one
    // buffer.
    EXPECT_TRUE(out.empty());
    FenwickTlv_Buff big;
    big.setWTlvT(0x106);
    big.acSigBuff.assign(65536, 1);
    EXPECT_EQ(big.encode(out), -1);
    // 65535 is the largest length 16 bits can hold. With the four header bytes that makes 65539,
    // which also shows that the refused attempt before it added nothing to out.
    big.acSigBuff.resize(65535);
    EXPECT_EQ(big.encode(out), 0);
    EXPECT_EQ(out.size(), 65539u);
}

TEST(FenwickTlv, PictureSessionIsLoggedByLengthOnly)
{
    std::string log;
    // The sink refers to the local string, so it must be cleared before the test returns.
    FenwickLog::SetSink([&log](const std::string& line) { log += line + "\n"; });
    fenwick_login_level = 4;
    FenwickTlv_Buff session(0x104);
    session.acSigBuff = {'S', 'E', 'S', 'S', 'I', 'O', 'N', '-', 'X'};
    Bytes bytes = Encode(session);
    const uint8_t* cursor = bytes.data() + 2;
    int32_t left = static_cast<int32_t>(bytes.size()) - 2;
    FenwickTlv_Buff back(0x104);
    EXPECT_EQ(back.decode(&cursor, &left), 0);
    fenwick_login_level = 0;
    FenwickLog::SetSink(nullptr);
    EXPECT_EQ(back.acSigBuff, session.acSigBuff);
    // The session line has to be present, otherwise a silent logger would pass the next check as
    // well.
    EXPECT_NE(log.find("Sig session"), std::string::npos);
    EXPECT_EQ(log.find("SESSION-X"), std::string::npos);
}

// At a raised log level the fields log their texts in the SDK's own lines.
TEST(FenwickTlv, FieldTextsAreLoggedAtRaisedLevel)
{
    std::string log;
    FenwickLog::SetSink([&log](const std::string& line) { log += line + "\n"; });
    fenwick_login_level = 4;
    FenwickTlv_0x2 answer;
    answer.sCode = "wxyz";
    Encode(answer);
    FenwickTlv_0x141 network;
    network.sOperator = "Unknown";
    Encode(network);
    int32_t result = -1;
    // The 0x11a value has ten bytes and its fields use eight, which is where the expected "left 2
    // tlv 10" comes from.
    DecodeList(Concat({Field(0xa, {0, 1, 0, 5, 0, 2, 'n', 'o'}), Field(0x11a, {0, 1, 30, 1, 3, 'b', 'o', 'b', 9, 9})}),
               &result);
    fenwick_login_level = 0;
    FenwickLog::SetSink(nullptr);
    EXPECT_EQ(result, 0);
    for (const char* line : {"input code : wxyz\n", "input sOperator : Unknown   7\n", "sErrorInfo len=2 no\n",
                             "Nick bob\n", "left 2   tlv 10\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}
