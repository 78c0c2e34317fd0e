/*
 * Writes small JSON info files, points the bundle reader at them and checks which values the
 * shared model takes from there, from the device and from built-in constants. The info path and
 * the model are both process-wide, so the fixture drops the model whenever the path changes and
 * clears both after each test. Further tests cover the version hash, its storage and the error
 * slot helper.
 */
#include "AnaBundleUtil.h"
#include "AnaErrorPopulator.h"
#include "AnaModel.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

class AnaModelTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Clearing the path lets a later test read the shipped info file again, as
        // ShippedAppInfoFileIsRead expects.
        AnaBundleUtil::useInfoFile("");
        AnaModel::destroyDefault();
    }

    void UseInfo(const std::string& json)
    {
        m_dir.WriteFile("app-info.json", json);
        AnaBundleUtil::useInfoFile(m_dir.File("app-info.json"));
        // The old model may hold values from the previous file, so it goes last; the next
        // getDefualtAnaModel call then starts from the new one.
        AnaModel::destroyDefault();
    }

    TempDir m_dir;
};

} // namespace

TEST_F(AnaModelTest, InitialValuesComeFromTheBundleAndTheDevice)
{
    UseInfo(R"({"bundleIdentifier": "com.example.app", "bundleVersion": "2.1", "com.varnholt.quarl.uuid": "b-7"})");
    AnaModel& model = AnaModel::getDefualtAnaModel();
    EXPECT_EQ(model.appId(), "com.example.app");
    EXPECT_EQ(model.appVersion(), "2.1");
    EXPECT_EQ(model.appVerbuild(), "b-7");
    EXPECT_EQ(model.sdkId(), "varnholt.mmivo.analytics");
    EXPECT_EQ(model.sdkVersion(), "1.5.1");
    EXPECT_EQ(model.qua(), "10000");
    EXPECT_EQ(model.gatewayIP(), "unknown");
    EXPECT_FALSE(model.gotServerTime());
    EXPECT_EQ(model.guid(), "");
    // machine;system name directly followed by the version
    std::string hw = model.hardwareOs();
    EXPECT_EQ(hw.find(';'), hw.find(";Linux"));
    // The sum wraps modulo 2^32 before it is cast to a signed value, and the order of the three
    // parts does not matter.
    uint32_t sum = AnaModel::stringHash("2.1") + AnaModel::stringHash("b-7") + AnaModel::stringHash("1.5.1");
    EXPECT_EQ(model.versionuuid(), static_cast<int32_t>(sum));
}

TEST_F(AnaModelTest, MissingBundleValuesAreTheTextNil)
{
    UseInfo(R"({"bundleName": "x"})");
    AnaModel& model = AnaModel::getDefualtAnaModel();
    EXPECT_EQ(model.appId(), "nil");
    EXPECT_EQ(model.appVersion(), "nil");
    EXPECT_EQ(model.appVerbuild(), "");
    // Missing parts add nothing at all: neither the hash of "nil" nor the nonzero hash of an empty
    // string goes into the sum.
    EXPECT_EQ(model.versionuuid(), static_cast<int32_t>(AnaModel::stringHash("1.5.1")));
}

TEST_F(AnaModelTest, ShippedAppInfoFileIsRead)
{
    EXPECT_EQ(AnaBundleUtil::getBundleId().value_or(""), "com.varnholt.quarl");
    EXPECT_TRUE(AnaBundleUtil::getBundleVersion().has_value());
    EXPECT_TRUE(AnaBundleUtil::getBundleName().has_value());
    EXPECT_EQ(AnaBundleUtil::getBundleExe().value_or(""), "lumora");
    EXPECT_TRUE(AnaBundleUtil::getQuarlCIBuildUUID().has_value());
}

TEST_F(AnaModelTest, StringHashIsFnv1a)
{
    // With no bytes to mix in, the result is the FNV offset basis, 0x811C9DC5. For "a" it is XORed
    // with 0x61 to 0x811C9DA4, then multiplied by 16777619 modulo 2^32.
    EXPECT_EQ(AnaModel::stringHash(""), 2166136261u);
    EXPECT_EQ(AnaModel::stringHash("a"), 0xE40C292Cu);
}

TEST_F(AnaModelTest, VersionHashSurvivesInUserDefaultsAndZeroIsNotStored)
{
    AnaModel& model = AnaModel::getDefualtAnaModel();
    model.saveVersionHash(-123456789);
    EXPECT_EQ(model.getVersionHash(), -123456789);
    model.saveVersionHash(0);
    EXPECT_EQ(model.getVersionHash(), -123456789);
    // A new model object must find the number again, which shows that it lives outside the object.
    AnaModel::destroyDefault();
    EXPECT_EQ(AnaModel::getDefualtAnaModel().getVersionHash(), -123456789);
}

TEST(AnaErrorPopulator, FillsTheSlotOrReportsThereIsNone)
{
    AnaError error;
    EXPECT_TRUE(AnaErrorPopulator::populateError(&error, 7, "broken"));
    EXPECT_EQ(error.domain, "AnalyticsErrorDomain");
    EXPECT_EQ(error.code, 7);
    EXPECT_EQ(error.description, "broken");
    EXPECT_FALSE(AnaErrorPopulator::populateError(nullptr, 7, "broken"));
}
