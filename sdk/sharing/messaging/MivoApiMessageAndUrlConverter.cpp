/*
 * Builds share URLs from outgoing messages and rebuilds messages from the URLs the messaging app
 * sends back. Outward, urlWithMessage checks title and description and picks a builder by the
 * object's class; the builder checks its own fields, gathers query items and ends in
 * urlWithQueryItem. Bulk bytes travel through MivoApiDatastore instead of the URL, and builders
 * store them after their checks, so a refused share leaves the stored payload alone. Inward,
 * messageWithUrlNoClipboard chooses request or response by host, and getObjectByUrl joins query
 * items with the stored payload. The methods are static; what they share is the datastore
 * singleton.
 */
#include "MivoApiMessageAndUrlConverter.h"

#include "MivoApiDatastore.h"
#include "MivoOpenApiUtility.h"
#include "SharingText.h"
#include "VarnholtLog.h"

namespace {

using namespace MivoShareUrl;
namespace Limits = MivoApiObjectLimits;

constexpr const char* kLogObjectNil = "param error: object is nil";
constexpr const char* kLogTitleTooLong = "param error: title is too long";
constexpr const char* kLogDescriptionTooLong = "param error: description is too long";
constexpr const char* kLogTextNil = "param error: text is nil";
constexpr const char* kLogTextTooLong = "param error: text is too long";
constexpr const char* kLogDataNil = "param error: data is nil";
constexpr const char* kLogDataTooBig = "param error: data is too big";
// Also logged for a layout share that lacks its preview or has neither texts nor pictures.
constexpr const char* kLogImageDataNil = "param error: image data is nil";
constexpr const char* kLogImageDataTooBig = "param error: image data is too big";
constexpr const char* kLogPreviewTooBig = "param error: preview image data is too big";
constexpr const char* kLogTitleNil = "param error: title is nil";
constexpr const char* kLogUrlNil = "param error: url is nil";
constexpr const char* kLogUrlTooLong = "param error: url is too long";

// The line goes through "%s", so a percent sign in it would not be read as a format. File and line
// are those of this call for each refusal, so the text alone tells refusals apart.
void Refuse(const char* line)
{
    MivoApiLog(__FILE__, __LINE__, "%s", line);
}

// An absent text counts 0 units and so passes a maximum check; where a text is required, Empty
// must be tested as well. A character outside the basic plane counts 2: a title of 64 such
// characters gives 128 and fits, 65 give 130 and are refused.
size_t Units(const MivoText& text)
{
    return text ? SharingText::Utf16Length(*text) : 0;
}

// Absent and present-but-empty count alike, for both overloads.
bool Empty(const MivoText& text)
{
    return !text || text->empty();
}

bool Empty(const MivoData& data)
{
    return !data || data->empty();
}

size_t Bytes(const MivoData& data)
{
    return data ? data->size() : 0;
}

// The items every share starts with.
MivoApiMessageAndUrlConverter::QueryItems BaseItems(const char* fileType)
{
    MivoApiMessageAndUrlConverter::QueryItems items{
        {kSrcType, kSrcTypeApp}, {kVersion, kVersionOne}, {kFileType, fileType}, {kCallbackType, kCallbackTypeScheme}};
    // Without a registered scheme the callback_name key is left out, while callback_type is still
    // sent.
    if (const MivoText& scheme = MivoApiDatastore::instance().scheme())
        items[kCallbackName] = *scheme;
    return items;
}

// The link kinds by targetContentType; any other value is "unknown".
const char* LinkFileType(int32_t targetContentType)
{
    // The field decides, not the class: a MivoApiAudioObject whose targetContentType was left at 0
    // is sent as "url". getObjectByUrl has no case for "unknown", so such a link would read back
    // as null.
    switch (targetContentType) {
    case kMivoTargetContentPlain: return kFileTypeUrl;
    case kMivoTargetContentAudio: return kFileTypeAudio;
    case kMivoTargetContentVideo: return kFileTypeVideo;
    case kMivoTargetContentNews: return kFileTypeNews;
    default: return kFileTypeUnknown;
    }
}

// Data and preview of a file or picture share; the two differ only in their
// file type and log texts.
struct DataShareTexts
{
    const char* fileType;
    const char* dataNil;
    const char* dataTooBig;
};

// Checks run in the order data missing, data too big, preview too big, and the first failure is
// the one logged. The title and description limits are not tested here; urlWithMessage has done
// that before it dispatches.
std::optional<std::string> DataShare(const MivoApiExtendObject& object, uint32_t type, const DataShareTexts& texts)
{
    if (Empty(object.data)) {
        Refuse(texts.dataNil);
        return std::nullopt;
    }
    // The limit itself is allowed: 5242880 bytes pass, 5242881 are refused. The dereference relies
    // on the Empty test above.
    if (object.data->size() > Limits::kMaxData) {
        Refuse(texts.dataTooBig);
        return std::nullopt;
    }
    // The preview is optional here; an absent one counts 0 bytes and passes.
    if (Bytes(object.previewImageData) > Limits::kMaxPreviewImageData) {
        Refuse(kLogPreviewTooBig);
        return std::nullopt;
    }
    auto items = BaseItems(texts.fileType);
    // Tells the receiver that the bytes are on the pasteboard, not in the URL.
    items[kObjectLocation] = kObjectLocationPasteboard;
    MivoApiMessageAndUrlConverter::setTitle(object.title, object.description, items);
    MivoApiMessageAndUrlConverter::setPasteBoardPrevImageData(object.previewImageData, object.data);
    return MivoApiMessageAndUrlConverter::urlWithQueryItem(items, type);
}

// Gives the raw value as the decoder holds it; callers undo base64 themselves for the keys that
// carry it. A missing key gives an absent text, a key with an empty value a present one.
MivoText Item(const MivoApiURLDecoder& decoder, const char* key)
{
    auto it = decoder.queryItem.find(key);
    if (it == decoder.queryItem.end())
        return std::nullopt;
    return it->second;
}

// A missing payload, a missing key and a value that is not bytes all give absent data, so the
// caller can't tell them apart.
MivoData DataEntry(const std::optional<SharingPlistValue::Dictionary>& payload, const char* key)
{
    if (!payload)
        return std::nullopt;
    auto it = payload->find(key);
    if (it == payload->end() || !it->second.asData())
        return std::nullopt;
    return *it->second.asData();
}

} // namespace

