/*
 * Checks the entry an app writes about itself on the shared "tessel_register" pasteboard. Most
 * tests call registerApp and then look the entry up by app id in the dictionary decoded from that
 * board. The fixture's manual clock determines the launch times, while a written info file and the
 * screen scale determine the icon.
 */
#include "ChatFixture.h"
#include "TempDir.h"
#include "TesselApiRegister.h"

namespace {

class TesselApiRegisterTest : public ChatFixture
{
protected:
    // A failed EXPECT does not leave the function, and the dereferences after it still run, so
    // call this only for an id that has been registered.
    SharingPlistValue::Dictionary Entry(const std::string& appId)
    {
        auto board = SharingPasteboard::pasteboardWithName("tessel_register", false);
        EXPECT_TRUE(board);
        auto all = TesselApiRegister::getRegisterDictionary(*board);
        EXPECT_TRUE(all && all->count(appId));
        return *all->at(appId).asDictionary();
    }
    // A missing key and a value that is not a string both give "<absent>", so a comparison fails
    // with readable text.
    static std::string Str(const SharingPlistValue::Dictionary& d, const char* key)
    {
        auto it = d.find(key);
        return it != d.end() && it->second.asString() ? *it->second.asString() : "<absent>";
    }
    TempDir dir;
};

} // namespace

TEST_F(TesselApiRegisterTest, SecondRegistrationKeepsFirstLaunchTime)
{
    ASSERT_TRUE(TesselApiRegister::registerApp(std::string("A")));
    clock->Advance(100);
    ASSERT_TRUE(TesselApiRegister::registerApp(std::string("B")));
    ASSERT_TRUE(TesselApiRegister::registerApp(std::string("A")));
    const auto a = Entry("A");
    // The clock starts at 1700000000.75 and the fraction is dropped. After the advance of 100,
    // registering A again moves only its last launch time, to 1700000100, and B's entry stays
    // beside it.
    EXPECT_EQ("1700000000", Str(a, "firstLaunchTime"));
    EXPECT_EQ("1700000100", Str(a, "laststLaunchTime"));
    EXPECT_EQ("A", Str(a, "appID"));
    EXPECT_EQ("Quarl", Str(a, "appName"));
    EXPECT_EQ("com.varnholt.quarl", Str(a, "appIdentifier"));
    EXPECT_EQ("B", Str(Entry("B"), "appID"));
}

TEST_F(TesselApiRegisterTest, DescriptionKeptOnlyWithinItsLimit)
{
    // The limit of 1024 bytes is inclusive. One byte more drops the description whole instead of
    // shortening it, and the registration still succeeds.
    struct Case
    {
        TesselText description;
        bool kept;
    } cases[] = {
        {std::string(1024, 'd'), true},
        {std::string(1025, 'd'), false},
        {std::string(), false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(TesselApiRegister::registerApp(std::string("A"), c.description));
        EXPECT_EQ(c.kept, Entry("A").count("appDescriptionSDK") != 0);
    }
    EXPECT_FALSE(TesselApiRegister::registerApp(std::nullopt));
}

TEST_F(TesselApiRegisterTest, IconChoiceFollowsTheScreenScale)
{
    struct Case
    {
        const char* info;
        double scale;
        const char* icon;
    } cases[] = {
        {R"({"CFBundleIconFiles":["Icon.png","Icon@2x.png"]})", 1.0, "Icon.png"},
        {R"({"CFBundleIconFiles":["Icon.png","Icon@2x.png"]})", 2.0, "Icon@2x.png"},
        {R"({"CFBundleIconFiles":["Icon-72.png","Icon-Small.png"]})", 2.0, "Icon-Small.png"},
        {R"({"CFBundleIconFiles":[]})", 2.0, "Icon@2x.png"},
        {R"({"CFBundleIconFile":"Round.png"})", 1.0, "Round.png"},
        {R"({})", 1.0, "Icon.png"},
    };
    for (const Case& c : cases) {
        dir.WriteFile("info.json", c.info);
        SharingAppInfo::UseInfoFile(dir.File("info.json"));
        SharingDevice::SetScreenScale(c.scale);
        EXPECT_EQ(SharingAppInfo::bundlePath() + "/" + c.icon, TesselApiRegister::getIconString().value_or(""))
            << c.info;
    }
    // An info file that cannot be read gives no icon path at all, unlike an empty object, which
    // still gives the default name.
    SharingAppInfo::UseInfoFile(dir.File("absent.json"));
    EXPECT_FALSE(TesselApiRegister::getIconString());
}

TEST_F(TesselApiRegisterTest, EntryCarriesTheBundleIcon)
{
    ASSERT_TRUE(TesselApiRegister::registerApp(std::string("A")));
    const auto a = Entry("A");
    ASSERT_TRUE(a.count("appIcon"));
    const SharingBytes& icon = *a.at("appIcon").asData();
    ASSERT_GE(icon.size(), 8u);
    // 0x89 is the first byte of the eight-byte PNG signature.
    EXPECT_EQ(0x89, icon[0]);
}
