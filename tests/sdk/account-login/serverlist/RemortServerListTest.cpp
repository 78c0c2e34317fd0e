/*
 * Checks which login server is offered first, which follow on retry, and what is learnt and kept
 * on disk. A set is walked by index: entries 0 and 1 hold learnt servers, 2 and 3 the two built-in
 * names, 4 the default, and empty entries are skipped. RemortServerList picks the Wi-Fi or mobile
 * set from the network state on each call, unless a fixed server is set. Learning through setNowIp
 * writes the set to its own file, and a new object reads it back. Settings, network type, name
 * order and files are process-wide, so the fixture puts them in a known state around each test.
 */
#include "DeploySettings.h"
#include "FenwickConfFolder.h"
#include "FenwickKeyValueFile.h"
#include "LinuxPaths.h"
#include "NetworkState.h"
#include "RemortServerList.h"
#include "TryServerSet.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Server
{
    std::string host;
    uint16_t port;
    uint16_t timeout;
    // All three fields count, so the timeout also shows which kind of entry answered: built-in
    // names carry 10, learnt and default servers 5.
    bool operator==(const Server& o) const { return host == o.host && port == o.port && timeout == o.timeout; }
};

// gtest finds this through argument-dependent lookup, so it must stay in the namespace of Server.
// Without it a failed comparison would print raw bytes instead of host:port/timeout.
std::ostream& operator<<(std::ostream& out, const Server& s)
{
    return out << s.host << ":" << s.port << "/" << s.timeout;
}

const Server kNameA{"login-a.test", 443, 10};
const Server kNameB{"login-b.test", 443, 10};
const Server kDefault{"127.0.0.1", 443, 5};

// Must give the same path that TryServerSet uses for a set of this name, or the clean-up and the
// file checks would look at the wrong file.
std::string SetFile(const char* name)
{
    return FenwickConfFolder::DataSafeFilePathWithName(name);
}

class ServerLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Files left by an earlier run would load as learnt servers and come before the built-in
        // names.
        unlink(SetFile("ServerSetFor3G").c_str());
        unlink(SetFile("ServerSetForWifi").c_str());
        DeploySettings::Set("accountLogin.builtinHostA", kNameA.host);
        DeploySettings::Set("accountLogin.builtinHostB", kNameB.host);
        DeploySettings::Set("accountLogin.builtinHostPort", 443);
        DeploySettings::Set("accountLogin.defaultServerIp", kDefault.host);
        DeploySettings::Set("accountLogin.defaultServerPort", 443);
        // Differs from the address that the fixed server test passes in, so that test can tell the
        // argument from the setting.
        DeploySettings::Set("accountLogin.fixedServerIp", "127.0.0.2");
        DeploySettings::Set("accountLogin.fixedServerPort", 443);
        // Pins the order of the built-in names to A, then B, which the expected walks rely on.
        TryServerSet::SetHostOrderSourceForTest([] { return 1; });
        RemortServerList::SetOsVersionForTest(std::nullopt);
        NetworkState::ForceType(NetworkState::kWifi);
    }

    void TearDown() override
    {
        // The order source, the forced network and the settings outlive the fixture object, so
        // they are undone here for tests that do not use it.
        TryServerSet::SetHostOrderSourceForTest(nullptr);
        RemortServerList::SetOsVersionForTest(std::nullopt);
        NetworkState::Reset();
        DeploySettings::Clear();
        unlink(SetFile("ServerSetFor3G").c_str());
        unlink(SetFile("ServerSetForWifi").c_str());
    }

    // The first choice, then every retry until the list answers NO.
    static std::vector<Server> Walk(RemortServerList& list)
    {
        std::vector<Server> servers;
        Server s;
        bool ok = list.getRemortHost(s.host, s.port, s.timeout);
        // The bound stops the walk at ten servers. A fixed server answers every retry, so without
        // it such a list would loop forever.
        for (int tries = 0; ok && tries < 10; ++tries) {
            servers.push_back(s);
            ok = list.getNextRemortHost(s.host, s.port, s.timeout);
        }
        return servers;
    }

    static Server Choose(RemortServerList& list, bool retry)
    {
        // Starts empty on each call, so no value from an earlier choice can pass for a new answer.
        // A refusal comes back as host NO with port 0, which equals none of the expected servers.
        Server s{"", 0, 0};
        bool ok =
            retry ? list.getNextRemortHost(s.host, s.port, s.timeout) : list.getRemortHost(s.host, s.port, s.timeout);
        return ok ? s : Server{"NO", 0, 0};
    }
};

} // namespace

