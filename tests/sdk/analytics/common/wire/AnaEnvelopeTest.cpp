/*
 * Checks the request and reply envelope in both directions. Outgoing, createReqData turns an
 * NSRequestPackage into packet bytes, which are compared with a literal or opened by
 * AnaServerEnvelope acting as the server. Incoming, AnaServerEnvelope or RawPacket builds a reply
 * and createRspData opens it. The fixture resets the request counter before each test, so the ids
 * inside the packets are predictable. Failures must come back as an empty result, with a code and
 * an exact text in AnaError.
 */
#include "AnaAlgorithmIds.h"
#include "AnaEncryptUtil.h"
#include "AnaNSObjTransToBriskBufferProtocol.h"
#include "AnaPackageKeys.h"
#include "AnaQuilletWrapHelper.h"
#include "AnaServerEnvelope.h"
#include "AnaWireTestUtil.h"
#include "BriskOutputStream.h"
#include "NSSecurityStrategyPackage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A payload that writes the given bytes as one byte vector at tag 0, or
// throws the codec's error.
class BytesPayload : public AnaObject, public AnaNSObjTransToBriskBufferProtocol
{
public:
    explicit BytesPayload(std::vector<char> bytes, bool fail = false) : m_bytes(std::move(bytes)), m_fail(fail) {}
    void setDataToBuffer(analyticsplover::BriskOutputStream* os) override
    {
        // The throw comes before the stream is looked at, so a failing payload throws even when it
        // is given a null stream.
        if (m_fail)
            throw analyticsplover::BriskDecodeException("payload refused");
        // The bytes go straight into the stream's buffer with no tag or length written here, so a
        // test can compare the payload the server sees with them byte for byte.
        if (os)
            os->buffer().writeBuf(m_bytes.data(), m_bytes.size());
    }

private:
    std::vector<char> m_bytes;
    bool m_fail;
};

// Stores a body under any type name, as a peer might.
struct RawPacket : analyticsquillet::UniPacket
{
    // Files the encoded body directly in the packet's attribute-to-type map, so both names are the
    // caller's choice. That makes replies possible whose attribute is missing, whose type name
    // differs or whose type name holds a wildcard.
    static std::vector<char> Under(const std::string& type, const common::ResponsePackage& body,
                                   const std::string& attribute = "detail")
    {
        RawPacket packet;
        packet.servantName = "upload";
        packet.funcName = "access";
        analyticsplover::BriskOutputStream os;
        os.write(body, 0);
        packet.m_data[attribute][type] = os.bytes();
        std::vector<char> out;
        packet.encode(out);
        return out;
    }
};

// Builds the smallest request: four empty texts and, unless one is passed, no payload. Without a
// payload the body goes out with encryType and zipType 0, which keeps its bytes fixed.
std::shared_ptr<NSRequestPackage> Query(std::shared_ptr<AnaObject> payload = nullptr)
{
    return NSRequestPackage::initWithData("", "", "", "", kAnaCmdStrategyQuery, std::move(payload));
}

class AnaEnvelopeTest : public ::testing::Test
{
protected:
    // The counter is reset by a static call and not by making a new helper. Without the reset, ids
    // used up by an earlier test would change the literal packet expected below.
    void SetUp() override { AnaQuilletWrapHelper::resetRequestCounter(); }
    AnaQuilletWrapHelper m_helper;
};

} // namespace

TEST_F(AnaEnvelopeTest, StrategyQueryEncodesToTheKnownBytes)
{
    AnaError error;
    auto bytes = m_helper.createReqData(Query().get(), "detail", "upload", "access", -1, -1, "", &error);
    ASSERT_TRUE(bytes.has_value()) << error.description;
    // The lengths nest: 101 (0x65) counts the whole packet including its own four bytes, 0x43 is
    // the 67-byte attribute map, 0x15 the 21 letters of the type name and 0x1A the 26-byte body. A
    // new body field therefore changes three of these lengths as well as the body.
    ASSERT_EQ(bytes->size(), 101u);
    const std::string body = "0A 00 02 16 00 26 00 36 00 46 00 5C 6D 00 0C 76 00 86 00 9C AC B6 00 C6 00 0B";
    const std::string expected =
        "00 00 00 65 10 02 2C 3C 4C 56 06 75 70 6C 6F 61 64 66 06 61 63 63 65 73 73 7D 00 00 43 "
        "08 00 01 06 06 64 65 74 61 69 6C 18 00 01 06 15 " +
        HexOf(BytesOf("common.RequestPackage")) + " 1D 00 00 1A " + body + " 8C 98 0C A8 0C";
    EXPECT_EQ(HexOf(*bytes), expected);

    // Every call takes the next request id.
    auto second = m_helper.createReqData(Query().get(), "detail", "upload", "access", -1, -1, "", &error);
    AnaServerEnvelope::Request seen;
    ASSERT_TRUE(AnaServerEnvelope::ReadRequest(*second, "", seen));
    // SetUp restarted the count, so the first call took id 0 and this one takes 1.
    EXPECT_EQ(seen.packet.requestId, 1);
    EXPECT_EQ(seen.body.encryType, 0);
    EXPECT_EQ(seen.body.zipType, 0);
    EXPECT_TRUE(seen.body.sBuffer.empty());
}

