/*
 * Passes records and their file data between apps through persistent named pasteboards. A write
 * puts the record into a dictionary shared by all app ids and then stores its file data, split
 * into packets when large; a read takes the record out and then fetches the file data. Both paths
 * handle the record first and go on to the file data only if that succeeded. Changes to the shared
 * dictionary go through updateData, so reading and rewriting it form one step. The file
 * pasteboards are shared too, so a later record's file data replaces an earlier one's.
 */
#include "AppCommunicate.h"

#include "TesselApiUtil.h"

#include <cstdio>

namespace {

const char* const kDataPasteboard = "tessel_data";
const char* const kFilePasteboard = "tessel_file";
const char* const kContentType = "content";
const char* const kPacketCountKey = "packetCount";

std::optional<SharingPasteboard> OpenPersistent(const std::string& name)
{
    auto board = SharingPasteboard::pasteboardWithName(name, true);
    if (board)
        board->setPersistent(true);
    return board;
}

// Overwrites the content with zero bytes and leaves the board in place; a board that could not be
// opened gives false.
bool Empty(std::optional<SharingPasteboard>& board)
{
    return board && board->setData(SharingBytes(), kContentType);
}

// The packet index in a file pasteboard's content: only a dictionary with a
// numeric "packetCount" in range and a numeric size, at most a packet, under
// every packet's name.
bool ParsePacketIndex(const SharingPlistValue& plist, std::vector<size_t>& sizes)
{
    const SharingPlistValue* count = plist.find(kPacketCountKey);
    // The range is checked before the loop, so a damaged count cannot drive a long run of lookups.
    // A count of 0 passes and yields no sizes, which fileDataForAppID turns into empty file data.
    if (!count || !count->asInteger() || *count->asInteger() < 0 || *count->asInteger() > AppCommunicate::kMaxPackets)
        return false;
    // From here on a failure can leave sizes partly filled, so the caller may use them only after
    // true.
    sizes.clear();
    for (int64_t i = 0; i < *count->asInteger(); ++i) {
        const SharingPlistValue* size = plist.find(AppCommunicate::getFilePacketPasteboardName(i));
        if (!size || !size->asInteger() || *size->asInteger() < 0 ||
            *size->asInteger() > int64_t(AppCommunicate::kPacketBytes))
            return false;
        sizes.push_back(static_cast<size_t>(*size->asInteger()));
    }
    return true;
}

} // namespace

std::string AppCommunicate::getDataPasteboardName()
{
    return kDataPasteboard;
}

std::string AppCommunicate::getFilePasteboardName()
{
    return kFilePasteboard;
}

// Index 0 gives "tessel_file0". The same names are the keys of the packet index, so writer and
// reader must both build them here.
std::string AppCommunicate::getFilePacketPasteboardName(unsigned long index)
{
    return std::string(kFilePasteboard) + std::to_string(index);
}

std::optional<SharingPasteboard> AppCommunicate::getDataPasteboard()
{
    return OpenPersistent(kDataPasteboard);
}

std::optional<SharingPasteboard> AppCommunicate::getFilePasteboard()
{
    return OpenPersistent(kFilePasteboard);
}

std::optional<SharingPasteboard> AppCommunicate::getFilePacketPasteboard(unsigned long index)
{
    return OpenPersistent(getFilePacketPasteboardName(index));
}

void AppCommunicate::removeFilePacketPasteboard(unsigned long index)
{
    SharingPasteboard::removePasteboardWithName(getFilePacketPasteboardName(index));
}

std::optional<SharingPlistValue::Dictionary> AppCommunicate::propertyListForAllApp()
{
    auto board = getDataPasteboard();
    if (!board)
        return std::nullopt;
    const auto plist = TesselApiUtil::propertyListFromData(board->dataForPasteboardType(kContentType));
    if (!plist || !plist->asDictionary())
        return std::nullopt;
    return *plist->asDictionary();
}

std::optional<SharingPlistValue::Dictionary> AppCommunicate::propertyListForAppID(const TesselText& appId)
{
    if (!appId)
        return std::nullopt;
    auto board = getDataPasteboard();
    if (!board)
        return std::nullopt;
    std::optional<SharingPlistValue::Dictionary> record;
    // Only this app's record is taken: a read must not lose records that
    // wait for other apps. Read and rewrite hold one lock.
    board->updateData(kContentType, [&](const std::optional<SharingBytes>& content) -> std::optional<SharingBytes> {
        auto plist = TesselApiUtil::propertyListFromData(content);
        auto* all = plist ? plist->asDictionary() : nullptr;
        if (!all)
            return std::nullopt;
        auto it = all->find(*appId);
        if (it == all->end())
            return std::nullopt;
        // An entry that is no dictionary is still erased below, but the caller gets nothing for
        // it.
        if (it->second.asDictionary())
            record = *it->second.asDictionary();
        all->erase(it);
        // Taking the last record leaves zero bytes behind rather than a serialised empty
        // dictionary.
        if (all->empty())
            return SharingBytes();
        return TesselApiUtil::dataFromPropertyList(*plist);
    });
    return record;
}

