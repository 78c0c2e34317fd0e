#pragma once

#include "MivoApiMessage.h"
#include "MivoApiURLDecoder.h"
#include "MivoApiURLEncoder.h"

#include <memory>
#include <optional>
#include <string>

// Turns a message for the messaging app into its share URL
// ("mmivoapi://share/to_fri?..."), putting bulk data (pictures, files,
// previews, layouts) on the large-data pasteboard beside it, and turns the
// URLs by which the messaging app opens the host ("response_from_mivo",
// "request_from_mivo") back into messages. A refused share logs one line and
// gives nothing; reading never logs.
class MivoApiMessageAndUrlConverter
{
public:
    using QueryItems = MivoApiURLEncoder::QueryItems;

    static std::optional<std::string> urlWithMessage(const MivoApiMessage* message);
    static std::optional<std::string> urlWithTextObject(const MivoApiTextObject& object, uint32_t type);
    static std::optional<std::string> urlWithExtendObject(const MivoApiExtendObject& object, uint32_t type);
    static std::optional<std::string> urlWithImageObject(const MivoApiImageObject& object, uint32_t type);
    static std::optional<std::string> urlWithURLObject(const MivoApiURLObject& object, uint32_t type);
    static std::optional<std::string> urlWithCommonContentObject(const MivoApiCommonContentObject& object,
                                                                 uint32_t type);
    // Adds the items every share ends with and builds the URL.
    static std::optional<std::string> urlWithQueryItem(QueryItems& queryItem, uint32_t type);

    // "title" and "description" as base64 of their UTF-8 bytes, those present.
    static void setTitle(const MivoText& title, const MivoText& description, QueryItems& queryItem);
    // Writes the large-data payload with the entries that are present.
    static void setPasteBoardPrevImageData(const MivoData& previewImageData, const MivoData& fileData);
    static void setPreviewImageData(const MivoData& previewImageData, QueryItems& queryItem);
    static MivoText smartURLString(const MivoText& url);

    static std::shared_ptr<MivoApiMessage> messageWithUrl(const std::optional<std::string>& url);
    static std::shared_ptr<MivoApiMessage> messageWithUrlNoClipboard(const std::optional<std::string>& url);
    static std::shared_ptr<MivoApiMessage> messageWithRequestFromMivo(const MivoApiURLDecoder& decoder);
    static std::shared_ptr<MivoApiMessage> messageWithResponseFromMivo(const MivoApiURLDecoder& decoder);
    // The message archived on the message pasteboard when the URL's
    // "NeedToGetData" is "true"; else null.
    static std::shared_ptr<MivoApiMessage> messageWithUrlUsedClipboard(const std::optional<std::string>& url);
    static std::shared_ptr<MivoApiObject> getObjectByUrl(const MivoApiURLDecoder& decoder);
};

// The share URL's fixed parts, keys and values.
namespace MivoShareUrl {
constexpr const char* kScheme = "mmivoapi";
constexpr const char* kHost = "share";
constexpr const char* kPath = "/to_fri";

constexpr const char* kSrcType = "src_type";
constexpr const char* kVersion = "version";
constexpr const char* kFileType = "file_type";
constexpr const char* kCallbackType = "callback_type";
constexpr const char* kCallbackName = "callback_name";
constexpr const char* kTitle = "title";
constexpr const char* kDescription = "description";
constexpr const char* kFileData = "file_data";
constexpr const char* kUrl = "url";
constexpr const char* kObjectLocation = "objectlocation";
constexpr const char* kMessageType = "messagetype";
constexpr const char* kOpenId = "openId";
constexpr const char* kUin = "uin";
constexpr const char* kGeneralPasteboard = "generalpastboard";
constexpr const char* kPreviewImageDataItem = "previewimageData";

constexpr const char* kSrcTypeApp = "app";
constexpr const char* kVersionOne = "1";
constexpr const char* kCallbackTypeScheme = "scheme";
constexpr const char* kObjectLocationPasteboard = "pasteboard";
constexpr const char* kMessageTypeResponse = "responsefromapp";
constexpr const char* kGeneralPasteboardYes = "1";

constexpr const char* kFileTypeText = "text";
constexpr const char* kFileTypeFile = "file";
constexpr const char* kFileTypeImage = "img";
constexpr const char* kFileTypeImageLong = "image";
constexpr const char* kFileTypeUrl = "url";
constexpr const char* kFileTypeAudio = "audio";
constexpr const char* kFileTypeVideo = "video";
constexpr const char* kFileTypeNews = "news";
constexpr const char* kFileTypeUnknown = "unknown";
constexpr const char* kFileTypeCommon = "common";

// Entries of the large-data payload.
constexpr const char* kLargeFileData = "file_data";
constexpr const char* kLargePreviewImageData = "previewimagedata";

// The URLs by which the messaging app opens the host.
constexpr const char* kResponseHost = "response_from_mivo";
constexpr const char* kRequestHost = "request_from_mivo";
constexpr const char* kPickPath = "/pick";
constexpr const char* kViewPath = "/view";
constexpr const char* kError = "error";
constexpr const char* kErrorDescription = "error_description";
constexpr const char* kNeedToGetData = "NeedToGetData";
constexpr const char* kNeedToGetDataYes = "true";
} // namespace MivoShareUrl