std::optional<std::string> MivoApiMessageAndUrlConverter::urlWithMessage(const MivoApiMessage* message)
{
    // A null message gives nothing and logs nothing, unlike a message without an object.
    if (!message)
        return std::nullopt;
    const MivoApiObject* object = message->object.get();
    if (!object) {
        Refuse(kLogObjectNil);
        return std::nullopt;
    }
    // These two limits hold for whatever class the object has, so they come before the dispatch.
    // The builders for text, data and links don't repeat them, so a direct call to one of those
    // skips them.
    if (Units(object->title) > Limits::kMaxTitle) {
        Refuse(kLogTitleTooLong);
        return std::nullopt;
    }
    if (Units(object->description) > Limits::kMaxDescription) {
        Refuse(kLogDescriptionTooLong);
        return std::nullopt;
    }
    const uint32_t type = message->type;
    // The static_casts rely on the class test just before each. Text, file, picture and layout
    // need the exact class: MivoApiImageObject derives from MivoApiExtendObject, so a kind-of test
    // on the file branch would send pictures as "file". An object that fits no branch, such as a
    // MivoApiResultObject, gives nothing without a log line.
    if (object->isMemberOfClass<MivoApiTextObject>())
        return urlWithTextObject(static_cast<const MivoApiTextObject&>(*object), type);
    if (object->isMemberOfClass<MivoApiExtendObject>())
        return urlWithExtendObject(static_cast<const MivoApiExtendObject&>(*object), type);
    if (object->isMemberOfClass<MivoApiImageObject>())
        return urlWithImageObject(static_cast<const MivoApiImageObject&>(*object), type);
    // Kind-of, so that audio, video and news objects, which derive from MivoApiURLObject, share
    // one builder; LinkFileType then tells them apart.
    if (object->isKindOfClass<MivoApiURLObject>())
        return urlWithURLObject(static_cast<const MivoApiURLObject&>(*object), type);
    if (object->isMemberOfClass<MivoApiCommonContentObject>())
        return urlWithCommonContentObject(static_cast<const MivoApiCommonContentObject&>(*object), type);
    return std::nullopt;
}

