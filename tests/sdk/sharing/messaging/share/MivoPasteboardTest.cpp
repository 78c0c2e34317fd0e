/*
 * Tests the app's named pasteboards from the registry that hands them out down to the bytes they
 * store. Values are wrapped as MivoArchivable, turned into keyed archives and stored under the
 * board's name, then read back through the board or fetched raw through the fixture. The list type
 * and the two record types are also tested without a pasteboard. The registry and the stored data
 * outlive a single test, so the fixture cleans both before and after each one; test.board is among
 * the names it clears, and another name used here would need adding there.
 */
#include "MivoApiAdItem.h"
#include "MivoPasteboardMgr.h"
#include "MivoPluginMetadata.h"
#include "ShareFixture.h"

#include "LinuxPaths.h"

#include <sys/stat.h>

namespace {

using D = SharingPlistValue::Dictionary;
using A = SharingPlistValue::Array;
using U = SharingPlistValue::Uid;

// Adds nothing to the fixture; TEST_F needs a class with the name of the suite.
class MivoPasteboardTest : public ShareFixture
{
};

// The scheme doubles as a label: SchemeAt reads it back to tell which record sits where in a list.
std::shared_ptr<MivoPluginMetadata> Record(const std::string& bundle, const std::string& scheme)
{
    auto record = std::make_shared<MivoPluginMetadata>();
    record->bundleIdentifier = bundle;
    record->scheme = scheme;
    return record;
}

std::string SchemeAt(const std::vector<std::optional<MivoArchivable>>& list, size_t i)
{
    const auto record = list.at(i) ? list.at(i)->as<MivoPluginMetadata>() : nullptr;
    return record ? record->scheme.value_or("") : "<none>";
}

} // namespace

