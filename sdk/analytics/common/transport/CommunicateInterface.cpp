/*
 * Posts one packed request over HTTP with curl's multi interface and hands the unpacked answer, or
 * an error, to a delegate. communicateWithSeverAsync() packs the body, arms a one-second watchdog
 * timer and starts the transfer on the current run loop. Pump() then advances it: curl's callbacks
 * only queue events, which are delivered after curl has returned and so may drop the connection.
 * An exchange clears its running flag before the delegate hears of its end, so the delegate can
 * start the next one on the same engine.
 */
#include "CommunicateInterface.h"

#include "AnaErrorPopulator.h"
#include "AnaModel.h"
#include "AnaNetworkUtil.h"
#include "AnaQuilletWrapHelper.h"
#include "SdkClock.h"

#include <cctype>
#include <curl/curl.h>

namespace {

struct CurlGlobal
{
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The function-local static makes the global setup run once, even with several threads, and before
// the first handle is created.
void EnsureCurl()
{
    static CurlGlobal global;
    (void)global;
}

AnaError MakeError(const char* domain, int code, const std::string& description = "")
{
    AnaError error;
    error.domain = domain;
    error.code = code;
    error.description = description;
    return error;
}

// Broken, empty and cut-off transfers share the lost-connection code, which the request handler
// may repeat. Codes not listed become the unknown error, with curl's own text kept as the
// description.
AnaError PlatformError(CURLcode code)
{
    int mapped = kNSURLErrorUnknown;
    switch (code) {
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: mapped = kNSURLErrorNetworkConnectionLost; break;
    case CURLE_COULDNT_CONNECT: mapped = kNSURLErrorCannotConnectToHost; break;
    case CURLE_COULDNT_RESOLVE_HOST: mapped = kNSURLErrorCannotFindHost; break;
    case CURLE_TOO_MANY_REDIRECTS: mapped = kNSURLErrorHTTPTooManyRedirects; break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: mapped = kNSURLErrorUnsupportedURL; break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION: mapped = kNSURLErrorSecureConnectionFailed; break;
    default: break;
    }
    return MakeError(kNSURLErrorDomain, mapped, curl_easy_strerror(code));
}

// Only the data is lowered, so the prefix must be given in lower case. The size is needed because
// curl's header data is not null-terminated.
bool StartsWithNoCase(const char* data, size_t size, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= size || std::tolower(static_cast<unsigned char>(data[i])) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

// The network is looked at once, here; a later switch between Wi-Fi and mobile does not change the
// timeout.
CommunicateInterface::CommunicateInterface() : m_nTimeOut(AnaNetworkUtil::activeWLAN() ? kTimeOutWiFi : kTimeOutMobile)
{
    EnsureCurl();
}

// The easy handle has to leave the multi handle before that is cleaned up, and the header list is
// freed last because the easy handle points to it. The run loop must still exist, since the timer
// and source are removed from it.
CommunicateInterface::~CommunicateInterface()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    clearTimer();
    dropConnection();
    if (m_multi)
        curl_multi_cleanup(m_multi);
    curl_slist_free_all(m_headers);
}

void CommunicateInterface::communicateWithSeverAsync(std::shared_ptr<NSRequestPackage> request,
                                                     AnaCommunicationRequestDelegate* delegate)
{
    // Recursive because the delegate is called with the lock held and reads the flow and time
    // getters, which lock again on the same thread.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A second call during an exchange is ignored, without an error to the delegate.
    if (m_isRunning)
        return;
    // A null delegate keeps the earlier one. The pointer is not owned, so the delegate must
    // outlive the exchange.
    if (delegate)
        m_delegate = delegate;
    // Checked before the running flag is set, so this failure has no state to undo.
    if (!AnaNetworkUtil::networkAvaliable()) {
        failToDelegate(MakeError(kAnalyticsErrorDomain, kAnaErrorNetworkNotAvailable, "error network not avaliable"));
        return;
    }
    m_isRunning = true;
    m_isFinish = false;
    m_cancelled = false;
    m_respData.clear();
    m_haveRespData = false;

    if (!request) {
        // The running flag must fall before the delegate is told; otherwise a new exchange begun
        // from its callback would be ignored.
        endExchange();
        failToDelegate(MakeError(kAnalyticsErrorDomain, kAnaErrorArgument, "error request package is nil"));
        return;
    }
    // The model's values only fill fields the sender left empty. They are written into the
    // request, so a repetition carries them too.
    AnaModel& model = AnaModel::getDefualtAnaModel();
    if (request->reserved.empty() && !model.reserved().empty())
        request->reserved = model.reserved();
    if (request->appVerBuild.empty() && !model.appVerbuild().empty())
        request->appVerBuild = model.appVerbuild();

    AnaError packError;
    AnaQuilletWrapHelper helper;
    auto body = helper.createReqData(request.get(), requestKey, requestServant, requestFunc, zipAlg, encAlg, encKey,
                                     &packError);
    if (!body) {
        endExchange();
        failToDelegate(packError);
        return;
    }
    m_retryPostData = std::move(*body);
    if (servUrl.empty()) {
        endExchange();
        failToDelegate(MakeError(kAnalyticsErrorDomain, kAnaErrorServerUrlNil, "error request server url is nil"));
        return;
    }

    clearState();
    // Without a current loop no timer is made and startConnection() fails, which is reported as a
    // connection error.
    m_loop = SdkRunLoop::Current();
    if (m_timer == 0 && m_loop)
        m_timer = m_loop->AddTimer(1.0, true, [this] { handleTimer(); });

    // An estimate: the packed body plus a fixed allowance for headers.
    m_upFlow = static_cast<int32_t>(m_retryPostData.size()) + kUpHeaderBytes;
    m_reqTime = SdkClock::SharedNow();
    m_lastActivity = m_reqTime;
    m_isWiFi = !AnaNetworkUtil::activeWWAN();

    if (!startConnection()) {
        endExchange();
        failToDelegate(MakeError(kAnalyticsNetworkDomainError, kAnaErrorConnection));
    }
}

// Sets up one POST and registers it with the multi handle and the loop. The multi handle and
// header list are reused by later attempts; the easy handle is new each time. On false, no
// connection is left behind.
bool CommunicateInterface::startConnection()
{
    if (!m_loop)
        return false;
    if (!m_multi)
        m_multi = curl_multi_init();
    CURL* easy = curl_easy_init();
    if (!m_multi || !easy) {
        if (easy)
            curl_easy_cleanup(easy);
        return false;
    }
    m_status = 0;
    m_hasLocation = false;
    m_inRedirect = false;
    m_events.clear();
    // No "Expect: 100-continue" round: the body goes out with the head.
    if (!m_headers)
        m_headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headers);
    curl_easy_setopt(easy, CURLOPT_URL, servUrl.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(m_retryPostData.size()));
    // curl keeps this pointer without copying, so m_retryPostData must not change while the
    // transfer runs.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_retryPostData.data());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirect targets are held to the same two schemes as the first URL.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Keeps the method and body on 301, 302 and 303, where curl would otherwise go on with a GET.
    curl_easy_setopt(easy, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CommunicateInterface::WriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CommunicateInterface::HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    if (curl_multi_add_handle(m_multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        return false;
    }
    // From here on dropConnection() is what frees the handle; the failure paths above had to do it
    // themselves.
    m_connection = easy;
    m_loop->AddSource(this);
    return true;
}

// Does nothing harmful when repeated. Undelivered events are discarded with the connection. Must
// not run inside a curl callback, where removing the handle is not allowed.
void CommunicateInterface::dropConnection()
{
    if (m_loop)
        m_loop->RemoveSource(this);
    if (!m_connection)
        return;
    curl_multi_remove_handle(m_multi, m_connection);
    curl_easy_cleanup(m_connection);
    m_connection = nullptr;
    m_events.clear();
}

void CommunicateInterface::clearState()
{
    dropConnection();
    m_nTimeOutCount = 0;
    // The wait for the first response gets half as much again: a timeout of 15 gives 22 ticks.
    // Once a head or data arrives the limit falls back to 15.
    m_nDoTimeOut = static_cast<int32_t>(m_nTimeOut * 1.5);
}

void CommunicateInterface::clearTimer()
{
    m_nTimeOutCount = 0;
    if (m_timer != 0 && m_loop)
        m_loop->CancelTimer(m_timer);
    m_timer = 0;
}

// The watchdog counts ticks without a head or data. With a limit of 30, ticks 1 to 30 raise the
// count to 30 and tick 31 ends the exchange.
void CommunicateInterface::handleTimer()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_nTimeOutCount >= m_nDoTimeOut) {
        dropConnection();
        clearTimer();
        m_cancelled = true;
        m_isFinish = true;
        m_isRunning = false;
        failToDelegate(MakeError(kAnalyticsNetworkTimeOutError, kAnaErrorWatchTimeOut));
        return;
    }
    ++m_nTimeOutCount;
}

// Runs inside curl_multi_perform() and sees one header line per call, for every response of a
// redirect chain. It only records state and queues events. Returning any other length than the one
// received would make curl abort the transfer.
size_t CommunicateInterface::HeaderCallback(char* data, size_t size, size_t count, void* self)
{
    auto* engine = static_cast<CommunicateInterface*>(self);
    const size_t length = size * count;
    if (StartsWithNoCase(data, length, "http/")) {
        // A status line opens a new response, so a Location seen on the previous hop must not
        // carry over.
        engine->m_status = 0;
        engine->m_hasLocation = false;
        const std::string line(data, length);
        const size_t blank = line.find(' ');
        if (blank != std::string::npos)
            engine->m_status = std::strtol(line.c_str() + blank + 1, nullptr, 10);
    } else if (StartsWithNoCase(data, length, "location:")) {
        engine->m_hasLocation = true;
    } else if (length <= 2 && (length == 0 || data[0] == '\r' || data[0] == '\n')) {
        // The end of one response's header block.
        if (engine->m_status >= 100 && engine->m_status < 200)
            return length;
        // Interim 1xx blocks were passed over above. A 302 with a Location header counts as a
        // redirect; a 302 without one is a final head, and its body is kept as the answer.
        engine->m_inRedirect = engine->m_status >= 300 && engine->m_status < 400 && engine->m_hasLocation;
        engine->m_events.push_back({engine->m_inRedirect ? EventKind::Redirect : EventKind::Head, {}});
    }
    return length;
}

size_t CommunicateInterface::WriteCallback(char* data, size_t size, size_t count, void* self)
{
    auto* engine = static_cast<CommunicateInterface*>(self);
    const size_t length = size * count;
    // The body of a redirect that is followed is not the answer.
    if (!engine->m_inRedirect && length > 0)
        engine->m_events.push_back({EventKind::Data, std::string(data, length)});
    return length;
}

// One pass: let curl work, deliver what it queued, look for completion, and last check for
// silence. The connection is tested again after the delivery because an event may have dropped it.
void CommunicateInterface::Pump()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_connection)
        return;
    int running = 0;
    curl_multi_perform(m_multi, &running);
    // Events are delivered outside curl's callbacks, so any of them may drop
    // the connection.
    deliverEvents();
    if (!m_connection)
        return;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE || message->easy_handle != m_connection)
            continue;
        // Copied now, because the message becomes invalid once dropConnection() removes the
        // handle.
        const CURLcode result = message->data.result;
        char* effective = nullptr;
        // The URL that finally answered replaces servUrl, so a repetition goes straight to the
        // redirect's target.
        if (curl_easy_getinfo(m_connection, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            servUrl = effective;
        if (result == CURLE_OK)
            didFinishLoading();
        else
            didFailWithError(PlatformError(result));
        return;
    }
    // A second limit beside the watchdog, measured by the clock since the last activity instead of
    // by timer ticks.
    if (m_connection && SdkClock::SharedNow() - m_lastActivity >= kPlatformTimeOut)
        didFailWithError(MakeError(kNSURLErrorDomain, kNSURLErrorTimedOut, "The request timed out."));
}