std::optional<std::string> MivoApiMessageAndUrlConverter::urlWithTextObject(const MivoApiTextObject& object,
                                                                            uint32_t type)
{
    if (Empty(object.text)) {
        Refuse(kLogTextNil);
        return std::nullopt;
    }
    // Measured before encoding, so the URL item may be longer than the limit: 1536 ASCII
    // characters become 2048 of base64.
    if (Units(object.text) > Limits::kMaxText) {
        Refuse(kLogTextTooLong);
        return std::nullopt;
    }
    const MivoText fileData = MivoOpenApiUtility::base64EncodedStringWithUTF8String(object.text);
    if (!fileData)
        return std::nullopt;
    auto items = BaseItems(kFileTypeText);
    // Text travels inside the URL itself; this builder neither sets an object location nor touches
    // the large-data payload.
    items[kFileData] = *fileData;
    setTitle(object.title, object.description, items);
    return urlWithQueryItem(items, type);
}

std::optional<std::string> MivoApiMessageAndUrlConverter::urlWithExtendObject(const MivoApiExtendObject& object,
                                                                              uint32_t type)
{
    return DataShare(object, type, {kFileTypeFile, kLogDataNil, kLogDataTooBig});
}

std::optional<std::string> MivoApiMessageAndUrlConverter::urlWithImageObject(const MivoApiImageObject& object,
                                                                             uint32_t type)
{
    return DataShare(object, type, {kFileTypeImage, kLogImageDataNil, kLogImageDataTooBig});
}

std::optional<std::string> MivoApiMessageAndUrlConverter::urlWithURLObject(const MivoApiURLObject& object,
                                                                           uint32_t type)
{
    // A link's preview may be absent, but its title may not, unlike in the other kinds. The checks
    // stop at the first failure, so a link lacking both title and url logs only the title.
    if (Bytes(object.previewImageData) > Limits::kMaxPreviewImageData) {
        Refuse(kLogPreviewTooBig);
        return std::nullopt;
    }
    if (Empty(object.title)) {
        Refuse(kLogTitleNil);
        return std::nullopt;
    }
    const MivoText url = smartURLString(object.url);
    if (Empty(url)) {
        Refuse(kLogUrlNil);
        return std::nullopt;
    }
    // The limit applies to the plain link, not its encoded form: 512 ASCII characters pass and
    // become 684 of base64.
    if (Units(url) > Limits::kMaxUrl) {
        Refuse(kLogUrlTooLong);
        return std::nullopt;
    }
    const MivoText encodedUrl = MivoOpenApiUtility::base64EncodedStringWithUTF8String(url);
    if (!encodedUrl)
        return std::nullopt;
    auto items = BaseItems(LinkFileType(object.targetContentType));
    items[kUrl] = *encodedUrl;
    items[kObjectLocation] = kObjectLocationPasteboard;
    setTitle(object.title, object.description, items);
    // A link has no file data. The payload is written even when the preview is absent too, then as
    // an empty dictionary.
    setPasteBoardPrevImageData(object.previewImageData, std::nullopt);
    return urlWithQueryItem(items, type);
}

std::optional<std::string> MivoApiMessageAndUrlConverter::urlWithCommonContentObject(
    const MivoApiCommonContentObject& object, uint32_t type)
{
    // An absent list and an empty one both count 0. One text without pictures is enough, as is one
    // picture without texts, but the preview is required in either case.
    const size_t texts = object.textArray ? object.textArray->size() : 0;
    const size_t pictures = object.pictureDataArray ? object.pictureDataArray->size() : 0;
    if (Empty(object.previewImageData) || (texts == 0 && pictures == 0)) {
        Refuse(kLogImageDataNil);
        return std::nullopt;
    }
    if (object.previewImageData->size() > Limits::kMaxPreviewImageData) {
        Refuse(kLogPreviewTooBig);
        return std::nullopt;
    }
    // Layouts the messaging app cannot show are refused without a word.
    if (Units(object.title) > Limits::kMaxTitle || texts > Limits::kMaxLayoutEntries ||
        pictures > Limits::kMaxLayoutEntries)
        return std::nullopt;
    // With at most one entry allowed per list, each loop runs once at most; the loops would still
    // hold if kMaxLayoutEntries were raised.
    if (object.textArray)
        for (const std::string& text : *object.textArray)
            if (SharingText::Utf16Length(text) > Limits::kMaxText)
                return std::nullopt;
    if (object.pictureDataArray)
        for (const SharingBytes& picture : *object.pictureDataArray)
            if (picture.size() > Limits::kMaxData)
                return std::nullopt;
    // The whole layout, preview included, is archived into one block of bytes. This comes before
    // the pasteboard is written, so a failed archive leaves the earlier payload in place.
    const std::optional<SharingBytes> layout =
        SharingKeyedArchiver::archivedDataWithRootPropertyList(SharingPlistValue(object.toDictionary()));
    if (!layout)
        return std::nullopt;
    auto items = BaseItems(kFileTypeCommon);
    items[kObjectLocation] = kObjectLocationPasteboard;
    setTitle(object.title, object.description, items);
    // The preview argument stays absent because the archived layout already holds the preview; the
    // layout takes the file data entry.
    setPasteBoardPrevImageData(std::nullopt, layout);
    return urlWithQueryItem(items, type);
}

