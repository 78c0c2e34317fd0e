#pragma once
#include <memory>
#include <string>
#include <vector>

// The chat app's SDK as the game sees it. On Linux there is no chat app: this
// stand-in answers "not installed" unless a test says otherwise, records what
// is sent and delivers the requests and responses a test queues when the next
// switch-back URL is handled.

struct TesselBaseReq
{
    virtual ~TesselBaseReq() = default;
};

struct TesselBaseResp
{
    virtual ~TesselBaseResp() = default;
    int errCode = 0;
    std::string errStr;
};

struct TesselMediaObject
{
    virtual ~TesselMediaObject() = default;
};

struct TesselAppExtendObject : TesselMediaObject
{
    std::string extInfo;
};

struct TesselImageObject : TesselMediaObject
{
    std::vector<unsigned char> imageData;
};

struct TesselMediaMessage
{
    std::string title;
    std::string description;
    std::string mediaTagName;
    // Encoded image bytes; empty when the message carries no thumb image.
    std::vector<unsigned char> thumbImage;
    std::shared_ptr<TesselMediaObject> mediaObject;
};

struct SendAuthReq : TesselBaseReq
{
    std::string scope;
    std::string state;
};

struct SendAuthResp : TesselBaseResp
{
};

struct SendMessageToTesselReq : TesselBaseReq
{
    bool bText = false;
    TesselMediaMessage message;
    int scene = 0;
    std::string openID;
};

struct SendMessageToTesselResp : TesselBaseResp
{
};

struct GetMessageFromTesselReq : TesselBaseReq
{
};

struct ShowMessageFromTesselReq : TesselBaseReq
{
    TesselMediaMessage message;
    std::string openID;
};

struct LaunchFromTesselReq : TesselBaseReq
{
    std::string openID;
};

class TesselApiDelegate
{
public:
    virtual ~TesselApiDelegate() = default;
    virtual void onReq(TesselBaseReq& req) = 0;
    virtual void onResp(TesselBaseResp& resp) = 0;
};

namespace TesselApi {
bool registerApp(const std::string& appId);
bool isTesselAppInstalled();
bool isTesselAppSupportApi();
bool sendReq(std::unique_ptr<TesselBaseReq> req);
// Hands the queued requests and responses to the delegate; true when the URL
// was addressed to the registered app id and something was delivered.
bool handleOpenURL(const std::string& url, TesselApiDelegate* delegate);
} // namespace TesselApi

// What tests script and read.
namespace TesselApiStandIn {
void Reset();
void SetInstalled(bool installed, bool supportsApi);
const std::string& RegisteredAppId();
// Requests sent with sendReq, oldest first.
std::vector<std::unique_ptr<TesselBaseReq>>& SentRequests();
void QueueRequest(std::unique_ptr<TesselBaseReq> req);
void QueueResponse(std::unique_ptr<TesselBaseResp> resp);
} // namespace TesselApiStandIn
