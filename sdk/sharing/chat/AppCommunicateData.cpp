/*
 * Turns requests and responses into a dictionary of keys plus separate file data, and back again.
 * Writing starts with initCommonField, which replaces the dictionary and sets the command; a Make
 * method for the kind of message then adds its fields. Reading starts with the constructor, which
 * copies the dictionary and picks out the common fields; the caller then sets fileData, and the
 * const readers test the command before they build an object. Both sides meet only through the key
 * names in m_dict, so a key changed in a writer must change in its reader too.
 */
#include "AppCommunicateData.h"

#include "SharingImageCheck.h"
#include "SharingText.h"

#include <climits>
#include <cstdlib>

namespace {

// Absent text is within any limit, so required fields need a test of their own. Lengths are UTF-16
// units, not bytes: a character that takes three bytes in UTF-8 but one UTF-16 unit counts once.
bool Within(const TesselText& text, size_t limit)
{
    return !text || SharingText::Utf16Length(*text) <= limit;
}

// Absent and empty text count alike here, whereas Put and Text keep them apart.
bool Has(const TesselText& text)
{
    return text && !text->empty();
}

} // namespace

// Reads each kind of value into a wide integer and clamps once at the end. A kind with no number
// in it, such as a dictionary, gives 0; only a null pointer gives nothing, so callers can tell a
// missing value from a zero.
std::optional<int32_t> TesselIntValue(const SharingPlistValue* value)
{
    if (!value)
        return std::nullopt;
    // Wider than the result so that the final clamp sees values beyond 32 bits. A real at or above
    // double(LLONG_MAX), which rounds up to 2^63, is pinned before the cast because converting it
    // would be undefined.
    long long v = 0;
    if (const int64_t* i = value->asInteger())
        v = *i;
    else if (const double* d = value->asReal())
        v = *d >= double(LLONG_MAX) ? LLONG_MAX : *d <= double(LLONG_MIN) ? LLONG_MIN : static_cast<long long>(*d);
    else if (const bool* b = value->asBool())
        v = *b ? 1 : 0;
    else if (const std::string* s = value->asString()) {
        const char* p = s->c_str();
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        // Stops at the first character that is no digit, so " -12ab" gives -12.
        for (; *p >= '0' && *p <= '9'; ++p) {
            v = v * 10 + (*p - '0');
            // Leaves early once the clamp is certain, which keeps v far from overflow however long
            // the text is. The limit is 2147483648, not INT32_MAX, so that "-2147483648" still
            // comes out exact; "99999999999" stops at 9999999999 and is clamped to INT32_MAX.
            if (v > (long long)INT32_MAX + 1)
                break;
        }
        if (negative)
            v = -v;
    }
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Fills the common fields from a received dictionary. The message fields stay in m_dict until a
// reader asks for them, and fileData is left for the caller to set.
AppCommunicateData::AppCommunicateData(const SharingPlistValue::Dictionary& dict)
{
    // Replaces the default of 1, so a received record without a "result" key reads as 0.
    result = 0;
    auto commandIt = dict.find("command");
    // Returning before m_dict is set is what makes the readers yield nothing: they need a
    // dictionary.
    if (commandIt == dict.end())
        return;
    // Codes arrive as decimal text, so "1010" becomes 1010. A value with no number in it becomes
    // 0, which matches no command code.
    command = static_cast<uint32_t>(TesselIntValue(&commandIt->second).value_or(0));
    auto text = [&dict](const char* key) -> TesselText {
        auto it = dict.find(key);
        if (it == dict.end() || !it->second.asString())
            return std::nullopt;
        return *it->second.asString();
    };
    conversationAccount = text("account");
    auto returnIt = dict.find("returnFromApp");
    // A missing key counts as true. When the key is there, only the text "1" is true; "0", or a
    // value that is no text, is false.
    returnFromApp = returnIt == dict.end() || (returnIt->second.asString() && *returnIt->second.asString() == "1");
    openID = text("openID");
    auto resultIt = dict.find("result");
    if (resultIt != dict.end())
        result = TesselIntValue(&resultIt->second).value_or(0);
    auto sceneIt = dict.find("scene");
    if (sceneIt != dict.end())
        scene = TesselIntValue(&sceneIt->second).value_or(0);
    // The whole dictionary is copied, so keys this class does not know survive if the record is
    // passed on.
    m_dict = dict;
}

// Discards any earlier dictionary and takes a snapshot: returnFromApp, result and
// conversationAccount must be set before this call, since later changes to them do not reach the
// dictionary. scene and openID are not written here; ReqToData adds them.
void AppCommunicateData::initCommonField(uint32_t code)
{
    command = code;
    m_dict = SharingPlistValue::Dictionary{};
    (*m_dict)["command"] = std::to_string(code);
    (*m_dict)["returnFromApp"] = returnFromApp ? "1" : "0";
    (*m_dict)["result"] = std::to_string(result);
    if (conversationAccount)
        (*m_dict)["account"] = *conversationAccount;
    (*m_dict)["sdkver"] = kSdkVersion;
}

bool AppCommunicateData::MakeCommand(uint32_t code)
{
    initCommonField(code);
    return true;
}

// Absent text adds no key, while empty text is stored as an empty string, so a reader can tell the
// two apart. Without a dictionary nothing happens.
void AppCommunicateData::Put(const char* key, const TesselText& value)
{
    if (value && m_dict)
        (*m_dict)[key] = *value;
}

// A key whose value is no text is treated like a missing key.
TesselText AppCommunicateData::Text(const char* key) const
{
    if (!m_dict)
        return std::nullopt;
    auto it = m_dict->find(key);
    if (it == m_dict->end() || !it->second.asString())
        return std::nullopt;
    return *it->second.asString();
}

// A missing key, a value of another kind and stored empty data all come back as empty bytes.
SharingBytes AppCommunicateData::Data(const char* key) const
{
    if (!m_dict)
        return SharingBytes();
    auto it = m_dict->find(key);
    if (it == m_dict->end() || !it->second.asData())
        return SharingBytes();
    return *it->second.asData();
}

// Picks the command from the request's dynamic type and returns false for a type it does not know.
// A request refused for its fields has already started a dictionary, so callers must go by the
// return value and not by whether propertList() holds something.
bool AppCommunicateData::ReqToData(const BaseReq& req, const TesselMediaInternalMessage* internal)
{
    if (auto* auth = dynamic_cast<const SendAuthReq*>(&req)) {
        initCommonField(kTesselCmdAuthRequest);
        return MakeAuthRequest(*auth);
    }
    if (auto* send = dynamic_cast<const SendMessageToTesselReq*>(&req)) {
        bool ok = false;
        // Only one of the two contents is sent: with bText set the media message is ignored,
        // otherwise the text is.
        if (send->bText) {
            initCommonField(kTesselCmdTextMessage);
            ok = MakeTextMessage(send->text);
        } else {
            initCommonField(kTesselCmdMediaMessage);
            ok = MakeMediaMessage(send->message);
        }
        (*m_dict)["scene"] = std::to_string(send->scene);
        Put("openID", send->openID);
        return ok;
    }
    if (dynamic_cast<const GetMessageFromTesselReq*>(&req)) {
        initCommonField(kTesselCmdGetMessageReq);
    } else if (dynamic_cast<const ShowMessageFromTesselReq*>(&req)) {
        // Uses the same command as a sent media message; DataToReq turns it back into a show
        // request. The content is taken from the flat message, so without one the record carries
        // just the common keys and openID.
        initCommonField(kTesselCmdMediaMessage);
        if (internal)
            MakeMediaInternalMessage(*internal);
    } else if (dynamic_cast<const LaunchFromTesselReq*>(&req)) {
        initCommonField(kTesselCmdLaunchReq);
    } else {
        return false;
    }
    Put("openID", req.openID);
    return true;
}

// As in ReqToData, the dynamic type picks the command. The "result" key comes from this record's
// own field as it stands at the call.
bool AppCommunicateData::RespToData(const BaseResp& resp)
{
    if (auto* auth = dynamic_cast<const SendAuthResp*>(&resp)) {
        initCommonField(kTesselCmdAuthResp);
        return MakeAuthResp(*auth);
    }
    // An answer to a get-message request travels under the same commands as a sent text or media
    // message, with the same checks.
    if (auto* get = dynamic_cast<const GetMessageFromTesselResp*>(&resp)) {
        if (get->bText) {
            initCommonField(kTesselCmdTextMessage);
            return MakeTextMessage(get->text);
        }
        initCommonField(kTesselCmdMediaMessage);
        return MakeMediaMessage(get->message);
    }
    if (dynamic_cast<const ShowMessageFromTesselResp*>(&resp)) {
        initCommonField(kTesselCmdShowMessageResp);
        return true;
    }
    if (dynamic_cast<const SendMessageToTesselResp*>(&resp)) {
        initCommonField(kTesselCmdSendMessageResp);
        return true;
    }
    return false;
}

// Builds the requests that arrive from the chat app. Launch and get-message requests need no more
// than the openID; commands that are no such request give null.
std::unique_ptr<BaseReq> AppCommunicateData::DataToReq() const
{
    if (!m_dict)
        return nullptr;
    if (command == kTesselCmdLaunchReq || command == kTesselCmdGetMessageReq) {
        std::unique_ptr<BaseReq> req;
        if (command == kTesselCmdLaunchReq)
            req = std::make_unique<LaunchFromTesselReq>();
        else
            req = std::make_unique<GetMessageFromTesselReq>();
        req->openID = openID;
        return req;
    }
    if (command == kTesselCmdMediaMessage) {
        auto message = mediaMessage();
        // A media message counts as a show request only when it carries an app-extend object. An
        // image or web page under the same command gives null here and can be read through
        // mediaMessage.
        if (!message || !dynamic_cast<TesselAppExtendObject*>(message->mediaObject.get()))
            return nullptr;
        auto req = std::make_unique<ShowMessageFromTesselReq>();
        req->openID = openID;
        req->message = std::move(*message);
        return req;
    }
    return nullptr;
}

std::unique_ptr<BaseResp> AppCommunicateData::DataToResp() const
{
    if (!m_dict)
        return nullptr;
    std::unique_ptr<BaseResp> resp;
    // Both codes, 2010 and 2020, are accepted for the same response; RespToData writes 2020.
    if (command == kTesselCmdSendMessageRespOld || command == kTesselCmdSendMessageResp)
        resp = std::make_unique<SendMessageToTesselResp>();
    else if (command == kTesselCmdAuthResp)
        resp = std::make_unique<SendAuthResp>();
    else
        return nullptr;
    resp->errCode = result;
    return resp;
}

// The scope must be present, though it may be empty; the state is optional. The checks come before
// the first Put, so a refused request adds no keys.
bool AppCommunicateData::MakeAuthRequest(const SendAuthReq& req)
{
    if (!m_dict || !req.scope || !Within(req.scope, kMaxScope) || !Within(req.state, kMaxState))
        return false;
    Put("scope", req.scope);
    Put("state", req.state);
    return true;
}

bool AppCommunicateData::MakeAuthResp(const SendAuthResp& resp)
{
    if (!m_dict || !Within(resp.state, kMaxState))
        return false;
    Put("state", resp.state);
    return true;
}

// The text is stored under "title", the key that media messages use for their title; the command
// tells the two apart. Absent and empty text are both refused.
bool AppCommunicateData::MakeTextMessage(const TesselText& text)
{
    if (!m_dict || !Has(text) || !Within(text, kMaxText))
        return false;
    Put("title", text);
    return true;
}

// Checks its own fields first, then writes them, and leaves the object to MakeLinkObject. If the
// object is refused, the title and the other fields are already in the dictionary, but the result
// is false.
bool AppCommunicateData::MakeMediaMessage(const TesselMediaMessage& message)
{
    if (!m_dict || !Within(message.title, kMaxTitle) || !Within(message.description, kMaxDescription) ||
        !Within(message.mediaTagName, kMaxTagName) || message.thumbData.size() > kMaxThumbBytes)
        return false;
    // The thumbnail is optional, but one that is given must decode as an image. The size limit
    // above has run by now, so at most 32768 bytes reach the decoder.
    if (!message.thumbData.empty() &&
        !SharingImageCheck::DecodesAsImage(message.thumbData.data(), message.thumbData.size()))
        return false;
    Put("title", message.title);
    Put("description", message.description);
    if (!message.thumbData.empty())
        (*m_dict)["thumbData"] = message.thumbData;
    Put("mediaTagName", message.mediaTagName);
    return MakeLinkObject(message.mediaObject.get());
}

// Maps each kind of media object onto one flat set of keys. The branches only collect values; the
// checks and writes after them are shared, so a new kind needs a branch here and a case in
// mediaMessage.
bool AppCommunicateData::MakeLinkObject(const TesselMediaObject* object)
{
    if (!m_dict || !object)
        return false;
    uint32_t type = 0;
    TesselText url, lowBandUrl, dataUrl, lowBandDataUrl, extInfo, fileExt;
    // Points into the caller's object, so a large file is not copied until the checks have passed.
    const SharingBytes* data = nullptr;
    if (auto* o = dynamic_cast<const TesselImageObject*>(object)) {
        type = kTesselObjImage, url = o->imageUrl, data = &o->imageData;
    } else if (auto* o = dynamic_cast<const TesselMusicObject*>(object)) {
        type = kTesselObjMusic, url = o->musicUrl, lowBandUrl = o->musicLowBandUrl;
        dataUrl = o->musicDataUrl, lowBandDataUrl = o->musicLowBandDataUrl;
    } else if (auto* o = dynamic_cast<const TesselVideoObject*>(object)) {
        type = kTesselObjVideo, url = o->videoUrl, lowBandUrl = o->videoLowBandUrl;
    } else if (auto* o = dynamic_cast<const TesselWebpageObject*>(object)) {
        type = kTesselObjWebpage, url = o->webpageUrl;
    } else if (auto* o = dynamic_cast<const TesselFileObject*>(object)) {
        type = kTesselObjFile, fileExt = o->fileExtension, data = &o->fileData;
    } else if (auto* o = dynamic_cast<const TesselAppExtendObject*>(object)) {
        type = kTesselObjAppExtend, url = o->url, extInfo = o->extInfo, data = &o->fileData;
    } else if (auto* o = dynamic_cast<const TesselEmoticonObject*>(object)) {
        type = kTesselObjEmoticon, data = &o->emoticonData;
    } else {
        return false;
    }
    const bool hasData = data && !data->empty();
    // The object needs a main URL, file data or extInfo. Secondary fields do not count: music with
    // only musicDataUrl is refused, as is a file with an extension but no bytes.
    if (!Has(url) && !hasData && !Has(extInfo))
        return false;
    if (!Within(url, kMaxUrl) || !Within(lowBandUrl, kMaxUrl) || !Within(dataUrl, kMaxUrl) ||
        !Within(lowBandDataUrl, kMaxUrl) || !Within(extInfo, kMaxExtInfo) || !Within(fileExt, kMaxFileExt) ||
        (hasData && data->size() > kMaxFileBytes))
        return false;
    (*m_dict)["objectType"] = std::to_string(type);
    Put("mediaUrl", url);
    Put("mediaLowBandUrl", lowBandUrl);
    Put("mediaDataUrl", dataUrl);
    Put("mediaLowBandDataUrl", lowBandDataUrl);
    Put("extInfo", extInfo);
    Put("fileExt", fileExt);
    // Assigned in both cases, so an object without data clears what an earlier message left in
    // fileData.
    fileData = hasData ? std::optional<SharingBytes>(*data) : std::nullopt;
    return true;
}

// Copies the flat fields as they are given; the limits are applied by mediaInternalMessage on
// reading.
bool AppCommunicateData::MakeMediaInternalMessage(const TesselMediaInternalMessage& message)
{
    // A dictionary already started keeps its command, so a caller that wants another code calls
    // initCommonField first.
    if (!m_dict)
        initCommonField(kTesselCmdMediaMessage);
    Put("title", message.title);
    Put("description", message.description);
    if (!message.thumbData.empty())
        (*m_dict)["thumbData"] = message.thumbData;
    (*m_dict)["objectType"] = std::to_string(message.objectType);
    Put("mediaTagName", message.mediaTagName);
    Put("mediaUrl", message.mediaUrl);
    Put("mediaLowBandUrl", message.mediaLowBandUrl);
    Put("mediaDataUrl", message.mediaDataUrl);
    Put("mediaLowBandDataUrl", message.mediaLowBandDataUrl);
    Put("extInfo", message.extInfo);
    Put("fileExt", message.fileExt);
    fileData = message.fileData.empty() ? std::nullopt : std::optional<SharingBytes>(message.fileData);
    return true;
}

// Applies the same limits as MakeAuthRequest, since the record may have been written by another
// app. A missing scope gives nothing; a missing state is allowed.
std::optional<TesselAuthInternal> AppCommunicateData::authRequest() const
{
    if (!IsCommand(kTesselCmdAuthRequest))
        return std::nullopt;
    TesselAuthInternal auth{Text("scope"), Text("state")};
    if (!auth.scope || !Within(auth.scope, kMaxScope) || !Within(auth.state, kMaxState))
        return std::nullopt;
    return auth;
}

std::unique_ptr<SendAuthResp> AppCommunicateData::authResp() const
{
    if (!IsCommand(kTesselCmdAuthRequest))
        return nullptr;
    const TesselText state = Text("state");
    if (!Within(state, kMaxState))
        return nullptr;
    auto resp = std::make_unique<SendAuthResp>();
    resp->state = state;
    return resp;
}

// Reads the "title" key that MakeTextMessage writes. Empty text is returned here, although the
// writer refuses it.
TesselText AppCommunicateData::textMessage() const
{
    if (!IsCommand(kTesselCmdTextMessage))
        return std::nullopt;
    TesselText text = Text("title");
    if (!text || !Within(text, kMaxText))
        return std::nullopt;
    return text;
}

// The reverse of MakeLinkObject: "objectType" chooses the class, and each class takes just the
// keys it uses. File data comes from the fileData field, not from the dictionary, so it must be
// set before this call; if it is not, the object gets empty bytes.
std::optional<TesselMediaMessage> AppCommunicateData::mediaMessage() const
{
    if (!IsCommand(kTesselCmdMediaMessage) || !m_dict->count("objectType"))
        return std::nullopt;
    // Sent as decimal text, so "2" selects the image case. A value with no number in it becomes 0
    // and ends in the default case.
    const uint32_t type = static_cast<uint32_t>(TesselIntValue(&m_dict->at("objectType")).value_or(0));
    const SharingBytes data = fileData.value_or(SharingBytes());
    TesselMediaMessage message;
    message.title = Text("title");
    message.description = Text("description");
    message.thumbData = Data("thumbData");
    message.mediaTagName = Text("mediaTagName");
    switch (type) {
    case kTesselObjImage: {
        auto o = TesselImageObject::object();
        o->imageUrl = Text("mediaUrl"), o->imageData = data;
        message.mediaObject = o;
        break;
    }
    case kTesselObjMusic: {
        auto o = TesselMusicObject::object();
        o->musicUrl = Text("mediaUrl"), o->musicLowBandUrl = Text("mediaLowBandUrl");
        o->musicDataUrl = Text("mediaDataUrl"), o->musicLowBandDataUrl = Text("mediaLowBandDataUrl");
        message.mediaObject = o;
        break;
    }
    case kTesselObjVideo: {
        auto o = TesselVideoObject::object();
        o->videoUrl = Text("mediaUrl"), o->videoLowBandUrl = Text("mediaLowBandUrl");
        message.mediaObject = o;
        break;
    }
    case kTesselObjWebpage: {
        auto o = TesselWebpageObject::object();
        o->webpageUrl = Text("mediaUrl");
        message.mediaObject = o;
        break;
    }
    case kTesselObjFile: {
        auto o = TesselFileObject::object();
        o->fileExtension = Text("fileExt"), o->fileData = data;
        message.mediaObject = o;
        break;
    }
    case kTesselObjAppExtend: {
        auto o = TesselAppExtendObject::object();
        o->url = Text("mediaUrl"), o->extInfo = Text("extInfo"), o->fileData = data;
        message.mediaObject = o;
        break;
    }
    case kTesselObjEmoticon: {
        auto o = TesselEmoticonObject::object();
        o->emoticonData = data;
        message.mediaObject = o;
        break;
    }
    default: return std::nullopt;
    }
    return message;
}

// Returns the record's fields flat, without building an object. The type is not matched against
// the known ones, so a code such as 9 still gives a message here while mediaMessage gives none.
std::optional<TesselMediaInternalMessage> AppCommunicateData::mediaInternalMessage() const
{
    if (!IsCommand(kTesselCmdMediaMessage) || !m_dict->count("objectType"))
        return std::nullopt;
    TesselMediaInternalMessage m;
    m.title = Text("title");
    m.description = Text("description");
    m.thumbData = Data("thumbData");
    m.mediaTagName = Text("mediaTagName");
    m.objectType = static_cast<uint32_t>(TesselIntValue(&m_dict->at("objectType")).value_or(0));
    m.extInfo = Text("extInfo");
    m.fileExt = Text("fileExt");
    m.fileData = fileData.value_or(SharingBytes());
    m.mediaUrl = Text("mediaUrl");
    m.mediaLowBandUrl = Text("mediaLowBandUrl");
    m.mediaDataUrl = Text("mediaDataUrl");
    m.mediaLowBandDataUrl = Text("mediaLowBandDataUrl");
    // A "mediaUrl" or "extInfo" key is enough even with empty text, which is looser than
    // MakeLinkObject; file data must be non-empty to count.
    if (!m.mediaUrl && m.fileData.empty() && !m.extInfo)
        return std::nullopt;
    // One field over its limit rejects the whole message; nothing is cut to fit.
    if (!Within(m.title, kMaxTitle) || !Within(m.description, kMaxDescription) || m.thumbData.size() > kMaxThumbBytes ||
        !Within(m.mediaTagName, kMaxTagName) || !Within(m.mediaUrl, kMaxUrl) || !Within(m.mediaLowBandUrl, kMaxUrl) ||
        !Within(m.mediaDataUrl, kMaxUrl) || !Within(m.mediaLowBandDataUrl, kMaxUrl) ||
        !Within(m.extInfo, kMaxExtInfo) || !Within(m.fileExt, kMaxFileExt) || m.fileData.size() > kMaxFileBytes)
        return std::nullopt;
    return m;
}
