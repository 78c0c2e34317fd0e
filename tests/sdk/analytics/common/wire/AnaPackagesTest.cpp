/*
 * Checks how the payload inside an envelope becomes an object and back. Replies are packed by
 * AnaServerEnvelope and decoded by createRspData, which builds strategy and mix packages itself
 * and finds other classes in AnaProtocolDataRegister by number. For requests, NSMixPackage offers
 * its records to the registered payload classes and writes one map entry per class that took some.
 * The registry is a singleton, so the fixture empties it after each test; otherwise a registration
 * would leak into the next one.
 */
#include "AnaLocalObjInitWithQuilletProtocol.h"
#include "AnaNSObjTransToBriskBufferProtocol.h"
#include "AnaPackageKeys.h"
#include "AnaPkgElementsProtocol.h"
#include "AnaProtocolDataRegister.h"
#include "AnaQuilletWrapHelper.h"
#include "AnaServerEnvelope.h"
#include "AnaWireTestUtil.h"
#include "BriskInputStream.h"
#include "BriskOutputStream.h"
#include "NSMixPackage.h"
#include "NSSecurityStrategyPackage.h"
#include "NSUploadStrategyPackage.h"

#include <gtest/gtest.h>

namespace {

// A stored record of kind A or B.
struct Record : AnaObject
{
    explicit Record(char kind) : kind(kind) {}
    char kind;
};

// A request payload that carries the records of one kind and codes them as a
// string at tag 0.
template <char Kind>
class KindPayload : public AnaObject, public AnaNSObjTransToBriskBufferProtocol, public AnaPkgElementsProtocol
{
public:
    // Writes one letter per record held, so the encoded string shows both the kind and the count:
    // two A records give "AA".
    void setDataToBuffer(analyticsplover::BriskOutputStream* os) override
    {
        if (os)
            os->write(std::string(m_records.size(), Kind), 0);
    }
    // Takes only the records of its own kind, because a payload may be offered a mixed list.
    // Anything that is not a Record, or is of another kind, is passed over without an error.
    void addPkgElements(const AnaObjectList& records) override
    {
        for (const auto& record : records) {
            auto* r = dynamic_cast<Record*>(record.get());
            if (r && r->kind == Kind)
                m_records.push_back(record);
        }
    }
    AnaObjectList getPkgElements() const override { return m_records; }

private:
    AnaObjectList m_records;
};

// A response payload read from a string at tag 0.
class SourcePayload : public AnaObject, public AnaLocalObjInitWithQuilletProtocol
{
public:
    void initLocalObjWithQuilletBuffer(analyticsplover::BriskInputStream* is) override { is->read(text, 0, true); }
    std::string text;
};

// Derives from SourcePayload, so a cast to SourcePayload succeeds for both classes. Only a cast to
// OtherSource tells which one was built.
class OtherSource : public SourcePayload
{
};

// Conforms to neither protocol.
class Plain : public AnaObject
{
};

// Produces the bytes that SourcePayload reads back, a single string at tag 0.
std::vector<char> TextPayload(const std::string& text)
{
    analyticsplover::BriskOutputStream os;
    os.write(text, 0);
    return os.bytes();
}

class AnaPackagesTest : public ::testing::Test
{
protected:
    // The registry keeps the first class given for a number, so one left behind would block a
    // later test's registration.
    void TearDown() override { AnaProtocolDataRegister::sharedInstance().reset(); }

    // Sends the payload through a complete packed reply, so a decoding test also passes through
    // unzipping and deciphering. Returns null and fills the error when any step fails.
    std::shared_ptr<NSResponsePackage> Unpack(int32_t cmd, const std::vector<char>& payload, AnaError* error)
    {
        AnaQuilletWrapHelper helper;
        return helper.createRspData(AnaServerEnvelope::WriteResponse(0, cmd, payload, true), "detail", "", error);
    }

