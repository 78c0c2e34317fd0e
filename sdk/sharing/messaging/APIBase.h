#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "APIResponse.h"
#include "VarnholtObject.h"
#include "VarnholtRequest.h"

extern const char* const PARAM_USER_DATA;
extern const char* const PARAM_RETCODE;

class APIBase;

class APIBaseDelegate
{
public:
    virtual ~APIBaseDelegate() = default;
    virtual void apiBaseDidSendBodyData(APIBase& call, int32_t bytesWritten, int32_t totalBytesWritten,
                                        int32_t totalBytesExpectedToWrite) = 0;
};

// One call of the open REST API: adds the common parameters (SDK
// information, "format" json, app id and credentials), sends them through a
// VarnholtRequest and hands the reply, wrapped in an APIResponse with the
// call's sequence number and user data, to the selector. A reply saying a
// permission is missing is first offered to the OAuth session as an
// incremental authorisation. The selector may destroy the call.
class APIBase : private VarnholtRequestDelegate
{
public:
    using Selector = std::function<void(APIResponse& reply)>;

    // The target is not owned; callers cancel or drop their calls before it
    // goes away. Each call draws the next sequence number.
    APIBase(VarnholtObject* target, Selector selector, const std::string& httpMethod, std::any userData = {});
    APIBase(VarnholtObject* target, Selector selector, const std::string& httpMethod, APIBaseDelegate* delegate,
            std::any userData = {});
    ~APIBase() override;
    APIBase(const APIBase&) = delete;
    APIBase& operator=(const APIBase&) = delete;

    // Raises the process-wide counter (from 1000) and returns it.
    static int getApiBaseSeq();
    // Puts the counter back to 1000 (tests).
    static void resetApiBaseSeq();

    // Send the call; `params` is changed in place. The request returned
    // belongs to the call.
    VarnholtRequest* openUrl(const std::string& url, const std::optional<std::string>& token,
                             const std::optional<std::string>& openid, const std::optional<std::string>& appid,
                             VarnholtParams& params);
    VarnholtRequest* openUrlBySkey(const std::string& url, const std::optional<std::string>& skey,
                                   const std::optional<std::string>& uin, const std::optional<std::string>& appid,
                                   VarnholtParams& params);
    void cancel();

    // The last path segment of an API URL, or nullopt.
    static std::optional<std::string> parsePermissionFromURL(const std::string& url);

    int seq() const { return m_seq; }
    const std::string& httpMethod() const { return m_httpMethod; }
    VarnholtRequest* request() const { return m_request.get(); }
    const std::any& userData() const { return m_userData; }

private:
    VarnholtRequest* open(const std::string& url, const char* credentialKey,
                          const std::optional<std::string>& credential, const char* accountKey,
                          const std::optional<std::string>& account, const std::optional<std::string>& appid,
                          VarnholtParams& params);
    void deliver(APIResponse& reply);

    void requestDidSendBodyData(VarnholtRequest&, int32_t bytesWritten, int32_t totalBytesWritten,
                                int32_t totalBytesExpectedToWrite) override;
    void requestDidFailWithError(VarnholtRequest&, const VarnholtError& error) override;
    void requestDidLoad(VarnholtRequest&, const VarnholtLoadResult& result, const std::string& data) override;

    std::unique_ptr<VarnholtRequest> m_request;
    std::string m_httpMethod;
    VarnholtObject* m_target = nullptr;
    Selector m_selector;
    int m_seq = 0;
    APIBaseDelegate* m_delegate = nullptr;
    std::any m_userData;
};
