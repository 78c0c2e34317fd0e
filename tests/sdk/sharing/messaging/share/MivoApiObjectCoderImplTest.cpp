/*
 * Checks how messages and their objects are written to keyed archives and read back. A message
 * archive holds the object as bytes of a second, inner archive made by the coder, which records a
 * class name and that class's fields. Helpers open both levels as plain property lists to inspect
 * what was written, or build such lists by hand to feed the reader versions, names and bytes the
 * writer would not produce. The tests then cover round trips, the exact keys, version rules and
 * damaged input.
 */
#include "MivoApiMessage.h"
#include "MivoApiObjectCoderImpl.h"
#include "SharingPropertyList.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

namespace {

using D = SharingPlistValue::Dictionary;
using A = SharingPlistValue::Array;
using U = SharingPlistValue::Uid;

const SharingBytes kData{1, 2, 3};
const SharingBytes kCoderPreview{4, 5};

// A text object of the host's own making.
class HostTextObject : public MivoApiTextObject
{
};

// A helper that returns a value cannot use a fatal assertion, so a failed archive is recorded and
// empty bytes are returned, which the callers then fail to read.
SharingBytes Archive(std::shared_ptr<MivoApiObject> object, uint32_t type = kMivoMessageSend)
{
    const auto bytes = MivoApiMessage::messageWithObject(std::move(object), type)->archivedData();
    EXPECT_TRUE(bytes);
    return bytes.value_or(SharingBytes());
}

// The root object's fields of an archive and the class it records.
struct Root
{
    std::string className;
    D fields;
    // The whole object table is kept, because most fields are references into it and cannot be
    // resolved without it.
    A objects;
};

// Follows the references of a keyed archive: the root entry under $top gives an index into
// $objects, that object's $class gives another, and the class entry holds the name. Bytes that are
// no property list give none; beyond that the list must be a well-formed archive, as the steps
// dereference without checks.
std::optional<Root> RootOf(const SharingBytes& bytes)
{
    const auto plist = SharingPropertyList::Read(bytes);
    if (!plist)
        return std::nullopt;
    const A& objects = *plist->find("$objects")->asArray();
    const uint64_t root = plist->find("$top")->find("root")->asUid()->value;
    const D& fields = *objects[root].asDictionary();
    const D& cls = *objects[fields.at("$class").asUid()->value].asDictionary();
    return Root{*cls.at("$classname").asString(), fields, objects};
}

// The coder's archive inside a message archive.
std::optional<Root> CoderOf(const SharingBytes& message)
{
    const auto root = RootOf(message);
    if (!root)
        return std::nullopt;
    // The object field refers to the table, where the inner archive is stored as plain data.
    // Anything else there, such as the $null entry, means there is no coder.
    const SharingPlistValue& object = root->objects[root->fields.at("object").asUid()->value];
    return object.asData() ? RootOf(*object.asData()) : std::nullopt;
}

// A missing key, a value stored inline and a reference to something that is no text all give an
// empty result, so an empty result does not prove that the key is absent.
std::string TextIn(const Root& root, const std::string& key)
{
    auto it = root.fields.find(key);
    if (it == root.fields.end() || !it->second.asUid())
        return "";
    const std::string* text = root.objects[it->second.asUid()->value].asString();
    return text ? *text : "";
}

// A message archive with the given version, type and object bytes.
SharingBytes MessageArchive(int version, int type, const SharingBytes& object)
{
    // The positions in the object table must agree with the references: 0 is $null, 1 the message,
    // 2 its class and 3 the object bytes. The version and the type stand directly in the message's
    // fields.
    const SharingPlistValue archive(D{
        {"$archiver", "NSKeyedArchiver"},
        {"$version", 100000},
        {"$top", D{{"root", U{1}}}},
        {"$objects", A{"$null", D{{"$class", U{2}}, {"ApiVersion", version}, {"type", type}, {"object", U{3}}},
                       D{{"$classname", "MivoApiMessage"}, {"$classes", A{"MivoApiMessage", "NSObject"}}}, object}},
    });
    return *SharingPropertyList::WriteBinary(archive);
}

// A coder archive with the given fields (texts are stored as objects).
SharingBytes CoderArchive(const std::optional<SharingPlistValue>& objectType, int version)
{
    // Title and text both refer to entry 4, so one stored text fills two fields. A test can then
    // see from either of them whether the fields were read.
    D fields{{"$class", U{2}}, {"ApiVersion", version}, {"title", U{4}}, {"text", U{4}}};
    // Entry 1 is a placeholder until the fields are complete, and entry 3 is kept for the object
    // type, so the references to 2 and 4 hold in both branches.
    A objects{"$null", D{}, D{{"$classname", "MivoApiObjectCoderImpl"}}, SharingPlistValue(), "kept?"};
    if (objectType) {
        objects[3] = *objectType;
        fields["objectType"] = U{3};
    } else {
        // Without an object type the entry is filled but no key refers to it. This keeps the text
        // at index 4 and makes the missing key the one difference.
        objects[3] = "unused";
    }
    objects[1] = fields;
    const SharingPlistValue archive(
        D{{"$archiver", "NSKeyedArchiver"}, {"$version", 100000}, {"$top", D{{"root", U{1}}}}, {"$objects", objects}});
    return *SharingPropertyList::WriteBinary(archive);
}

} // namespace