TEST_F(AnaEnvelopeTest, BodyIsGzippedAndEncipheredUnderTheDefaultKey)
{
    // The lengths lie below, just above and far above the 8-byte cipher block, so short and long
    // bodies both go through zipping and padding.
    for (size_t length : {size_t(1), size_t(9), size_t(5000)}) {
        std::vector<char> payload(length, 'p');
        auto request = NSRequestPackage::initWithData("com.example", "1.2", "sdk", "1.5.1", kAnaCmdUpload,
                                                      std::make_shared<BytesPayload>(payload));
        // Set on the finished object because initWithData takes no argument for it.
        request->qua = "q";
        AnaError error;
        // Passing -1 for both ids leaves the choice to the helper, which then uses its default key
        // too. The text "ignored" must have no effect, and the server side proves it by opening
        // the body with defaultRequestKey.
        auto bytes = m_helper.createReqData(request.get(), "detail", "upload", "access", -1, -1, "ignored", &error);
        ASSERT_TRUE(bytes.has_value()) << error.description;
        AnaServerEnvelope::Request seen;
        std::string why;
        ASSERT_TRUE(AnaServerEnvelope::ReadRequest(*bytes, AnaEncryptUtil::defaultRequestKey(), seen, &why)) << why;
        // The body carries the ids that were really used, not the -1 passed in, since the receiver
        // needs them to undo the packing.
        EXPECT_EQ(seen.body.zipType, 2);
        EXPECT_EQ(seen.body.encryType, 1);
        // Not set by the test: initWithData takes no platform, and the literal packet above also
        // carries 02 at tag 0.
        EXPECT_EQ(seen.body.platformId, 2);
        EXPECT_EQ(seen.body.productId, "com.example");
        EXPECT_EQ(seen.body.cmd, kAnaCmdUpload);
        EXPECT_EQ(seen.body.qua, "q");
        EXPECT_EQ(seen.payload, payload) << length;
        // DES works on blocks of 8 bytes, so an enciphered body is a whole number of blocks
        // whatever the payload length.
        EXPECT_EQ(seen.body.sBuffer.size() % 8, 0u);
    }
}

TEST_F(AnaEnvelopeTest, ExplicitIdsUseTheGivenKey)
{
    auto request = Query(std::make_shared<BytesPayload>(BytesOf("strategy body")));
    AnaError error;
    auto bytes = m_helper.createReqData(request.get(), "detail", "upload", "access", kAnaZipGzip, kAnaEncryptDes,
                                        "Kx9!Kx9!", &error);
    ASSERT_TRUE(bytes.has_value());
    AnaServerEnvelope::Request seen;
    // Opening with the default key has to fail. This shows that an explicit cipher id brings in
    // the caller's key, where -1 would have taken the default one.
    EXPECT_FALSE(AnaServerEnvelope::ReadRequest(*bytes, AnaEncryptUtil::defaultRequestKey(), seen));
    ASSERT_TRUE(AnaServerEnvelope::ReadRequest(*bytes, "Kx9!Kx9!", seen));
    EXPECT_EQ(seen.payload, BytesOf("strategy body"));
}