// Changes the caller's map, so it is meant as the last step of a builder. Keys set here replace
// entries of the same name.
std::optional<std::string> MivoApiMessageAndUrlConverter::urlWithQueryItem(QueryItems& queryItem, uint32_t type)
{
    // Marks the share as the reply to a request from the messaging app; other types add no message
    // type.
    if (type == kMivoMessageGetAnswer)
        queryItem[kMessageType] = kMessageTypeResponse;
    const MivoApiDatastore& store = MivoApiDatastore::instance();
    // The openId, uin and general pasteboard items are sent only when the datastore has them, so
    // their keys may be missing from the URL.
    if (store.openId())
        queryItem[kOpenId] = *store.openId();
    if (store.uin())
        queryItem[kUin] = *store.uin();
    if (store.isMivoSupportApiGeneralPastboard())
        queryItem[kGeneralPasteboard] = kGeneralPasteboardYes;
    return MivoApiURLEncoder::urlWithScheme(std::string(kScheme), std::string(kHost), std::string(kPath), queryItem);
}

void MivoApiMessageAndUrlConverter::setTitle(const MivoText& title, const MivoText& description, QueryItems& queryItem)
{
    // When the encoder gives nothing, the key is left as it was in the map rather than set to an
    // empty value.
    if (const MivoText encoded = MivoOpenApiUtility::base64EncodedStringWithUTF8String(title))
        queryItem[kTitle] = *encoded;
    if (const MivoText encoded = MivoOpenApiUtility::base64EncodedStringWithUTF8String(description))
        queryItem[kDescription] = *encoded;
}

void MivoApiMessageAndUrlConverter::setPasteBoardPrevImageData(const MivoData& previewImageData,
                                                               const MivoData& fileData)
{
    // Starts from a new dictionary on each call, so entries of an earlier share are not carried
    // into this one. Presence is what counts: data that is present but empty still gets its key.
    SharingPlistValue::Dictionary payload;
    if (fileData)
        payload[kLargeFileData] = *fileData;
    if (previewImageData)
        payload[kLargePreviewImageData] = *previewImageData;
    MivoApiDatastore::instance().setApiLargeData(&payload);
}

// Puts the preview into the URL itself as base64, whereas the builders above send it by the
// pasteboard. Absent data leaves the map untouched.
void MivoApiMessageAndUrlConverter::setPreviewImageData(const MivoData& previewImageData, QueryItems& queryItem)
{
    if (!previewImageData)
        return;
    if (const MivoText encoded = MivoOpenApiUtility::base64EncodedStringWithData(*previewImageData))
        queryItem[kPreviewImageDataItem] = *encoded;
}

// Returns the link unchanged; urlWithURLObject runs its empty and length checks on this result.
MivoText MivoApiMessageAndUrlConverter::smartURLString(const MivoText& url)
{
    return url;
}

// Doesn't try the archived message; that route is messageWithUrlUsedClipboard, which a caller must
// choose itself.
std::shared_ptr<MivoApiMessage> MivoApiMessageAndUrlConverter::messageWithUrl(const std::optional<std::string>& url)
{
    return messageWithUrlNoClipboard(url);
}

std::shared_ptr<MivoApiMessage> MivoApiMessageAndUrlConverter::messageWithUrlNoClipboard(
    const std::optional<std::string>& url)
{
    const std::unique_ptr<MivoApiURLDecoder> decoder = MivoApiURLDecoder::decoderWithUrl(url);
    // A URL without query items is refused before its host is looked at, so even a pick request,
    // which reads none of them, needs at least one.
    if (!decoder || !decoder->host || decoder->queryItem.empty())
        return nullptr;
    if (*decoder->host == kRequestHost)
        return messageWithRequestFromMivo(*decoder);
    if (*decoder->host == kResponseHost)
        return messageWithResponseFromMivo(*decoder);
    return nullptr;
}

