/*
 * Keeps the host's registration values in one lazily made instance and moves plug-in records, ad
 * items, messages and large data through named pasteboards. Each operation fetches its board by
 * name from MivoPasteboardMgr, so the datastore holds no board itself. Values are wrapped in
 * MivoArchivable on the way in and converted back to their type on the way out. The storing
 * methods report a missing board as -1, while the getters give an empty result.
 */
#include "MivoApiDatastore.h"

#include "MivoPasteboardMgr.h"
#include "MivoOpenApiUtility.h"

namespace {

// A function-local static is made at the first call, whatever the initialization order of other
// files, and the pointer lets destroy empty it again.
std::unique_ptr<MivoApiDatastore>& DatastoreInstance()
{
    static std::unique_ptr<MivoApiDatastore> instance;
    return instance;
}

std::shared_ptr<MivoObjectPasteboard> ObjectBoard(const char* name)
{
    return MivoPasteboardMgr::instance().getObjectPasteboardByName(std::string(name));
}

std::shared_ptr<MivoArrayPasteboard> ArrayBoard(const char* name)
{
    return MivoPasteboardMgr::instance().getArrayPasteboardByName(std::string(name));
}

// Returns a copy, because the dictionary belongs to the archivable passed in, which is a temporary
// in the callers below. An absent entry, one without a property list and one that is not a
// dictionary all give nothing.
std::optional<SharingPlistValue::Dictionary> DictionaryOf(const std::optional<MivoArchivable>& stored)
{
    const SharingPlistValue* value = stored ? stored->propertyList() : nullptr;
    if (!value || !value->asDictionary())
        return std::nullopt;
    return *value->asDictionary();
}

} // namespace

MivoApiDatastore& MivoApiDatastore::instance()
{
    std::unique_ptr<MivoApiDatastore>& instance = DatastoreInstance();
    if (!instance)
        instance = std::make_unique<MivoApiDatastore>();
    return *instance;
}

// References obtained from instance() dangle after this; the next instance() call makes a new
// datastore with default registration values.
void MivoApiDatastore::destroy()
{
    DatastoreInstance().reset();
}

int MivoApiDatastore::registerWithMetadata(const MivoPluginMetadata* metadata)
{
    if (!metadata)
        return -1;
    std::shared_ptr<MivoArrayPasteboard> board = ArrayBoard(kRegisterAppPluginPasteboard);
    if (!board)
        return -1;
    // Wraps a copy of the metadata, so the record does not depend on the caller's object staying
    // alive.
    const MivoArchivable record(std::make_shared<MivoPluginMetadata>(*metadata));
    board->changeArray([&](std::optional<MivoDataArray>& array) {
        if (!array)
            array.emplace();
        const std::vector<std::optional<MivoArchivable>> stored = array->objectArray();
        // With stored identifiers A and B, registering B replaces index 1 and the list stays at
        // two entries; registering C finds no match and is appended. Entries that are empty or of
        // another class are passed over but still counted, which keeps i valid as an index into
        // the array.
        for (size_t i = 0; i < stored.size(); ++i) {
            const std::shared_ptr<MivoPluginMetadata> old = stored[i] ? stored[i]->as<MivoPluginMetadata>() : nullptr;
            // A record without a bundle identifier matches nothing.
            if (old && old->bundleIdentifier && metadata->bundleIdentifier &&
                *old->bundleIdentifier == *metadata->bundleIdentifier)
                return array->replaceObjectAtIndex(long(i), &record);
        }
        array->addObject(&record);
        return true;
    });
    return 0;
}

