/*
 * Exercises the keyed archive codec. Objects write their fields through an archiver into a
 * property list with a table of objects, and an unarchiver reads them back by following UIDs,
 * which are indexes into that table. Item, Holder and Probe are the archived classes, while
 * ArchiveOf and ProbeObjects build tables by hand to reach malformed or unusual archives. Two
 * rules run through the cases: a root that cannot be resolved fails the whole read, whereas a
 * field whose reference leads nowhere reads as absent. Cycles and runaway sharing must end in a
 * refusal.
 */
#include "AtomicFile.h"
#include "SharingKeyedArchive.h"
#include "SharingPropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>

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

    // This name goes into the archive and is compared on reading; an archive whose root bears
    // another name is refused.
    std::string className() const override { return "AppSettingItem"; }
    void encodeWithCoder(SharingKeyedArchiver& coder) const override
    {
        coder.encodeObject("appID", appID);
        coder.encodeObject("openID", openID);
        // The coder takes a signed integer, so a flag above INT32_MAX travels as a negative
        // number: 0xFFFFFFFF is written as -1 and the cast in initWithCoder turns it back.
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
        // A missing child yields a name that does not match, which ends the recursion. On a match
        // the child's result becomes this object's result, so a child that cannot be read fails
        // the whole tree.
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
    // Inherits the fields and the coding of Item, so the class name is the one thing that sets the
    // two archives apart and the refusal can rest on nothing else.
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
    // The root is object 1, its class is object 2, and its child is UID 1 again. Each read of the
    // child would start another read of the same object, so the unarchiver has to give up instead
    // of recursing until the stack runs out.
    const SharingPlistValue archive(D{
        {"$archiver", "NSKeyedArchiver"},
        {"$version", 100000},
        {"$top", D{{"root", U{1}}}},
        {"$objects",
         SharingPlistValue::Array{"$null", D{{"$class", U{2}}, {"child", U{1}}}, D{{"$classname", "AppSettingItem"}}}},
    });
    EXPECT_FALSE(SharingKeyedUnarchiver::unarchiveRootObject(*SharingPropertyList::WriteBinary(archive), item));

    // Root 0 is nil, 3 is one past the three entries and 99 is far past them.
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

namespace {

using D = SharingPlistValue::Dictionary;
using A = SharingPlistValue::Array;
using U = SharingPlistValue::Uid;

// Wraps a hand-made object table in the archive's outer keys. Index 0 must hold $null because UID
// 0 means nil, and the root is index 1 unless told otherwise. The table may hold only values that
// WriteBinary accepts, since its result is used directly.
SharingBytes ArchiveOf(SharingPlistValue::Array objects, uint64_t root = 1)
{
    const SharingPlistValue archive(D{
        {"$archiver", "NSKeyedArchiver"},
        {"$version", 100000},
        {"$top", D{{"root", U{root}}}},
        {"$objects", std::move(objects)},
    });
    return *SharingPropertyList::WriteBinary(archive);
}

// Holds a list with absent entries and a URL.
struct Holder : SharingCoding
{
    // The outer optional tells a missing list from an empty one; the inner one marks a single
    // entry that was archived as null.
    std::optional<std::vector<std::optional<SharingPlistValue>>> list;
    std::optional<std::string> url;
    std::optional<SharingPlistValue> value;

    std::string className() const override { return "Holder"; }
    // The value field is read but not written, as the case that needs it builds its archive by
    // hand.
    void encodeWithCoder(SharingKeyedArchiver& coder) const override
    {
        if (list)
            coder.encodeArray("list", *list);
        coder.encodeURL("url", url);
    }
    bool initWithCoder(SharingKeyedUnarchiver& coder) override
    {
        list = coder.decodeArray("list");
        url = coder.decodeURL("url");
        value = coder.decodePropertyList("value");
        // Succeeds whatever the fields gave, so a test can judge each field by itself. A failed
        // read of a Holder therefore comes from the unarchiver, not from here.
        return true;
    }
};

} // namespace

TEST(SharingKeyedArchive, RoundTripsListsWithAbsentEntriesAndUrls)
{
    Holder holder;
    holder.list = std::vector<std::optional<SharingPlistValue>>{SharingPlistValue(SharingBytes{1, 2}), std::nullopt,
                                                                SharingPlistValue("t"), SharingPlistValue(U{5})};
    holder.url = "https://example.invalid/a?b=c";
    const auto bytes = SharingKeyedArchiver::archivedDataWithRootObject(holder);
    ASSERT_TRUE(bytes);
    Holder back;
    ASSERT_TRUE(SharingKeyedUnarchiver::unarchiveRootObject(*bytes, back));
    ASSERT_TRUE(back.list);
    // A bare UID has no archived form: it is written as NSNull, like nothing.
    ASSERT_EQ(4u, back.list->size());
    EXPECT_EQ(SharingPlistValue(SharingBytes{1, 2}), (*back.list)[0].value_or(SharingPlistValue()));
    // The gap keeps its place, so the entries after it do not shift.
    EXPECT_FALSE((*back.list)[1]);
    EXPECT_EQ(SharingPlistValue("t"), (*back.list)[2].value_or(SharingPlistValue()));
    EXPECT_FALSE((*back.list)[3]);
    EXPECT_EQ("https://example.invalid/a?b=c", back.url.value_or(""));

    // The archive records the platform's classes for them.
    const auto plist = SharingPropertyList::Read(*bytes);
    ASSERT_TRUE(plist);
    std::vector<std::string> classes;
    // Class records are the table entries that have a $classname. The other entries, plain texts
    // among them, yield null here and are skipped.
    for (const SharingPlistValue& object : *plist->find("$objects")->asArray())
        if (const SharingPlistValue* name = object.find("$classname"))
            classes.push_back(*name->asString());
    for (const char* expected : {"NSArray", "NSNull", "NSURL", "Holder"})
        EXPECT_NE(classes.end(), std::find(classes.begin(), classes.end(), expected)) << expected;
}

TEST(SharingKeyedArchive, UrlsRelativeToABaseAndOtherValuesReadAsNothing)
{
    // In each table object 1 is the Holder, object 2 its class and object 3 the URL. Plain text
    // may stand where an NSURL is expected. An NSURL record gives nothing if it has a base (UID 5
    // in "with base"), if its relative part is no text (the number 7 in "no text"), or if its
    // class is another one (NSData in "other class").
    const struct
    {
        const char* what;
        SharingPlistValue::Array objects;
        std::optional<std::string> url;
    } cases[] = {
        {"plain text", A{"$null", D{{"$class", U{2}}, {"url", U{3}}}, D{{"$classname", "Holder"}}, "x://y"}, "x://y"},
        {"with base",
         A{"$null", D{{"$class", U{2}}, {"url", U{3}}}, D{{"$classname", "Holder"}},
           D{{"$class", U{4}}, {"NS.base", U{5}}, {"NS.relative", U{6}}}, D{{"$classname", "NSURL"}}, "http://h/",
           "a"},
         std::nullopt},
        {"no text",
         A{"$null", D{{"$class", U{2}}, {"url", U{3}}}, D{{"$classname", "Holder"}},
           D{{"$class", U{4}}, {"NS.base", U{0}}, {"NS.relative", 7}}, D{{"$classname", "NSURL"}}},
         std::nullopt},
        {"other class",
         A{"$null", D{{"$class", U{2}}, {"url", U{3}}}, D{{"$classname", "Holder"}},
           D{{"$class", U{4}}, {"NS.relative", U{5}}}, D{{"$classname", "NSData"}}, "x://y"},
         std::nullopt},
    };
    for (const auto& c : cases) {
        Holder holder;
        // The read as a whole still succeeds: an unusable URL costs the field, not the object
        // around it.
        ASSERT_TRUE(SharingKeyedUnarchiver::unarchiveRootObject(ArchiveOf(c.objects), holder)) << c.what;
        EXPECT_EQ(c.url, holder.url) << c.what;
    }
}

TEST(SharingKeyedArchive, PropertyListRootsRoundTrip)
{
    const SharingPlistValue dictionary(D{{"file_data", SharingBytes{0, 255}},
                                         {"textArray", A{"a", "b"}},
                                         {"layoutType", 3},
                                         {"nested", D{{"k", 1.5}}}});
    for (const SharingPlistValue& value : {dictionary, SharingPlistValue("text"), SharingPlistValue(A{1, 2})}) {
        const auto bytes = SharingKeyedArchiver::archivedDataWithRootPropertyList(value);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(value, SharingKeyedUnarchiver::unarchivePropertyList(*bytes).value_or(SharingPlistValue()));
    }
    EXPECT_EQ("NSDictionary",
              SharingKeyedUnarchiver::rootClassName(*SharingKeyedArchiver::archivedDataWithRootPropertyList(dictionary)));
    // In a list a bare UID falls back to NSNull, but at the root there is no such fallback and the
    // archiver gives nothing.
    EXPECT_FALSE(SharingKeyedArchiver::archivedDataWithRootPropertyList(SharingPlistValue(U{1})));
}

TEST(SharingKeyedArchive, MakesTheRootObjectByItsClassName)
{
    Holder holder;
    holder.url = "u://v";
    const auto bytes = SharingKeyedArchiver::archivedDataWithRootObject(holder);
    ASSERT_TRUE(bytes);
    std::string asked;
    // The factory receives the archived class name and supplies the object to be filled, so the
    // caller decides which classes may be made. The unarchiver then runs initWithCoder on that
    // object, which is how the URL gets into it.
    auto object = SharingKeyedUnarchiver::unarchiveRootObject(*bytes, [&asked](const std::string& name) {
        asked = name;
        return std::make_shared<Holder>();
    });
    EXPECT_EQ("Holder", asked);
    ASSERT_TRUE(std::dynamic_pointer_cast<Holder>(object));
    EXPECT_EQ("u://v", std::dynamic_pointer_cast<Holder>(object)->url.value_or(""));
    // A factory that returns null has refused the class, and the read then gives null as well.
    EXPECT_FALSE(SharingKeyedUnarchiver::unarchiveRootObject(*bytes, [](const std::string&) {
        return std::shared_ptr<SharingCoding>();
    }));
}

// Each list holds its successor twice: read naively, 60 objects would
// expand to 2^60 values. The read gives up instead.
TEST(SharingKeyedArchive, SharedReferencesCannotExpandWithoutBound)
{
    constexpr uint64_t kLists = 60;
    A objects{"$null", D{{"$class", U{2}}, {"value", U{3}}}, D{{"$classname", "Holder"}}};
    const uint64_t arrayClass = 3 + kLists;
    // List i sits at index 3 + i, so the lists fill 3 to 62, their class is at 63 and the leaf at
    // 64. Each list names the index after its own, apart from the last, which skips the class
    // record and names the leaf.
    for (uint64_t i = 0; i < kLists; ++i) {
        const uint64_t next = i + 1 < kLists ? 3 + i + 1 : arrayClass + 1;
        D list;
        list["$class"] = U{arrayClass};
        // The parentheses matter: A(2, x) is a list of two equal entries, while braces would make
        // a list of the number 2 and the reference.
        list["NS.objects"] = A(2, U{next});
        objects.emplace_back(std::move(list));
    }
    objects.push_back(D{{"$classname", "NSArray"}});
    objects.push_back("leaf");
    const SharingBytes bytes = ArchiveOf(objects);

    Holder holder;
    // Holder returns true from initWithCoder whatever it read, so the unarchiver itself must
    // remember that the expansion was cut short and fail the read.
    EXPECT_FALSE(SharingKeyedUnarchiver::unarchiveRootObject(bytes, holder));
    // Index 3 is the first list, so here the property list reader meets the same chain as its
    // root.
    EXPECT_FALSE(SharingKeyedUnarchiver::unarchivePropertyList(ArchiveOf(objects, 3)));

    // The same shape a few levels deep is an ordinary shared value.
    A shallow{"$null", D{{"$class", U{2}}, {"value", U{3}}}, D{{"$classname", "Holder"}},
              D{{"$class", U{5}}, {"NS.objects", A{U{4}, U{4}}}}, D{{"$class", U{5}}, {"NS.objects", A{U{6}, U{6}}}},
              D{{"$classname", "NSArray"}}, "leaf"};
    // Object 3 names object 4 twice and object 4 names the leaf at 6 twice, so four leaves come
    // out. Sharing alone must not be taken for a cycle.
    ASSERT_TRUE(SharingKeyedUnarchiver::unarchiveRootObject(ArchiveOf(shallow), holder));
    EXPECT_EQ(SharingPlistValue(A{A{"leaf", "leaf"}, A{"leaf", "leaf"}}), holder.value.value_or(SharingPlistValue()));
}

TEST(SharingKeyedArchive, ReferenceLookupStopsAtTheTable)
{
    const A objects{"$null", "first", "last"};
    EXPECT_EQ(nullptr, SharingKeyedUnarchiver::Referenced(objects, 0)) << "UID 0 is nil";
    // Compares addresses: the lookup returns a pointer into the table rather than a copy, so the
    // pointer is valid only as long as the table is.
    EXPECT_EQ(&objects[1], SharingKeyedUnarchiver::Referenced(objects, 1));
    EXPECT_EQ(&objects[2], SharingKeyedUnarchiver::Referenced(objects, 2));
    // One past the end, two past it, an index that would become 0 if cut to 32 bits, and the
    // largest index, which would wrap around if anything were added to it.
    for (uint64_t past : {uint64_t{3}, uint64_t{4}, uint64_t{1} << 32, UINT64_MAX})
        EXPECT_EQ(nullptr, SharingKeyedUnarchiver::Referenced(objects, past)) << past;
    // An empty table lacks even the nil entry, so index 0 must be checked against the size like
    // the others.
    EXPECT_EQ(nullptr, SharingKeyedUnarchiver::Referenced(A{}, 0));
    EXPECT_EQ(nullptr, SharingKeyedUnarchiver::Referenced(A{}, 1));
}

namespace {

// Reads one value through each of the coder's readers that follow a
// reference, and keeps what each gave.
struct Probe : SharingCoding
{
    // The first two fields start at values that the test does not accept. A reader that left them
    // untouched would be noticed instead of passing for one that found nothing.
    bool object = true;
    std::string childClass = "unread";
    std::optional<std::string> text;
    std::optional<SharingBytes> data;
    std::optional<std::vector<std::optional<SharingPlistValue>>> list;
    std::optional<std::string> url;
    std::optional<SharingPlistValue> value;

    std::string className() const override { return "Probe"; }
    // Nothing is written because a Probe is only ever read, from the tables of ProbeObjects.
    void encodeWithCoder(SharingKeyedArchiver&) const override {}
    bool initWithCoder(SharingKeyedUnarchiver& coder) override
    {
        Item child;
        object = coder.decodeObject("child", child);
        childClass = coder.classNameForKey("child");
        text = coder.decodeString("text");
        data = coder.decodeData("data");
        list = coder.decodeArray("list");
        url = coder.decodeURL("url");
        value = coder.decodePropertyList("value");
        return true;
    }
};

// An archive whose every reference but the structural ones points at `past`.
A ProbeObjects(uint64_t past)
{
    // Object 1 is the Probe and 2 its class, 3 is the list with class 5, 4 the URL with class 7,
    // and 6 the dictionary with class 8. Those three containers can be found, so it is the
    // references inside them that lead past the table. Adding or moving an entry means renumbering
    // these UIDs.
    return A{
        "$null",
        D{{"$class", U{2}},
          {"child", U{past}},
          {"text", U{past}},
          {"data", U{past}},
          {"list", U{3}},
          {"url", U{4}},
          {"value", U{6}}},
        D{{"$classname", "Probe"}},
        D{{"$class", U{5}}, {"NS.objects", A{U{past}, "kept"}}},
        D{{"$class", U{7}}, {"NS.relative", U{past}}},
        D{{"$classname", "NSArray"}},
        D{{"$class", U{8}}, {"NS.keys", A{U{past}, "k"}}, {"NS.objects", A{"v", U{past}}}},
        D{{"$classname", "NSURL"}},
        D{{"$classname", "NSDictionary"}},
    };
}

} // namespace

// References one past the object table and far past it read as nothing at
// every place an archive holds one; none is followed.
TEST(SharingKeyedArchive, ReferencesPastTheTableReadAsNothing)
{
    // The number of entries does not depend on the argument, so a table built with 0 shows where
    // the end is: nine objects, which makes 9 the first index past it.
    const uint64_t tableSize = ProbeObjects(0).size();
    for (uint64_t past : {tableSize, tableSize + 1, uint64_t{1} << 40}) {
        Probe probe;
        ASSERT_TRUE(SharingKeyedUnarchiver::unarchiveRootObject(ArchiveOf(ProbeObjects(past)), probe)) << past;
        EXPECT_FALSE(probe.object) << past;
        EXPECT_EQ("", probe.childClass) << past;
        EXPECT_FALSE(probe.text) << past;
        EXPECT_FALSE(probe.data) << past;
        ASSERT_TRUE(probe.list) << past;
        // The lost entry leaves a gap in front of "kept" instead of shortening the list.
        EXPECT_EQ((std::vector<std::optional<SharingPlistValue>>{std::nullopt, SharingPlistValue("kept")}), *probe.list)
            << past;
        EXPECT_FALSE(probe.url) << past;
        // One pair has lost its key and the other its value. Both are dropped while the dictionary
        // itself survives, empty; the fallback "none" keeps a missing dictionary from passing as
        // an empty one.
        EXPECT_EQ(SharingPlistValue(D{}), probe.value.value_or(SharingPlistValue("none"))) << past;

        // The root, and the root's class.
        A objects = ProbeObjects(past);
        // Now the root itself leads past the table. There is no object to fill, and each entry
        // point says so in its own way: false, null, no value or an empty name.
        const SharingBytes pastRoot = ArchiveOf(objects, past);
        EXPECT_FALSE(SharingKeyedUnarchiver::unarchiveRootObject(pastRoot, probe)) << past;
        EXPECT_FALSE(SharingKeyedUnarchiver::unarchiveRootObject(pastRoot, [](const std::string&) {
            return std::make_shared<Probe>();
        })) << past;
        EXPECT_FALSE(SharingKeyedUnarchiver::unarchivePropertyList(pastRoot)) << past;
        EXPECT_EQ("", SharingKeyedUnarchiver::rootClassName(pastRoot)) << past;

        // The root is found again but its class is not, and an object without a class name is
        // refused by all the readers tried here.
        objects[1] = D{{"$class", U{past}}};
        const SharingBytes pastClass = ArchiveOf(objects);
        EXPECT_FALSE(SharingKeyedUnarchiver::unarchiveRootObject(pastClass, probe)) << past;
        EXPECT_EQ("", SharingKeyedUnarchiver::rootClassName(pastClass)) << past;
        EXPECT_FALSE(SharingKeyedUnarchiver::unarchivePropertyList(pastClass)) << past;
    }
}