// Merges the record into the dictionary of all apps: an earlier record of the same app is
// replaced, the others are kept.
bool AppCommunicate::setPropertyList(const std::optional<SharingPlistValue::Dictionary>& record,
                                     const TesselText& appId)
{
    if (!record || !appId)
        return false;
    auto board = getDataPasteboard();
    if (!board)
        return false;
    bool serialised = false;
    const bool written =
        board->updateData(kContentType, [&](const std::optional<SharingBytes>& content) -> std::optional<SharingBytes> {
            auto plist = TesselApiUtil::propertyListFromData(content);
            SharingPlistValue::Dictionary all;
            // Missing content, or content that is no dictionary, starts a fresh one holding this
            // record alone.
            if (plist && plist->asDictionary())
                all = *plist->asDictionary();
            all[*appId] = *record;
            auto bytes = TesselApiUtil::dataFromPropertyList(SharingPlistValue(std::move(all)));
            serialised = bytes.has_value();
            return bytes;
        });
    // The callback can end without bytes when serialising fails, so that is tracked apart from the
    // result of updateData.
    return written && serialised;
}

bool AppCommunicate::setAppCommunicateData(const AppCommunicateData* data, const TesselText& appId)
{
    if (!data || !appId)
        return false;
    // A record whose dictionary was never started is refused here, before the file pasteboard is
    // touched.
    if (!setPropertyList(data->propertList(), appId))
        return false;
    if (data->fileData && !data->fileData->empty())
        return setFileData(data->fileData, appId);
    // Clears file data left by an earlier record, which a reader would otherwise attach to this
    // one.
    setFileData(std::nullopt, appId);
    return true;
}

std::optional<AppCommunicateData> AppCommunicate::appCommunicateDataForAppID(const TesselText& appId)
{
    // Taking the record removes it, so a second call finds nothing until a new one is written.
    const auto dict = propertyListForAppID(appId);
    if (!dict)
        return std::nullopt;
    AppCommunicateData data(*dict);
    data.fileData = fileDataForAppID(appId);
    return data;
}

bool AppCommunicate::setFileData(const std::optional<SharingBytes>& data, const TesselText& appId)
{
    if (!appId)
        return false;
    auto file = getFilePasteboard();
    if (!file)
        return false;
    if (!data || data->empty())
        return Empty(file);
    if (data->size() <= kPacketBytes)
        return file->setData(*data, kContentType);
    // Rounds up. 26214400 bytes give 3 packets at offsets 0, 10485760 and 20971520; the last one
    // holds the remaining 5242880 bytes.
    const size_t count = (data->size() + kPacketBytes - 1) / kPacketBytes;
    SharingPlistValue::Dictionary index{{kPacketCountKey, int64_t(count)}};
    for (size_t i = 0; i < count; ++i) {
        const size_t offset = i * kPacketBytes;
        const size_t size = std::min(kPacketBytes, data->size() - offset);
        auto packet = getFilePacketPasteboard(i);
        if (!packet || !packet->setData(data->data() + offset, size, kContentType))
            return false;
        index[getFilePacketPasteboardName(i)] = int64_t(size);
    }
    // The index is written last, and only when each packet it names was stored; a failed packet
    // returns before this.
    const auto bytes = TesselApiUtil::dataFromPropertyList(SharingPlistValue(index));
    return bytes && file->setData(*bytes, kContentType);
}

std::optional<SharingBytes> AppCommunicate::fileDataForAppID(const TesselText&)
{
    auto file = getFilePasteboard();
    if (!file)
        return std::nullopt;
    std::optional<SharingBytes> raw = file->dataForPasteboardType(kContentType);
    const auto plist = TesselApiUtil::propertyListFromData(raw);
    // Content that is no property list is raw file data. It is already held in raw, so the board
    // can be emptied and the data is delivered once.
    if (!plist && raw && !raw->empty())
        Empty(file);
    std::vector<size_t> sizes;
    // A property list that is no packet index is file data itself and is returned as it came.
    if (!plist || !ParsePacketIndex(*plist, sizes))
        return raw;
    SharingBytes joined;
    bool whole = true;
    // The loop goes on after a bad packet so that the remaining ones are emptied too; joining
    // stops at the first bad one.
    for (size_t i = 0; i < sizes.size(); ++i) {
        auto packet = getFilePacketPasteboard(i);
        const auto bytes = packet ? packet->dataForPasteboardType(kContentType) : std::nullopt;
        if (!bytes || bytes->size() != sizes[i])
            whole = false;
        else if (whole)
            joined.insert(joined.end(), bytes->begin(), bytes->end());
        // Packets are read once, whether or not they were whole.
        Empty(packet);
    }
    if (!whole)
        return std::nullopt;
    return joined;
}
