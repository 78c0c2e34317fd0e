/*
 * Exercises the store that passes messages, large data, ad items and app registrations between
 * apps through named pasteboards. Tests either write through the store and read back, or put raw
 * bytes on a pasteboard first to see how the store treats content it did not write. Large data has
 * a second route over the general pasteboard, taken when a probe app is installed. The store is a
 * singleton whose plain fields last until it is destroyed, while the pasteboard contents live
 * outside it.
 */
#include "MivoApiDatastore.h"
#include "ShareFixture.h"

namespace {

using D = SharingPlistValue::Dictionary;

class MivoApiDatastoreTest : public ShareFixture
{
};

MivoPluginMetadata DatastoreRecord(const std::string& bundle, const std::string& scheme)
{
    MivoPluginMetadata record;
    record.bundleIdentifier = bundle;
    record.scheme = scheme;
    return record;
}

// The records on the registry pasteboard, as "bundle=scheme".
std::vector<std::string> Registered()
{
    std::vector<std::string> out;
    auto board = MivoPasteboardMgr::instance().getArrayPasteboardByName(
        std::string(MivoApiDatastore::kRegisterAppPluginPasteboard));
    // A missing pasteboard and one without a list both end up as an empty result, so callers
    // cannot tell the two apart.
    const auto list = board ? board->objectArray() : std::nullopt;
    if (!list)
        return out;
    for (const auto& entry : *list) {
        const auto record = entry ? entry->as<MivoPluginMetadata>() : nullptr;
        out.push_back(record ? record->bundleIdentifier.value_or("") + "=" + record->scheme.value_or("") : "<none>");
    }
    return out;
}

const D kLargeData{{"file_data", SharingBytes(300, 0x5A)}, {"previewimagedata", SharingBytes{1, 2}}};

} // namespace

// The bundle identifier is the key of a registration. Registering again under the same one
// overwrites the record where it stands, so the order of the list does not change.
TEST_F(MivoApiDatastoreTest, ReregisteringABundleReplacesItsRecordInPlace)
{
    MivoApiDatastore& store = MivoApiDatastore::instance();
    EXPECT_EQ(&store, &MivoApiDatastore::instance());
    // A null record is refused with -1 and nothing is written.
    EXPECT_EQ(-1, store.registerWithMetadata(nullptr));
    EXPECT_TRUE(Registered().empty());

    MivoPluginMetadata first = DatastoreRecord("com.varnholt.game", "Mivo00000001");
    EXPECT_EQ(0, store.registerWithMetadata(&first));
    MivoPluginMetadata other = DatastoreRecord("com.other.app", "other");
    EXPECT_EQ(0, store.registerWithMetadata(&other));
    MivoPluginMetadata second = DatastoreRecord("com.varnholt.game", "Mivo0000002A");
    EXPECT_EQ(0, store.registerWithMetadata(&second));
    // The second record for com.varnholt.game takes index 0 from the first one and does not move
    // behind com.other.app.
    EXPECT_EQ((std::vector<std::string>{"com.varnholt.game=Mivo0000002A", "com.other.app=other"}), Registered());

    // The comparison is exact, and a record without a bundle identifier
    // matches none, not even another without one.
    MivoPluginMetadata upper = DatastoreRecord("COM.VARNHOLT.GAME", "u");
    EXPECT_EQ(0, store.registerWithMetadata(&upper));
    MivoPluginMetadata anonymous;
    anonymous.scheme = "a";
    EXPECT_EQ(0, store.registerWithMetadata(&anonymous));
    // The very same object is added a second time, because without a bundle identifier there is
    // nothing to match it by.
    EXPECT_EQ(0, store.registerWithMetadata(&anonymous));
    EXPECT_EQ((std::vector<std::string>{"com.varnholt.game=Mivo0000002A", "com.other.app=other", "COM.VARNHOLT.GAME=u",
                                        "=a", "=a"}),
              Registered());
}

TEST_F(MivoApiDatastoreTest, RegistrationKeepsRecordsItCannotRead)
{
    // Another app's entry this side cannot read stays where it is.
    MivoDataArray list;
    // One raw byte stands in for the entry of another app; it is no archive and cannot be decoded
    // as a record.
    list.entries.push_back(SharingBytes{'x'});
    // The app's own old record goes to index 1, behind the unreadable entry, so the search has to
    // pass over that entry to find it.
    const MivoArchivable mine{std::make_shared<MivoPluginMetadata>(DatastoreRecord("com.varnholt.game", "old"))};
    list.addObject(&mine);
    Store(MivoApiDatastore::kRegisterAppPluginPasteboard, *SharingKeyedArchiver::archivedDataWithRootObject(list));

    MivoPluginMetadata record = DatastoreRecord("com.varnholt.game", "new");
    EXPECT_EQ(0, MivoApiDatastore::instance().registerWithMetadata(&record));
    // The list still has two entries: the unreadable one was neither dropped nor taken for a
    // match.
    EXPECT_EQ((std::vector<std::string>{"<none>", "com.varnholt.game=new"}), Registered());
}