TEST_F(ServerLists, FreshWifiSetWalksBuiltinNamesThenDefault)
{
    struct Case
    {
        int order;
        // Expected at entries 2 and 3. A fresh set has nothing in entries 0 and 1, so these two
        // are walked first.
        Server second;
        Server third;
    };
    // Orders 1 and 7 put A first and 0 puts B first, so the source may return numbers other than 0
    // and 1.
    for (Case c : {Case{1, kNameA, kNameB}, Case{0, kNameB, kNameA}, Case{7, kNameA, kNameB}}) {
        SCOPED_TRACE(c.order);
        TryServerSet::SetHostOrderSourceForTest([order = c.order] { return order; });
        RemortServerList list;
        EXPECT_EQ(Walk(list), (std::vector<Server>{c.second, c.third, kDefault}));
        EXPECT_EQ(list.networkType(), RemortServerList::kHostTypeWifi);
        std::string host;
        uint16_t port = 0, timeout = 0;
        // Walk has already met one refusal; asking again must not wrap round to the start.
        EXPECT_FALSE(list.getNextRemortHost(host, port, timeout));
    }
}

TEST_F(ServerLists, LearntServersComeFirstAlsoAfterRestart)
{
    const Server answered{"10.0.0.1", 8000, 5}, named{"10.0.0.2", 8001, 5};
    {
        // The inner block destroys this list before the restarted one is built, so the second walk
        // can only get its learnt servers from the file.
        RemortServerList list;
        Choose(list, false);
        ASSERT_TRUE(list.setNowIp(answered.host, answered.port, named.host, named.port));
        // The server named in the reply goes to entry 0 and the one that answered to entry 1. The
        // choice above had already reached entry 2, yet after learning the walk begins again at
        // entry 0.
        EXPECT_EQ(Walk(list), (std::vector<Server>{named, answered, kNameA, kNameB, kDefault}));
    }
    struct stat info;
    ASSERT_EQ(stat(SetFile("ServerSetForWifi").c_str(), &info), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Only the set of the network in use is written.
    EXPECT_NE(access(SetFile("ServerSetFor3G").c_str(), F_OK), 0);

    RemortServerList restarted;
    EXPECT_EQ(Walk(restarted), (std::vector<Server>{named, answered, kNameA, kNameB, kDefault}));
}

TEST_F(ServerLists, SecondLearningMovesEntryOneToDefaultAndSelfNamingEmptiesIt)
{
    const Server s{"10.0.0.1", 8000, 5}, n{"10.0.0.2", 8001, 5};
    RemortServerList list;
    Choose(list, false);
    // Leaves n in entry 0 and s in entry 1. The next call moves s from entry 1 to entry 4, drops
    // n, and puts s in entry 0. Entry 1 stays empty, since otherwise the same server would be
    // tried twice in a row.
    ASSERT_TRUE(list.setNowIp(s.host, s.port, n.host, n.port));
    // The reply names the answering server itself.
    ASSERT_TRUE(list.setNowIp(s.host, s.port, s.host, s.port));
    const TryServerSet& wifi = list.serverSetForWifi();
    EXPECT_EQ(wifi.host(0).acHostName, s.host);
    EXPECT_EQ(wifi.host(1).acHostName, "");
    EXPECT_EQ(wifi.host(1).wPort, 0);
    EXPECT_EQ(wifi.host(4).acHostName, s.host);
    EXPECT_EQ(wifi.host(4).wPort, s.port);
    EXPECT_EQ(wifi.host(4).wTimeout, 5);

    FenwickKeyValueFile::Dict file;
    ASSERT_TRUE(FenwickKeyValueFile::Load(SetFile("ServerSetForWifi"), file));
    // An empty entry leaves no keys in the file. count is used because operator[] would insert the
    // missing key.
    EXPECT_EQ(file.count("IP2"), 0u);
    EXPECT_EQ(file.count("PORT2"), 0u);
    EXPECT_EQ(file["IP1"], s.host);
    EXPECT_EQ(file["PORT1"], "8000");
    EXPECT_EQ(file["DEFAULT_IP"], s.host);
    EXPECT_EQ(file["DEFAULT_PORT"], "8000");
    // The learnt default has replaced the configured one, so s ends the walk as well as starting
    // it.
    EXPECT_EQ(Walk(list), (std::vector<Server>{s, kNameA, kNameB, s}));
}

TEST_F(ServerLists, FixedServerAnswersEveryChoiceAndRetry)
{
    RemortServerList list;
    ASSERT_TRUE(list.setHostType(RemortServerList::kHostTypeFixed, "127.0.0.9", 9000));
    const Server fixed{"127.0.0.9", 9000, 5};
    EXPECT_EQ(Choose(list, false), fixed);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Choose(list, true), fixed);
    // A fixed server takes precedence over the network type, so a change of network does not bring
    // a set back.
    NetworkState::ForceType(NetworkState::kMobile);
    EXPECT_EQ(Choose(list, true), fixed);

    // 31 characters is the longest host accepted: 32 and the empty host are refused, 31 is taken.
    EXPECT_FALSE(list.setHostType(RemortServerList::kHostTypeFixed, std::string(32, 'h'), 1));
    EXPECT_FALSE(list.setHostType(RemortServerList::kHostTypeFixed, "", 1));
    EXPECT_TRUE(list.setHostType(RemortServerList::kHostTypeFixed, std::string(31, 'h'), 1));
    EXPECT_EQ(Choose(list, false), (Server{std::string(31, 'h'), 1, 5}));

    // Lifts the fixed server, and the choice follows the network again, which was forced to mobile
    // above.
    EXPECT_TRUE(list.setHostType(RemortServerList::kHostTypeNone));
    EXPECT_EQ(Choose(list, false), kNameA);
    EXPECT_EQ(list.networkType(), RemortServerList::kHostTypeMobile);
}