    // Keys 7 and 8 hold the two strategies, which decode without registration. Key 9 holds a
    // payload that needs a registered class. The algorithm fields of the security strategy are
    // left unset on purpose, as a test reads them back.
    std::vector<char> MixOf789()
    {
        strategy::SecurityStrategyPackage security;
        security.encryKey = "k1";
        security.encryPublicKey = "k2";
        strategy::UploadStrategyPackage upload;
        upload.maxPackageSize = 30;
        upload.uploadServer = "http://127.0.0.1/analytics/upload";
        upload.moduleStrategy = {{kAnaModuleEventRecord, true}};
        return AnaServerEnvelope::MixPayload({{7, AnaServerEnvelope::SecurityPayload(security)},
                                              {8, AnaServerEnvelope::UploadPayload(upload)},
                                              {9, TextPayload("targets")}});
    }
};

} // namespace

TEST_F(AnaPackagesTest, MixReplyDecodesStrategiesAndRegisteredPayloads)
{
    // The unregistered pass has to come first, because a registration lasts until TearDown.
    for (bool registered : {false, true}) {
        if (registered)
            AnaProtocolDataRegister::sharedInstance().registResponseObjectType<SourcePayload>(
                kAnaKeySpeedMonitorSource);
        AnaError error;
        auto response = Unpack(kAnaCmdMix, MixOf789(), &error);
        ASSERT_TRUE(response) << error.description;
        auto mix = std::dynamic_pointer_cast<NSMixPackage>(response->sBuffer);
        ASSERT_TRUE(mix);
        auto security = std::dynamic_pointer_cast<NSSecurityStrategyPackage>(mix->mixMap[7]);
        ASSERT_TRUE(security);
        EXPECT_EQ(security->encryKey.value_or(""), "k1");
        EXPECT_EQ(security->encryAlgorithm, 0); // absent optional fields
        EXPECT_EQ(security->zipAlgorithm, 0);
        auto upload = std::dynamic_pointer_cast<NSUploadStrategyPackage>(mix->mixMap[8]);
        ASSERT_TRUE(upload);
        EXPECT_EQ(upload->maxPackageSize, 30);
        EXPECT_EQ(upload->uploadServer.value_or(""), "http://127.0.0.1/analytics/upload");
        EXPECT_EQ(upload->moduleStrategy, (std::map<int32_t, bool>{{1, true}}));
        // A key nobody registered is left out of the map and the rest of the mix still decodes.
        // The check uses count because indexing with [9] would itself create the entry.
        EXPECT_EQ(mix->mixMap.count(9), registered ? 1u : 0u);
        if (registered) {
            EXPECT_EQ(std::dynamic_pointer_cast<SourcePayload>(mix->mixMap[9])->text, "targets");
        }
    }
}

TEST_F(AnaPackagesTest, MissingRequiredStrategyFieldFailsTheWholeReply)
{
    // Upload strategy with every field but maxPackageSize (tag 1).
    analyticsplover::BriskOutputStream os;
    // Tags 1 and 3 are both left out; decoding is expected to stop at tag 1, the first required
    // one.
    os.write(int32_t(5), 0);
    os.write(int32_t(2), 2);
    os.write(std::map<int32_t, bool>{{1, true}}, 4);
    // The same broken strategy is sent once as a reply of its own and once inside a mix. In the
    // mix it must sink the whole reply, unlike an unregistered key, which is just skipped.
    const std::vector<std::pair<int32_t, std::vector<char>>> replies = {
        {kAnaCmdUploadStrategy, os.bytes()},
        {kAnaCmdMix, AnaServerEnvelope::MixPayload({{8, os.bytes()}})},
    };
    for (const auto& [cmd, payload] : replies) {
        AnaError error;
        EXPECT_FALSE(Unpack(cmd, payload, &error)) << cmd;
        EXPECT_EQ(error.code, 7);
        EXPECT_EQ(error.description, "error create rsp local model require field not exist, tag: 1");
    }
}

