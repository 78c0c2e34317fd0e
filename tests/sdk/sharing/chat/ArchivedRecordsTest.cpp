/*
 * Checks that two app records can be read from keyed archives: a setting item from an archive kept
 * as a fixture, and a register info that is archived in memory and read back. An archive of one
 * record type must be refused when it is read into the other.
 */
#include "AppRegisterInfo.h"
#include "AppSettingItem.h"
#include "AtomicFile.h"

#include <gtest/gtest.h>

TEST(ArchivedRecords, SettingItemReadsTheIndependentToolsArchive)
{
    std::string bytes;
    ASSERT_TRUE(AtomicFile::Read(std::string(CHAT_FIXTURE_DIR) + "/../../platform/fixtures/setting.archive", bytes));
    AppSettingItem item;
    ASSERT_TRUE(SharingKeyedUnarchiver::unarchiveRootObject(SharingBytes(bytes.begin(), bytes.end()), item));
    EXPECT_EQ("wx1234", item.appID.value_or(""));
    EXPECT_FALSE(item.openID);
    EXPECT_EQ(5u, item.flag);
    EXPECT_TRUE(item.appAddedByUser);
}

TEST(ArchivedRecords, RegisterInfoRoundTripsAndMissingKeysReadAsZero)
{
    AppRegisterInfo info;
    info.appName = "Quarl";
    info.appID = "A";
    info.appDescription = "d";
    info.lastUpdateIconTime = 0xFFFFFFFFu;
    info.appAddedByUser = true;
    info.isNewApp = true;
    const auto bytes = SharingKeyedArchiver::archivedDataWithRootObject(info);
    ASSERT_TRUE(bytes);
    AppRegisterInfo back;
    // The 9 is planted so that the zero expected below proves unarchiving overwrites the target; a
    // reader that merely skipped absent keys would leave the 9 standing.
    back.appInfoVer = 9;
    ASSERT_TRUE(SharingKeyedUnarchiver::unarchiveRootObject(*bytes, back));
    EXPECT_EQ("{ name:Quarl appid:A}", back.description());
    EXPECT_EQ("d", back.appDescription.value_or(""));
    EXPECT_EQ(0xFFFFFFFFu, back.lastUpdateIconTime);
    EXPECT_TRUE(back.appAddedByUser);
    EXPECT_TRUE(back.isNewApp);
    EXPECT_FALSE(back.needUpdateIcon);
    EXPECT_EQ(0u, back.appInfoVer);
    EXPECT_FALSE(back.appIconUrl);

    AppSettingItem item;
    EXPECT_FALSE(SharingKeyedUnarchiver::unarchiveRootObject(*bytes, item));
}
