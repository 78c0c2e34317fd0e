/*
 * Checks that a reply survives being written to a keyed archive and read back, and that bad input
 * gives an empty result. A keyed archive is a property list with a flat "$objects" array, in which
 * objects refer to one another by index (uid) and "$top" names the root. Two tests look at or
 * build that list by hand, while the others go through archivedData and unarchive.
 */
#include "APIResponse.h"

#include "SharingPropertyList.h"

#include <gtest/gtest.h>

TEST(APIResponseArchive, RoundTripsEveryArchivedFieldButTheUserData)
{
    APIResponse sent;
    sent.retCode = 1;
    sent.detailRetCode = 65536;
    sent.seq = 1007;
    sent.errorMsg = "设置头像图片过大";
    sent.message = R"({"ret":0})";
    // The big number is 2^53 + 1, which a double cannot hold: passing through one would turn it
    // into 9007199254740992. The other members cover fractions, booleans, mixed lists, nesting and
    // an empty object.
    sent.jsonResponse = {{"ret", 0},      {"big", 9007199254740993LL}, {"pi", 2.5},
                         {"ok", true},    {"name", "N"},                {"list", {1, "two", false}},
                         {"nested", {{"a", {{"b", "c"}}}}}, {"empty", nlohmann::json::object()}};
    sent.userData = std::string("mine");

    const std::optional<SharingBytes> bytes = sent.archivedData();
    ASSERT_TRUE(bytes.has_value());
    const std::optional<APIResponse> got = APIResponse::unarchive(*bytes);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(1, got->retCode);
    EXPECT_EQ(65536, got->detailRetCode);
    EXPECT_EQ(1007, got->seq);
    EXPECT_EQ(sent.errorMsg, got->errorMsg);
    EXPECT_EQ(sent.message, got->message);
    EXPECT_EQ(sent.jsonResponse, got->jsonResponse);
    // User data belongs to the sender's side and is left out of the archive.
    EXPECT_FALSE(got->userData.has_value());
}

TEST(APIResponseArchive, ArchiveHasThePlatformLayout)
{
    APIResponse sent;
    sent.seq = 3;
    sent.jsonResponse = {{"k", "v"}};
    const std::optional<SharingBytes> bytes = sent.archivedData();
    ASSERT_TRUE(bytes.has_value());
    const auto plist = SharingPropertyList::Read(*bytes);
    ASSERT_TRUE(plist.has_value());
    const SharingPlistValue::Array& objects = *plist->find("$objects")->asArray();
    // The root is found in two steps: "$top" gives a uid, and the uid is an index into "$objects".
    const SharingPlistValue& root = objects.at(plist->find("$top")->find("root")->asUid()->value);
    // Plain integers stand directly in the object's dictionary, while the JSON and the class below
    // are reached through a uid.
    EXPECT_EQ(SharingPlistValue(int64_t(3)), *root.find("seq"));
    // These fields were not set on the reply, yet they are written all the same.
    for (const char* key : {"detailRetCode", "retCode"})
        EXPECT_NE(nullptr, root.find(key)) << key;
    const SharingPlistValue& json = objects.at(root.find("jsonResponse")->asUid()->value);
    ASSERT_NE(nullptr, json.find("NS.keys"));
    ASSERT_NE(nullptr, json.find("NS.objects"));
    const SharingPlistValue& cls = objects.at(json.find("$class")->asUid()->value);
    EXPECT_EQ(SharingPlistValue("NSDictionary"), *cls.find("$classname"));
    const SharingPlistValue& rootClass = objects.at(root.find("$class")->asUid()->value);
    EXPECT_EQ(SharingPlistValue("APIResponse"), *rootClass.find("$classname"));
}

TEST(APIResponseArchive, NoJsonStaysNoJson)
{
    APIResponse sent;
    sent.errorMsg = "x";
    const std::optional<APIResponse> got = APIResponse::unarchive(*sent.archivedData());
    ASSERT_TRUE(got.has_value());
    // Missing JSON comes back as null, not as an empty object, so a reader can still tell the two
    // apart.
    EXPECT_TRUE(got->jsonResponse.is_null());
    EXPECT_EQ("x", got->errorMsg);
}

TEST(APIResponseArchive, DamagedOrForeignBytesGiveNothing)
{
    // A well-formed archive whose root has another class name. It even has a "seq" field, so
    // matching fields alone must not be enough to accept it.
    class Other : public SharingCoding
    {
    public:
        std::string className() const override { return "MivoApiImageObject"; }
        void encodeWithCoder(SharingKeyedArchiver& coder) const override { coder.encodeInt32("seq", 1); }
        bool initWithCoder(SharingKeyedUnarchiver&) override { return true; }
    };
    const SharingBytes foreign = *SharingKeyedArchiver::archivedDataWithRootObject(Other());
    EXPECT_FALSE(APIResponse::unarchive(foreign).has_value());
    // Just the opening letters of a binary property list, with nothing behind them.
    EXPECT_FALSE(APIResponse::unarchive(SharingBytes{'b', 'p', 'l', 'i', 's', 't'}).has_value());
    EXPECT_FALSE(APIResponse::unarchive(SharingBytes{}).has_value());

    // Truncations of a good archive never crash.
    APIResponse sent;
    sent.jsonResponse = {{"a", {1, 2, {{"b", "c"}}}}};
    const SharingBytes good = *sent.archivedData();
    // Tries each length from 0 up to one byte short of the whole archive. The results are ignored,
    // as what counts is that the call returns.
    for (size_t size = 0; size < good.size(); ++size)
        APIResponse::unarchive(SharingBytes(good.begin(), good.begin() + static_cast<long>(size)));
}

TEST(APIResponseArchive, CollectionsThatContainThemselvesAreRefused)
{
    // An NSArray whose only member is itself.
    SharingPlistValue::Dictionary classes{{"$classname", "NSArray"},
                                          {"$classes", SharingPlistValue::Array{"NSArray", "NSObject"}}};
    SharingPlistValue::Dictionary loop{{"NS.objects", SharingPlistValue::Array{SharingPlistValue::Uid{2}}},
                                       {"$class", SharingPlistValue::Uid{3}}};
    SharingPlistValue::Dictionary responseClass{{"$classname", "APIResponse"},
                                                {"$classes", SharingPlistValue::Array{"APIResponse", "NSObject"}}};
    SharingPlistValue::Dictionary root{{"seq", int64_t(5)},
                                       {"jsonResponse", SharingPlistValue::Uid{2}},
                                       {"$class", SharingPlistValue::Uid{4}}};
    // The uids above are positions in this array: 0 is "$null", 1 the root, 2 the looping array, 3
    // its class and 4 the reply's class. The array's one member is uid 2, itself, so reordering
    // the entries would break the loop.
    SharingPlistValue::Dictionary archive{
        {"$archiver", "NSKeyedArchiver"},
        {"$version", int64_t(100000)},
        {"$top", SharingPlistValue::Dictionary{{"root", SharingPlistValue::Uid{1}}}},
        {"$objects", SharingPlistValue::Array{"$null", root, loop, classes, responseClass}},
    };
    const std::optional<SharingBytes> bytes = SharingPropertyList::WriteBinary(SharingPlistValue(archive));
    ASSERT_TRUE(bytes.has_value());
    const std::optional<APIResponse> got = APIResponse::unarchive(*bytes);
    // The loop costs just the looping member: the reply itself is still read, and seq 5 arrives.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(5, got->seq);
    EXPECT_EQ(nlohmann::json::array(), got->jsonResponse) << "the member that is the array itself is left out";
}
