#include "NPHTTPClient.h"

#include <curl/curl.h>

#include "Debug.h"
#include "DeploySettings.h"
#include "v3oThread.h"

NP_IMPLEMENT_RTTI(NPHTTPClient, NPObjectRef)

namespace {

// Redirects followed before the transfer fails.
const long kMaxRedirects = 2;
// Header lines longer than this are cut there and end the parsing.
const size_t kMaxHeaderLine = 255;
// Fallbacks when the deployment settings do not say.
const long long kConnectTimeoutSeconds = 15;
const long long kStallTimeoutSeconds = 30;

std::mutex g_posterLock;
NPHTTPClient::MainThreadPoster g_poster;

// The client whose request runs on this thread (none on other threads).
thread_local const NPHTTPClient* t_requestClient = nullptr;

// Reads the line starting at `at`, up to the first CR or kMaxHeaderLine
// characters; `cut` tells whether the limit ended it.
std::string ReadLine(const std::string& text, size_t at, bool& cut)
{
    size_t end = text.find('\r', at);
    if (end == std::string::npos)
        end = text.size();
    cut = end - at > kMaxHeaderLine;
    return text.substr(at, cut ? kMaxHeaderLine : end - at);
}

} // namespace

void NPHTTPClient::SetMainThreadPoster(MainThreadPoster poster)
{
    std::lock_guard<std::mutex> guard(g_posterLock);
    g_poster = std::move(poster);
}

NPHTTPClient::NPHTTPClient() : m_alive(std::make_shared<std::atomic<bool>>(true))
{
    ResetData();
}

NPHTTPClient::~NPHTTPClient()
{
    m_abort = true;
    if (t_requestClient == this) {
        // Deleted by its own callback: the thread cannot wait for itself. It
        // sees `m_alive` cleared and touches nothing more on its way out.
        pthread_detach(pthread_self());
    } else {
        // The request thread uses this object to the end: stop it and wait.
        JoinRequestThread();
    }
    m_alive->store(false);
}

void NPHTTPClient::JoinRequestThread()
{
    if (m_threadRunning) {
        pthread_join(m_thread, nullptr);
        m_threadRunning = false;
    }
}

void* NPHTTPClient::RequestThread(void* client)
{
    t_requestClient = static_cast<NPHTTPClient*>(client);
    static_cast<NPHTTPClient*>(client)->RunRequest();
    return nullptr;
}

bool NPHTTPClient::HttpGet(const char* url, NPHTTPCallback callback, void* user, const char* extra)
{
    if (m_kind != kIdle)
        return false;
    // The request's own thread (a callback that reset the client) cannot
    // wait for itself to end.
    if (t_requestClient == this)
        return false;
    // A finished request's thread has nothing left to do but end.
    JoinRequestThread();
    ++m_generation;
    m_kind = kGet;
    m_url = url ? url : "";
    m_callback = callback;
    m_user = user;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_headers.clear();
        long long setting = DeploySettings::GetInt("http.maxBodyBytes", static_cast<long long>(kDefaultMaxBodyBytes));
        if (m_maxBodySize != 0)
            m_bodyLimit = m_maxBodySize;
        else
            m_bodyLimit = setting > 0 ? static_cast<unsigned long long>(setting) : kDefaultMaxBodyBytes;
        m_bodyStart = m_body.size();
        m_bodyTooLarge = false;
    }
    m_failure = kNoFailure;
    if (extra)
        m_extra = extra;
    m_abort = false;
    // Marked before the start: a quick request may end, and its callback
    // delete the client, before m3ethread_create returns.
    m_threadRunning = true;
    if (m3ethread_create(&m_thread, nullptr, &NPHTTPClient::RequestThread, this) != 0) {
        m_threadRunning = false;
        m_kind = kIdle;
        return false;
    }
    return true;
}

void NPHTTPClient::ResetData()
{
    m_url.clear();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_body.clear();
        m_bodyStart = 0;
        m_headerText.clear();
        m_headers.clear();
    }
    m_extra.clear();
    m_responseCode = 200;
    m_callback = nullptr;
    m_user = nullptr;
    m_kind = kIdle;
    m_contextSize = 0;
    m_requestSize = 0;
    m_headerSize = 0;
    m_failure = kNoFailure;
}

void NPHTTPClient::GetHeader(const std::string& name, std::string& value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_headers.find(name);
    if (it != m_headers.end())
        value = it->second;
}

unsigned int NPHTTPClient::ContentReceived()
{
    if (m_kind != kGet)
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<unsigned int>(m_body.size());
}

size_t NPHTTPClient::Append(void* client, std::string NPHTTPClient::*target, const char* data, size_t bytes)
{
    NPHTTPClient* self = static_cast<NPHTTPClient*>(client);
    if (!self)
        return 0;
    std::lock_guard<std::mutex> guard(self->m_lock);
    (self->*target).append(data, bytes);
    return bytes;
}

