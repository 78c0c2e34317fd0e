/*
 * Runs real sign-ins through the platform library against a peer that answers in place of the
 * messaging app, and checks the account it hands out, the file that keeps it and who may receive
 * it. SetUp() leaves each case with the bundle's settings, no account file and a newly initialised
 * KestrelPlatformUtil. A request goes out as an opened URL; the answer comes back as a call on the
 * asking app's scheme plus a keyed archive on the general pasteboard. Pump() has to run between
 * request and checks, because the answer is delivered there.
 */
#include "AtomicFile.h"
#include "BridgeFixture.h"
#include "DeploySettings.h"
#include "KestrelLocalMivoPeer.h"
#include "KestrelPlatformUtil.h"
#include "LinuxPaths.h"
#include "LumoraInterface.h"
#include "OpenApi.h"
#include "SharingKeyedArchive.h"
#include "SharingPasteboard.h"
#include "SharingUrlDispatcher.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace Lumora;

namespace {

// The game started with the deployment's settings (the local peer on) and no
// messaging app but the peer.
class KestrelLocalMivoPeerTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        // The bundle's settings again, whatever a case before this one set.
        ASSERT_TRUE(DeploySettings::LoadFile(LinuxPaths::Join(LinuxPaths::BundleDir(), "Settings/deploy.json")));
        BridgeFixture::SetUp();
        // The account file outlives a process, so one left by an earlier run would be read back
        // and the first login would not have to make an account. The result is ignored: usually
        // there is no file to remove.
        unlink(KestrelLocalMivoPeer::LocalAccountPath().c_str());
        KestrelPlatformUtil::DestroyIns();
        util = KestrelPlatformUtil::GetIns();
        util->InitPlatform();
    }
    void TearDown() override
    {
        // util points at the instance destroyed here, so nothing may use it after this line.
        KestrelPlatformUtil::DestroyIns();
        BridgeFixture::TearDown();
    }

    // Does a complete login and returns the last result observed, or a default LoginRet when none
    // arrived. The stored login record is deleted first, so equal ids from two calls come from the
    // account file and not from that record.
    LoginRet LogIn()
    {
        observer.logins.clear();
        LumoraAuthRecord::DeleteLoginRecord();
        LumoraPlatform::GetInstance().LumoraSetObserver(&observer);
        LumoraPlatform::GetInstance().LumoraLogin(kPlatformMivo);
        Pump();
        return observer.logins.empty() ? LoginRet() : observer.logins.back();
    }

    KestrelPlatformUtil* util = nullptr;
};

} // namespace

TEST_F(KestrelLocalMivoPeerTest, LocalAccountIsMadeOnceAndKeptPrivate)
{
    ASSERT_TRUE(KestrelLocalMivoPeer::IsInstalled());
    const LoginRet first = LogIn();
    EXPECT_EQ(kFlagSuccess, first.flag);
    EXPECT_EQ(kPlatformMivo, first.platform);
    EXPECT_EQ(32u, first.open_id.size());
    ASSERT_EQ(1u, first.token.size());
    EXPECT_EQ(kTokenMivoAccess, first.token[0].type);
    EXPECT_EQ(32u, first.token[0].value.size());
    EXPECT_NE(first.open_id, first.token[0].value);
    // Laid out like a type definition, but this declares a zeroed variable st of the POSIX type
    // stat.
    struct stat st
    {
    };
    ASSERT_EQ(0, stat(KestrelLocalMivoPeer::LocalAccountPath().c_str(), &st));
    // st_mode also holds the file type; the mask keeps the permission bits, so a regular file's
    // 0100600 compares as 0600, readable and writable by its owner alone.
    EXPECT_EQ(0600u, st.st_mode & 0777);

    const LoginRet second = LogIn();
    EXPECT_EQ(first.open_id, second.open_id);
    ASSERT_EQ(1u, second.token.size());
    EXPECT_EQ(first.token[0].value, second.token[0].value);
}

