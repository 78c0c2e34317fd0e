/*
 * Checks how the server list text becomes entries, which entries are picked for the two platforms,
 * and how deployment settings overwrite hosts and ports. Most tests feed a small list to the
 * parser and compare the picked entries by index; two also load the bundled list. Two things
 * outside the database steer the results: a file in the user's directory, which changes the pick,
 * and the deployment settings, which are shared state. Tests that touch either one put it back
 * afterwards.
 */
#include "DeploySettings.h"
#include "ServerListDB.h"
#include "v3oFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

using Lumora::ServerConfigData;
using Lumora::ServerListDB;

namespace {

// Two headers, two group-0 lines, one group-1 line, four production lines.
const char* const kList = "name,group,a,b,uphost,upport,host,port\n"
                          "text,int,,,text,int,text,int\n"
                          "dev0,0,,,u0,1,g0,100\n"
                          "dev1,0,,,u1,2,g1,101\n"
                          "test,1,,,u2,3,g2,102\n"
                          "chat,7,,,u3,4,g3,103\n"
                          "mivo,7,,,u4,5,g4,104\r\n"
                          "chat2,2,,,u5,6,g5,105\n"
                          "mivo2,9,,,u6,7,g6,106\n";

// The buffer starts zeroed, so it reads as an empty string if no directory is written into it.
std::string OverridePath()
{
    char home[512] = {};
    v3oGetUserDirectory(nullptr, home, sizeof(home));
    return std::string(home) + "/Documents/star.star";
}

class ServerListTest : public ::testing::Test
{
protected:
    // Runs after each test, including those that made no file; a failed removal is ignored. A
    // leftover file would change the platform pick in the next test.
    void TearDown() override { std::remove(OverridePath().c_str()); }

    // The file is left empty because its presence is enough to switch the pick. A failed assertion
    // in this helper ends the helper, not the calling test.
    void CreateOverride()
    {
        std::string path = OverridePath();
        // Cuts the path at its last slash, so the folders are created and not a folder with the
        // file's name.
        v3oCreateDirectories(path.substr(0, path.rfind('/')).c_str());
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        std::fclose(file);
    }

    // Turns an entry pointer into its position in the list, with size_t(-1) for null. The pointer
    // must come from the list as it is now, so look it up again after each parse.
    size_t IndexOf(const ServerConfigData* entry) const
    {
        return entry == nullptr ? size_t(-1) : size_t(entry - db.GetServers().data());
    }

    ServerListDB db;
};

} // namespace

TEST_F(ServerListTest, ReadsColumnsAndCountsGroups)
{
    db.ParseServerList(kList);
    ASSERT_EQ(7u, db.GetServers().size());
    EXPECT_EQ(2, db.GetGroupCount(0));
    EXPECT_EQ(1, db.GetGroupCount(1));
    // No line has group 5: the four lines with groups 7, 7, 2 and 9 are counted together under it,
    // apart from groups 0 and 1.
    EXPECT_EQ(4, db.GetGroupCount(5));
    const ServerConfigData& mivo = db.GetServers()[4];
    EXPECT_EQ("mivo", mivo.name);
    EXPECT_EQ(7, mivo.platformGroup);
    EXPECT_EQ("u4", mivo.updateHost);
    EXPECT_EQ(5, mivo.updatePort);
    EXPECT_EQ("g4", mivo.gameHost);
    // This line of the list ends in \r\n, so the port also shows that the carriage return does not
    // spoil the last column.
    EXPECT_EQ(104, mivo.gamePort);
}

TEST_F(ServerListTest, PlatformServersWithoutOverrideFile)
{
    db.ParseServerList(kList);
    // The production lines sit at indexes 3 to 6; without the file the first two are picked, and
    // with it the last two, 5 and 6.
    EXPECT_EQ(3u, IndexOf(db.GetTesselServerData()));
    EXPECT_EQ(4u, IndexOf(db.GetMivoServerData()));
}

TEST_F(ServerListTest, PlatformServersWithOverrideFile)
{
    CreateOverride();
    db.ParseServerList(kList);
    EXPECT_EQ(5u, IndexOf(db.GetTesselServerData()));
    EXPECT_EQ(6u, IndexOf(db.GetMivoServerData()));
}