std::shared_ptr<MivoApiMessage> MivoApiMessageAndUrlConverter::messageWithRequestFromMivo(
    const MivoApiURLDecoder& decoder)
{
    // A pick request asks the host for content, so its message carries no object.
    if (decoder.path == kPickPath)
        return MivoApiMessage::messageWithObject(nullptr, kMivoMessageGetRequest);
    // The message is made even when getObjectByUrl gives null, so a receiver of a show request
    // must test its object.
    if (decoder.path == kViewPath)
        return MivoApiMessage::messageWithObject(getObjectByUrl(decoder), kMivoMessageShowRequest);
    return nullptr;
}

// Gives a message in every case: without an error item the result's error is simply absent. The
// error is taken as it stands, while the description is decoded from base64.
std::shared_ptr<MivoApiMessage> MivoApiMessageAndUrlConverter::messageWithResponseFromMivo(
    const MivoApiURLDecoder& decoder)
{
    auto result = std::make_shared<MivoApiResultObject>();
    result->error = Item(decoder, kError);
    if (const MivoText description = Item(decoder, kErrorDescription))
        result->errorDescription = MivoOpenApiUtility::UTF8StringWithBase64String(description);
    return MivoApiMessage::messageWithObject(result, kMivoMessageSendAnswer);
}

std::shared_ptr<MivoApiMessage> MivoApiMessageAndUrlConverter::messageWithUrlUsedClipboard(
    const std::optional<std::string>& url)
{
    const std::unique_ptr<MivoApiURLDecoder> decoder = MivoApiURLDecoder::decoderWithUrl(url);
    // An absent item compares unequal to the present "true", so one test covers both a missing key
    // and another value. Neither host nor path is looked at.
    if (!decoder || Item(*decoder, kNeedToGetData) != std::optional<std::string>(kNeedToGetDataYes))
        return nullptr;
    return MivoApiDatastore::instance().getApiMessage();
}

// Null means that the file type is missing or not one handled here, or that a layout's payload is
// absent or malformed. For the other kinds missing parts still give an object, with those fields
// absent.
std::shared_ptr<MivoApiObject> MivoApiMessageAndUrlConverter::getObjectByUrl(const MivoApiURLDecoder& decoder)
{
    const MivoText fileType = Item(decoder, kFileType);
    const MivoText title = MivoOpenApiUtility::UTF8StringWithBase64String(Item(decoder, kTitle));
    const MivoText description = MivoOpenApiUtility::UTF8StringWithBase64String(Item(decoder, kDescription));
    const MivoText url = MivoOpenApiUtility::UTF8StringWithBase64String(Item(decoder, kUrl));
    if (!fileType)
        return nullptr;
    const std::string& kind = *fileType;
    if (kind == kFileTypeText) {
        auto object =
            MivoApiTextObject::objectWithText(MivoOpenApiUtility::UTF8StringWithBase64String(Item(decoder, kFileData)));
        object->title = title;
        object->description = description;
        return object;
    }
    if (kind == kFileTypeCommon) {
        // For a layout the payload itself is the dictionary form, with its lists at the top level,
        // not bytes under a key.
        const auto payload = MivoApiDatastore::instance().getApiLargeData();
        return payload ? MivoApiCommonContentObject::objectWithDictionary(*payload) : nullptr;
    }
    // Both "img", which shares are built with, and "image" are read as a picture.
    const bool dataKind = kind == kFileTypeImage || kind == kFileTypeImageLong || kind == kFileTypeFile;
    const bool linkKind =
        kind == kFileTypeAudio || kind == kFileTypeVideo || kind == kFileTypeNews || kind == kFileTypeUrl;
    // Unknown kinds leave here, before the pasteboard is read.
    if (!dataKind && !linkKind)
        return nullptr;
    const auto payload = MivoApiDatastore::instance().getApiLargeData();
    const MivoData preview = DataEntry(payload, kLargePreviewImageData);
    // Must come before the dataKind test, which "file" also meets; otherwise files would come back
    // as picture objects.
    if (kind == kFileTypeFile)
        return MivoApiExtendObject::objectWithData(DataEntry(payload, kLargeFileData), preview, title, description);
    if (dataKind)
        return MivoApiImageObject::objectWithData(DataEntry(payload, kLargeFileData), preview, title, description);
    if (kind == kFileTypeAudio)
        return MivoApiAudioObject::objectWithURL(url, title, description, preview);
    if (kind == kFileTypeVideo)
        return MivoApiVideoObject::objectWithURL(url, title, description, preview);
    if (kind == kFileTypeNews)
        return MivoApiNewsObject::objectWithURL(url, title, description, preview);
    return MivoApiURLObject::objectWithURL(url, title, description, preview, kMivoTargetContentPlain);
}