// First the named pasteboard is used, then, once the probe app is there, the general one. The two
// contents are kept apart by using different data for each.
TEST_F(MivoApiDatastoreTest, LargeDataGoesToTheGeneralPasteboardWhenTheAppProbesForIt)
{
    MivoApiDatastore& store = MivoApiDatastore::instance();
    EXPECT_FALSE(store.isMivoSupportApiGeneralPastboard());
    EXPECT_EQ(0, store.setApiLargeData(&kLargeData));
    EXPECT_EQ(kLargeData, store.getApiLargeData().value_or(D{}));
    EXPECT_FALSE(store.getApiLargeDataByGeneralPastboard());

    InstallProbeApp();
    EXPECT_TRUE(store.isMivoSupportApiGeneralPastboard());
    const D newer{{"file_data", SharingBytes{3}}};
    // The bytes are kept from before the write, so the comparison shows that the named pasteboard
    // was not rewritten at all, not just that it still decodes to the same data.
    const auto namedBefore = Stored(MivoApiDatastore::kApiLargeDataPasteboard);
    EXPECT_EQ(0, store.setApiLargeData(&newer));
    // The named pasteboard is left as it was.
    EXPECT_EQ(namedBefore, Stored(MivoApiDatastore::kApiLargeDataPasteboard));
    // The two getters now disagree on purpose: this one still reads the older data from the named
    // pasteboard, while the general getter below returns the newer data.
    EXPECT_EQ(kLargeData, store.getApiLargeData().value_or(D{}));
    // The general pasteboard carries the archive under the pasteboard's name.
    const auto general = Stored("com.varnholt.mmivo.api.apiLargeData", true);
    ASSERT_TRUE(general);
    EXPECT_EQ(SharingPlistValue(newer),
              SharingKeyedUnarchiver::unarchivePropertyList(*general).value_or(SharingPlistValue()));
    EXPECT_EQ(newer, store.getApiLargeDataByGeneralPastboard().value_or(D{}));

    // Clearing empties both routes, whichever of them the last write used.
    store.clearApiLargeData();
    EXPECT_FALSE(store.getApiLargeData());
    EXPECT_FALSE(store.getApiLargeDataByGeneralPastboard());
    // The general entry is still present but empty. The fallback of one byte makes an absent entry
    // fail the check too.
    EXPECT_TRUE(Stored("com.varnholt.mmivo.api.apiLargeData", true).value_or(SharingBytes{1}).empty());

    EXPECT_EQ(0, store.setApiLargeData(&newer));
    // Setting null succeeds and takes away what the line before had stored.
    EXPECT_EQ(0, store.setApiLargeData(nullptr));
    EXPECT_FALSE(store.getApiLargeDataByGeneralPastboard());
}

// Null and the clear call both leave no message behind; the message is stored again in between so
// that the second check has something to remove.
TEST_F(MivoApiDatastoreTest, MessagesAreStoredReadAndCleared)
{
    MivoApiDatastore& store = MivoApiDatastore::instance();
    EXPECT_FALSE(store.getApiMessage());
    const auto message =
        MivoApiMessage::messageWithObject(MivoApiTextObject::objectWithText(std::string("hi")), kMivoMessageGetAnswer);
    EXPECT_EQ(0, store.setApiMessage(message.get()));
    const auto back = store.getApiMessage();
    ASSERT_TRUE(back);
    EXPECT_EQ(uint32_t(kMivoMessageGetAnswer), back->type);
    // The exact class is asserted before the static cast below, which does no check of its own.
    ASSERT_TRUE(back->object && back->object->isMemberOfClass<MivoApiTextObject>());
    EXPECT_EQ("hi", static_cast<MivoApiTextObject&>(*back->object).text.value_or(""));

    EXPECT_EQ(0, store.setApiMessage(nullptr));
    EXPECT_FALSE(store.getApiMessage());
    store.setApiMessage(message.get());
    store.clearApiMessage();
    EXPECT_FALSE(store.getApiMessage());
}