size_t NPHTTPClient::OnBody(char* data, size_t size, size_t count, void* client)
{
    NPHTTPClient* self = static_cast<NPHTTPClient*>(client);
    if (!self)
        return 0;
    const size_t bytes = size * count;
    std::lock_guard<std::mutex> guard(self->m_lock);
    // m_bodyStart <= size: ResetData empties both.
    const unsigned long long held = self->m_body.size() - self->m_bodyStart;
    if (held > self->m_bodyLimit || bytes > self->m_bodyLimit - held) {
        // Taking less than offered makes curl stop the transfer.
        self->m_bodyTooLarge = true;
        return 0;
    }
    self->m_body.append(data, bytes);
    return bytes;
}

size_t NPHTTPClient::OnHeader(char* data, size_t size, size_t count, void* client)
{
    return Append(client, &NPHTTPClient::m_headerText, data, size * count);
}

int NPHTTPClient::OnProgress(void* client, long long, long long, long long, long long)
{
    // Non-zero aborts the transfer: the client is going away.
    return static_cast<NPHTTPClient*>(client)->m_abort ? 1 : 0;
}

void NPHTTPClient::RunRequest()
{
    CURL* curl = curl_easy_init();
    if (!curl) {
        m_kind = kIdle;
        return;
    }
    long long connectTimeout = DeploySettings::GetInt("http.connectTimeoutSeconds", kConnectTimeoutSeconds);
    long long stallTimeout = DeploySettings::GetInt("http.stallTimeoutSeconds", kStallTimeoutSeconds);

    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout));
    // A transfer slower than one byte per second for the stall time ends.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stallTimeout));
    // The progress function only lets the destructor abort; no meter is shown.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &NPHTTPClient::OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &NPHTTPClient::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &NPHTTPClient::OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    unsigned long long limit = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        limit = m_bodyLimit;
    }
    // A Content-Length above the limit fails before any body byte is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));

    CURLcode result = curl_easy_perform(curl);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    m_responseCode = static_cast<int>(code);

    // Any transfer error is a failure, also one that cut a 200 body short:
    // a partial body must not pass for the whole resource.
    if (result != CURLE_OK) {
        curl_easy_cleanup(curl);
        bool tooLarge = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            tooLarge = m_bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED;
            if (tooLarge) {
                m_body.resize(m_bodyStart);
                m_body.shrink_to_fit();
            }
        }
        if (tooLarge)
            Debug::Trace("NPHTTPClient: response body over %llu bytes, request failed\n", limit);
        m_failure = tooLarge ? kBodyTooLarge : kTransferFailed;
        Deliver(kFailure);
        return;
    }

    curl_off_t downloaded = 0;
    if (curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &downloaded) == CURLE_OK)
        m_contextSize = static_cast<double>(downloaded);
    long requestSize = 0;
    if (curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestSize) == CURLE_OK)
        m_requestSize = static_cast<unsigned int>(requestSize);
    long headerSize = 0;
    if (curl_easy_getinfo(curl, CURLINFO_HEADER_SIZE, &headerSize) == CURLE_OK)
        m_headerSize = static_cast<unsigned int>(headerSize);
    curl_easy_cleanup(curl);
    ParseHeaders();
    Deliver(kSuccess);
}

void NPHTTPClient::Deliver(unsigned int status)
{
    if (m_abort) {
        m_kind = kIdle;
        return;
    }
    NPHTTPCallback callback = m_callback;
    void* user = m_user;
    unsigned int generation = m_generation;
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    auto call = [this, callback, user, status, generation, alive] {
        if (callback) {
            if (status == kSuccess)
                callback(kSuccess, m_body.data(), static_cast<unsigned int>(m_body.size()), user);
            else
                callback(kFailure, nullptr, 0, user);
        }
        // The callback may have deleted the client.
        if (!alive->load())
            return;
        // A callback that reset the client may have started the next
        // request already; that one is not over.
        if (m_generation == generation)
            m_kind = kIdle;
    };

    MainThreadPoster poster;
    if (m_mainThreadDelivery) {
        std::lock_guard<std::mutex> guard(g_posterLock);
        poster = g_poster;
    }
    if (!poster) {
        call();
        return;
    }
    // The request stays running (HttpGet refused) until the callback has run.
    poster([alive, call] {
        if (alive->load())
            call();
    });
}

void NPHTTPClient::ParseHeaders()
{
    std::lock_guard<std::mutex> guard(m_lock);
    const std::string& text = m_headerText;
    if (text.empty())
        return;

    // The status line is skipped; only the first header block is read, so
    // after a redirect the fields are those of the first response.
    bool cut = false;
    size_t at = ReadLine(text, 0, cut).size();
    while (!cut && at < text.size()) {
        // Step over the previous line's ending; a blank line ends the block.
        if (text[at] == '\r')
            ++at;
        if (at < text.size() && text[at] == '\n')
            ++at;
        std::string line = ReadLine(text, at, cut);
        at += line.size();
        if (line.empty())
            break;
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            break;
        size_t value = line.find_first_not_of(": ", colon);
        if (value == std::string::npos)
            value = line.size();
        // The first occurrence of a name wins.
        m_headers.emplace(line.substr(0, colon), line.substr(value));
    }
}