TEST_F(ServerLists, OldSystemUsesMobileSetOnly)
{
    // The fixture forces Wi-Fi, so the mobile type seen below comes from the system version alone.
    RemortServerList::SetOsVersionForTest(3.2f);
    RemortServerList list;
    EXPECT_EQ(Choose(list, false), kNameA);
    EXPECT_EQ(list.networkType(), RemortServerList::kHostTypeMobile);
    // The reply names no other server, so the answering one itself takes entry 0 and entry 1 stays
    // empty. The retry below therefore goes straight from entry 0 to kNameA.
    ASSERT_TRUE(list.setNowIp("10.0.0.1", 80, "", 0));
    EXPECT_EQ(access(SetFile("ServerSetForWifi").c_str(), F_OK), -1);
    EXPECT_EQ(access(SetFile("ServerSetFor3G").c_str(), F_OK), 0);
    EXPECT_EQ(Choose(list, false), (Server{"10.0.0.1", 80, 5}));
    EXPECT_EQ(Choose(list, true), kNameA);
    EXPECT_EQ(list.networkType(), RemortServerList::kHostTypeMobile);
}

TEST_F(ServerLists, NetworkChangeBetweenTriesTakesTheOtherSetsCurrentServer)
{
    RemortServerList list;
    // This sets a starting type and does not pin it: the list still moves to the Wi-Fi set once
    // the network changes.
    ASSERT_TRUE(list.setHostType(RemortServerList::kHostTypeMobile));
    NetworkState::ForceType(NetworkState::kMobile);
    EXPECT_EQ(Choose(list, false), kNameA);
    EXPECT_EQ(Choose(list, true), kNameB);

    NetworkState::ForceType(NetworkState::kWifi);
    EXPECT_EQ(Choose(list, true), kNameA); // the Wi-Fi set's current server, not its next
    EXPECT_EQ(list.networkType(), RemortServerList::kHostTypeWifi);
    EXPECT_EQ(Choose(list, true), kNameB);

    // Having no network counts as mobile here.
    NetworkState::ForceType(NetworkState::kNone);
    EXPECT_EQ(Choose(list, true), kNameB); // the mobile set stayed on its second entry
    EXPECT_EQ(list.networkType(), RemortServerList::kHostTypeMobile);

    // Puts the sets back to their start; without it the mobile set would still be on kNameB.
    list.resetTryOrder();
    EXPECT_EQ(Choose(list, false), kNameA);
}

TEST_F(ServerLists, SetAtLastEntryAnswersNoAndKeepsIndex)
{
    TryServerSet set("ServerSetForWifi");
    std::string host;
    uint16_t port = 0, timeout = 0;
    ASSERT_TRUE(set.getRemortHost(host, port, timeout));
    // Entries 0 and 1 are empty, so the first choice lands on 2. The two retries then go through 3
    // to 4.
    EXPECT_EQ(set.nextHostIndex(), 2);
    ASSERT_TRUE(set.getNextRemortHost(host, port, timeout));
    ASSERT_TRUE(set.getNextRemortHost(host, port, timeout));
    EXPECT_EQ(set.nextHostIndex(), 4);
    EXPECT_FALSE(set.getNextRemortHost(host, port, timeout));
    EXPECT_EQ(set.nextHostIndex(), 4);

    // Without a default server the walk ends after the built-in names, and a
    // retry that finds nothing leaves the index where it was.
    DeploySettings::Set("accountLogin.defaultServerIp", "");
    TryServerSet bare("ServerSetFor3G");
    ASSERT_TRUE(bare.getRemortHost(host, port, timeout));
    ASSERT_TRUE(bare.getNextRemortHost(host, port, timeout));
    EXPECT_EQ(bare.nextHostIndex(), 3);
    EXPECT_FALSE(bare.getNextRemortHost(host, port, timeout));
    EXPECT_EQ(bare.nextHostIndex(), 3);
}