// Each object goes through a message archive and back. The recorded name decides which class is
// made on reading, so a class without a name of its own comes back as the known class it derives
// from.
TEST(MivoApiObjectCoderImpl, ArchivesEachClassUnderItsNameAndReadsItBack)
{
    auto text = MivoApiTextObject::objectWithText(std::string("hi"));
    text->title = "t";
    // A host's subclass is recorded as MivoApiTextObject and comes back as that class, but keeps
    // its text.
    auto hostText = std::make_shared<HostTextObject>();
    hostText->text = "host";
    auto result = std::make_shared<MivoApiResultObject>();
    result->error = "-4";
    result->errorDescription = "no";
    auto plain = std::make_shared<MivoApiObject>();
    plain->description = "d";
    // The layout object is recorded as a plain MivoApiObject, so its title and description survive
    // while its own class does not.
    auto layout = MivoApiCommonContentObject::objectWithLayoutType(2, std::vector<std::string>{"x"},
                                                                   std::vector<SharingBytes>{kData}, kCoderPreview);
    layout->title = "lt";
    layout->description = "ld";

    // The order of the rows matters: the checks after the loop pick image, audio and link by the
    // indices 2, 4 and 7.
    const struct
    {
        const char* what;
        std::shared_ptr<MivoApiObject> object;
        const char* objectType;
        const std::type_info& backClass;
    } cases[] = {
        {"text", text, "MivoApiTextObject", typeid(MivoApiTextObject)},
        {"host's text", hostText, "MivoApiTextObject", typeid(MivoApiTextObject)},
        {"image", MivoApiImageObject::objectWithData(kData, kCoderPreview, "t", "d"), "MivoApiImageObject",
         typeid(MivoApiImageObject)},
        {"extend", MivoApiExtendObject::objectWithData(kData, std::nullopt, std::nullopt, "d"), "MivoApiExtendObject",
         typeid(MivoApiExtendObject)},
        {"audio", MivoApiAudioObject::objectWithURL(std::string("http://a/x.mp3"), "t", "d", kCoderPreview),
         "MivoApiAudioObject", typeid(MivoApiAudioObject)},
        {"video", MivoApiVideoObject::objectWithURL(std::string("http://a/v"), "t", std::nullopt, std::nullopt),
         "MivoApiVideoObject", typeid(MivoApiVideoObject)},
        {"news", MivoApiNewsObject::objectWithURL(std::string("http://a/n"), "t", "d", kCoderPreview), "MivoApiNewsObject",
         typeid(MivoApiNewsObject)},
        {"link of type 2", MivoApiURLObject::objectWithURL(std::string("http://a/"), "t", "d", std::nullopt, 2),
         "MivoApiURLObject", typeid(MivoApiURLObject)},
        {"result", result, "MivoApiResultObject", typeid(MivoApiResultObject)},
        {"plain", plain, "MivoApiObject", typeid(MivoApiObject)},
        {"layout", layout, "MivoApiObject", typeid(MivoApiObject)},
    };
    for (const auto& c : cases) {
        const SharingBytes bytes = Archive(c.object, kMivoMessageShowAnswer);
        const auto message = RootOf(bytes);
        ASSERT_TRUE(message) << c.what;
        EXPECT_EQ("MivoApiMessage", message->className) << c.what;
        const auto coder = CoderOf(bytes);
        ASSERT_TRUE(coder) << c.what;
        EXPECT_EQ("MivoApiObjectCoderImpl", coder->className) << c.what;
        EXPECT_EQ(c.objectType, TextIn(*coder, "objectType")) << c.what;

        const auto back = MivoApiMessage::unarchive(bytes);
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(uint32_t(kMivoMessageShowAnswer), back->type) << c.what;
        ASSERT_TRUE(back->object) << c.what;
        // The reference lets typeid see the dynamic class of the object. The comparison is exact,
        // where a dynamic cast would also accept a subclass.
        const auto& object = *back->object;
        EXPECT_TRUE(typeid(object) == c.backClass) << c.what;
        EXPECT_EQ(c.object->title, back->object->title) << c.what;
        EXPECT_EQ(c.object->description, back->object->description) << c.what;
    }

    // Audio is read through its base class, where the link fields live. Its content type is 1
    // although the test passes none, while the link further down keeps the 2 it was given.
    const auto audio =
        std::dynamic_pointer_cast<MivoApiURLObject>(MivoApiMessage::unarchive(Archive(cases[4].object))->object);
    ASSERT_TRUE(audio);
    EXPECT_EQ(1, audio->targetContentType);
    EXPECT_EQ("http://a/x.mp3", audio->url.value_or(""));
    EXPECT_EQ(kCoderPreview, audio->previewImageData.value_or(SharingBytes()));
    const auto link =
        std::dynamic_pointer_cast<MivoApiURLObject>(MivoApiMessage::unarchive(Archive(cases[7].object))->object);
    ASSERT_TRUE(link);
    EXPECT_EQ(2, link->targetContentType);
    const auto image =
        std::dynamic_pointer_cast<MivoApiImageObject>(MivoApiMessage::unarchive(Archive(cases[2].object))->object);
    ASSERT_TRUE(image);
    EXPECT_EQ(kData, image->data.value_or(SharingBytes()));
    EXPECT_EQ(kCoderPreview, image->previewImageData.value_or(SharingBytes()));
    // The host's text is checked for its content here, since the loop compares just title and
    // description.
    const auto textBack =
        std::dynamic_pointer_cast<MivoApiTextObject>(MivoApiMessage::unarchive(Archive(hostText))->object);
    ASSERT_TRUE(textBack);
    EXPECT_EQ("host", textBack->text.value_or(""));
    const auto resultBack =
        std::dynamic_pointer_cast<MivoApiResultObject>(MivoApiMessage::unarchive(Archive(result))->object);
    ASSERT_TRUE(resultBack);
    EXPECT_EQ("-4", resultBack->error.value_or(""));
    EXPECT_EQ("no", resultBack->errorDescription.value_or(""));
}