int MivoApiDatastore::setAdItemArray(const std::vector<std::shared_ptr<MivoApiAdItem>>* items)
{
    std::shared_ptr<MivoArrayPasteboard> board = ArrayBoard(kAdItemsPasteboard);
    if (!board)
        return -1;
    board->changeArray([items](std::optional<MivoDataArray>& array) {
        array.emplace();
        if (items) {
            for (const std::shared_ptr<MivoApiAdItem>& item : *items) {
                // Null items are dropped, so {a, null, b} is stored as two entries and positions
                // may shift against the input.
                if (!item)
                    continue;
                const MivoArchivable entry{std::shared_ptr<SharingCoding>(item)};
                array->addObject(&entry);
            }
        }
        return true;
    });
    return 0;
}

std::optional<std::vector<std::shared_ptr<MivoApiAdItem>>> MivoApiDatastore::getAdItemArray()
{
    std::shared_ptr<MivoArrayPasteboard> board = ArrayBoard(kAdItemsPasteboard);
    if (!board)
        return std::nullopt;
    const auto stored = board->objectArray();
    if (!stored)
        return std::nullopt;
    std::vector<std::shared_ptr<MivoApiAdItem>> items;
    // One result is pushed per stored entry, so positions match the board and callers must check
    // each pointer before use.
    for (const std::optional<MivoArchivable>& entry : *stored)
        items.push_back(entry ? entry->as<MivoApiAdItem>() : nullptr);
    return items;
}

int MivoApiDatastore::setApiMessage(const MivoApiMessage* message)
{
    std::shared_ptr<MivoObjectPasteboard> board = ObjectBoard(kApiMessagePasteboard);
    if (!board)
        return -1;
    if (!message) {
        board->setObject(nullptr);
        return 0;
    }
    // The copy is shallow: the new message shares its content object with the caller's.
    const MivoArchivable entry(std::make_shared<MivoApiMessage>(*message));
    board->setObject(&entry);
    return 0;
}

std::shared_ptr<MivoApiMessage> MivoApiDatastore::getApiMessage()
{
    std::shared_ptr<MivoObjectPasteboard> board = ObjectBoard(kApiMessagePasteboard);
    if (!board)
        return nullptr;
    const std::optional<MivoArchivable> stored = board->object();
    return stored ? stored->as<MivoApiMessage>() : nullptr;
}

void MivoApiDatastore::clearApiMessage()
{
    if (std::shared_ptr<MivoObjectPasteboard> board = ObjectBoard(kApiMessagePasteboard))
        board->clear();
}

int MivoApiDatastore::setApiLargeData(const SharingPlistValue::Dictionary* data)
{
    std::shared_ptr<MivoObjectPasteboard> board = ObjectBoard(kApiLargeDataPasteboard);
    if (!board)
        return -1;
    if (!data) {
        board->clear();
        return 0;
    }
    const MivoArchivable entry{SharingPlistValue(*data)};
    // The probe is asked at every store and the answer is not remembered here, so two stores may
    // take different routes. The getters do not probe: the caller has to pick the one that matches
    // the route used.
    if (isMivoSupportApiGeneralPastboard())
        board->setObjectByGeneralPastboard(&entry);
    else
        board->setObject(&entry);
    return 0;
}

std::optional<SharingPlistValue::Dictionary> MivoApiDatastore::getApiLargeData()
{
    std::shared_ptr<MivoObjectPasteboard> board = ObjectBoard(kApiLargeDataPasteboard);
    return board ? DictionaryOf(board->object()) : std::nullopt;
}

std::optional<SharingPlistValue::Dictionary> MivoApiDatastore::getApiLargeDataByGeneralPastboard()
{
    std::shared_ptr<MivoObjectPasteboard> board = ObjectBoard(kApiLargeDataPasteboard);
    return board ? DictionaryOf(board->objectFromGeneralPastboard()) : std::nullopt;
}

void MivoApiDatastore::clearApiLargeData()
{
    if (std::shared_ptr<MivoObjectPasteboard> board = ObjectBoard(kApiLargeDataPasteboard))
        board->clear();
}

bool MivoApiDatastore::isMivoSupportApiGeneralPastboard() const
{
    return MivoOpenApiUtility::canOpenURL(std::string(kGeneralPasteboardProbeUrl));
}
