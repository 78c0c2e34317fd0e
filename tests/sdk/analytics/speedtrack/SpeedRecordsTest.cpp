/*
 * Checks how speed-test targets and results are written to bytes and read back. Tests encode a
 * record or its wire struct, decode the bytes into a fresh object and compare the fields. Targets
 * are also decoded through the response classes, which look up the class for a key in a shared
 * register, so the types have to be registered before a response is built. The last test covers
 * the package that gathers results for sending.
 */
#include "AnaPackageKeys.h"
#include "AnaProtocolDataRegister.h"
#include "AnalyticsSpeedModule.h"
#include "NSDomainMonitor.h"
#include "NSMixPackage.h"
#include "NSResponsePackage.h"
#include "NSEventRecord.h"
#include "NSIPMonitor.h"
#include "NSSpeedMonitorPackage.h"
#include "NSSpeedMonitorSource.h"

#include <gtest/gtest.h>

namespace {

// Decodes into a new object, so whatever the caller sees came through the bytes. EXPECT is used
// because a fatal ASSERT can't stand in a function that returns a value; a failed encode goes on
// with an empty buffer instead of reading an empty optional.
std::shared_ptr<NSSpeedMonitorSource> RoundTrip(const NSSpeedMonitorSource& source)
{
    std::optional<std::vector<char>> bytes = source.encodeData();
    EXPECT_TRUE(bytes);
    auto back = std::make_shared<NSSpeedMonitorSource>();
    EXPECT_TRUE(back->setEncodeData(bytes.value_or(std::vector<char>())));
    return back;
}

TEST(SpeedTargets, UrlTargetsTravelByProtocolType)
{
    NSSpeedMonitorSource source;
    source.ipList = {NSIPSource{"1.2.3.4", 80, 1, 0}, NSIPSource{"", 81, 1, 0}};
    // Protocol types 0 and 1 survive the trip and type 2 is dropped, so three targets go in and
    // two come back.
    source.domainList = {{"http://a/x", 0}, {"http://b/y", 1}, {"http://c/z", 2}};
    auto back = RoundTrip(source);
    ASSERT_EQ(2u, back->ipList.size());
    EXPECT_EQ("1.2.3.4", back->ipList[0].ip);
    EXPECT_EQ(1, back->ipList[0].protocolType);
    // A target without an address is written with the struct's defaults.
    EXPECT_EQ("", back->ipList[1].ip);
    EXPECT_EQ(0, back->ipList[1].port);
    ASSERT_EQ(2u, back->domainList.size());
    EXPECT_EQ("http://a/x", back->domainList[0].url);
    EXPECT_EQ(0, back->domainList[0].protocolType);
    EXPECT_EQ("http://b/y", back->domainList[1].url);
    EXPECT_EQ(1, back->domainList[1].protocolType);
    EXPECT_EQ(kAnaPersistTypeSpeedMonitorSource, back->type);
}

TEST(SpeedTargets, NonUtf8UrlIsSkippedAndMissingUrlsReadAsEmpty)
{
    // The wire struct is filled directly, to put bytes into the message without going through the
    // record's own encoder.
    strategy::SpeedMonitorSource wire;
    wire.ipList.push_back(strategy::IpSource());
    wire.ipList.back().ip = "5.6.7.8";
    // In UTF-8, C3 opens a two-byte sequence and 28 can't continue it, so the second URL is
    // invalid. It is left out while its valid neighbour is kept.
    wire.domainList = {"http://ok/a", std::string("http://\xC3\x28/b")};
    analyticsplover::BriskOutputStream os;
    wire.writeTo(os);
    NSSpeedMonitorSource read;
    ASSERT_TRUE(read.setEncodeData(os.bytes()));
    ASSERT_EQ(1u, read.domainList.size());
    EXPECT_EQ("http://ok/a", read.domainList[0].url);
    EXPECT_EQ(1u, read.ipList.size());

    NSSpeedMonitorSource onlyIps;
    onlyIps.ipList = {NSIPSource{"9.9.9.9", 1, 0, 0}};
    EXPECT_TRUE(RoundTrip(onlyIps)->domainList.empty());
}

TEST(SpeedTargets, TruncatedBytesThrowTheCodecError)
{
    NSSpeedMonitorSource source;
    source.ipList = {NSIPSource{"1.2.3.4", 80, 1, 0}};
    std::vector<char> bytes = *source.encodeData();
    bytes.resize(bytes.size() / 2);
    NSSpeedMonitorSource read;
    // Cut-off input makes setEncodeData throw rather than return false, so callers that read
    // stored or received bytes have to expect both.
    EXPECT_ANY_THROW(read.setEncodeData(bytes));
}

TEST(SpeedTargets, ServerResponsesDecodeThroughTheRegisteredClass)
{
    // The register is shared by the whole process. It is emptied first so that the lookups below
    // depend on registerTypes() alone, and emptied again at the end so that later tests don't
    // inherit the types.
    AnaProtocolDataRegister::sharedInstance().reset();
    AnalyticsSpeedModule::registerTypes();
    NSSpeedMonitorSource sent;
    sent.ipList = {NSIPSource{"1.2.3.4", 80, 1, 0}};
    sent.domainList = {{"http://a/x", 0}};
    common::ResponsePackage body;
    body.cmd = kAnaKeySpeedMonitorSource;
    body.sBuffer = *sent.encodeData();
    auto response = NSResponsePackage::initWithQuilletModel(&body);
    // The body carries raw bytes; the response turns them into an object of the class registered
    // for its command.
    auto targets = std::dynamic_pointer_cast<NSSpeedMonitorSource>(response->sBuffer);
    ASSERT_TRUE(targets);
    ASSERT_EQ(1u, targets->ipList.size());
    EXPECT_EQ(80, targets->ipList[0].port);
    ASSERT_EQ(1u, targets->domainList.size());

    // A mixed package holds several such bodies by key, and each entry is decoded by the same
    // lookup.
    NSMixPackage::QuilletModel mix{{kAnaKeySpeedMonitorSource, *sent.encodeData()}};
    auto decoded = NSMixPackage::initWithMXQuilletModel(&mix);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(std::dynamic_pointer_cast<NSSpeedMonitorSource>(decoded->mixMap[kAnaKeySpeedMonitorSource]));
    AnaProtocolDataRegister::sharedInstance().reset();
}

TEST(SpeedResults, UntestedResultsKeepMinusOneAndTimeFollowsTestTime)
{
    NSIPMonitor ip;
    NSIPMonitor ipBack;
    ASSERT_TRUE(ipBack.setEncodeData(*ip.encodeData()));
    // The value -1 marks a step that was not measured, which keeps it apart from a real result of
    // 0, and it has to survive encoding.
    EXPECT_EQ(-1, ipBack.resultCode);
    for (int64_t value :
         {ipBack.connectTime, ipBack.testTime, ipBack.reqSendTime, ipBack.rspWaitTime, ipBack.rspReadTime, ipBack.time})
        EXPECT_EQ(-1, value);
    EXPECT_EQ("", ipBack.apn);

    NSDomainMonitor domain;
    domain.destDomain = "http://h/p";
    domain.testTime = 1700000000000;
    domain.dnsTime = 3;
    NSDomainMonitor domainBack;
    ASSERT_TRUE(domainBack.setEncodeData(*domain.encodeData()));
    EXPECT_EQ("http://h/p", domainBack.destDomain);
    EXPECT_EQ(3, domainBack.dnsTime);
    EXPECT_EQ(-1, domainBack.tcpTime);
    // The decoded time was never set directly: it is taken from testTime, here 1700000000000
    // milliseconds.
    EXPECT_EQ(1700000000000, domainBack.time);
}

TEST(SpeedPackage, WritesBothListsAndTakesOnlyResultsInOrder)
{
    NSSpeedMonitorPackage empty;
    analyticsplover::BriskOutputStream os;
    empty.setDataToBuffer(&os);
    // Each list starts with one element, so finding it empty after the read proves that an empty
    // list was written and replaced it.
    std::vector<speedmonitor::IpMonitor> ips{speedmonitor::IpMonitor()};
    std::vector<speedmonitor::DomainMonitor> domains{speedmonitor::DomainMonitor()};
    {
        const std::vector<char> bytes = os.bytes();
        analyticsplover::BriskInputStream is(bytes.data(), bytes.size());
        is.read(ips, 0, true);
        is.read(domains, 1, true);
    }
    EXPECT_TRUE(ips.empty());
    EXPECT_TRUE(domains.empty());

    auto first = std::make_shared<NSIPMonitor>();
    first->destIp = "1.1.1.1";
    auto second = std::make_shared<NSIPMonitor>();
    second->destIp = "2.2.2.2";
    auto domain = std::make_shared<NSDomainMonitor>();
    NSSpeedMonitorPackage package;
    package.addPkgElements({first, std::make_shared<NSEventRecord>(), domain, second});
    // The event record is not a speed result and is dropped. IP results come before domain
    // results, each kind in the order added, so second moves ahead of domain.
    EXPECT_EQ((AnaObjectList{first, second, domain}), package.getPkgElements());
    package.addPkgElements({});
    // Adding an empty list keeps the three elements already there; elements accumulate over calls.
    EXPECT_EQ(3u, package.getPkgElements().size());

    analyticsplover::BriskOutputStream full;
    package.setDataToBuffer(&full);
    std::vector<char> bytes = full.bytes();
    // The stream reads from a named vector, which has to stay alive and unchanged until both lists
    // are read.
    analyticsplover::BriskInputStream is(bytes.data(), bytes.size());
    is.read(ips, 0, true);
    is.read(domains, 1, true);
    ASSERT_EQ(2u, ips.size());
    EXPECT_EQ("1.1.1.1", ips[0].destIp);
    EXPECT_EQ("2.2.2.2", ips[1].destIp);
    EXPECT_EQ(1u, domains.size());
}

} // namespace
