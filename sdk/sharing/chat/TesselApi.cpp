/*
 * Sends the app's requests and responses to the chat app and hands the chat app's own to a
 * delegate. An outgoing object becomes either a route URL with its fields in the query, or a
 * record stored through AppCommunicate and followed by a route URL with an empty query. An
 * incoming URL is tried as a sign-in reply, then as a payment reply, then as the signal that a
 * record is waiting. Both directions share one state, the app id and the last record's account;
 * without an app id no route URL can be built, so registerApp comes first.
 */
#include "TesselApi.h"

#include "AppCommunicate.h"
#include "DeploySettings.h"
#include "DeviceInfo.h"
#include "SharingText.h"
#include "SharingUrlDispatcher.h"
#include "TesselApiRegister.h"
#include "TesselApiUtil.h"

#include <cstdio>

namespace {

constexpr int32_t kAuthNoCode = -1;
constexpr int32_t kAuthDenied = -4;
const char* const kDeniedCode = "authdeny";
const char* const kApiVersion = "1.3";
const char* const kInstallUrlSetting = "platform.tesselInstallUrl";

// One instance serves the whole process. It is kept in memory and has no lock.
struct State
{
    TesselText appId;
    TesselText conversationAccount;
};

State& Current()
{
    static State state;
    return state;
}

// Returns false when no app id is registered, because getTesselUrl then yields nothing.
bool OpenRoute(const std::string& path)
{
    const TesselText url = TesselApiUtil::getTesselUrl(Current().appId, path);
    return url && SharingUrlDispatcher::openURL(*url);
}

// The pointer refers into the map, so it must not outlive it; null means the key is absent, which
// differs from an empty value.
const std::string* Find(const std::map<std::string, std::string>& params, const char* key)
{
    auto it = params.find(key);
    return it == params.end() ? nullptr : &it->second;
}

// The integer value of a text as the phone's `intValue`.
int32_t IntValue(const std::string& text)
{
    const SharingPlistValue value(text);
    return TesselIntValue(&value).value_or(0);
}

// Passes the object on if it really is of the type the command promises; a null object fails the
// cast too and gives false. The object is owned here and destroyed on return, so a delegate must
// copy what it wants to keep.
template <typename Wanted, typename Base>
bool Deliver(std::unique_ptr<Base> object, TesselApiDelegate* delegate, void (TesselApiDelegate::*operation)(Base&))
{
    if (!dynamic_cast<Wanted*>(object.get()))
        return false;
    (delegate->*operation)(*object);
    return true;
}

} // namespace

bool TesselApi::registerApp(const TesselText& appId)
{
    return registerApp(appId, std::nullopt);
}

bool TesselApi::registerApp(const TesselText& appId, const TesselText& description)
{
    if (!appId)
        return false;
    Current().appId = appId;
    return TesselApiRegister::registerApp(appId, description);
}

bool TesselApi::isTesselAppInstalled()
{
    const TesselText url = TesselApiUtil::getTesselUrl(Current().appId);
    return url && SharingUrlDispatcher::canOpenURL(*url);
}

bool TesselApi::isTesselAppSupportApi()
{
    return TesselApiUtil::isTesselAppSupportApi();
}

std::string TesselApi::getTesselAppSupportMaxApiVersion()
{
    return TesselApiUtil::getSDKVersion();
}

std::string TesselApi::getApiVersion()
{
    return kApiVersion;
}

std::string TesselApi::getTesselAppInstallUrl()
{
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetString(kInstallUrlSetting);
}

bool TesselApi::openTesselApp()
{
    // Opening the chat app without a record also drops the account, so a later send does not carry
    // it.
    Current().conversationAccount.reset();
    const TesselText url = TesselApiUtil::getTesselUrl(Current().appId);
    return url && SharingUrlDispatcher::openURL(*url);
}

bool TesselApi::sendReq(const std::unique_ptr<BaseReq>& req)
{
    return sendReq(req.get());
}