// The lock is released before polling, so getters on other threads are not held up for as long as
// maxMs.
void CommunicateInterface::Wait(int maxMs)
{
    CURLM* multi = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        multi = m_connection ? m_multi : nullptr;
    }
    if (multi)
        curl_multi_poll(multi, nullptr, 0, maxMs, nullptr);
}

void CommunicateInterface::deliverEvents()
{
    while (m_connection && !m_events.empty()) {
        // Moved out before handling, since a handler that drops the connection clears the queue;
        // the loop condition then ends the delivery.
        Event event = std::move(m_events.front());
        m_events.pop_front();
        switch (event.kind) {
        case EventKind::Head: didReceiveResponse(); break;
        case EventKind::Data: didReceiveData(event.bytes); break;
        case EventKind::Redirect: willSendRedirect(); break;
        }
    }
}

void CommunicateInterface::didReceiveResponse()
{
    m_nTimeOutCount = 0;
    m_nDoTimeOut = m_nTimeOut;
    // Starts from a fixed header allowance, to which didReceiveData() adds the body bytes.
    m_downFlow = kDownHeaderBytes;
    m_finishTime = SdkClock::SharedNow();
    m_lastActivity = m_finishTime;
    if (m_cancelled) {
        dropConnection();
        clearTimer();
        failToDelegate(MakeError(kAnalyticsNetworkDomainError, kAnaErrorLateEvent));
        return;
    }
    m_haveRespData = true;
}

