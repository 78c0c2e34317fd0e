#pragma once

#include "TesselApiObject.h"

#include <map>
#include <memory>
#include <string>

// Receives the chat app's requests and responses, synchronously inside
// TesselApi::handleOpenURL. Both operations are optional: one that is not
// overridden is not called.
class TesselApiDelegate
{
public:
    virtual ~TesselApiDelegate() = default;
    // GetMessageFromTesselReq, ShowMessageFromTesselReq or LaunchFromTesselReq.
    virtual void onReq(BaseReq&) {}
    // SendMessageToTesselResp, SendAuthResp or PayResp.
    virtual void onResp(BaseResp&) {}
};

// The entry point of the chat app's SDK (class-level operations only). A
// sign-in on iOS 7 and later, and a payment, travel in the query of a route
// URL "vellum://app/<app id>/..."; every other request or response is left as
// a record on the pasteboards (AppCommunicate) and a route URL switches to the
// chat app. The chat app answers on the app id's own scheme. Main thread only.
namespace TesselApi {

// False for an absent app id; else keeps it (even when the registration
// pasteboard cannot be written) and registers the app with the chat app.
bool registerApp(const TesselText& appId);
bool registerApp(const TesselText& appId, const TesselText& description);
bool isTesselAppInstalled();
bool isTesselAppSupportApi();
std::string getTesselAppSupportMaxApiVersion();
// "1.3", also written as "sdkver" into every record.
std::string getApiVersion();
// The chat app's page in the app store (a deployment setting).
std::string getTesselAppInstallUrl();
bool openTesselApp();
bool handleOpenURL(const std::string& url, TesselApiDelegate* delegate);
bool sendReq(const BaseReq* req);
bool sendReq(const std::unique_ptr<BaseReq>& req);
bool sendResp(const BaseResp* resp);
// pay() for a PayReq; false for anything else.
bool safeSendReq(const BaseReq* req);

// The inner operations.
// Query keys to values, neither percent-decoded; a pair without '=' is
// skipped and a later key replaces an earlier one.
std::map<std::string, std::string> parseURLParams(const std::string& url);
bool handleAuthOpenUrl(const std::string& url, TesselApiDelegate* delegate);
bool handlePayOpenUrl(const std::string& url, TesselApiDelegate* delegate);
bool auth(const SendAuthReq* req);
bool pay(const PayReq* req);

// The "account" of the last record read, copied into the next record sent.
const TesselText& conversationAccount();
// Forgets the app id and the conversation account (tests).
void Reset();

} // namespace TesselApi
