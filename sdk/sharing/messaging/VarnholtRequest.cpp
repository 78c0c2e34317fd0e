/*
 * Runs one HTTP exchange on a run loop and turns the reply into delegate calls. connect builds the
 * curl handles and registers the request as a loop source; from then on each Pump lets curl work,
 * and curl's callbacks only queue events. After the perform, deliverEvents hands out reply heads
 * and gathers the body in m_responseText, and finish closes the connection before the final result
 * is reported. Delegates may destroy the request in a callback, so code that goes on to use
 * members afterwards first checks a weak pointer to m_alive. All of this happens on the thread
 * that pumps the loop.
 */
#include "VarnholtRequest.h"

#include "DeploySettings.h"
#include "VarnholtTextCoding.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <curl/curl.h>

namespace {

constexpr long kMaxRedirects = 16;
// A transfer that moves fewer bytes than this per time-out is given up.
constexpr long kLowSpeedBytes = 1;

struct CurlGlobal
{
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// A function-local static is constructed once, even when several threads arrive together, so
// curl's global set-up runs before the first handle is made and is not repeated.
void EnsureCurl()
{
    static CurlGlobal global;
    (void)global;
}

// overCap is tested first because a reply that is too large is stopped by WriteCallback, and curl
// reports that only as a write error, which the switch would turn into the unknown code.
VarnholtError TransportError(CURLcode code, bool overCap)
{
    long mapped = kVarnholtURLErrorUnknown;
    if (overCap) {
        mapped = kVarnholtURLErrorDataLengthExceedsMaximum;
    } else {
        switch (code) {
        case CURLE_OPERATION_TIMEDOUT: mapped = kVarnholtURLErrorTimedOut; break;
        case CURLE_COULDNT_RESOLVE_HOST: mapped = kVarnholtURLErrorCannotFindHost; break;
        case CURLE_COULDNT_CONNECT: mapped = kVarnholtURLErrorCannotConnectToHost; break;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE: mapped = kVarnholtURLErrorNetworkConnectionLost; break;
        case CURLE_TOO_MANY_REDIRECTS: mapped = kVarnholtURLErrorHTTPTooManyRedirects; break;
        case CURLE_UNSUPPORTED_PROTOCOL: mapped = kVarnholtURLErrorUnsupportedURL; break;
        case CURLE_URL_MALFORMAT: mapped = kVarnholtURLErrorBadURL; break;
        case CURLE_PEER_FAILED_VERIFICATION: mapped = kVarnholtURLErrorServerCertificateUntrusted; break;
        case CURLE_SSL_CONNECT_ERROR: mapped = kVarnholtURLErrorSecureConnectionFailed; break;
        default: break;
        }
    }
    return VarnholtError(kVarnholtURLErrorDomain, mapped, nlohmann::json::object(),
                         overCap ? "The reply is larger than allowed." : curl_easy_strerror(code));
}

// Byte counts from curl are 64-bit while the delegate takes 32-bit ones: 3000000000 becomes
// 2147483647, and a negative count becomes 0.
int32_t Clamp32(long long value)
{
    return static_cast<int32_t>(std::clamp<long long>(value, 0, INT32_MAX));
}

// "error_code" read as an integer, as the platform reads a number or a
// numeric text; anything else is 0.
long IntegerValue(const nlohmann::json& value)
{
    // Integers are tested before numbers in general, since is_number also holds for them and the
    // way through double could lose digits. A fraction is cut toward zero, so 3.9 gives 3; the
    // text "42abc" gives 42 and "abc" gives 0.
    if (value.is_number_integer())
        return static_cast<long>(value.get<long long>());
    if (value.is_number())
        return static_cast<long>(value.get<double>());
    if (value.is_string())
        return std::strtol(value.get<std::string>().c_str(), nullptr, 10);
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    return 0;
}

} // namespace

// Owns the curl handles and the memory curl merely points to. curl copies neither the header list
// nor the POST body, so both must live as long as the easy handle. The destructor takes the easy
// handle out of the multi handle before cleaning up either, and frees the list last. Members may
// be null when set-up stopped halfway.
struct VarnholtRequest::Connection
{
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;

