#pragma once

#include "CommunicateMethod.h"
#include "SdkRunLoop.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef void CURL;
typedef void CURLM;
struct curl_slist;

// Error codes of the platform's URL loading that the transport passes on.
constexpr const char* kNSURLErrorDomain = "NSURLErrorDomain";
constexpr int kNSURLErrorUnknown = -1;
constexpr int kNSURLErrorTimedOut = -1001;
constexpr int kNSURLErrorUnsupportedURL = -1002;
constexpr int kNSURLErrorCannotFindHost = -1003;
constexpr int kNSURLErrorCannotConnectToHost = -1004;
constexpr int kNSURLErrorNetworkConnectionLost = -1005;
constexpr int kNSURLErrorHTTPTooManyRedirects = -1007;
constexpr int kNSURLErrorSecureConnectionFailed = -1200;

// Transport error codes.
constexpr int kAnaErrorNetworkNotAvailable = 11;
constexpr int kAnaErrorConnection = 13;  // in the network domain: no connection could be made
constexpr int kAnaErrorResponseNil = 13; // in the SDK's domain: empty body
constexpr int kAnaErrorServerUrlNil = 15;
constexpr int kAnaErrorWatchTimeOut = -1005; // in the time-out domain
constexpr int kAnaErrorLateEvent = -1006;

// The engine: packs a request (AnaQuilletWrapHelper), POSTs it with libcurl
// and unpacks the answer. Everything happens on the thread whose run loop
// sent the request: the transfer is pumped as a source of that loop, and a
// 1-second timer of the loop watches for silence. Time-outs run on the
// shared SdkClock:
// - the watch allows 1.5 x the time-out before the first response event
//   and the plain time-out between later ones; then -1005 (repeatable);
// - the platform's own time-out of 30 s without any response event gives
//   -1001 (not repeated).
// Redirects re-POST the same body, at most kMaxRedirects of them, over http
// and https only.
class CommunicateInterface : public CommunicateMethod, private SdkRunLoopSource
{
public:
    static constexpr int kUpHeaderBytes = 430;
    static constexpr int kDownHeaderBytes = 66;
    static constexpr int kTimeOutWiFi = 15;     // seconds
    static constexpr int kTimeOutMobile = 30;   // seconds
    static constexpr int kPlatformTimeOut = 30; // seconds
    static constexpr long kMaxRedirects = 5;

    CommunicateInterface();
    ~CommunicateInterface() override;
    CommunicateInterface(const CommunicateInterface&) = delete;
    CommunicateInterface& operator=(const CommunicateInterface&) = delete;

    void communicateWithSeverAsync(std::shared_ptr<NSRequestPackage> request,
                                   AnaCommunicationRequestDelegate* delegate) override;
    void clearState();
    void clearTimer();
    void handleTimer();

    std::string servUrl;
    std::string requestServant;
    std::string requestFunc;
    std::string requestKey;
    int32_t zipAlg = 2;
    int32_t encAlg = 1;
    std::string encKey;
    std::string encPubKey;

    bool isFinish() const;
    bool isRunning() const;
    int32_t timeOut() const;
    void setTimeOut(int32_t seconds);
    double reqTime() const;
    double finishTime() const;
    bool isWiFi() const;
    int32_t upFlow() const;
    int32_t downFlow() const;
    // The URL the last exchange ended at (after redirects).
    std::string currentUrl() const;

private:
    enum class EventKind
    {
        Head,
        Data,
        Redirect
    };
    struct Event
    {
        EventKind kind;
        std::string bytes;
    };

    void Pump() override;
    void Wait(int maxMs) override;

    bool startConnection();
    void dropConnection();
    void deliverEvents();
    void didReceiveResponse();
    void didReceiveData(const std::string& bytes);
    void willSendRedirect();
    void didFailWithError(const AnaError& error);
    void didFinishLoading();
    void failToDelegate(const AnaError& error);
    void endExchange();

    static size_t WriteCallback(char* data, size_t size, size_t count, void* self);
    static size_t HeaderCallback(char* data, size_t size, size_t count, void* self);

    mutable std::recursive_mutex m_lock;
    AnaCommunicationRequestDelegate* m_delegate = nullptr;
    SdkRunLoop* m_loop = nullptr;
    SdkRunLoop::TimerId m_timer = 0;
    CURLM* m_multi = nullptr;
    CURL* m_connection = nullptr;
    curl_slist* m_headers = nullptr;

    bool m_isFinish = false;
    bool m_isRunning = false;
    std::vector<char> m_respData;
    bool m_haveRespData = false;
    int32_t m_nTimeOut = kTimeOutMobile;
    int32_t m_nDoTimeOut = 0;
    int32_t m_nTimeOutCount = 0;
    bool m_cancelled = false;
    double m_reqTime = 0;
    double m_finishTime = 0;
    double m_lastActivity = 0;
    bool m_isWiFi = false;
    int32_t m_upFlow = 0;
    int32_t m_downFlow = 0;
    std::vector<char> m_retryPostData;

    // Header parsing of the response being received.
    long m_status = 0;
    bool m_hasLocation = false;
    bool m_inRedirect = false;
    std::deque<Event> m_events;
};