TEST_F(ServerListTest, ShortOrDamagedLists)
{
    // One database parses all the cases in turn, so the entry counts also show that a parse
    // replaces the old list. In the last case the line "a,x" still makes an entry but is not
    // picked as production, which leaves index 1 for the first platform.
    struct Case
    {
        const char* name;
        const char* text;
        size_t entries;
        size_t tessel; // index, or -1 for none
        size_t mivo;
    } cases[] = {
        {"one production entry", "h\nh\nchat,5,,,u,1,g,2\n", 1, 0, size_t(-1)},
        {"headers only", "h\nh\n", 0, size_t(-1), size_t(-1)},
        {"empty", "", 0, size_t(-1), size_t(-1)},
        {"ends at the first empty line", "h\nh\na,3,,,u,1,g,2\n\nb,3,,,u,1,g,2\n", 1, 0, size_t(-1)},
        {"short line and bad numbers", "h\nh\na,x\nb,4,,,u,99999999999,g\n", 2, 1, size_t(-1)},
    };
    for (const Case& c : cases) {
        db.ParseServerList(c.text);
        EXPECT_EQ(c.entries, db.GetServers().size()) << c.name;
        EXPECT_EQ(c.tessel, IndexOf(db.GetTesselServerData())) << c.name;
        EXPECT_EQ(c.mivo, IndexOf(db.GetMivoServerData())) << c.name;
    }
    db.ParseServerList("h\nh\nb,4,,,u,99999999999,g\n");
    EXPECT_EQ(0, db.GetServers()[0].updatePort) << "out of range reads as 0";
    EXPECT_EQ(0, db.GetServers()[0].gamePort) << "missing column reads as 0";
}

TEST_F(ServerListTest, BundleListNamesBothPlatformsOnLoopback)
{
    ASSERT_TRUE(db.LoadServerList());
    const ServerConfigData* tessel = db.GetTesselServerData();
    const ServerConfigData* mivo = db.GetMivoServerData();
    ASSERT_NE(nullptr, tessel);
    ASSERT_NE(nullptr, mivo);
    EXPECT_EQ("127.0.0.1", tessel->gameHost);
    EXPECT_EQ("127.0.0.1", mivo->gameHost);
    // Loading the list selects no server by itself.
    EXPECT_EQ(nullptr, db.GetSelectServerData());
}

TEST_F(ServerListTest, DeploymentServersReplaceEveryHostAndPortOfTheirKind)
{
    // The game server's and the update server's settings, each over its own
    // pair of fields; the other pair stays as the list has it.
    struct Kind
    {
        const char* key;
        // Member pointers let the same loop check both kinds, each with its own fields and its own
        // apply method.
        std::string ServerConfigData::*host;
        int32_t ServerConfigData::*port;
        std::string ServerConfigData::*otherHost;
        void (ServerListDB::*apply)();
    };
    const Kind kinds[] = {
        {"gameServer", &ServerConfigData::gameHost, &ServerConfigData::gamePort, &ServerConfigData::updateHost,
         &ServerListDB::ApplyGameServerSettings},
        {"updateServer", &ServerConfigData::updateHost, &ServerConfigData::updatePort, &ServerConfigData::gameHost,
         &ServerListDB::ApplyUpdateServerSettings},
    };
    struct Case
    {
        // A replacement needs both a non-empty host and a port from 1 to 65535; if either fails,
        // the listed host and port both stay.
        const char* name;
        const char* host;
        long long port;
        bool replaced;
    } cases[] = {
        {"host and port", "10.1.2.3", 9000, true},
        {"no host", "", 9000, false},
        {"port 0", "10.1.2.3", 0, false},
        {"port past 65535", "10.1.2.3", 65536, false},
    };
    for (const Kind& kind : kinds) {
        const std::string key = kind.key;
        // The settings outlive this test, so the old values are kept as raw JSON and written back
        // once the kind is done.
        const nlohmann::json savedHost = DeploySettings::GetJson(key + ".host");
        const nlohmann::json savedPort = DeploySettings::GetJson(key + ".port");
        for (const Case& c : cases) {
            DeploySettings::Set(key + ".host", c.host);
            DeploySettings::Set(key + ".port", c.port);
            // Both pairs hold the same texts and numbers in the list.
            db.ParseServerList("h\nh\na,0,,,h1,21,h1,21\nb,3,,,h2,22,h2,22\n");
            (db.*kind.apply)();
            ASSERT_EQ(2u, db.GetServers().size()) << c.name;
            for (const ServerConfigData& server : db.GetServers()) {
                const std::string listed = server.name == "a" ? "h1" : "h2";
                EXPECT_EQ(c.replaced ? std::string(c.host) : listed, server.*kind.host) << key << ": " << c.name;
                // Reads as replaced ? c.port : (name is "a" ? 21 : 22), so an untouched entry must
                // keep its own listed port.
                EXPECT_EQ(c.replaced ? c.port : server.name == "a" ? 21 : 22, server.*kind.port) << key << ": " << c.name;
                EXPECT_EQ(listed, server.*kind.otherHost) << key << ": " << c.name << ": the other host stays";
            }
        }
        DeploySettings::Set(key + ".host", "127.0.0.1");
        DeploySettings::Set(key + ".port", 17001);
        // No apply method is called here: loading the bundled list has to bring in the settings on
        // its own.
        ASSERT_TRUE(db.LoadServerList());
        ASSERT_FALSE(db.GetServers().empty());
        for (const ServerConfigData& server : db.GetServers())
            EXPECT_EQ(17001, server.*kind.port) << key << ": the bundle's list, loaded";
        DeploySettings::Set(key + ".host", savedHost);
        DeploySettings::Set(key + ".port", savedPort);
    }
}
