/*
 * Exercises DeploySettings, a store of JSON values shared by the whole process and read by dotted
 * path, where "a.b" is the member b of the object a. Because the store outlives a case, the cases
 * clear it before they fill it. The first ones load small files written to a temporary folder and
 * look at the values, or at LoadError when a file is refused. The last two load the bundle's own
 * Settings/deploy.json, so they can fail from a change to that file with no change to the code.
 */
#include "DeploySettings.h"
#include "LinuxPaths.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <regex>

TEST(DeploySettings, BundleFileLoads)
{
    DeploySettings::Clear();
    TempDir dir;
    dir.WriteFile("deploy.json", R"({"a": {"b": "text", "n": 443}})");
    ASSERT_TRUE(DeploySettings::LoadFile(dir.File("deploy.json")));
    EXPECT_EQ(DeploySettings::GetString("a.b"), "text");
    EXPECT_EQ(DeploySettings::GetInt("a.n"), 443);
    // A number is not turned into text: GetString finds 443 at this path and gives the fallback.
    EXPECT_EQ(DeploySettings::GetString("a.n", "none"), "none");
    EXPECT_FALSE(DeploySettings::Has("a.c"));
    // The object a.c does not exist yet, so Set has to make it on the way to d, leaving its
    // neighbour a.n as it was.
    DeploySettings::Set("a.c.d", "set");
    EXPECT_EQ(DeploySettings::GetString("a.c.d"), "set");
    EXPECT_EQ(DeploySettings::GetJson("a.n"), nlohmann::json(443));
    // nlohmann reads a list of pairs that start with a string as an object, so the expected value
    // is {"d": "set"} and not an array.
    EXPECT_EQ(DeploySettings::GetJson("a.c"), nlohmann::json({{"d", "set"}}));
    EXPECT_TRUE(DeploySettings::GetJson("a.missing").is_null());
}

// After a reset the settings read as at a process's start: the bundle's
// file, without what was set or cleared before.
TEST(DeploySettings, ResetReadsTheBundlesFileAgain)
{
    DeploySettings::Clear();
    DeploySettings::Set("analytics.requestKey", "set by a case");
    DeploySettings::Reset();
    EXPECT_NE(DeploySettings::GetString("analytics.requestKey"), "set by a case");
    // The check above would also pass if Reset merely emptied the settings; this one shows that
    // the file was read again.
    EXPECT_FALSE(DeploySettings::GetString("analytics.requestKey").empty()) << "the bundle's key";
    EXPECT_EQ(DeploySettings::LoadError(), "");
}

TEST(DeploySettings, DamagedFileIsRefusedAndKeepsValues)
{
    DeploySettings::Clear();
    DeploySettings::Set("k", 1);
    TempDir dir;
    // The text ends after the colon and cannot be parsed. The old k must survive, so a load may
    // not touch the stored values before the whole text has been accepted.
    dir.WriteFile("bad.json", "{\"k\": ");
    EXPECT_FALSE(DeploySettings::LoadFile(dir.File("bad.json")));
    EXPECT_EQ(DeploySettings::GetInt("k"), 1);
}