TEST_F(KestrelLocalMivoPeerTest, DamagedAccountFileIsReplaced)
{
    // Neither line can pass for an id or token of 32 characters: the first has five, the second is
    // the single byte 0xFF. The login must still succeed, with a full-length id.
    ASSERT_TRUE(AtomicFile::Write(KestrelLocalMivoPeer::LocalAccountPath(), std::string("short\n\xff\n"), 0600));
    const LoginRet ret = LogIn();
    EXPECT_EQ(kFlagSuccess, ret.flag);
    EXPECT_EQ(32u, ret.open_id.size());
}

TEST_F(KestrelLocalMivoPeerTest, SettingOffLeavesNoPeer)
{
    // The peer is already installed after SetUp(), so it has to go before the setting is tried;
    // otherwise IsInstalled() would still report the earlier installation.
    KestrelLocalMivoPeer::Uninstall();
    DeploySettings::Set(KestrelLocalMivoPeer::kSettingKey, 0);
    EXPECT_FALSE(KestrelLocalMivoPeer::InstallIfEnabled());
    EXPECT_FALSE(KestrelLocalMivoPeer::IsInstalled());
    EXPECT_FALSE(SharingUrlDispatcher::canOpenURL(OpenApi::kSignOnProbe));
}

// The local account answers the game's sign-in with its open id and token,
// the keys the apps exchange, and nothing more.
TEST_F(KestrelLocalMivoPeerTest, ReplyCarriesTheAccountsOpenIdAndToken)
{
    // The answer goes to the game's own scheme, so the test handles that scheme itself. The URL's
    // path names the scheme and then "reply", the pasteboard type the archive is read from below.
    const std::string scheme = std::string(OpenApi::kAppSchemePrefix) + LumoraAppIds::Mivo();
    std::vector<std::string> answered;
    ASSERT_TRUE(SharingUrlDispatcher::SetHandler(scheme, [&](const std::string& url) { answered.push_back(url); }));
    ASSERT_TRUE(SharingUrlDispatcher::openURL(std::string(OpenApi::kSignOnScheme) + "://" + OpenApi::kSignOnHost + "/" +
                                              scheme + "/reply?generalpastboard=1"));
    Pump();
    // The handler holds a reference to the local answered, so it is removed before that goes out
    // of scope.
    SharingUrlDispatcher::RemoveHandler(scheme);
    ASSERT_EQ(answered.size(), 1u);
    const auto data = SharingPasteboard::generalPasteboard().dataForPasteboardType("reply");
    ASSERT_TRUE(data);
    OpenApiRecord reply;
    ASSERT_TRUE(SharingKeyedUnarchiver::unarchiveRootObject(*data, reply));
    ASSERT_NE(reply.text("openid"), nullptr);
    EXPECT_EQ(reply.text("openid")->size(), 32u);
    ASSERT_NE(reply.text("access_token"), nullptr);
    EXPECT_FALSE(reply.text("access_token")->empty());
    EXPECT_EQ(reply.texts.size(), 2u);
}

TEST_F(KestrelLocalMivoPeerTest, OnlyTheGameGetsTheLocalAccount)
{
    std::vector<std::string> answered;
    SharingUrlDispatcher::SetHandler("varnholt999", [&](const std::string& url) { answered.push_back(url); });
    // The same kind of request from another app's scheme. The URL is still accepted, so the
    // refusal shows in what does not follow: no call on the scheme and nothing on the pasteboard.
    ASSERT_TRUE(SharingUrlDispatcher::openURL(
        "mmivoOpensdkSSoLogin://SSoLogin/varnholt999/com.varnholt.varnholt999?generalpastboard=1"));
    Pump();
    EXPECT_TRUE(answered.empty());
    EXPECT_FALSE(SharingPasteboard::generalPasteboard().dataForPasteboardType("com.varnholt.varnholt999"));
}
