/*
 * Signs in through sessions backed by a local account file and checks that the account is made,
 * reused and replaced when damaged. The first authorize creates the file, a later session gets the
 * same IDs from it, and a delegate counts the outcomes.
 */
#include "AtomicFile.h"
#include "LinuxPaths.h"
#include "VarnholtOAuthStandIn.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
class Recorder : public VarnholtSessionDelegate
{
public:
    void varnholtDidLogin() override { ++logins; }
    void varnholtDidNotLogin(bool) override { ++failures; }
    void varnholtDidNotNetWork() override { ++failures; }
    void varnholtDidLogout() override {}
    int logins = 0;
    int failures = 0;
};

// Each test starts without an account file; the result of unlink is ignored because the file may
// not exist.
class VarnholtOAuthStandInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VarnholtOAuthStandIn::Reset();
        LinuxPaths::MakeDirs(LinuxPaths::Join(LinuxPaths::UserDir(), "Documents"));
        unlink(VarnholtOAuthStandIn::LocalAccountPath().c_str());
    }
    Recorder recorder;
};
} // namespace

TEST_F(VarnholtOAuthStandInTest, LocalAccountIsMadeOnceAndKeptPrivate)
{
    VarnholtOAuthStandInSession first("app", &recorder);
    ASSERT_TRUE(first.authorize({"all"}, false));
    EXPECT_EQ(32u, first.openId().size());
    EXPECT_EQ(32u, first.accessToken().size());
    EXPECT_NE(first.openId(), first.accessToken());
    EXPECT_TRUE(first.payToken().empty());
    struct stat st
    {
    };
    ASSERT_EQ(0, stat(VarnholtOAuthStandIn::LocalAccountPath().c_str(), &st));
    // The mask leaves the permission bits: only the owner may read or write the account file.
    EXPECT_EQ(0600u, st.st_mode & 0777);

    VarnholtOAuthStandInSession second("app", &recorder);
    ASSERT_TRUE(second.authorize({"all"}, false));
    EXPECT_EQ(first.openId(), second.openId());
    EXPECT_EQ(first.accessToken(), second.accessToken());
    EXPECT_EQ(2, recorder.logins);
}

TEST_F(VarnholtOAuthStandInTest, DamagedAccountFileIsReplaced)
{
    // Neither line has the 32 characters of a real ID, so authorize must make a new account
    // instead of failing.
    ASSERT_TRUE(AtomicFile::Write(VarnholtOAuthStandIn::LocalAccountPath(), std::string("short\n\xff\n"), 0600));
    VarnholtOAuthStandInSession session("app", &recorder);
    ASSERT_TRUE(session.authorize({}, false));
    EXPECT_EQ(32u, session.openId().size());
    EXPECT_EQ(1, recorder.logins);
}