TEST_F(AnaPackagesTest, CommandRepliesUseTheRegistryAndInvalidTextIsAbsent)
{
    AnaError error;
    // Without a class for command 12 the reply still succeeds, only with no payload object. After
    // the registration below the same bytes yield one.
    auto unknown = Unpack(12, TextPayload("x"), &error);
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->sBuffer);

    AnaProtocolDataRegister::sharedInstance().registResponseObjectType<SourcePayload>(12);
    auto known = Unpack(12, TextPayload("x"), &error);
    ASSERT_TRUE(known);
    ASSERT_TRUE(std::dynamic_pointer_cast<SourcePayload>(known->sBuffer));

    strategy::SecurityStrategyPackage security;
    // The bytes FF and FE never occur in valid UTF-8. Such a text must come out as absent, without
    // failing the reply or its neighbour field.
    security.encryKey = "\xFF\xFEkey";
    security.encryPublicKey = "fine";
    auto bad = Unpack(kAnaCmdSecurityStrategy, AnaServerEnvelope::SecurityPayload(security), &error);
    ASSERT_TRUE(bad);
    auto model = std::dynamic_pointer_cast<NSSecurityStrategyPackage>(bad->sBuffer);
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->encryKey.has_value());
    EXPECT_EQ(model->encryPublicKey.value_or(""), "fine");
}

TEST_F(AnaPackagesTest, RegistryKeepsFirstConformingClass)
{
    AnaProtocolDataRegister& registry = AnaProtocolDataRegister::sharedInstance();
    registry.registResponseObjectType<Plain>(9);        // does not read itself
    registry.registRequestObjectType<SourcePayload>(4); // does not write itself
    // A class that lacks the needed protocol is turned away and leaves its number free, which is
    // why SourcePayload can still take 9 below.
    EXPECT_FALSE(registry.getResponseObjectType(9));
    EXPECT_FALSE(registry.getRequestObjectType(4));
    registry.registResponseObjectType<SourcePayload>(9);
    registry.registResponseObjectType<OtherSource>(9);
    // The registry returns a factory, and the second pair of parentheses calls it to make a new
    // object.
    auto made = registry.getResponseObjectType(9)();
    EXPECT_TRUE(std::dynamic_pointer_cast<SourcePayload>(made));
    EXPECT_FALSE(std::dynamic_pointer_cast<OtherSource>(made));
    registry.registRequestObjectType<KindPayload<'B'>>(2);
    registry.registRequestObjectType<KindPayload<'A'>>(1);
    // Registered as 2 then 1 but listed in ascending order, the order that also fixes the layout
    // of a mix.
    EXPECT_EQ(registry.getRequestObjectTypeKeys(), (std::vector<int>{1, 2}));
}

TEST_F(AnaPackagesTest, BatchMixCodesKeysInAscendingOrderAndReturnsItsRecords)
{
    AnaProtocolDataRegister& registry = AnaProtocolDataRegister::sharedInstance();
    registry.registRequestObjectType<KindPayload<'B'>>(2);
    registry.registRequestObjectType<KindPayload<'A'>>(1);
    NSMixPackage mix;
    // An empty list creates no entries, not even empty ones for the registered classes.
    mix.addUploadElements({});
    EXPECT_TRUE(mix.mixMap.empty());
    auto a1 = std::make_shared<Record>('A'), b1 = std::make_shared<Record>('B'), a2 = std::make_shared<Record>('A');
    // Kind C has no payload class and is dropped. The others split into key 1 with a1 and a2, and
    // key 2 with b1.
    mix.addUploadElements({b1, a1, std::make_shared<Record>('C'), a2});
    ASSERT_EQ(mix.mixMap.size(), 2u);
    // Records come back by ascending key and, within a key, in the order they were added, so b1
    // moves from first to last.
    EXPECT_EQ(mix.getUploadElements(), (AnaObjectList{a1, a2, b1}));

    analyticsplover::BriskOutputStream os;
    mix.setDataToBuffer(&os);
    // Key 1 holds "AA" (06 02 41 41: 4 bytes), key 2 holds "B" (06 01 42: 3 bytes).
    EXPECT_EQ(HexOf(os.bytes()), "08 00 02 00 01 1D 00 00 04 06 02 41 41 00 02 1D 00 00 03 06 01 42");
}