    ~Connection()
    {
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }
};

VarnholtRequest::~VarnholtRequest()
{
    // Expiring m_alive first lets a Pump or connect further up the stack, or a failure still
    // posted to the loop, see that the object is gone.
    m_alive.reset();
    dropConnection();
}

std::unique_ptr<VarnholtRequest> VarnholtRequest::getRequestWithParams(VarnholtParams params,
                                                                       const std::string& httpMethod,
                                                                       VarnholtRequestDelegate* delegate,
                                                                       const std::string& url)
{
    std::unique_ptr<VarnholtRequest> request(new VarnholtRequest());
    request->m_params = std::move(params);
    request->m_httpMethod = httpMethod;
    request->m_delegate = delegate;
    request->m_url = url;
    return request;
}

std::unique_ptr<VarnholtRequest> VarnholtRequest::getPageRequest(const std::string& url,
                                                                 VarnholtRequestDelegate* delegate, double timeOut)
{
    // The parameters stay empty, so connect adds neither a query nor a cookie to a page load.
    std::unique_ptr<VarnholtRequest> request = getRequestWithParams(VarnholtParams(), "GET", delegate, url);
    request->m_pageLoad = true;
    request->m_timeOut = timeOut;
    return request;
}

std::string VarnholtRequest::serializeURL(const std::string& url, const VarnholtParams& params,
                                          const std::string& /*httpMethod*/)
{
    // The query part starts at the first '?' before any fragment.
    const size_t fragment = url.find('#');
    const size_t query = url.find('?');
    const bool hasQuery = query != std::string::npos && (fragment == std::string::npos || query < fragment);
    std::string pairs;
    for (const auto& entry : params) {
        const std::string* text = std::get_if<std::string>(&entry.second);
        if (!text)
            continue;
        const std::optional<std::string> escaped = VarnholtTextCoding::PercentEscape(*text);
        if (!escaped)
            continue;
        if (!pairs.empty())
            pairs += '&';
        pairs += entry.first + "=" + *escaped;
    }
    return url + (hasQuery ? "&" : "?") + pairs;
}

// Writes text parts first and collects the files for a second pass, because the entry that names
// the file may come after the file itself. That entry is consumed as the file name and does not
// become a part of its own.
std::string VarnholtRequest::generatePostBody() const
{
    const std::string boundary = kBoundary;
    // The leading line break ends the content of the part before, so the separator goes between
    // parts only; the first part follows the opening boundary directly.
    const std::string separator = "\r\n--" + boundary + "\r\n";
    std::string body;
    utfAppendBody(body, "--" + boundary + "\r\n");

    std::string fileName;
    std::vector<const VarnholtParams::Entry*> files;
    bool firstPart = true;
    for (const auto& entry : m_params) {
        if (VarnholtParams::IsFile(entry.second)) {
            files.push_back(&entry);
            continue;
        }
        const std::string* text = std::get_if<std::string>(&entry.second);
        if (entry.first == PARAM_SETUSERHEAD_FILENAME && text) {
            fileName = *text;
            continue;
        }
        // Objects of the caller's have no text form on the wire.
        if (!text)
            continue;
        if (!firstPart)
            utfAppendBody(body, separator);
        firstPart = false;
        utfAppendBody(body, "Content-Disposition: form-data; name=\"" + entry.first + "\"\r\n\r\n");
        utfAppendBody(body, *text);
    }
    // One name serves all file parts; without a given one it is "picture".
    if (fileName.empty())
        fileName = PARAM_SETUSERHEAD_PIC;

    for (const VarnholtParams::Entry* entry : files) {
        if (!firstPart)
            utfAppendBody(body, separator);
        firstPart = false;
        utfAppendBody(body, "Content-Disposition: form-data; name=\"" + entry->first + "\"; filename=\"" + fileName +
                                "\"\r\n");
        utfAppendBody(body, "Content-Type: image/jpeg\r\n\r\n");
        // Images are encoded here, while VarnholtData bytes go out unchanged. std::get throws for
        // any other alternative, so a new type accepted by IsFile needs its own branch.
        if (const auto* image = std::get_if<VarnholtImage>(&entry->second))
            body += image->JPEGRepresentation(kImageJPEGQuality);
        else
            body += std::get<VarnholtData>(entry->second).bytes;
    }
    utfAppendBody(body, "\r\n--" + boundary + "--\r\n");
    return body;
}

// Builds the same escaped key=value pairs as serializeURL, but as a body: the '&' is put only
// before a pair that follows another, so skipped entries leave no stray marks.
std::string VarnholtRequest::generateOtherPostBody() const
{
    std::string body;
    for (const auto& entry : m_params) {
        const std::string* text = std::get_if<std::string>(&entry.second);
        if (!text)
            continue;
        const std::optional<std::string> escaped = VarnholtTextCoding::PercentEscape(*text);
        if (!escaped)
            continue;
        if (!body.empty())
            body += '&';
        body += entry.first + "=" + *escaped;
    }
    return body;
}

// Sorts a reply into value, error or neither. A bare true becomes {"result":"true"} and a bare
// false becomes an error. Arrays are returned unchecked, while objects are searched for error
// keys. Other JSON values and unreadable text give nullopt without touching the error, which is
// how handleResponseData knows to pass on the raw bytes.
std::optional<nlohmann::json> VarnholtRequest::parseJsonResponse(const std::string& data, VarnholtError* error)
{
    const std::optional<std::string> text = VarnholtTextCoding::DecodeReplyText(data);
    if (text && *text == "true")
        return nlohmann::json{{"result", "true"}};
    if (text && *text == "false") {
        if (error)
            *error = formError(kVarnholtGenericErrorCode, {{"error_msg", "This operation can not be completed"}});
        return std::nullopt;
    }
    // Stays null when the text could not be decoded. With exceptions off, a failed parse yields a
    // discarded value instead of a throw; neither is an array or object, so both end in nullopt
    // below.
    nlohmann::json parsed;
    if (text)
        parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_array())
        return parsed;
    if (!parsed.is_object())
        return std::nullopt;
    if (parsed.contains("error")) {
        if (error)
            *error = formError(kVarnholtGenericErrorCode, parsed);
        return std::nullopt;
    }
    // The key's presence alone makes the reply a failure, whatever its value: {"error_code":"110"}
    // forms an error with code 110, and a value of 0 still forms one.
    if (parsed.contains("error_code")) {
        if (error)
            *error = formError(IntegerValue(parsed["error_code"]), parsed);
        return std::nullopt;
    }
    // Unlike the cases above, this one sets the error and still returns the object.
    // handleResponseData looks at the error first and so reports a failure.
    if (error && (parsed.contains("error_msg") || parsed.contains("error_reason")))
        *error = formError(kVarnholtGenericErrorCode, parsed);
    return parsed;
}

