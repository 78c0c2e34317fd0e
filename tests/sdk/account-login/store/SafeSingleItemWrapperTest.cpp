/*
 * Runs SafeSingleItemWrapper in its two storage modes, Keychain and file, and checks the
 * FenwickKeychainItem beneath it. SafeItem repeats its tests once per mode, while the plain tests
 * follow a single item through a failed write, a failed read and logging. They share one per-user
 * "Ksid" item and some process-wide switches (SetFailForTest, the log sink, the log level), so the
 * wrapper tests begin by clearing the item and turn the failure switch off again after use.
 * Building a second wrapper with the same name plays the part of a program restart.
 */
#include "FenwickConfFolder.h"
#include "FenwickKeychainItem.h"
#include "FenwickLog.h"
#include "LinuxPaths.h"
#include "SafeSingleItemWrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
const std::string kValue = FenwickKeychainItem::kSecValueData;
const std::string kAccount = FenwickKeychainItem::kSecAttrAccount;

std::string KsidFile()
{
    return FenwickConfFolder::DataSafeFilePathWithName("Ksid");
}

std::string KeychainFolder()
{
    return LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Keychains");
}

// Gives the permission bits alone. A path that can't be read gives 0, which differs from each mode
// expected here, so a missing file fails the comparison.
unsigned int ModeOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

// Both stores have to be emptied, because a leftover file alone decides the mode of the next
// wrapper. Call it with the failure switch off: under that switch a reset leaves the stored values
// in place.
void RemoveAll()
{
    unlink(KsidFile().c_str());
    FenwickKeychainItem("Ksid", "").resetKeychainItem();
}

class SafeItem : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The switch is static, so a test that stopped early could have left it on, and RemoveAll
        // would then not clear the Keychain item.
        FenwickKeychainItem::SetFailForTest(false);
        RemoveAll();
        if (GetParam()) {
            // A file left by an earlier run puts the item in file mode.
            SafeSingleItemWrapper seed("Ksid", "");
            // With the Keychain refusing the write, the wrapper stores the seed in its file, and
            // that file outlives the wrapper.
            FenwickKeychainItem::SetFailForTest(true);
            seed.setSafeObject(Bytes{0}, "seed");
            FenwickKeychainItem::SetFailForTest(false);
        }
    }

    void TearDown() override
    {
        FenwickKeychainItem::SetFailForTest(false);
        RemoveAll();
    }
};

} // namespace

TEST_P(SafeItem, SameValueTwiceAnswersYesThenNoAndSurvivesRestart)
{
    // The zero byte in the middle would cut the value short if it were ever handled as a C string.
    const Bytes ksid = {'k', 's', 'i', 'd', 0, 1, 2};
    const Bytes key(16, 0x5A);
    {
        SafeSingleItemWrapper item("Ksid", "");
        EXPECT_EQ(item.isUseFile(), GetParam());
        EXPECT_TRUE(item.setSafeObject(ksid, kValue));
        // The answer tells whether the stored value changed: equal bytes and nullopt both give
        // false. Writing {9} and then ksid again gives true twice, since each differs from the
        // value before it.
        EXPECT_FALSE(item.setSafeObject(ksid, kValue));
        EXPECT_FALSE(item.setSafeObject(std::nullopt, kValue));
        EXPECT_TRUE(item.setSafeObject(key, kAccount));
        EXPECT_TRUE(item.setSafeObject(Bytes{9}, kValue));
        EXPECT_TRUE(item.setSafeObject(ksid, kValue));
        EXPECT_EQ(item.safeObjectForKey(kValue), ksid);
        EXPECT_EQ(item.safeObjectForKey("missing"), std::nullopt);
    }
    // The first wrapper is gone by now, so these values and the mode can only come from the store.
    SafeSingleItemWrapper again("Ksid", "");
    EXPECT_EQ(again.isUseFile(), GetParam());
    EXPECT_EQ(again.safeObjectForKey(kValue), ksid);
    EXPECT_EQ(again.safeObjectForKey(kAccount), key);
}

TEST_P(SafeItem, ResetEmptiesTheItemForTheNextCreation)
{
    {
        SafeSingleItemWrapper item("Ksid", "");
        ASSERT_TRUE(item.setSafeObject(Bytes{1, 2}, kValue));
        item.resetSafeKeychainItem();
    }
    SafeSingleItemWrapper again("Ksid", "");
    // Holds for both parameters: a reset also ends file mode, and the next wrapper starts on the
    // Keychain again.
    EXPECT_FALSE(again.isUseFile());
    EXPECT_EQ(again.safeObjectForKey(kValue), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Modes, SafeItem, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "File" : "Keychain"; });