TEST_F(AnaEnvelopeTest, RequestFailuresCarryCodeAndText)
{
    struct Case
    {
        const char* name;
        std::string key, servant, func;
        int zip, enc;
        std::string encKey;
        std::shared_ptr<AnaObject> payload;
        // Over the rows, 8 stands for a missing name argument, 5 for a zip or cipher problem and 7
        // for an error thrown while encoding.
        int code;
        std::string text;
    };
    // Not empty, so that the zip and cipher steps have something to work on; a request without a
    // payload leaves both ids at 0.
    auto body = std::make_shared<BytesPayload>(BytesOf("x"));
    // Each row spoils one thing. Cipher id 2 comes with a full 8-character key, so only the id can
    // be at fault, while "1234567" is one character short for a valid id. In the last row the
    // exception's own text is appended to the message. The texts are compared exactly, including
    // the trailing space after "nil".
    const Case cases[] = {
        {"no attribute", "", "upload", "access", -1, -1, "", body, 8, "error requestKey is nil "},
        {"no servant", "detail", "", "access", -1, -1, "", body, 8, "error requestServant is nil "},
        {"no function", "detail", "upload", "", -1, -1, "", body, 8, "error requestFunc is nil "},
        {"zip id 3", "detail", "upload", "access", 3, -1, "", body, 5, "error got zip util"},
        {"cipher id 2", "detail", "upload", "access", -1, 2, "12345678", body, 5, "error got encrypt util"},
        {"short key", "detail", "upload", "access", 2, 1, "1234567", body, 5, "error encrypt or zip data"},
        {"no key", "detail", "upload", "access", 2, 1, "", body, 5, "error encrypt or zip data"},
        {"payload throws", "detail", "upload", "access", -1, -1, "", std::make_shared<BytesPayload>(BytesOf("x"), true),
         7, "error create req quillet model payload refused"},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so a code left by the row before cannot satisfy the checks.
        AnaError error;
        auto request = Query(c.payload);
        auto bytes = m_helper.createReqData(request.get(), c.key, c.servant, c.func, c.zip, c.enc, c.encKey, &error);
        EXPECT_FALSE(bytes.has_value()) << c.name;
        EXPECT_EQ(error.domain, "AnalyticsErrorDomain") << c.name;
        EXPECT_EQ(error.code, c.code) << c.name;
        EXPECT_EQ(error.description, c.text) << c.name;
    }
    // Without an error slot the call still fails cleanly.
    EXPECT_FALSE(m_helper.createReqData(Query().get(), "detail", "upload", "", -1, -1, "", nullptr).has_value());
}

TEST_F(AnaEnvelopeTest, RepliesArePlainOrPackedAndCarryTheirHeader)
{
    strategy::SecurityStrategyPackage security;
    security.encryKey = "reqKey01";
    security.encryPublicKey = "rspKey01";
    security.encryAlgorithm = 1;
    security.zipAlgorithm = 2;
    // Both forms must give the same model; only the reported encryType may differ.
    for (bool packed : {false, true}) {
        auto reply =
            AnaServerEnvelope::WriteResponse(0, kAnaCmdSecurityStrategy, AnaServerEnvelope::SecurityPayload(security),
                                             packed, "", "10.1.2.3", 1700000000123LL);
        AnaError error;
        auto response = m_helper.createRspData(reply, "detail", "", &error);
        ASSERT_TRUE(response) << error.description;
        EXPECT_EQ(response->cmd, kAnaCmdSecurityStrategy);
        EXPECT_EQ(response->gateWayIp, "10.1.2.3");
        EXPECT_EQ(response->serverTime, 1700000000123LL);
        // In a reply -1 means the body is not enciphered, whereas -1 passed to createReqData asks
        // for the default cipher.
        EXPECT_EQ(response->encryType, packed ? 1 : -1);
        // The command decides which model class is built, so the cast also checks that choice.
        auto model = std::dynamic_pointer_cast<NSSecurityStrategyPackage>(response->sBuffer);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->encryKey.value_or(""), "reqKey01");
        EXPECT_EQ(model->encryPublicKey.value_or(""), "rspKey01");
        EXPECT_EQ(model->encryAlgorithm, 1);
        EXPECT_EQ(model->zipAlgorithm, 2);
    }
}