VarnholtError VarnholtRequest::formError(long code, nlohmann::json userInfo)
{
    return VarnholtError(kVarnholtErrDomain, code, std::move(userInfo));
}

void VarnholtRequest::connect()
{
    if (m_connected)
        return;
    // Set before the delegate is called, so a connect from inside requestLoading returns at once.
    m_connected = true;
    EnsureCurl();
    // requestLoading may destroy this request; no member may be touched after it until the weak
    // pointer has been checked.
    std::weak_ptr<int> alive = m_alive;
    if (m_delegate)
        m_delegate->requestLoading(*this);
    if (alive.expired())
        return;

    // A setting of zero or less is raised to 1 byte.
    m_maxReplyBytes = static_cast<size_t>(std::max<long long>(
        1, DeploySettings::GetInt("varnholt.maxReplyBytes", static_cast<long long>(kDefaultMaxReplyBytes))));
    const bool isGet = m_httpMethod == "GET";
    const bool isPost = m_httpMethod == "POST";
    // Only a plain GET carries its parameters in the URL. A POST puts them in the body, and any
    // other method does not send them as a query or body.
    const std::string target = isGet && !m_pageLoad ? serializeURL(m_url, m_params, "GET") : m_url;

    auto connection = std::make_unique<Connection>();
    connection->multi = curl_multi_init();
    connection->easy = curl_easy_init();
    // The loop is remembered because the source and the timer must later be removed from the same
    // loop they were added to.
    m_loop = SdkRunLoop::Current() ? SdkRunLoop::Current() : &SdkRunLoop::Main();
    if (!connection->multi || !connection->easy) {
        // The failure is posted, not reported directly, so that connect has returned before the
        // delegate hears of it. The weak pointer covers a request destroyed in the meantime.
        std::weak_ptr<int> later = m_alive;
        m_loop->Post([this, later] {
            if (!later.expired())
                failWithError(VarnholtError(kVarnholtURLErrorDomain, kVarnholtURLErrorUnknown));
        });
        return;
    }
    CURL* easy = connection->easy;
    // Without this curl waits for "100 Continue" before a larger body.
    connection->headers = curl_slist_append(connection->headers, "Expect:");
    const std::string* uin = m_params.string("uin");
    const std::string* skey = m_params.string("skey");
    // The login cookie needs both values; with either one missing or empty, no cookie header is
    // sent.
    if (uin && skey && !uin->empty() && !skey->empty()) {
        const std::string cookie =
            "Cookie: _uin=" + *uin + ";_oskey=" + *skey + ";uin=" + *uin + ";skey=" + *skey + ";";
        connection->headers = curl_slist_append(connection->headers, cookie.c_str());
    }
    if (isPost) {
        const bool multipart = std::any_of(m_params.begin(), m_params.end(),
                                           [](const auto& entry) { return VarnholtParams::IsFile(entry.second); });
        if (multipart) {
            connection->body = generatePostBody();
            const std::string type = std::string("Content-Type: multipart/form-data; boundary=") + kBoundary;
            connection->headers = curl_slist_append(connection->headers, type.c_str());
        } else {
            // No Content-Type is set here because curl adds application/x-www-form-urlencoded to a
            // POST by itself.
            connection->body = generateOtherPostBody();
        }
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The size is given explicitly because file bytes may contain zeros, at which curl would
        // otherwise end the body. POSTFIELDS keeps only the pointer; it stays valid because the
        // Connection lives on the heap and only its owner changes below.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(connection->body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, connection->body.data());
        // Keeps a POST a POST across 301, 302 and 303 redirects, where curl would otherwise go on
        // with a GET.
        curl_easy_setopt(easy, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
    } else if (isGet) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m_httpMethod.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_URL, target.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, connection->headers);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    // Stops curl from using signals for its time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Applies to the first URL and, with the next line, to redirect targets: any other scheme ends
    // the transfer with an unsupported-protocol error.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, m_pageLoad ? 0L : 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_timeOut));
    // Curl gives up when the average speed stays below one byte per second for the whole time-out.
    // No limit is set on the total time, so a slow transfer that keeps moving may run longer than
    // m_timeOut.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_timeOut));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &VarnholtRequest::WriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &VarnholtRequest::HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    // Curl calls the progress function only when this option is off.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &VarnholtRequest::ProgressCallback);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    if (curl_multi_add_handle(connection->multi, easy) != CURLM_OK) {
        std::weak_ptr<int> later = m_alive;
        m_loop->Post([this, later] {
            if (!later.expired())
                failWithError(VarnholtError(kVarnholtURLErrorDomain, kVarnholtURLErrorUnknown));
        });
        return;
    }
    // From here on loading() is true. The connection must be in place before the loop can pump
    // this source, since Pump returns at once without it.
    m_connection = std::move(connection);
    m_loop->AddSource(this);
    if (isPost)
        m_statusTimer = m_loop->AddTimer(kStatusInterval, true, [this] { updateStatus(); });
}