bool TesselApi::sendReq(const BaseReq* req)
{
    if (!req)
        return false;
    // On iOS 7 and later a sign-in leaves here and writes no record; on older systems it goes
    // through the record below like other requests.
    if (auto* authReq = dynamic_cast<const SendAuthReq*>(req); authReq && DeviceInfo::isiOS7plus())
        return auth(authReq);
    State& state = Current();
    AppCommunicateData record;
    record.conversationAccount = state.conversationAccount;
    if (!record.ReqToData(*req))
        return false;
    if (!AppCommunicate::setAppCommunicateData(&record, state.appId))
        return false;
    // Cleared once the record is stored, so one account goes out with one record. If encoding or
    // storing fails, the account stays for another attempt; if just the route fails to open, it is
    // already gone.
    state.conversationAccount.reset();
    return OpenRoute("sendreq/?");
}

bool TesselApi::sendResp(const BaseResp* resp)
{
    if (!resp)
        return false;
    State& state = Current();
    AppCommunicateData record;
    record.conversationAccount = state.conversationAccount;
    // These two fields mark the record as an answer and carry its outcome; sendReq leaves both at
    // their defaults.
    record.returnFromApp = true;
    record.result = resp->errCode;
    if (!record.RespToData(*resp))
        return false;
    if (!AppCommunicate::setAppCommunicateData(&record, state.appId))
        return false;
    state.conversationAccount.reset();
    return OpenRoute("sendresp/?");
}

bool TesselApi::safeSendReq(const BaseReq* req)
{
    // The cast gives null for a null request as well as for another type, so both return false.
    auto* payReq = dynamic_cast<const PayReq*>(req);
    return payReq && pay(payReq);
}

bool TesselApi::auth(const SendAuthReq* req)
{
    // The scope is required, while an absent state is sent as an empty "&state=".
    if (!req || !req->scope || req->scope->empty())
        return false;
    const std::string path = "auth/?scope=" + SharingText::EscapeUrlArgument(*req->scope) +
                             "&state=" + SharingText::EscapeUrlArgument(req->state.value_or(""));
    Current().conversationAccount.reset();
    return OpenRoute(path);
}

bool TesselApi::pay(const PayReq* req)
{
    if (!req)
        return false;
    // Absent and empty are both refused before the account is touched. The loop also makes the
    // dereferences below valid; timeStamp is not checked, so 0 is sent as "timeStamp=0".
    for (const TesselText* field : {&req->package, &req->partnerId, &req->prepayId, &req->sign, &req->nonceStr})
        if (!*field || (*field)->empty())
            return false;
    using SharingText::EscapeUrlArgument;
    const std::string path =
        "pay/?nonceStr=" + EscapeUrlArgument(*req->nonceStr) + "&package=" + EscapeUrlArgument(*req->package) +
        "&partnerId=" + EscapeUrlArgument(*req->partnerId) + "&prepayId=" + EscapeUrlArgument(*req->prepayId) +
        "&timeStamp=" + std::to_string(req->timeStamp) + "&sign=" + EscapeUrlArgument(*req->sign) + "&signType=SHA1";
    Current().conversationAccount.reset();
    return OpenRoute(path);
}

std::map<std::string, std::string> TesselApi::parseURLParams(const std::string& url)
{
    std::map<std::string, std::string> params;
    const size_t question = url.find('?');
    if (question == std::string::npos)
        return params;
    const size_t hash = url.find('#', question);
    const std::string query =
        url.substr(question + 1, hash == std::string::npos ? std::string::npos : hash - question - 1);
    size_t start = 0;
    // Using <= lets an empty last piece through, which holds no '=' and is skipped. After the last
    // piece start becomes size + 1, which ends the loop.
    while (start <= query.size()) {
        size_t amp = query.find('&', start);
        if (amp == std::string::npos)
            amp = query.size();
        const std::string pair = query.substr(start, amp - start);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos) {
            // A value holding '=' keeps only its text up to that '='.
            const size_t next = pair.find('=', eq + 1);
            params[pair.substr(0, eq)] =
                pair.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
        }
        start = amp + 1;
    }
    return params;
}

