#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "SdkRunLoop.h"
#include "VarnholtError.h"
#include "VarnholtParams.h"

class VarnholtRequest;

// The head of a reply as the transport saw it (after redirects).
struct VarnholtURLResponse
{
    std::string url;
    long statusCode = 0;
    // Header names in lower case; a repeated header keeps its last value.
    std::map<std::string, std::string> headers;
};

// What `requestDidLoad` hands over: the parsed JSON (an object or an
// array), or, when the reply did not parse, nothing but the raw bytes.
struct VarnholtLoadResult
{
    std::optional<nlohmann::json> json;
    std::string raw;
};

// All operations are optional: the defaults do nothing.
class VarnholtRequestDelegate
{
public:
    virtual ~VarnholtRequestDelegate() = default;
    virtual void requestLoading(VarnholtRequest&) {}
    virtual void requestDidReceiveResponse(VarnholtRequest&, const VarnholtURLResponse&) {}
    virtual void requestDidFailWithError(VarnholtRequest&, const VarnholtError&) {}
    virtual void requestDidLoad(VarnholtRequest&, const VarnholtLoadResult&, const std::string& /*data*/) {}
    virtual void requestDidLoadRawResponse(VarnholtRequest&, const std::string& /*data*/) {}
    virtual void requestDidSendBodyData(VarnholtRequest&, int32_t /*bytesWritten*/, int32_t /*totalBytesWritten*/,
                                        int32_t /*totalBytesExpectedToWrite*/)
    {}
};

// One HTTP exchange of the open API: a GET with a query, a form POST or a
// multipart POST, sent by libcurl's multi interface that the run loop of the
// connecting thread pumps (the request is one of its polled sources), so
// every delegate call arrives on that thread. Peers are verified over TLS;
// replies are capped at the deployment setting "varnholt.maxReplyBytes".
class VarnholtRequest : private SdkRunLoopSource
{
public:
    static constexpr const char* kBoundary = "bm8BI7pjkwl098AM25qs3l69l6W6iSg4tD04FNL6";
    static constexpr const char* kUserAgent = "VarnholtConnect";
    static constexpr const char* PARAM_SETUSERHEAD_FILENAME = "filename";
    static constexpr const char* PARAM_SETUSERHEAD_PIC = "picture";
    static constexpr double kTimeOutSeconds = 60.0;
    static constexpr double kImageJPEGQuality = 0.4;
    static constexpr double kStatusInterval = 0.25;
    static constexpr size_t kDefaultMaxReplyBytes = 8 * 1024 * 1024;

    ~VarnholtRequest() override;
    VarnholtRequest(const VarnholtRequest&) = delete;
    VarnholtRequest& operator=(const VarnholtRequest&) = delete;

    // A new, unstarted request; nothing is sent before `connect`. The
    // delegate is not owned.
    static std::unique_ptr<VarnholtRequest> getRequestWithParams(VarnholtParams params, const std::string& httpMethod,
                                                                 VarnholtRequestDelegate* delegate,
                                                                 const std::string& url);

    // A page load of the web view: the URL goes as it is, a redirect comes
    // back as the reply it is (status and "location"), and the exchange
    // gives up after `timeOut` seconds without progress.
    static std::unique_ptr<VarnholtRequest> getPageRequest(const std::string& url, VarnholtRequestDelegate* delegate,
                                                           double timeOut);

    static std::string serializeURL(const std::string& url, const VarnholtParams& params,
                                    const std::string& httpMethod = "GET");

    // Starts the exchange; a request connects once (later calls do nothing).
    void connect();
    // Stops the exchange and clears the delegate: no callback after this.
    void cancel();
    bool loading() const { return m_connection != nullptr; }

    std::string generatePostBody() const;
    std::string generateOtherPostBody() const;
    static void utfAppendBody(std::string& body, const std::string& text) { body += text; }

    // With `error` null no error is formed and the error cases give nothing.
    static std::optional<nlohmann::json> parseJsonResponse(const std::string& data, VarnholtError* error);
    static VarnholtError formError(long code, nlohmann::json userInfo);

    void failWithError(const VarnholtError& error);
    void handleResponseData(const std::string& data);
    void updateStatus();

    VarnholtRequestDelegate* delegate() const { return m_delegate; }
    void setDelegate(VarnholtRequestDelegate* delegate) { m_delegate = delegate; }
    const std::string& url() const { return m_url; }
    const std::string& httpMethod() const { return m_httpMethod; }
    const VarnholtParams& params() const { return m_params; }

    int32_t upTotalBytesWritten() const { return m_upTotalBytesWritten; }
    int32_t upTotalBytesExpectedToWrite() const { return m_upTotalBytesExpectedToWrite; }
    int32_t uplastTotalBytesWritten() const { return m_uplastTotalBytesWritten; }

private:
    struct Connection;
    enum class EventKind
    {
        Response,
        Data,
    };
    struct Event
    {
        EventKind kind;
        std::string bytes;
    };

    VarnholtRequest() = default;

    void Pump() override;
    void Wait(int maxMs) override;

    void dropConnection();
    void finish(bool ok, const VarnholtError& error);
    bool deliverEvents(const std::weak_ptr<int>& alive);

    static size_t WriteCallback(char* data, size_t size, size_t count, void* self);
    static size_t HeaderCallback(char* data, size_t size, size_t count, void* self);
    static int ProgressCallback(void* self, long long dltotal, long long dlnow, long long ultotal, long long ulnow);

    VarnholtRequestDelegate* m_delegate = nullptr;
    std::string m_url;
    std::string m_httpMethod;
    VarnholtParams m_params;
    std::unique_ptr<Connection> m_connection;
    std::string m_responseText;
    std::atomic<int32_t> m_upTotalBytesWritten{0};
    std::atomic<int32_t> m_upTotalBytesExpectedToWrite{0};
    std::atomic<int32_t> m_uplastTotalBytesWritten{0};
    SdkRunLoop::TimerId m_statusTimer = 0;

    SdkRunLoop* m_loop = nullptr;
    bool m_connected = false;
    // Callbacks may destroy the request; delivery stops once this expires.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // Filled by curl's callbacks during a perform, delivered after it.
    std::deque<Event> m_events;
    VarnholtURLResponse m_response;
    bool m_inRedirect = false;
    bool m_overCap = false;
    size_t m_received = 0;
    size_t m_maxReplyBytes = kDefaultMaxReplyBytes;
    bool m_pageLoad = false;
    double m_timeOut = kTimeOutSeconds;
};
