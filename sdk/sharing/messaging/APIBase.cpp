/*
 * Sends one REST call and turns its outcome into an APIResponse for the caller's selector. Both
 * public open functions lead to one private routine and differ only in the names of the two
 * credential parameters; it completes the parameters, replaces an earlier request and connects.
 * The request reports back to this object as its delegate, and both success and failure go through
 * deliver, unless the session takes over a reply about a missing permission. The call's sequence
 * number and user data are copied into the reply so that the host can match the two.
 */
#include "APIBase.h"

#include "VarnholtApiTool.h"
#include "VarnholtTextCoding.h"

#include <atomic>

const char* const PARAM_USER_DATA = "userData";
const char* const PARAM_RETCODE = "ret";

namespace {

constexpr int kFirstSeqBase = 1000;
// The server's "a permission is not granted".
constexpr long kRetPermissionMissing = 100030;
constexpr const char* kBadReplyMessage = "服务器返回内容不正确";

std::atomic<int> g_seq{kFirstSeqBase};

} // namespace

APIBase::APIBase(VarnholtObject* target, Selector selector, const std::string& httpMethod, std::any userData)
    : APIBase(target, std::move(selector), httpMethod, nullptr, std::move(userData))
{}

APIBase::APIBase(VarnholtObject* target, Selector selector, const std::string& httpMethod, APIBaseDelegate* delegate,
                 std::any userData)
    : m_httpMethod(httpMethod), m_target(target), m_selector(std::move(selector)), m_seq(getApiBaseSeq()),
      m_delegate(delegate), m_userData(std::move(userData))
{}

APIBase::~APIBase()
{
    // The request was given this object as its delegate, so it is cancelled while the object still
    // exists.
    if (m_request)
        m_request->cancel();
}

int APIBase::getApiBaseSeq()
{
    // The increment is atomic, so calls made on different threads draw different numbers. Counting
    // from 1000, the first call gets 1001.
    return ++g_seq;
}

void APIBase::resetApiBaseSeq()
{
    g_seq = kFirstSeqBase;
}

VarnholtRequest* APIBase::openUrl(const std::string& url, const std::optional<std::string>& token,
                                  const std::optional<std::string>& openid, const std::optional<std::string>& appid,
                                  VarnholtParams& params)
{
    return open(url, "access_token", token, "openid", openid, appid, params);
}

VarnholtRequest* APIBase::openUrlBySkey(const std::string& url, const std::optional<std::string>& skey,
                                        const std::optional<std::string>& uin, const std::optional<std::string>& appid,
                                        VarnholtParams& params)
{
    return open(url, "skey", skey, "uin", uin, appid, params);
}

VarnholtRequest* APIBase::open(const std::string& url, const char* credentialKey,
                               const std::optional<std::string>& credential, const char* accountKey,
                               const std::optional<std::string>& account, const std::optional<std::string>& appid,
                               VarnholtParams& params)
{
    // User data is taken out here so that it is not sent to the server. A std::any or a string
    // replaces the value given to the constructor; a value of another type is dropped and the
    // constructor's stays.
    if (const VarnholtValue* data = params.find(PARAM_USER_DATA)) {
        if (const std::any* object = std::get_if<std::any>(data))
            m_userData = *object;
        else if (const std::string* text = std::get_if<std::string>(data))
            m_userData = *text;
        params.erase(PARAM_USER_DATA);
    }
    for (const auto& entry : VarnholtApiTool::SDKInfo())
        params.set(entry.first, entry.second);
    params.set("format", std::string("json"));
    // An absent optional leaves its parameter out, while a present but empty string is still set.
    // The same holds for the two credentials below.
    if (appid)
        params.set("oauth_consumer_key", *appid);
    if (credential)
        params.set(credentialKey, *credential);
    if (account)
        params.set(accountKey, *account);

    // A call holds one request at a time. The assignment below destroys the earlier one, so a
    // pointer returned by a previous open must not be used after this.
    if (m_request)
        m_request->cancel();
    m_request = VarnholtRequest::getRequestWithParams(params, m_httpMethod, this, url);
    // Held in a local so that nothing after connect reads a member of this object, which the
    // selector is allowed to destroy.
    VarnholtRequest* request = m_request.get();
    request->connect();
    return request;
}

void APIBase::cancel()
{
    if (m_request)
        m_request->cancel();
}

std::optional<std::string> APIBase::parsePermissionFromURL(const std::string& url)
{
    static const char* const kTrimmed = "/ \t\n\r\f\v";
    // Slashes and white space are cut from both ends first, so a trailing slash does not give an
    // empty name: "/user/get_info/ " becomes "user/get_info" and yields "get_info". A text with no
    // slash left inside yields nothing.
    const size_t start = url.find_first_not_of(kTrimmed);
    if (start == std::string::npos)
        return std::nullopt;
    const std::string trimmed = url.substr(start, url.find_last_not_of(kTrimmed) - start + 1);
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    return trimmed.substr(slash + 1);
}

void APIBase::deliver(APIResponse& reply)
{
    if (m_selector) {
        // The selector may destroy this call.
        Selector selector = m_selector;
        // Running the local copy keeps the callable and its captures alive even if this object
        // goes away meanwhile. No member may be touched after this, here or in the functions that
        // call deliver last.
        selector(reply);
    }
}

void APIBase::requestDidSendBodyData(VarnholtRequest&, int32_t bytesWritten, int32_t totalBytesWritten,
                                     int32_t totalBytesExpectedToWrite)
{
    if (m_delegate)
        m_delegate->apiBaseDidSendBodyData(*this, bytesWritten, totalBytesWritten, totalBytesExpectedToWrite);
}

void APIBase::requestDidFailWithError(VarnholtRequest&, const VarnholtError& error)
{
    APIResponse reply;
    reply.retCode = 1;
    reply.errorMsg = error.localizedDescription();
    reply.seq = m_seq;
    reply.userData = m_userData;
    deliver(reply);
}

void APIBase::requestDidLoad(VarnholtRequest& request, const VarnholtLoadResult& result, const std::string& data)
{
    APIResponse reply;
    reply.seq = m_seq;
    reply.message = VarnholtTextCoding::DecodeReplyText(data).value_or(std::string());
    reply.userData = m_userData;
    // Only a non-empty JSON object counts as success; "{}", an array or unparsable text gives
    // retCode 1, with the body still in message. The server's own "ret" is not looked at, so
    // {"ret":5} arrives with retCode 0.
    if (result.json && result.json->is_object() && !result.json->empty()) {
        reply.retCode = 0;
        reply.jsonResponse = *result.json;
    } else {
        reply.retCode = 1;
        reply.errorMsg = kBadReplyMessage;
    }

    // The cast gives null for a null target or one that is no session, and the reply then goes
    // straight to the selector.
    auto* session = dynamic_cast<VarnholtOAuthSurface*>(m_target);
    const std::optional<std::string> permission = parsePermissionFromURL(request.url());
    if (session && permission && reply.jsonResponse.is_object()) {
        auto ret = reply.jsonResponse.find(PARAM_RETCODE);
        // The number test comes before the conversion, so a textual "ret" is passed over. When the
        // session answers false, the selector does not hear of this reply.
        if (ret != reply.jsonResponse.end() && ret->is_number() && ret->get<double>() == kRetPermissionMissing &&
            !session->varnholtNeedPerformIncrAuth(nullptr, {*permission}))
            return;
    }
    deliver(reply);
}