// Compares whole sets of keys, so an extra key fails as well as a missing one. Fields without a
// value still get their key: the image has no title and the result object is empty, yet all their
// keys are expected.
TEST(MivoApiObjectCoderImpl, WritesExactlyTheKeysOfTheObjectsRow)
{
    const struct
    {
        const char* what;
        std::shared_ptr<MivoApiObject> object;
        std::set<std::string> keys;
    } cases[] = {
        {"text", MivoApiTextObject::objectWithText(std::string("a")), {"title", "description", "text"}},
        {"image",
         MivoApiImageObject::objectWithData(kData, kCoderPreview, std::nullopt, std::nullopt),
         {"title", "description", "data", "previewImageData"}},
        {"audio",
         MivoApiAudioObject::objectWithURL(std::string("http://a/"), "t", "d", kCoderPreview),
         {"title", "description", "targetContentType", "url", "previewImageData"}},
        {"result", std::make_shared<MivoApiResultObject>(), {"title", "description", "error", "errorDescription"}},
        {"layout",
         MivoApiCommonContentObject::objectWithLayoutType(1, std::vector<std::string>{"x"}, std::nullopt, kCoderPreview),
         {"title", "description"}},
    };
    for (const auto& c : cases) {
        const auto coder = CoderOf(Archive(c.object));
        ASSERT_TRUE(coder) << c.what;
        std::set<std::string> keys;
        for (const auto& field : coder->fields)
            keys.insert(field.first);
        std::set<std::string> expected = c.keys;
        // These three are present whatever the object is, so the rows leave them out.
        expected.insert({"$class", "objectType", "ApiVersion"});
        EXPECT_EQ(expected, keys) << c.what;
        EXPECT_EQ(SharingPlistValue(1), coder->fields.at("ApiVersion")) << c.what;
    }
    // The link is an NSURL object.
    const auto coder = CoderOf(Archive(cases[2].object));
    const SharingPlistValue& url = coder->objects[coder->fields.at("url").asUid()->value];
    const D& cls = *coder->objects[url.find("$class")->asUid()->value].asDictionary();
    EXPECT_EQ(SharingPlistValue("NSURL"), cls.at("$classname"));
}