void CommunicateInterface::didReceiveData(const std::string& bytes)
{
    m_nTimeOutCount = 0;
    m_nDoTimeOut = m_nTimeOut;
    m_lastActivity = SdkClock::SharedNow();
    if (m_cancelled) {
        dropConnection();
        clearTimer();
        m_finishTime = m_lastActivity;
        failToDelegate(MakeError(kAnalyticsNetworkDomainError, kAnaErrorLateEvent));
        return;
    }
    m_haveRespData = true;
    m_respData.insert(m_respData.end(), bytes.begin(), bytes.end());
    m_downFlow += static_cast<int32_t>(bytes.size());
}

// curl follows the redirect by itself; this notes the time, and the next URL if curl names one.
// Unlike a head or data, a redirect does not restart the watchdog's count.
void CommunicateInterface::willSendRedirect()
{
    m_finishTime = SdkClock::SharedNow();
    m_lastActivity = m_finishTime;
    char* next = nullptr;
    if (m_connection && curl_easy_getinfo(m_connection, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next)
        servUrl = next;
}

// All state is settled before the delegate is called, as it may start another exchange.
void CommunicateInterface::didFailWithError(const AnaError& error)
{
    dropConnection();
    clearTimer();
    m_isFinish = true;
    m_isRunning = false;
    failToDelegate(error);
}

// Judges the answer by its body alone: the HTTP status is not consulted, so an error page with
// content goes on to unpacking and fails there if it is no valid package.
void CommunicateInterface::didFinishLoading()
{
    clearTimer();
    m_finishTime = SdkClock::SharedNow();
    dropConnection();
    const bool cancelled = m_cancelled;
    std::vector<char> body;
    // Leaves the member empty, so an exchange started from the delegate cannot mix with these
    // bytes.
    body.swap(m_respData);
    m_haveRespData = false;
    m_isFinish = true;
    m_isRunning = false;
    if (cancelled) {
        failToDelegate(MakeError(kAnalyticsNetworkDomainError, kAnaErrorLateEvent));
        return;
    }
    if (body.empty()) {
        failToDelegate(MakeError(kAnalyticsErrorDomain, kAnaErrorResponseNil, "response data is nil"));
        return;
    }
    AnaError unpackError;
    AnaQuilletWrapHelper helper;
    std::shared_ptr<NSResponsePackage> response = helper.createRspData(body, requestKey, encPubKey, &unpackError);
    if (!response) {
        failToDelegate(unpackError);
        return;
    }
    if (m_delegate)
        m_delegate->succeedWithResponse(std::move(response));
}

void CommunicateInterface::failToDelegate(const AnaError& error)
{
    if (m_delegate)
        m_delegate->failWithError(error);
}

// For exchanges that end before a connection exists; the later paths set the same flags
// themselves.
void CommunicateInterface::endExchange()
{
    m_isFinish = true;
    m_isRunning = false;
}

// This and the getters below lock because other threads may ask while the loop's thread changes
// the values.
bool CommunicateInterface::isFinish() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_isFinish;
}

bool CommunicateInterface::isRunning() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_isRunning;
}

int32_t CommunicateInterface::timeOut() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_nTimeOut;
}

// Does not touch the limit already being counted; that is worked out again at the next head, data
// or new exchange.
void CommunicateInterface::setTimeOut(int32_t seconds)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_nTimeOut = seconds;
}

double CommunicateInterface::reqTime() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_reqTime;
}

double CommunicateInterface::finishTime() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_finishTime;
}

bool CommunicateInterface::isWiFi() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_isWiFi;
}

int32_t CommunicateInterface::upFlow() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_upFlow;
}

int32_t CommunicateInterface::downFlow() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_downFlow;
}

// After a redirect this is the address reached, not the one first set.
std::string CommunicateInterface::currentUrl() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return servUrl;
}