void VarnholtRequest::cancel()
{
    if (!m_connection)
        return;
    dropConnection();
    m_delegate = nullptr;
}

// Can be called repeatedly and before any connect, when m_loop is still null. The timer's callback
// captures this object, so it must be cancelled before the request goes away. Events still queued
// are thrown away undelivered.
void VarnholtRequest::dropConnection()
{
    if (m_loop) {
        if (m_statusTimer)
            m_loop->CancelTimer(m_statusTimer);
        m_loop->RemoveSource(this);
    }
    m_statusTimer = 0;
    m_connection.reset();
    m_events.clear();
}

void VarnholtRequest::failWithError(const VarnholtError& error)
{
    if (m_delegate)
        m_delegate->requestDidFailWithError(*this, error);
}

void VarnholtRequest::handleResponseData(const std::string& data)
{
    // The raw-reply callback may destroy the request or clear its delegate, so both are checked
    // again before the reply is parsed.
    std::weak_ptr<int> alive = m_alive;
    if (m_delegate)
        m_delegate->requestDidLoadRawResponse(*this, data);
    if (alive.expired() || !m_delegate)
        return;
    VarnholtError error;
    // An empty domain marks "no error". The code cannot serve for that, because a reply may carry
    // an error code of 0.
    error.code = 0;
    error.domain.clear();
    std::optional<nlohmann::json> parsed = parseJsonResponse(data, &error);
    if (!error.domain.empty()) {
        m_delegate->requestDidFailWithError(*this, error);
        return;
    }
    VarnholtLoadResult result;
    result.json = std::move(parsed);
    // Reached without an error when the reply was not a JSON object or array; it still counts as
    // loaded, with the raw bytes in place of the JSON.
    if (!result.json)
        result.raw = data;
    m_delegate->requestDidLoad(*this, result, data);
}