// The type defaults to sending when none is given, and an object is optional.
TEST(MivoApiMessage, MessageWithObjectSendsByDefault)
{
    EXPECT_EQ(uint32_t(kMivoMessageSend), MivoApiMessage::messageWithObject(nullptr)->type);
    const auto message = MivoApiMessage::messageWithObject(std::make_shared<MivoApiObject>(), kMivoMessageGetAnswer);
    EXPECT_EQ(uint32_t(kMivoMessageGetAnswer), message->type);
    // No object archives as an empty holder and reads back as none.
    const auto back = MivoApiMessage::unarchive(Archive(nullptr, kMivoMessageShowAnswer));
    ASSERT_TRUE(back);
    EXPECT_EQ(uint32_t(kMivoMessageShowAnswer), back->type);
    EXPECT_FALSE(back->object);
}

// The version decides whether any field is read; the object bytes decide just whether there is an
// object. A message is returned in each of these cases.
TEST(MivoApiMessage, VersionAndObjectBytesDecideWhatIsRead)
{
    const SharingBytes coder = *SharingKeyedArchiver::archivedDataWithRootObject(
        MivoApiObjectCoderImpl(MivoApiTextObject::objectWithText(std::string("x"))));
    // The archives carry type 5, so a result of 0 shows that the fields were skipped. This happens
    // for versions below 1, while a later version such as 2 is read like version 1. Bad object
    // bytes lose the object but leave the type at 5.
    const struct
    {
        const char* what;
        int version;
        SharingBytes object;
        uint32_t type;
        bool hasObject;
    } cases[] = {
        {"version 1", 1, coder, 5, true},
        {"a later version", 2, coder, 5, true},
        {"version 0", 0, coder, 0, false},
        {"a negative version", -3, coder, 0, false},
        {"object bytes that are no archive", 1, SharingBytes{'b', 'p', 'l', 'i', 's', 't'}, 5, false},
        {"object bytes of another class", 1, *MivoApiMessage::messageWithObject(nullptr)->archivedData(), 5, false},
    };
    for (const auto& c : cases) {
        const auto message = MivoApiMessage::unarchive(MessageArchive(c.version, 5, c.object));
        ASSERT_TRUE(message) << c.what;
        EXPECT_EQ(c.type, message->type) << c.what;
        EXPECT_EQ(c.hasObject, message->object != nullptr) << c.what;
    }
}

