/*
 * Converts app ids between a decimal form and a form made of "Mivo" and eight upper-case hex
 * digits, with a configurable table that pairs some hex numbers with unrelated decimal ids.
 * InitWithAppId takes either form and the two getters then return both. The result sits in one
 * converter shared by the wrapper objects, so a call through one of them changes what another
 * returns.
 */
#include "DeploySettings.h"
#include "VarnholtAppidConvert.h"

#include <gtest/gtest.h>

namespace {

class VarnholtAppidConvertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Loading comes first, so the table set next is put over the loaded settings.
        DeploySettings::EnsureLoaded();
        // 0xAAAAAAAA is listed as 100000001; the zero pair ends the table, so
        // the pair after it is never read.
        DeploySettings::Set("varnholt.arAppIdTable",
                            nlohmann::json::parse("[[2863311530, 100000001], [0, 0], [16, 100000002]]"));
    }
    void TearDown() override { DeploySettings::Clear(); }
};

} // namespace

TEST_F(VarnholtAppidConvertTest, BothFormsOfAnId)
{
    struct Case
    {
        const char* appId;
        bool accepted;
        const char* connection;
        const char* mmivo;
    };
    // Unlisted ids convert by value: 123456789 is 0x075BCD15. The listed 100000001 becomes
    // AAAAAAAA instead, and back. 100000002 stands behind the zero pair, so it gets its own hex
    // value 05F5E102. Nine decimal digits are accepted and ten refused, the prefix is
    // case-sensitive while the hex digits are not, and an empty id counts as 0.
    const Case cases[] = {
        {"123456789", true, "123456789", "Mivo075BCD15"},
        {"Mivo075bcd15", true, "123456789", "Mivo075BCD15"},
        {"", true, "0", "Mivo00000000"},
        {"42", true, "42", "Mivo0000002A"},
        {"100000001", true, "100000001", "MivoAAAAAAAA"},
        {"MivoaaaaaaaA", true, "100000001", "MivoAAAAAAAA"},
        {"100000002", true, "100000002", "Mivo05F5E102"},
        {"Mivo00000010", true, "16", "Mivo00000010"},
        {"1234567890", false, nullptr, nullptr},
        {"12a", false, nullptr, nullptr},
        {"-1", false, nullptr, nullptr},
        {"mivo075BCD15", false, nullptr, nullptr},
        {"Mivo075BCD1", false, nullptr, nullptr},
        {"Mivo075BCD150", false, nullptr, nullptr},
        {"Mivo075BCDG5", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appId);
        VarnholtAppidConvert convert;
        // Fills both forms first, so a refusal below has something to clear.
        ASSERT_TRUE(convert.InitWithAppId("7"));
        EXPECT_EQ(c.accepted, convert.InitWithAppId(c.appId));
        if (c.accepted) {
            EXPECT_EQ(std::optional<std::string>(c.connection), convert.GetConnectionAppId());
            EXPECT_EQ(std::optional<std::string>(c.mmivo), convert.GetMMivoAppId());
        } else {
            // A refused id leaves no form of the one before.
            EXPECT_EQ(std::nullopt, convert.GetConnectionAppId());
            EXPECT_EQ(std::nullopt, convert.GetMMivoAppId());
        }
    }
}

TEST_F(VarnholtAppidConvertTest, ClassifiersAndTheSharedInstance)
{
    // Null belongs to neither form, whereas the empty string passes as a decimal id.
    EXPECT_EQ(0, CVarnholtAppidConvert::IsConnectionAppId(nullptr));
    EXPECT_EQ(0, CVarnholtAppidConvert::IsMMivoAppId(nullptr));
    EXPECT_EQ(1, CVarnholtAppidConvert::IsConnectionAppId(""));
    EXPECT_EQ(0, CVarnholtAppidConvert::IsMMivoAppId(""));
    CVarnholtAppidConvert local;
    EXPECT_EQ(0, local.InitWithAppId(nullptr));

    // Every wrapper reads the one converter.
    VarnholtAppidConvert first;
    VarnholtAppidConvert second;
    ASSERT_TRUE(first.InitWithAppId("Mivo075BCD15"));
    EXPECT_EQ(std::optional<std::string>("123456789"), second.GetConnectionAppId());
    EXPECT_STREQ("Mivo075BCD15", VarnholtAppidConvert::ac.mmivoAppId);
}

TEST_F(VarnholtAppidConvertTest, ADamagedTableListsNothing)
{
    // Each table is wrong in its own way: text, an object, or pairs that have one or three
    // members, a negative number, or 4294967296, one more than 32 bits can hold.
    for (const char* table : {R"("no list")", "[[1], [2, 3, 4], [-1, 5], [4294967296, 6]]", "{}"}) {
        SCOPED_TRACE(table);
        DeploySettings::Set("varnholt.arAppIdTable", nlohmann::json::parse(table));
        // Only the closing pair is left, so a lookup ends at once.
        EXPECT_EQ((std::vector<CVarnholtAppidConvert::AppIdPair>{{0, 0}}), CVarnholtAppidConvert::GetAppIdTable());
        VarnholtAppidConvert convert;
        // 6 also occurs in the damaged pair with 4294967296; getting its plain hex value shows
        // that this pair was dropped rather than cut to 32 bits.
        ASSERT_TRUE(convert.InitWithAppId("6"));
        EXPECT_EQ(std::optional<std::string>("Mivo00000006"), convert.GetMMivoAppId());
    }
}