// nlohmann by default keeps the last of two equal keys without an error, so a repeated key has to
// be looked for separately while the file is read.
TEST(DeploySettings, FilesThatCannotBeUsedAreRefusedWithTheirReason)
{
    const struct
    {
        const char* name;
        const char* text; // null: no such file
        // A part of the expected LoadError text. A repeated key is named by its full path, with []
        // for a list element: k inside an object of the list l is "l.[].k".
        const char* reason;
    } cases[] = {
        {"absent.json", nullptr, "cannot read"},
        {"list.json", "[1, 2]", "is not a JSON object"},
        {"twice.json", R"({"store": {"a": 1}, "http": {}, "store": {"a": 2}})", "names the key \"store\" twice"},
        {"nested.json", R"({"store": {"id": "x", "id": "y"}})", "names the key \"store.id\" twice"},
        {"inlist.json", R"({"l": [{"k": 1, "k": 2}]})", "names the key \"l.[].k\" twice"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        DeploySettings::Clear();
        // Set anew for each case, so that every refusal is shown to leave the earlier values in
        // place.
        DeploySettings::Set("kept", 1);
        if (c.text != nullptr)
            dir.WriteFile(c.name, c.text);
        EXPECT_FALSE(DeploySettings::LoadFile(dir.File(c.name))) << c.name;
        EXPECT_NE(DeploySettings::LoadError().find(c.reason), std::string::npos)
            << c.name << ": " << DeploySettings::LoadError();
        EXPECT_EQ(DeploySettings::GetInt("kept"), 1) << c.name;
    }
    // The key k occurs four times in four objects. The two in the list share the path "l.[].k", so
    // repeats must be told by object and not by path alone.
    dir.WriteFile("same.json", R"({"a": {"k": 1}, "b": {"k": 2}, "l": [{"k": 1}, {"k": 2}]})");
    EXPECT_TRUE(DeploySettings::LoadFile(dir.File("same.json"))) << "one key in different objects";
    // The last refused file left its reason behind; a good load has to drop it.
    EXPECT_EQ(DeploySettings::LoadError(), "");
}

// LoadFile itself refuses a file with a repeated key, so loading the shipped file is the whole
// check, and a failure prints the key's path.
TEST(DeploySettings, TheShippedFileNamesNoKeyTwice)
{
    DeploySettings::Clear();
    EXPECT_TRUE(DeploySettings::LoadFile(LinuxPaths::Join(LinuxPaths::BundleDir(), "Settings/deploy.json")))
        << DeploySettings::LoadError();
}

// Every host, address, port, scheme and key the game and its SDKs reach is
// read from the shipped settings, none from a value built into the program:
// each is present in the file and of its kind. (The messaging service's REST
// calls go to the OAuth service's scheme and host unless "varnholt.apiScheme"
// and "varnholt.apiHost" name others.) The feedback service is the
// deployment's to name: the bundle names none (empty), and a name there is
// a URL.
TEST(DeploySettings, TheShippedFileCarriesEveryAddressAndKeyTheGameReaches)
{
    enum Kind { kHost, kPort, kUrl, kUrlOrNone, kScheme, kKey };
    const struct
    {
        // The dotted path of the setting. The loop checks just the paths listed here, so a new
        // address or key needs its own entry.
        const char* key;
        Kind kind;
    } entries[] = {
        {"gameServer.host", kHost},
        {"gameServer.port", kPort},
        {"updateServer.host", kHost},
        {"updateServer.port", kPort},
        {"accountLogin.builtinHostA", kHost},
        {"accountLogin.builtinHostB", kHost},
        {"accountLogin.builtinHostPort", kPort},
        {"accountLogin.defaultServerIp", kHost},
        {"accountLogin.defaultServerPort", kPort},
        {"accountLogin.fixedServerIp", kHost},
        {"accountLogin.fixedServerPort", kPort},
        {"accountLogin.pwdSigFallbackKey", kKey},
        {"accountLogin.testAccount", kKey},
        {"accountLogin.testPassword", kKey},
        {"analytics.requestKey", kKey},
        {"analytics.responseKey", kKey},
        {"analytics.uploadUrl", kUrl},
        {"rating.reviewUrl", kUrl},
        {"platform.tesselAppId", kKey},
        {"platform.mivoAppId", kKey},
        {"platform.tesselInstallUrl", kUrl},
        {"platform.feedbackUrl", kUrlOrNone},
        {"feedback.website", kUrl},
        {"feedback.forum", kUrl},
        {"statistics.reportUrl", kUrl},
        {"statistics.rc4Key", kKey},
        {"varnholt.oauthScheme", kScheme},
        {"varnholt.oauthHost", kHost},
        {"varnholt.apiPlainScheme", kScheme},
        {"varnholt.defaultRedirectURI", kUrl},
        {"varnholt.reportScheme", kScheme},
        {"varnholt.reportHost", kHost},
        {"varnholt.storyScheme", kScheme},
        {"varnholt.storyHost", kHost},
        {"varnholt.policyScheme", kScheme},
        {"varnholt.policyHost", kHost},
        {"varnholt.staticScheme", kScheme},
        {"varnholt.staticHost", kHost},
        {"varnholt.mivoInstallUrl", kUrl},
    };
    DeploySettings::Clear();
    ASSERT_TRUE(DeploySettings::LoadFile(LinuxPaths::Join(LinuxPaths::BundleDir(), "Settings/deploy.json")))
        << DeploySettings::LoadError();
    // A host starts and ends with a letter or digit, so names and IPv4 addresses match, while
    // "host:443" does not: a port has to stand in its own setting.
    const std::regex host("[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?");
    const std::regex url("https?://[A-Za-z0-9.-]+(:[0-9]+)?(/.*)?");
    for (const auto& entry : entries) {
        // A missing setting would read as a fallback below, so its presence is checked first and
        // ends the test with the key's name.
        ASSERT_TRUE(DeploySettings::Has(entry.key)) << entry.key;
        const std::string text = DeploySettings::GetString(entry.key);
        switch (entry.kind) {
        case kHost:
            EXPECT_TRUE(std::regex_match(text, host)) << entry.key << " = " << text;
            break;
        case kPort: {
            // Ports are numbers, which GetString does not convert, so they are read again here.
            // The fallback -1 lies outside 1 to 65535 and fails the check.
            const long long port = DeploySettings::GetInt(entry.key, -1);
            EXPECT_TRUE(port > 0 && port <= 0xFFFF) << entry.key << " = " << port;
            break;
        }
        case kUrl:
            EXPECT_TRUE(std::regex_match(text, url)) << entry.key << " = " << text;
            break;
        case kUrlOrNone:
            EXPECT_TRUE(text.empty() || std::regex_match(text, url)) << entry.key << " = " << text;
            break;
        case kScheme:
            // The bare scheme is expected, without "://" and in lower case.
            EXPECT_TRUE(text == "http" || text == "https") << entry.key << " = " << text;
            break;
        case kKey:
            EXPECT_FALSE(text.empty()) << entry.key;
            break;
        }
    }
    // No feedback service runs for a local player: the bundle names no host
    // that does not exist, and its feedback page says so.
    EXPECT_EQ(DeploySettings::GetString("platform.feedbackUrl"), "");
}