// Reports the bytes sent since the last tick: after 1000 and then 2500 bytes written, the second
// call passes 1500. Nothing is reported until some bytes are sent and the total is known.
void VarnholtRequest::updateStatus()
{
    const int32_t written = m_upTotalBytesWritten;
    const int32_t expected = m_upTotalBytesExpectedToWrite;
    if (written == 0 || expected == 0)
        return;
    // Storing the new count and reading the old one in one step gives the base for the next
    // difference.
    const int32_t previous = m_uplastTotalBytesWritten.exchange(written);
    if (m_delegate)
        m_delegate->requestDidSendBodyData(*this, written - previous, written, expected);
}

// Ends the exchange. The body is moved into a local and the connection dropped before the delegate
// is told, so loading() is already false there and the data outlives a request destroyed in the
// callback. Callers must not use the request afterwards.
void VarnholtRequest::finish(bool ok, const VarnholtError& error)
{
    std::string data;
    data.swap(m_responseText);
    dropConnection();
    if (ok)
        handleResponseData(data);
    else
        failWithError(error);
}

// Returns true only while the request exists and is still connected. The connection is checked on
// every round because the delegate may cancel in the callback, which also empties the queue.
bool VarnholtRequest::deliverEvents(const std::weak_ptr<int>& alive)
{
    while (m_connection && !m_events.empty()) {
        // The event is taken out of the queue before the callback, which may clear or destroy that
        // queue.
        Event event = std::move(m_events.front());
        m_events.pop_front();
        if (event.kind == EventKind::Response) {
            // Each reply head (also the one after a redirect) starts the
            // body afresh.
            m_responseText.clear();
            if (m_delegate)
                m_delegate->requestDidReceiveResponse(*this, m_response);
            if (alive.expired())
                return false;
        } else {
            m_responseText += event.bytes;
        }
    }
    return m_connection != nullptr;
}