bool TesselApi::handleAuthOpenUrl(const std::string& url, TesselApiDelegate* delegate)
{
    const TesselText& appId = Current().appId;
    if (!appId)
        return false;
    // Whatever follows "oauth" is accepted, since the test covers just the start of the URL.
    const std::string prefix = *appId + "://oauth";
    if (url.compare(0, prefix.size(), prefix) != 0)
        return false;
    const auto params = parseURLParams(url);
    SendAuthResp resp;
    const std::string* code = Find(params, "code");
    // The outcome is derived from "code": absent gives -1, "authdeny" gives -4, and other text is
    // success with that text as the code.
    if (!code) {
        resp.errCode = kAuthNoCode;
    } else if (*code == kDeniedCode) {
        resp.errCode = kAuthDenied;
    } else {
        resp.errCode = 0;
        resp.code = *code;
    }
    if (const std::string* reason = Find(params, "reason"))
        resp.errStr = *reason;
    if (const std::string* state = Find(params, "state"))
        resp.state = *state;
    // The URL counts as handled even without a delegate to tell.
    if (delegate)
        delegate->onResp(resp);
    return true;
}

bool TesselApi::handlePayOpenUrl(const std::string& url, TesselApiDelegate* delegate)
{
    const TesselText& appId = Current().appId;
    if (!appId)
        return false;
    const std::string prefix = *appId + "://pay/";
    // The URL must be longer than the prefix, so a bare "<app id>://pay/" is not taken as a
    // payment reply.
    if (url.size() <= prefix.size() || url.compare(0, prefix.size(), prefix) != 0)
        return false;
    const auto params = parseURLParams(url);
    PayResp resp;
    if (const std::string* key = Find(params, "returnKey"))
        resp.returnKey = *key;
    if (const std::string* ret = Find(params, "ret"))
        resp.errCode = IntValue(*ret);
    if (const std::string* notify = Find(params, "notifyStr"))
        resp.errStr = *notify;
    if (delegate)
        delegate->onResp(resp);
    return true;
}

bool TesselApi::handleOpenURL(const std::string& url, TesselApiDelegate* delegate)
{
    if (!delegate)
        return false;
    // These go first because their URLs also start with "<app id>://" and would pass the
    // isAppOpenUrl test below, which leads to reading a record.
    if (handleAuthOpenUrl(url, delegate) || handlePayOpenUrl(url, delegate))
        return true;
    State& state = Current();
    if (!TesselApiUtil::isAppOpenUrl(url, state.appId))
        return false;
    auto record = AppCommunicate::appCommunicateDataForAppID(state.appId);
    if (!record)
        return false;
    // Set before the delegate runs, so a response sent from inside its callback already carries
    // this account.
    state.conversationAccount = record->conversationAccount;
    // The command selects both the decoder, DataToReq or DataToResp, and the type that Deliver
    // insists on.
    switch (record->command) {
    case kTesselCmdMediaMessage:
        return Deliver<ShowMessageFromTesselReq>(record->DataToReq(), delegate, &TesselApiDelegate::onReq);
    case kTesselCmdGetMessageReq:
        return Deliver<GetMessageFromTesselReq>(record->DataToReq(), delegate, &TesselApiDelegate::onReq);
    case kTesselCmdSendMessageRespOld:
    case kTesselCmdSendMessageResp:
        return Deliver<SendMessageToTesselResp>(record->DataToResp(), delegate, &TesselApiDelegate::onResp);
    case kTesselCmdAuthResp: return Deliver<SendAuthResp>(record->DataToResp(), delegate, &TesselApiDelegate::onResp);
    case kTesselCmdLaunchReq:
        return Deliver<LaunchFromTesselReq>(record->DataToReq(), delegate, &TesselApiDelegate::onReq);
    // A record with another command still claims the URL, but the delegate is not called.
    default: return true;
    }
}

const TesselText& TesselApi::conversationAccount()
{
    return Current().conversationAccount;
}

void TesselApi::Reset()
{
    Current() = State();
}