// Other apps can write to these pasteboards, so bytes that do not decode, or that decode to the
// wrong class, must read as no value and not as an error or a half-filled object.
TEST_F(MivoApiDatastoreTest, DamagedOrForeignPasteboardContentReadsAsNone)
{
    const struct
    {
        const char* what;
        SharingBytes bytes;
    } cases[] = {
        {"garbage", SharingBytes{0, 1, 2, 3}},
        {"a dictionary archive",
         *SharingKeyedArchiver::archivedDataWithRootPropertyList(SharingPlistValue(kLargeData))},
        {"an ad item", *SharingKeyedArchiver::archivedDataWithRootObject(MivoApiAdItem())},
    };
    MivoApiDatastore& store = MivoApiDatastore::instance();
    for (const auto& c : cases) {
        Store(MivoApiDatastore::kApiMessagePasteboard, c.bytes);
        EXPECT_FALSE(store.getApiMessage()) << c.what;
    }
    // The same rule for large data: first an archive with an object as its root, then a valid
    // property list whose root is a text and not a dictionary.
    Store(MivoApiDatastore::kApiLargeDataPasteboard, *MivoApiMessage::messageWithObject(nullptr)->archivedData());
    EXPECT_FALSE(store.getApiLargeData());
    Store(MivoApiDatastore::kApiLargeDataPasteboard,
          *SharingKeyedArchiver::archivedDataWithRootPropertyList(SharingPlistValue("text")));
    EXPECT_FALSE(store.getApiLargeData());
}

// Setting the ad items overwrites the list and does not append, so after storing two and then one,
// a single item remains.
TEST_F(MivoApiDatastoreTest, AdItemsReplaceTheWholeList)
{
    MivoApiDatastore& store = MivoApiDatastore::instance();
    EXPECT_FALSE(store.getAdItemArray());
    auto a = std::make_shared<MivoApiAdItem>();
    a->title = "a";
    auto b = std::make_shared<MivoApiAdItem>();
    b->title = "b";
    const std::vector<std::shared_ptr<MivoApiAdItem>> two{a, b};
    EXPECT_EQ(0, store.setAdItemArray(&two));
    const std::vector<std::shared_ptr<MivoApiAdItem>> one{b};
    EXPECT_EQ(0, store.setAdItemArray(&one));
    auto items = store.getAdItemArray();
    ASSERT_TRUE(items);
    ASSERT_EQ(1u, items->size());
    ASSERT_TRUE((*items)[0]);
    EXPECT_EQ("b", (*items)[0]->title.value_or(""));

    // Null stores an empty list. Reading then gives a list without items, which differs from the
    // start of the test, where no list had been stored and the result was none.
    EXPECT_EQ(0, store.setAdItemArray(nullptr));
    items = store.getAdItemArray();
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->empty());
}

// These values are held in the singleton itself, so destroying it loses them and the next instance
// starts without a scheme.
TEST_F(MivoApiDatastoreTest, RegistrationValuesArePlainFields)
{
    MivoApiDatastore& store = MivoApiDatastore::instance();
    EXPECT_FALSE(store.scheme());
    store.setScheme(std::string("Mivo0000002A"));
    store.setAppId(std::string("42"));
    store.setOpenId(std::string("O"));
    store.setUin(std::string("10001"));
    EXPECT_EQ("Mivo0000002A", MivoApiDatastore::instance().scheme().value_or(""));
    EXPECT_EQ("42", store.appId().value_or(""));
    EXPECT_EQ("O", store.openId().value_or(""));
    EXPECT_EQ("10001", store.uin().value_or(""));
    MivoApiDatastore::destroy();
    EXPECT_FALSE(MivoApiDatastore::instance().scheme());
}

// A pasteboard name is bound to the kind it is first opened as, single object or array. Opening
// the names the wrong way round beforehand makes the store's own access fail.
TEST_F(MivoApiDatastoreTest, WritesReportFailureWhenTheNameIsBoundToTheOtherKind)
{
    MivoPasteboardMgr& mgr = MivoPasteboardMgr::instance();
    // The store uses these two for single objects, so they are opened as arrays here; the next
    // loop does the opposite for the two that hold lists.
    for (const char* name : {MivoApiDatastore::kApiMessagePasteboard, MivoApiDatastore::kApiLargeDataPasteboard})
        ASSERT_TRUE(mgr.getArrayPasteboardByName(std::string(name)));
    for (const char* name : {MivoApiDatastore::kRegisterAppPluginPasteboard, MivoApiDatastore::kAdItemsPasteboard})
        ASSERT_TRUE(mgr.getObjectPasteboardByName(std::string(name)));

    MivoApiDatastore& store = MivoApiDatastore::instance();
    const auto message = MivoApiMessage::messageWithObject(std::make_shared<MivoApiObject>());
    const MivoPluginMetadata record;
    const std::vector<std::shared_ptr<MivoApiAdItem>> items;
    // The values passed are valid ones, so each -1 comes from the binding of the name and not from
    // a null argument.
    EXPECT_EQ(-1, store.setApiMessage(message.get()));
    EXPECT_EQ(-1, store.setApiLargeData(&kLargeData));
    EXPECT_EQ(-1, store.registerWithMetadata(&record));
    EXPECT_EQ(-1, store.setAdItemArray(&items));
    EXPECT_FALSE(store.getApiMessage());
    EXPECT_FALSE(store.getApiLargeData());
    EXPECT_FALSE(store.getAdItemArray());
    // The clear calls return nothing to compare; here they just have to cope with a name they
    // cannot open.
    store.clearApiMessage();
    store.clearApiLargeData();
}