TEST_F(AnaEnvelopeTest, ReplyFailuresCarryCodeAndText)
{
    // Starts from a body with a command and a 7-byte payload and lets the row change it before
    // encoding. Fields the row leaves alone keep their defaults, which is how the "no encryType"
    // row works.
    auto withBody = [](std::function<void(common::ResponsePackage&)> edit) {
        common::ResponsePackage body;
        body.cmd = 12;
        body.sBuffer = BytesOf("payload");
        edit(body);
        return AnaServerEnvelope::WriteResponse(body);
    };
    // 3u << 20 is 3145728 bytes of one letter. They zip down to very little, so it is the unpacked
    // size that must trip the limit.
    std::vector<char> bomb(3u << 20, 'z');
    struct Case
    {
        const char* name;
        std::vector<char> reply;
        std::string attribute;
        std::string key;
        int code;
        std::string text;
    };
    // The rows follow a reply inwards: packet length, attribute name, type name, cipher and zip
    // ids, then unpacking. "abc" is shorter than the four-byte length prefix. The truncated packet
    // gets past that check, since it has six bytes although its prefix says 9, and fails later on
    // a required field.
    const Case cases[] = {
        {"three bytes", BytesOf("abc"), "detail", "", 7, "error decode rsp packet packet length too short"},
        {"no detail attribute", RawPacket::Under("common.ResponsePackage", common::ResponsePackage(), "summary"),
         "detail", "", 7, "error decode rsp packet UniAttribute not found key:detail,type:common.ResponsePackage"},
        {"no attribute name", AnaServerEnvelope::WriteResponse(common::ResponsePackage()), "", "", 8,
         "error requestKey is nil "},
        {"other type name", RawPacket::Under("common.Other", common::ResponsePackage()), "detail", "", 7,
         "error decode rsp packet UniAttribute type match fail,key:detail,type:common.ResponsePackage,"
         "may be:common.Other"},
        {"no encryType", withBody([](common::ResponsePackage&) {}), "detail", "", 5, "error got encrypt util"},
        {"zip id 3", withBody([](common::ResponsePackage& b) {
             // Cipher -1 lets the cipher lookup pass, so the zip id is what fails. The row before,
             // which sets neither id, expects the cipher error.
             b.encryType = -1;
             b.zipType = 3;
         }),
         "detail", "", 5, "error got zip util"},
        {"not enciphered as said", withBody([](common::ResponsePackage& b) {
             // Claims a cipher over the plain 7 bytes of "payload", which cannot be whole 8-byte
             // blocks. Zip is switched off so that only deciphering can fail.
             b.encryType = 1;
             b.zipType = -1;
         }),
         "detail", "", 5, "error encrypt or zip data"},
        {"wrong key", AnaServerEnvelope::WriteResponse(0, 12, BytesOf("abc"), true, "Kx9!Kx9!"), "detail", "", 5,
         "error encrypt or zip data"},
        {"over the cap", AnaServerEnvelope::WriteResponse(0, 12, bomb, true), "detail", "", 5,
         "error encrypt or zip data"},
        {"truncated packet", std::vector<char>{0, 0, 0, 9, 0x10, 0x02}, "detail", "", 7,
         "error decode rsp packet require field not exist, tag: 4"},
    };
    for (const Case& c : cases) {
        AnaError error;
        EXPECT_FALSE(m_helper.createRspData(c.reply, c.attribute, c.key, &error)) << c.name;
        EXPECT_EQ(error.code, c.code) << c.name;
        EXPECT_EQ(error.description, c.text) << c.name;
    }
}

TEST_F(AnaEnvelopeTest, UnpackedBodyPassesThroughAndUnknownCommandHasNoPayload)
{
    common::ResponsePackage body;
    // A result other than 0 is not a decoding error: the response is still returned and the caller
    // reads the value from it.
    body.result = 3;
    body.cmd = 12;
    body.sBuffer = BytesOf("raw");
    body.encryType = -1;
    body.zipType = -1;
    AnaError error;
    auto response = m_helper.createRspData(AnaServerEnvelope::WriteResponse(body), "detail", "", &error);
    ASSERT_TRUE(response) << error.description;
    EXPECT_EQ(response->result, 3);
    EXPECT_EQ(response->cmd, 12);
    // Holds only while no class is registered for command 12. AnaPackagesTest registers one and
    // clears the registry again in its TearDown.
    EXPECT_FALSE(response->sBuffer);
}

TEST_F(AnaEnvelopeTest, BodyUnderWildcardTypeNameIsUsed)
{
    // No encryType is set here, which the "no encryType" row above refuses for a body with a
    // payload. With an empty payload the reply still decodes.
    common::ResponsePackage body;
    body.result = 0;
    body.cmd = 12;
    body.gateWayIp = "1.2.3.4";
    AnaError error;
    // "common.?" is accepted in place of common.ResponsePackage, while "common.Other" above is a
    // type mismatch.
    auto response = m_helper.createRspData(RawPacket::Under("common.?", body), "detail", "", &error);
    ASSERT_TRUE(response) << error.description;
    EXPECT_EQ(response->gateWayIp, "1.2.3.4");
}
