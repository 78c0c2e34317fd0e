#pragma once

#include "SharingPlistValue.h"
#include "TesselApiObject.h"

#include <cstdint>
#include <memory>
#include <optional>

// A flat media record: every field under the record key of its name.
struct TesselMediaInternalMessage
{
    static TesselMediaInternalMessage message() { return TesselMediaInternalMessage(); }
    TesselText title;
    TesselText description;
    SharingBytes thumbData;
    TesselText mediaTagName;
    uint32_t objectType = 0;
    TesselText extInfo;
    TesselText fileExt;
    SharingBytes fileData;
    TesselText mediaUrl;
    TesselText mediaLowBandUrl;
    TesselText mediaDataUrl;
    TesselText mediaLowBandDataUrl;
};

struct TesselAuthInternal
{
    TesselText scope;
    TesselText state;
};

// Command codes of a record.
enum TesselCommand : uint32_t
{
    kTesselCmdMediaMessage = 1010,
    kTesselCmdTextMessage = 1020,
    kTesselCmdAuthRequest = 1030,
    kTesselCmdShowMessageResp = 1070,
    kTesselCmdGetMessageReq = 2000,
    kTesselCmdSendMessageRespOld = 2010,
    kTesselCmdSendMessageResp = 2020,
    kTesselCmdAuthResp = 2030,
    kTesselCmdLaunchReq = 2040,
};

// Media object types ("objectType").
enum TesselObjectType : uint32_t
{
    kTesselObjImage = 2,
    kTesselObjMusic = 3,
    kTesselObjVideo = 4,
    kTesselObjWebpage = 5,
    kTesselObjFile = 6,
    kTesselObjAppExtend = 7,
    kTesselObjEmoticon = 8,
};

// The record the app and the chat app leave for each other: a dictionary of
// text keys (numbers written as decimal text) that travels on the data
// pasteboard under the app id, and file data that travels on the file
// pasteboard. Writers refuse fields over their limits, counting characters as
// UTF-16 units; readers carry unknown keys along.
class AppCommunicateData
{
public:
    static constexpr size_t kMaxScope = 1024;
    static constexpr size_t kMaxState = 1024;
    static constexpr size_t kMaxText = 10240;
    static constexpr size_t kMaxTitle = 512;
    static constexpr size_t kMaxDescription = 1024;
    static constexpr size_t kMaxThumbBytes = 32768;
    static constexpr size_t kMaxTagName = 64;
    static constexpr size_t kMaxUrl = 10240;
    static constexpr size_t kMaxExtInfo = 2048;
    static constexpr size_t kMaxFileExt = 64;
    static constexpr size_t kMaxFileBytes = 26214400;
    static constexpr const char* kSdkVersion = "1.3";

    // A new record: no dictionary until one is started; `result` 1.
    AppCommunicateData() = default;
    // A record read (`initWithPropertList:`); without "command" it has no
    // dictionary and yields nothing.
    explicit AppCommunicateData(const SharingPlistValue::Dictionary& dict);

    const std::optional<SharingPlistValue::Dictionary>& propertList() const { return m_dict; }

    uint32_t command = 0;
    std::optional<SharingBytes> fileData;
    TesselText conversationAccount;
    bool returnFromApp = false;
    int32_t result = 1;
    int32_t scene = 0;
    TesselText openID;

    // Starts a new dictionary with the common keys from the fields as they
    // are now.
    void initCommonField(uint32_t code);
    bool MakeCommand(uint32_t code);

    bool ReqToData(const BaseReq& req, const TesselMediaInternalMessage* internal = nullptr);
    bool RespToData(const BaseResp& resp);
    std::unique_ptr<BaseReq> DataToReq() const;
    std::unique_ptr<BaseResp> DataToResp() const;

    bool MakeAuthRequest(const SendAuthReq& req);
    bool MakeAuthResp(const SendAuthResp& resp);
    bool MakeTextMessage(const TesselText& text);
    bool MakeMediaMessage(const TesselMediaMessage& message);
    bool MakeLinkObject(const TesselMediaObject* object);
    bool MakeMediaInternalMessage(const TesselMediaInternalMessage& message);

    std::optional<TesselAuthInternal> authRequest() const;
    std::unique_ptr<SendAuthResp> authResp() const;
    TesselText textMessage() const;
    std::optional<TesselMediaMessage> mediaMessage() const;
    std::optional<TesselMediaInternalMessage> mediaInternalMessage() const;

private:
    void Put(const char* key, const TesselText& value);
    TesselText Text(const char* key) const;
    SharingBytes Data(const char* key) const;
    bool IsCommand(uint32_t code) const { return m_dict && command == code; }

    std::optional<SharingPlistValue::Dictionary> m_dict;
};

// The integer value of a record value, as the phone's `intValue`: a number,
// or the leading decimal number of a text (0 when there is none), clamped to
// 32 bits; nothing when absent.
std::optional<int32_t> TesselIntValue(const SharingPlistValue* value);