// Servers come from the wire and from a file: only plain host names or IPv4
// addresses of 1 to 31 characters with a port are learnt.
TEST_F(ServerLists, BadServersAreNotLearnt)
{
    TryServerSet set("ServerSetForWifi");
    for (const std::string& bad :
         {std::string(""), std::string(32, 'a'), std::string("host/../x"), std::string("a b"), std::string("h\nIP2")}) {
        SCOPED_TRACE(bad);
        // A bad answering server rejects the whole call, even though the named server is good, and
        // no file is written.
        EXPECT_FALSE(set.setNowIp(bad, 443, "10.0.0.2", 80));
    }
    EXPECT_FALSE(set.setNowIp("10.0.0.1", 0, "10.0.0.2", 80));
    EXPECT_EQ(access(SetFile("ServerSetForWifi").c_str(), F_OK), -1);

    struct Next
    {
        std::string host;
        uint16_t port;
    };
    for (const Next& next : {Next{"", 80}, Next{"10.0.0.2", 0}, Next{std::string(32, '1'), 80}, Next{"x;y", 80}}) {
        SCOPED_TRACE(next.host);
        TryServerSet fresh("ServerSetFor3G");
        // A bad named server does not reject the call: the answering server is still learnt, but
        // in entry 0.
        ASSERT_TRUE(fresh.setNowIp("10.0.0.1", 443, next.host, next.port));
        EXPECT_EQ(fresh.host(0).acHostName, "10.0.0.1");
        EXPECT_EQ(fresh.host(1).acHostName, "");
        // Otherwise the next round's set would load what this one learnt.
        unlink(SetFile("ServerSetFor3G").c_str());
    }
}

TEST_F(ServerLists, BadFilePairsAreIgnored)
{
    // Each pair fails for its own reason: a host with slashes, a port above 65535 that would wrap
    // to 4464 in 16 bits, and a default address without a port.
    FenwickKeyValueFile::Dict file = {
        {"IP1", "../../etc"}, {"PORT1", "443"}, {"IP2", "10.0.0.2"}, {"PORT2", "70000"}, {"DEFAULT_IP", "10.9.9.9"},
    };
    ASSERT_TRUE(FenwickKeyValueFile::Save(SetFile("ServerSetForWifi"), file));
    TryServerSet set("ServerSetForWifi");
    EXPECT_EQ(set.host(0).acHostName, "");
    EXPECT_EQ(set.host(1).acHostName, "");
    EXPECT_EQ(set.host(4).acHostName, kDefault.host);

    // Pairs are judged one by one. The good first pair loads although the second has letters after
    // its port digits and the default has port 0.
    file = {{"IP1", "10.0.0.1"}, {"PORT1", "8080"},          {"IP2", "10.0.0.2"},
            {"PORT2", "12ab"},   {"DEFAULT_IP", "10.9.9.9"}, {"DEFAULT_PORT", "0"}};
    ASSERT_TRUE(FenwickKeyValueFile::Save(SetFile("ServerSetForWifi"), file));
    TryServerSet partly("ServerSetForWifi");
    EXPECT_EQ(partly.host(0).acHostName, "10.0.0.1");
    EXPECT_EQ(partly.host(0).wPort, 8080);
    EXPECT_EQ(partly.host(0).wTimeout, 5);
    EXPECT_EQ(partly.host(1).acHostName, "");
    EXPECT_EQ(partly.host(4).acHostName, kDefault.host);

    // Cuts the file to three bytes. A damaged file must cost only the learnt servers, with the
    // built-in names still in place.
    ASSERT_EQ(truncate(SetFile("ServerSetForWifi").c_str(), 3), 0);
    TryServerSet damaged("ServerSetForWifi");
    EXPECT_EQ(damaged.host(0).acHostName, "");
    EXPECT_EQ(damaged.host(2).acHostName, kNameA.host);
}

// The shipped settings must give a usable list and a fallback key of the
// record's key size.
TEST(AccountLoginSettings, BundleSectionIsComplete)
{
    // Loads the real bundle file without the fixture, whose own values would otherwise hide a
    // missing key.
    ASSERT_TRUE(DeploySettings::LoadFile(LinuxPaths::Join(LinuxPaths::BundleDir(), "Settings/deploy.json")));
    for (const char* key : {"accountLogin.builtinHostA", "accountLogin.builtinHostB", "accountLogin.defaultServerIp",
                            "accountLogin.fixedServerIp"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(TryServerSet::IsValidHost(DeploySettings::GetString(key)));
    }
    for (const char* key :
         {"accountLogin.builtinHostPort", "accountLogin.defaultServerPort", "accountLogin.fixedServerPort"})
        EXPECT_EQ(DeploySettings::GetInt(key), 443) << key;
    EXPECT_EQ(DeploySettings::GetString("accountLogin.pwdSigFallbackKey").size(), 16u);
    DeploySettings::Clear();
}
