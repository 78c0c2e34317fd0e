#include "AtomicFile.h"
#include "SharingKeyedArchive.h"
#include "SharingPropertyList.h"

#include <gtest/gtest.h>

namespace {

// The shape of the chat SDK's archived settings item, kept here so the codec
// is tested on its own.
struct Item : SharingCoding
{
    std::optional<std::string> appID;
    std::optional<std::string> openID;
    uint32_t flag = 0;
    bool appAddedByUser = false;
    std::unique_ptr<Item> child;

    std::string className() const override { return "AppSettingItem"; }
    void encodeWithCoder(SharingKeyedArchiver& coder) const override
    {
        coder.encodeObject("appID", appID);
        coder.encodeObject("openID", openID);
        coder.encodeInt32("flag", static_cast<int32_t>(flag));
        coder.encodeBool("appAddedByUser", appAddedByUser);
        if (child)
            coder.encodeObject("child", child.get());
    }
    bool initWithCoder(SharingKeyedUnarchiver& coder) override
    {
        appID = coder.decodeString("appID");
        openID = coder.decodeString("openID");
        flag = static_cast<uint32_t>(coder.decodeInt32("flag"));
        appAddedByUser = coder.decodeBool("appAddedByUser");
        if (coder.classNameForKey("child") == className()) {
            child = std::make_unique<Item>();
            return coder.decodeObject("child", *child);
        }
        return true;
    }
};

} // namespace

TEST(SharingKeyedArchive, ReadsTheIndependentToolsArchive)
{
    std::string bytes;
    ASSERT_TRUE(AtomicFile::Read(std::string(SHARING_FIXTURE_DIR) + "/setting.archive", bytes));
    Item item;
    ASSERT_TRUE(SharingKeyedUnarchiver::unarchiveRootObject(SharingBytes(bytes.begin(), bytes.end()), item));
    EXPECT_EQ("wx1234", item.appID.value_or(""));
    EXPECT_FALSE(item.openID);
    EXPECT_EQ(5u, item.flag);
    EXPECT_TRUE(item.appAddedByUser);
}

TEST(SharingKeyedArchive, RoundTripsNestedObjectsAndNil)
{
    Item item;
    item.appID = "a";
    item.flag = 0xFFFFFFFFu;
    item.child = std::make_unique<Item>();
    item.child->openID = "o";
    const auto bytes = SharingKeyedArchiver::archivedDataWithRootObject(item);
    ASSERT_TRUE(bytes);
    Item back;
    ASSERT_TRUE(SharingKeyedUnarchiver::unarchiveRootObject(*bytes, back));
    EXPECT_EQ("a", back.appID.value_or(""));
    EXPECT_FALSE(back.openID);
    EXPECT_EQ(0xFFFFFFFFu, back.flag);
    ASSERT_TRUE(back.child);
    EXPECT_EQ("o", back.child->openID.value_or(""));
}

TEST(SharingKeyedArchive, RefusesOtherClassesAndSelfContainingObjects)
{
    struct Other : Item
    {
        std::string className() const override { return "Other"; }
    };
    Other other;
    const auto bytes = SharingKeyedArchiver::archivedDataWithRootObject(other);
    ASSERT_TRUE(bytes);
    Item item;
    EXPECT_FALSE(SharingKeyedUnarchiver::unarchiveRootObject(*bytes, item));

    // Object 1 names itself as its child.
    using D = SharingPlistValue::Dictionary;
    using U = SharingPlistValue::Uid;
    const SharingPlistValue archive(D{
        {"$archiver", "NSKeyedArchiver"},
        {"$version", 100000},
        {"$top", D{{"root", U{1}}}},
        {"$objects",
         SharingPlistValue::Array{"$null", D{{"$class", U{2}}, {"child", U{1}}}, D{{"$classname", "AppSettingItem"}}}},
    });
    EXPECT_FALSE(SharingKeyedUnarchiver::unarchiveRootObject(*SharingPropertyList::WriteBinary(archive), item));

    for (uint64_t root : {0u, 3u, 99u}) {
        const SharingPlistValue bad(D{
            {"$archiver", "NSKeyedArchiver"},
            {"$top", D{{"root", U{root}}}},
            {"$objects", SharingPlistValue::Array{"$null", "text", D{{"$classname", "AppSettingItem"}}}},
        });
        Item none;
        EXPECT_FALSE(SharingKeyedUnarchiver::unarchiveRootObject(*SharingPropertyList::WriteBinary(bad), none)) << root;
    }
}
