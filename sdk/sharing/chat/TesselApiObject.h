#pragma once

#include "SharingPlistValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The value objects an app and the chat app exchange: requests, responses,
// the media message and its media objects. They hold data only; the record
// codec (AppCommunicateData) tests the limits of their fields when it writes
// them. A string that is absent (the phone's nil) is an empty optional; bytes
// are absent when empty. Objects are polymorphic so that a delegate can ask
// which request or response it was given.

using TesselText = std::optional<std::string>;

struct TesselMediaObject
{
    virtual ~TesselMediaObject() = default;
};

struct TesselImageObject : TesselMediaObject
{
    static std::shared_ptr<TesselImageObject> object() { return std::make_shared<TesselImageObject>(); }
    SharingBytes imageData;
    TesselText imageUrl;
};

struct TesselMusicObject : TesselMediaObject
{
    static std::shared_ptr<TesselMusicObject> object() { return std::make_shared<TesselMusicObject>(); }
    TesselText musicUrl;
    TesselText musicLowBandUrl;
    TesselText musicDataUrl;
    TesselText musicLowBandDataUrl;
};

struct TesselVideoObject : TesselMediaObject
{
    static std::shared_ptr<TesselVideoObject> object() { return std::make_shared<TesselVideoObject>(); }
    TesselText videoUrl;
    TesselText videoLowBandUrl;
};

struct TesselWebpageObject : TesselMediaObject
{
    static std::shared_ptr<TesselWebpageObject> object() { return std::make_shared<TesselWebpageObject>(); }
    TesselText webpageUrl;
};

struct TesselAppExtendObject : TesselMediaObject
{
    static std::shared_ptr<TesselAppExtendObject> object() { return std::make_shared<TesselAppExtendObject>(); }
    // Handed back to the app when the user opens the shared message.
    TesselText extInfo;
    SharingBytes fileData;
    TesselText url;
};

struct TesselEmoticonObject : TesselMediaObject
{
    static std::shared_ptr<TesselEmoticonObject> object() { return std::make_shared<TesselEmoticonObject>(); }
    SharingBytes emoticonData;
};

struct TesselFileObject : TesselMediaObject
{
    static std::shared_ptr<TesselFileObject> object() { return std::make_shared<TesselFileObject>(); }
    TesselText fileExtension;
    SharingBytes fileData;
};

class SharingImage;

struct TesselMediaMessage
{
    static constexpr double kThumbJpegQuality = 0.6;

    static std::shared_ptr<TesselMediaMessage> message() { return std::make_shared<TesselMediaMessage>(); }
    // thumbData becomes the picture's JPEG at kThumbJpegQuality; nothing (or a
    // picture the encoder fails on) leaves it as it was. The record codec
    // refuses thumbnails above 32768 bytes: scale large pictures first.
    void setThumbImage(const SharingImage* image);

    TesselText title;
    TesselText description;
    // Encoded thumbnail picture (PNG or JPEG).
    SharingBytes thumbData;
    TesselText mediaTagName;
    // Shared, not copied, as the phone's objects hold their fields.
    std::shared_ptr<TesselMediaObject> mediaObject;
};

struct BaseReq
{
    virtual ~BaseReq() = default;
    // Carried for the caller; the SDK neither sets nor sends it.
    int32_t type = 0;
    // The open id of the signed-in user.
    TesselText openID;
};

struct SendMessageToTesselReq : BaseReq
{
    TesselText text;
    TesselMediaMessage message;
    // The request carries `text` instead of `message`.
    bool bText = false;
    // Where in the chat app the message goes; passed on unchanged.
    int32_t scene = 0;
};

struct SendAuthReq : BaseReq
{
    // Comma-separated permission names.
    TesselText scope;
    // Returned unchanged with the reply.
    TesselText state;
};

struct PayReq : BaseReq
{
    TesselText partnerId;
    TesselText prepayId;
    TesselText nonceStr;
    uint32_t timeStamp = 0;
    TesselText package;
    TesselText sign;
};

// The chat app asks the app for content to send.
struct GetMessageFromTesselReq : BaseReq
{
};

// The chat app asks the app to show a message.
struct ShowMessageFromTesselReq : BaseReq
{
    TesselMediaMessage message;
};

// The chat app launched the app.
struct LaunchFromTesselReq : BaseReq
{
};

struct BaseResp
{
    virtual ~BaseResp() = default;
    // 0 is success.
    int32_t errCode = 0;
    TesselText errStr;
    int32_t type = 0;
};

struct SendMessageToTesselResp : BaseResp
{
};

struct SendAuthResp : BaseResp
{
    // The authorisation code.
    TesselText code;
    TesselText state;
};

struct PayResp : BaseResp
{
    TesselText returnKey;
};

struct GetMessageFromTesselResp : BaseResp
{
    TesselText text;
    TesselMediaMessage message;
    bool bText = false;
};

struct ShowMessageFromTesselResp : BaseResp
{
};