TEST_F(MivoPasteboardTest, RegistryHandsOutOneInstancePerNameOfItsFirstKind)
{
    MivoPasteboardMgr& mgr = MivoPasteboardMgr::instance();
    EXPECT_EQ(&mgr, &MivoPasteboardMgr::instance());
    const auto message = mgr.getObjectPasteboardByName(std::string(MivoApiDatastore::kApiMessagePasteboard));
    ASSERT_TRUE(message);
    EXPECT_EQ(MivoApiDatastore::kApiMessagePasteboard, message->name());
    EXPECT_EQ(message, mgr.getObjectPasteboardByName(std::string(MivoApiDatastore::kApiMessagePasteboard)));
    // The first request fixes the kind of a name. Asking for the same name as the other kind gives
    // null, not a second board over the same data.
    EXPECT_FALSE(mgr.getArrayPasteboardByName(std::string(MivoApiDatastore::kApiMessagePasteboard)));

    const auto list = mgr.getArrayPasteboardByName(std::string("test.board"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list, mgr.getArrayPasteboardByName(std::string("test.board")));
    EXPECT_FALSE(mgr.getObjectPasteboardByName(std::string("test.board")));

    EXPECT_FALSE(mgr.getObjectPasteboardByName(std::nullopt));
    EXPECT_FALSE(mgr.getArrayPasteboardByName(std::string()));
    // Only the two successful names are counted: requests of the wrong kind, with no name or with
    // an empty one leave no entry behind.
    EXPECT_EQ(2u, mgr.boards.size());
}

TEST_F(MivoPasteboardTest, ObjectPasteboardStoresArchivesOwnerOnlyAndNoneStoresNothing)
{
    auto board = MivoPasteboardMgr::instance().getObjectPasteboardByName(std::string("test.board"));
    ASSERT_TRUE(board);
    EXPECT_FALSE(board->object());

    const MivoArchivable value{SharingPlistValue(D{{"file_data", SharingBytes{1}}})};
    board->setObject(&value);
    const auto back = board->object();
    ASSERT_TRUE(back && back->propertyList());
    EXPECT_EQ(*value.propertyList(), *back->propertyList());
    // The named board and the general pasteboard are separate stores; a write to one must not show
    // up in the other.
    EXPECT_FALSE(board->objectFromGeneralPastboard());

    // Another app reads the same content under the type of the name.
    const auto stored = Stored("test.board");
    ASSERT_TRUE(stored);
    EXPECT_EQ(*value.archivedData(), *stored);
    struct stat st
    {
    };
    // The encoded name appears twice: once as the board's folder and once as the file for the
    // type, since the type equals the name.
    const std::string file =
        LinuxPaths::Join(LinuxPaths::Join(SharingPasteboard::RootFolder(), SharingPasteboard::EncodeName("test.board")),
                         SharingPasteboard::EncodeName("test.board"));
    ASSERT_EQ(0, ::stat(file.c_str(), &st)) << file;
    // The mask drops the file type bits and keeps the permissions; 0600 lets the owner read and
    // write and shuts out group and others.
    EXPECT_EQ(0600u, st.st_mode & 0777);

    board->setObject(nullptr);
    EXPECT_FALSE(board->object());

    // A value without an archived form stores nothing either.
    board->setObject(&value);
    // A bare Uid has no archived form. The board was filled just before, so reading nothing
    // afterwards shows that the old value was removed and not left in place.
    const MivoArchivable bare{SharingPlistValue(U{1})};
    board->setObject(&bare);
    EXPECT_FALSE(board->object());

    board->setObjectByGeneralPastboard(&value);
    EXPECT_TRUE(board->objectFromGeneralPastboard());
    // Both stores hold a value at this point, so the two checks after clear() show that it empties
    // the general pasteboard too.
    board->setObject(&value);
    board->clear();
    EXPECT_FALSE(board->object());
    EXPECT_FALSE(board->objectFromGeneralPastboard());
}

TEST_F(MivoPasteboardTest, DataArrayKeepsPlaceholdersForWhatDoesNotArchive)
{
    const MivoArchivable record{Record("b", "s")};
    const MivoArchivable bare{SharingPlistValue(U{1})};
    const auto array = MivoDataArray::arrayWithObjectArray({record, bare});
    ASSERT_EQ(2u, array->count());
    EXPECT_TRUE(array->entries[0]);
    EXPECT_FALSE(array->entries[1]);
    // The entry that could not be archived stays as an empty slot, so the count and the index of
    // every other entry match the input.
    const auto objects = array->objectArray();
    ASSERT_EQ(2u, objects.size());
    EXPECT_EQ("s", SchemeAt(objects, 0));
    EXPECT_FALSE(objects[1]);

    // The placeholder survives the list's own archive.
    MivoDataArray back;
    ASSERT_TRUE(
        SharingKeyedUnarchiver::unarchiveRootObject(*SharingKeyedArchiver::archivedDataWithRootObject(*array), back));
    ASSERT_EQ(2u, back.count());
    EXPECT_EQ(array->entries, back.entries);
}

TEST_F(MivoPasteboardTest, DataArrayEditsCheckTheirIndex)
{
    const MivoArchivable a{Record("a", "a")};
    const MivoArchivable b{Record("b", "b")};
    const struct
    {
        const char* what;
        // Runs on a new list holding a and b, so no row depends on the one before it.
        std::function<bool(MivoDataArray&)> edit;
        // The rows for addObject and removeAllObjects return a fixed true, so what they test is
        // the remaining schemes.
        bool result;
        // The schemes left after the edit, in order. A refused edit must leave the list as it was:
        // index 2 is one past the end of two entries and fails just like -1.
        std::vector<std::string> schemes;
    } cases[] = {
        {"replace first", [&](MivoDataArray& x) { return x.replaceObjectAtIndex(0, &b); }, true, {"b", "b"}},
        {"replace past the end", [&](MivoDataArray& x) { return x.replaceObjectAtIndex(2, &b); }, false, {"a", "b"}},
        {"replace below 0", [&](MivoDataArray& x) { return x.replaceObjectAtIndex(-1, &b); }, false, {"a", "b"}},
        {"replace with none", [&](MivoDataArray& x) { return x.replaceObjectAtIndex(0, nullptr); }, false, {"a", "b"}},
        {"remove last", [&](MivoDataArray& x) { return x.removeObjectAtIndex(1); }, true, {"a"}},
        {"remove past the end", [&](MivoDataArray& x) { return x.removeObjectAtIndex(2); }, false, {"a", "b"}},
        {"remove below 0", [&](MivoDataArray& x) { return x.removeObjectAtIndex(-1); }, false, {"a", "b"}},
        {"add none",
         [&](MivoDataArray& x) {
             x.addObject(nullptr);
             return true;
         },
         true,
         {"a", "b"}},
        {"remove all",
         [&](MivoDataArray& x) {
             x.removeAllObjects();
             return true;
         },
         true,
         {}},
    };
    for (const auto& c : cases) {
        MivoDataArray array;
        array.addObject(&a);
        array.addObject(&b);
        EXPECT_EQ(c.result, c.edit(array)) << c.what;
        std::vector<std::string> schemes;
        const auto objects = array.objectArray();
        for (size_t i = 0; i < objects.size(); ++i)
            schemes.push_back(SchemeAt(objects, i));
        EXPECT_EQ(c.schemes, schemes) << c.what;
    }
}

TEST_F(MivoPasteboardTest, ArrayPasteboardReadsChangesAndWritesTheWholeList)
{
    auto board = MivoPasteboardMgr::instance().getArrayPasteboardByName(std::string("test.board"));
    ASSERT_TRUE(board);
    const MivoArchivable a{Record("a", "a")};
    const MivoArchivable b{Record("b", "b")};

    EXPECT_FALSE(board->objectArray());
    EXPECT_FALSE(board->removeObjectAtIndex(0));
    // Replacing in a board with no list does not create one; addObject does.
    board->replaceObjectAtIndex(0, &a);
    EXPECT_FALSE(board->objectArray());

    board->addObject(&a);
    board->addObject(nullptr);
    board->addObject(&b);
    auto list = board->objectArray();
    ASSERT_TRUE(list);
    // Three calls but two entries: adding null is skipped and leaves no placeholder, unlike a
    // value that fails to archive.
    ASSERT_EQ(2u, list->size());
    EXPECT_EQ("b", SchemeAt(*list, 1));

    // Starting from a, b, the first call gives b, b. Index 5 is ignored and index 2 refused, both
    // past the end, and removing index 1 leaves a single b.
    board->replaceObjectAtIndex(0, &b);
    board->replaceObjectAtIndex(5, &a);
    EXPECT_FALSE(board->removeObjectAtIndex(2));
    EXPECT_TRUE(board->removeObjectAtIndex(1));
    list = board->objectArray();
    ASSERT_TRUE(list);
    ASSERT_EQ(1u, list->size());
    EXPECT_EQ("b", SchemeAt(*list, 0));

    // A damaged list reads as none; adding starts a new one.
    Store("test.board", SharingBytes{'b', 'p', 'l', 'i', 's', 't', '0', '0', 1, 2});
    // The stored bytes begin like a binary property list but cannot be decoded. Reading and
    // removing treat that as no list, and the add below replaces it, so the new list has one
    // entry.
    EXPECT_FALSE(board->objectArray());
    EXPECT_FALSE(board->removeObjectAtIndex(0));
    board->addObject(&a);
    list = board->objectArray();
    ASSERT_TRUE(list);
    ASSERT_EQ(1u, list->size());
    EXPECT_EQ("a", SchemeAt(*list, 0));
}

TEST_F(MivoPasteboardTest, PluginRecordArchivesItsFieldsFromVersion1)
{
    MivoPluginMetadata record;
    EXPECT_EQ(1, record.ApiVersion);
    record.scheme = "Mivo0000002A";
    record.displayName = "Game";
    record.bundleIdentifier = "com.varnholt.game";
    record.version = "1.0";
    // The map sorts by name and '.' comes before '@', which fixes the order of the icons in the
    // description below.
    record.iconFiles = std::map<std::string, SharingBytes>{{"Icon.png", {1, 2, 3}}, {"Icon@2x.png", {4}}};
    const auto bytes = SharingKeyedArchiver::archivedDataWithRootObject(record);
    ASSERT_TRUE(bytes);
    // The class name can be read from the archive without building the object.
    EXPECT_EQ("MivoPluginMetadata", SharingKeyedUnarchiver::rootClassName(*bytes));
    MivoPluginMetadata back;
    ASSERT_TRUE(SharingKeyedUnarchiver::unarchiveRootObject(*bytes, back));
    // The description prints the fields as text, so one comparison covers them together. Icons
    // appear as name and byte count: {1, 2, 3} prints as size 3.
    EXPECT_EQ(record.description(), back.description());
    EXPECT_EQ("ApiVersion: 1\nscheme: Mivo0000002A\ndisplayName: Game\nbundleIdentifier: com.varnholt.game\n"
              "version: 1.0\niconFiles:\n{\niconname: Icon.png\niconsize: 3\niconname: Icon@2x.png\niconsize: 1\n}",
              back.description());

    // back still holds the values of the first read. Its empty fields after the second one show
    // that unarchiving a version 0 record clears old values as well as leaving the fields out.
    record.ApiVersion = 0;
    ASSERT_TRUE(
        SharingKeyedUnarchiver::unarchiveRootObject(*SharingKeyedArchiver::archivedDataWithRootObject(record), back));
    EXPECT_EQ(0, back.ApiVersion);
    EXPECT_FALSE(back.scheme);
    EXPECT_FALSE(back.iconFiles);
}

TEST_F(MivoPasteboardTest, AdItemReadsItsFieldsOnlyAtVersion1)
{
    MivoApiAdItem item;
    item.title = "t";
    item.description = "d";
    item.imageData = SharingBytes{7};
    item.target = "https://example.invalid/ad";
    const auto bytes = SharingKeyedArchiver::archivedDataWithRootObject(item);
    ASSERT_TRUE(bytes);
    MivoApiAdItem back;
    ASSERT_TRUE(SharingKeyedUnarchiver::unarchiveRootObject(*bytes, back));
    EXPECT_EQ("t", back.title.value_or(""));
    EXPECT_EQ("d", back.description.value_or(""));
    EXPECT_EQ(SharingBytes{7}, back.imageData.value_or(SharingBytes()));
    EXPECT_EQ("https://example.invalid/ad", back.target.value_or(""));

    for (int version : {0, 2, -1}) {
        // Object 1 is the root and object 2 its class; title and desc both point to object 3, the
        // string "x". The archive therefore does carry both texts, and their absence after the
        // read comes from the version alone.
        const SharingBytes other =
            ArchiveOf(A{"$null", D{{"$class", U{2}}, {"version", version}, {"title", U{3}}, {"desc", U{3}}},
                        D{{"$classname", "MivoApiAdItem"}}, "x"});
        MivoApiAdItem none;
        // Filled beforehand so that a reader which merely skipped the field would be caught. An
        // unsupported version still counts as a successful read, but of an empty item.
        none.title = "stale";
        ASSERT_TRUE(SharingKeyedUnarchiver::unarchiveRootObject(other, none)) << version;
        EXPECT_FALSE(none.title) << version;
        EXPECT_FALSE(none.description) << version;
    }
}