TEST(SafeSingleItemWrapper, FailedKeychainWriteMovesToFileForGood)
{
    FenwickKeychainItem::SetFailForTest(false);
    RemoveAll();
    const Bytes ksid = {7, 7, 7};
    {
        SafeSingleItemWrapper item("Ksid", "");
        ASSERT_FALSE(item.isUseFile());
        FenwickKeychainItem::SetFailForTest(true);
        // The write still answers true because the value reached the file. The same object changes
        // mode at once and stays there after the Keychain works again.
        EXPECT_TRUE(item.setSafeObject(ksid, kValue));
        EXPECT_TRUE(item.isUseFile());
        FenwickKeychainItem::SetFailForTest(false);
        EXPECT_EQ(item.safeObjectForKey(kValue), ksid);
    }
    EXPECT_EQ(ModeOf(KsidFile()), 0600u);
    EXPECT_EQ(ModeOf(LinuxPaths::Join(LinuxPaths::UserDir(), "Library/FenwickConf")), 0700u);
    SafeSingleItemWrapper again("Ksid", "");
    EXPECT_TRUE(again.isUseFile());
    EXPECT_EQ(again.safeObjectForKey(kValue), ksid);
    RemoveAll();
}

// A read failure must not hand out a made-up value that the SDK would then
// send as its ksid or use as its record key.
TEST(SafeSingleItemWrapper, FailedKeychainReadAnswersNoValueAndKeepsMode)
{
    FenwickKeychainItem::SetFailForTest(false);
    RemoveAll();
    SafeSingleItemWrapper item("Ksid", "");
    ASSERT_TRUE(item.setSafeObject(Bytes(16, 1), kAccount));
    FenwickKeychainItem::SetFailForTest(true);
    EXPECT_EQ(item.safeObjectForKey(kAccount), std::nullopt);
    EXPECT_EQ(item.safeObjectForKey(kValue), std::nullopt);
    item.resetSafeKeychainItem(); // ignored failure
    FenwickKeychainItem::SetFailForTest(false);
    // Unlike a failed write, failed reads and a failed reset don't switch the mode, and the value
    // is readable again afterwards.
    EXPECT_FALSE(item.isUseFile());
    EXPECT_EQ(item.safeObjectForKey(kAccount), Bytes(16, 1));
    RemoveAll();
}

TEST(SafeSingleItemWrapper, KeychainStandInIsPrivateAndLogsHoldNoValues)
{
    FenwickKeychainItem::SetFailForTest(false);
    RemoveAll();
    std::string log;
    FenwickLog::SetSink([&log](const std::string& line) { log += line + "\n"; });
    fenwick_login_level = 9;
    const std::string secret = "SECRET-KSID-BYTES";
    {
        SafeSingleItemWrapper item("Ksid", "");
        ASSERT_TRUE(item.setSafeObject(Bytes(secret.begin(), secret.end()), kValue));
        // The first write went to the Keychain and this one is forced into the file, so both
        // logging paths handle the same secret.
        FenwickKeychainItem::SetFailForTest(true);
        ASSERT_TRUE(item.setSafeObject(Bytes(secret.begin(), secret.end()), kAccount));
        FenwickKeychainItem::SetFailForTest(false);
    }
    fenwick_login_level = 0;
    FenwickLog::SetSink(nullptr);
    // These two matches prove that logging was on; without them the absent secret would prove
    // nothing.
    EXPECT_NE(log.find("set Keychain object"), std::string::npos);
    EXPECT_NE(log.find("set File object"), std::string::npos);
    EXPECT_EQ(log.find(secret), std::string::npos);
    EXPECT_EQ(ModeOf(KeychainFolder()), 0700u);
    EXPECT_EQ(access(KsidFile().c_str(), F_OK), 0);
    RemoveAll();
}

TEST(FenwickKeychainItem, ItemsOfOtherIdentifiersOrGroupsAreApart)
{
    FenwickKeychainItem::SetFailForTest(false);
    // The same identifier with another group, and an identifier holding a parent-directory step,
    // must each lead to an item of their own.
    FenwickKeychainItem a("Ksid", ""), b("Ksid", "group"), c("../Ksid", "");
    EXPECT_TRUE(a.setObject(Bytes{1}, kValue));
    EXPECT_EQ(b.objectForKey(kValue), std::nullopt);
    EXPECT_EQ(c.objectForKey(kValue), std::nullopt);
    EXPECT_TRUE(c.setObject(Bytes{3}, kValue));
    EXPECT_EQ(a.objectForKey(kValue), Bytes{1});
    a.resetKeychainItem();
    c.resetKeychainItem();
    EXPECT_EQ(a.objectForKey(kValue), std::nullopt);
}