// The name is looked at whatever the version is, but the fields are read from version 1 on.
// Version 0 therefore gives an object of the right class with nothing in it.
TEST(MivoApiObjectCoderImpl, UnknownTypesGiveNoObjectAndOldVersionsNoFields)
{
    const struct
    {
        const char* what;
        std::optional<SharingPlistValue> objectType;
        int version;
        bool made;
        bool hasFields;
    } cases[] = {
        {"known", SharingPlistValue("MivoApiTextObject"), 1, true, true},
        {"version 0", SharingPlistValue("MivoApiTextObject"), 0, true, false},
        {"unknown name", SharingPlistValue("MivoApiFileObject"), 1, false, false},
        {"name in another case", SharingPlistValue("mivoapitextobject"), 1, false, false},
        {"no name", std::nullopt, 1, false, false},
        {"name that is no text", SharingPlistValue(7), 1, false, false},
    };
    for (const auto& c : cases) {
        MivoApiObjectCoderImpl coder;
        // Reading succeeds even when no object can be made, so callers have to look at the coder's
        // object and not just at this result.
        ASSERT_TRUE(SharingKeyedUnarchiver::unarchiveRootObject(CoderArchive(c.objectType, c.version), coder))
            << c.what;
        ASSERT_EQ(c.made, coder.obj != nullptr) << c.what;
        if (!coder.obj)
            continue;
        EXPECT_TRUE(coder.obj->isMemberOfClass<MivoApiTextObject>()) << c.what;
        // Title and text come from one stored entry, so both must be present or both absent, for
        // the common fields and the class's own alike.
        EXPECT_EQ(c.hasFields, coder.obj->title.has_value()) << c.what;
        EXPECT_EQ(c.hasFields, static_cast<MivoApiTextObject&>(*coder.obj).text.has_value()) << c.what;
    }
}

// The rows go from bytes that are no property list at all to valid lists with the wrong content;
// the last two are proper archives whose root is not a message.
TEST(MivoApiMessage, DamagedArchivesGiveNoMessage)
{
    const SharingBytes good = Archive(MivoApiNewsObject::objectWithURL(std::string("http://a/"), "t", "d", kCoderPreview));
    // The end of a binary property list holds the table needed to find its objects, so the first
    // half alone cannot be read.
    const SharingBytes half(good.begin(), good.begin() + good.size() / 2);
    const struct
    {
        const char* what;
        SharingBytes bytes;
    } cases[] = {
        {"empty", SharingBytes()},
        {"header only", SharingBytes{'b', 'p', 'l', 'i', 's', 't', '0', '0'}},
        {"truncated", half},
        {"text", SharingBytes{'h', 'i'}},
        {"a property list that is no archive", *SharingPropertyList::WriteBinary(SharingPlistValue(D{{"a", 1}}))},
        {"another root class", *SharingKeyedArchiver::archivedDataWithRootObject(MivoApiObjectCoderImpl())},
        {"a dictionary root", *SharingKeyedArchiver::archivedDataWithRootPropertyList(SharingPlistValue(D{{"a", 1}}))},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(MivoApiMessage::unarchive(c.bytes)) << c.what;

    // Any single damaged byte gives a message or nothing, never a crash; an
    // object read from it is always of a known class.
    for (size_t i = 0; i < good.size(); ++i) {
        SharingBytes damaged = good;
        // The mask is not zero, so the byte is sure to change, and each round starts from a fresh
        // copy so that one byte at a time is damaged.
        damaged[i] ^= 0xA5;
        const auto message = MivoApiMessage::unarchive(damaged);
        if (message && message->object)
            EXPECT_STRNE("", MivoApiObjectCoderImpl::objectTypeOf(*message->object)) << i;
    }
}