void VarnholtRequest::Pump()
{
    if (!m_connection)
        return;
    std::weak_ptr<int> alive = m_alive;
    int running = 0;
    // Curl's callbacks run inside this call, where its handles must not be freed. They only queue
    // events, so a delegate that cancels or destroys the request does so after curl has returned.
    curl_multi_perform(m_connection->multi, &running);
    if (!deliverEvents(alive))
        return;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_connection->multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // Copied out because the message belongs to the multi handle, which finish frees. CURLE_OK
        // means the transfer worked, whatever the HTTP status: a 404 reply is parsed like a 200.
        const CURLcode result = message->data.result;
        if (result == CURLE_OK && !m_overCap)
            finish(true, VarnholtError());
        else
            finish(false, TransportError(result, m_overCap));
        // finish has freed the handle this loop reads from and may have led to the destruction of
        // the request, so the loop cannot go on.
        return;
    }
}

// Sleeps until curl's sockets have work or maxMs has passed; without a connection it returns at
// once.
void VarnholtRequest::Wait(int maxMs)
{
    if (m_connection)
        curl_multi_poll(m_connection->multi, nullptr, 0, maxMs, nullptr);
}

size_t VarnholtRequest::WriteCallback(char* data, size_t size, size_t count, void* self)
{
    auto* request = static_cast<VarnholtRequest*>(self);
    const size_t length = size * count;
    // The body of a redirect that is followed is not the answer.
    if (request->m_inRedirect || length == 0)
        return length;
    // With a cap of 8388608 and 8388600 bytes received, a piece of 8 bytes fits and one of 9 does
    // not. Returning a count other than the length makes curl abort, and m_overCap lets Pump name
    // the reason.
    if (request->m_received + length > request->m_maxReplyBytes) {
        request->m_overCap = true;
        return 0;
    }
    request->m_received += length;
    request->m_events.push_back({EventKind::Data, std::string(data, length)});
    return length;
}

// Curl passes one header line per call. A status line starts a new head, named lines fill it, and
// the blank line decides whether the reply is delivered or is a redirect to be skipped.
size_t VarnholtRequest::HeaderCallback(char* data, size_t size, size_t count, void* self)
{
    auto* request = static_cast<VarnholtRequest*>(self);
    const size_t length = size * count;
    std::string line(data, length);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    VarnholtURLResponse& response = request->m_response;
    if (line.compare(0, 5, "HTTP/") == 0) {
        // Headers of an earlier head must not remain, or an old "location" could make the final
        // reply look like a redirect.
        response.headers.clear();
        const size_t space = line.find(' ');
        // The number after the first space: "HTTP/1.1 200 OK" gives 200, and a line without a
        // space gives 0.
        response.statusCode = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
        return length;
    }
    if (!line.empty()) {
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            // Lower case lets the redirect test below find "Location" in any spelling. The value
            // loses its leading spaces only.
            std::string name = line.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            size_t start = line.find_first_not_of(' ', colon + 1);
            response.headers[name] = start == std::string::npos ? "" : line.substr(start);
        }
        return length;
    }
    // The blank line that ends one reply head.
    if (response.statusCode >= 100 && response.statusCode < 200)
        return length;
    // Interim 1xx heads have already returned, as the real head is still to come. A 302 with a
    // location is skipped together with its body, except in a page load, where curl does not
    // follow it and the caller receives it as the reply.
    request->m_inRedirect = !request->m_pageLoad && response.statusCode >= 300 && response.statusCode < 400 &&
                            response.headers.count("location") != 0;
    if (!request->m_inRedirect) {
        char* effective = nullptr;
        if (curl_easy_getinfo(request->m_connection->easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            response.url = effective;
        // The cap counts the body of this reply alone.
        request->m_received = 0;
        request->m_events.push_back({EventKind::Response, {}});
    }
    return length;
}

// Records the upload counts that updateStatus reads on its timer; the download counts are ignored.
// Any result other than 0 would make curl abort the transfer.
int VarnholtRequest::ProgressCallback(void* self, long long /*dltotal*/, long long /*dlnow*/, long long ultotal,
                                      long long ulnow)
{
    auto* request = static_cast<VarnholtRequest*>(self);
    request->m_upTotalBytesWritten = Clamp32(ulnow);
    request->m_upTotalBytesExpectedToWrite = Clamp32(ultotal);
    return 0;
}
