/*
 * Takes batches of event texts, posts them over HTTP from a queue and passes on the configuration
 * that comes back. send queues an operation that joins the texts, lets nsRequest build the body
 * with MakeBody and exchange it through libcurl, runs the caller's callback and only then applies
 * the reply. Settings and holder are shared with callers under one mutex and copied out before
 * use, so that mutex is not held during the network exchange. The single instance is created on
 * first use, and its queued work is finished before it is deleted.
 */
#include "OrvikDispatcher.h"

#include "DeploySettings.h"
#include "ReportSwitch.h"
#include "OrvikCodec.h"
#include "OrvikEvent.h"
#include "OrvikLog.h"

#include <algorithm>
#include <cctype>
#include <curl/curl.h>

namespace {

std::unique_ptr<OrvikDispatcher> g_dispatcher;
std::mutex g_dispatcherLock;

// Replies larger than this are refused rather than held.
constexpr size_t kMaxReplyBytes = 4u << 20;

struct Exchange
{
    std::vector<uint8_t> body;
    std::string encoding;
    bool tooLarge = false;
};

// libcurl calls this for each piece of the reply. Returning a count other than the one delivered
// aborts the transfer, which is how an oversized reply ends; tooLarge then lets nsRequest log the
// actual reason. The size is checked before the insert, so the body does not grow past the limit.
size_t OnBody(char* data, size_t size, size_t count, void* context)
{
    auto* exchange = static_cast<Exchange*>(context);
    const size_t bytes = size * count;
    if (exchange->body.size() + bytes > kMaxReplyBytes) {
        exchange->tooLarge = true;
        return 0;
    }
    exchange->body.insert(exchange->body.end(), data, data + bytes);
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* context)
{
    auto* exchange = static_cast<Exchange*>(context);
    std::string line(data, size * count);
    // Header names are case-insensitive, hence the lowercase copy. The stored value keeps its
    // leading space and line end, so nsRequest searches it for "rc4" instead of comparing it
    // whole.
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(tolower(c)); });
    const std::string name = "content-encoding:";
    if (lower.compare(0, name.size(), name) == 0)
        exchange->encoding = lower.substr(name.size());
    return size * count;
}

// The two deleters let unique_ptr free the curl objects on each early return of nsRequest.
struct CurlDeleter
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

OrvikDispatcher& OrvikDispatcher::getInstance()
{
    std::lock_guard<std::mutex> lock(g_dispatcherLock);
    if (!g_dispatcher)
        g_dispatcher.reset(new OrvikDispatcher());
    return *g_dispatcher;
}

void OrvikDispatcher::destroyInstance()
{
    // The pointer is moved out under the lock, but the wait comes after its release: a queued
    // callback that calls getInstance would otherwise block on the lock while this thread waits
    // for that callback. Such a call creates a new dispatcher. References obtained earlier are
    // invalid once this returns.
    std::unique_ptr<OrvikDispatcher> dispatcher;
    {
        std::lock_guard<std::mutex> lock(g_dispatcherLock);
        dispatcher = std::move(g_dispatcher);
    }
    if (dispatcher)
        dispatcher->waitUntilIdle();
}

OrvikDispatcher::OrvikDispatcher()
{
    m_settings.reportUrl = DeploySettings::GetString("statistics.reportUrl");
    m_settings.rc4Key = DeploySettings::GetString("statistics.rc4Key");
}

OrvikDispatcher::~OrvikDispatcher()
{
    // Queued operations reach this object through a captured this, so they must be finished before
    // its members go.
    m_queue.WaitUntilAllOperationsAreFinished();
}

void OrvikDispatcher::setSettings(const OrvikDispatcherSettings& settings)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_settings = settings;
}

void OrvikDispatcher::setConfigHolder(std::shared_ptr<OrvikDataConfigHolder> holder)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_holder = std::move(holder);
}

std::string OrvikDispatcher::JoinArray(const std::vector<std::string>& contents)
{
    // The texts are inserted as they are, so each must already be a complete JSON value: {"a":1}
    // and {"b":2} give [{"a":1},{"b":2}].
    std::string text = "[";
    for (size_t i = 0; i < contents.size(); ++i) {
        if (i)
            text += ",";
        text += contents[i];
    }
    return text + "]";
}

bool OrvikDispatcher::MakeBody(const std::vector<uint8_t>& json, const std::string& key, std::vector<uint8_t>& body,
                               std::string& encoding)
{
    if (json.size() < kGzipThreshold) {
        body = json;
        encoding = "rc4";
    } else {
        std::vector<uint8_t> packed;
        if (OrvikCodec::GZip(json, packed) != 0) {
            OrvikLog::Write("Failed to gzip data.");
            return false;
        }
        // The length is taken before compression and written high byte first: 300 bytes of JSON
        // start the body with 00 00 01 2C. A text of 255 bytes takes the branch above and has no
        // prefix.
        const uint32_t length = uint32_t(json.size());
        body = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
        body.insert(body.end(), packed.begin(), packed.end());
        encoding = "rc4,gzip";
    }
    // Enciphering comes last and covers the length prefix too, so a receiver must decipher before
    // it can read the length.
    OrvikCodec::ChiperRC4(body, key);
    return true;
}

bool OrvikDispatcher::nsRequest(const std::vector<uint8_t>& json, std::vector<uint8_t>& reply)
{
    // One copy serves the whole exchange, so the reply is deciphered with the key the request used
    // even if setSettings runs meanwhile.
    OrvikDispatcherSettings settings;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        settings = m_settings;
    }
    reply.clear();
    if (!ReportSwitch::AllowsUrl(settings.reportUrl)) {
        // A failed exchange: the events wait in the store.
        OrvikLog::Write("Failed to send request for reason:reports leave only over https");
        return false;
    }
    if (settings.debugEnable)
        OrvikLog::Write("Send stat events to access server.");
    std::vector<uint8_t> body;
    std::string encoding;
    if (!MakeBody(json, settings.rc4Key, body, encoding))
        return false;

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return false;
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    // "Expect:" with no value stops libcurl from sending its own "Expect: 100-continue" header.
    for (std::string line : {std::string("Connection: keep-alive"), std::string("Content-Type: json"),
                             "Content-Encoding: " + encoding, std::string("Expect:")}) {
        // On failure the append returns null and the old list still belongs to headers. On success
        // it returns the head of the same list, so ownership is released first; a plain reset
        // would free the list just extended.
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (!grown)
            return false;
        headers.release();
        headers.reset(grown);
    }
    Exchange exchange;
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, settings.reportUrl.c_str());
    // Keeps libcurl from using signals for its timeouts, as a transfer on a worker thread
    // requires.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // libcurl does not copy these bytes, so body must live until the transfer ends. The size is
    // given explicitly because enciphered data may contain zero bytes.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(body.data()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, settings.timeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    CURLcode rc = curl_easy_perform(handle);
    if (rc != CURLE_OK) {
        OrvikLog::Write("Failed to send request for reason:%s",
                        exchange.tooLarge ? "reply too large" : curl_easy_strerror(rc));
        return false;
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // Only 200 is a success; a 204, for example, fails as well.
    if (status != 200) {
        OrvikLog::Write("Receive invalid response:%ld", status);
        // The body has no terminating zero, so the precision, at most 512, bounds what is read for
        // the log.
        if (!exchange.body.empty())
            OrvikLog::Write("[ERROR]%.*s", int(std::min<size_t>(exchange.body.size(), 512)),
                            reinterpret_cast<const char*>(exchange.body.data()));
        return false;
    }
    if (exchange.body.empty())
        return true;
    if (exchange.encoding.find("rc4") != std::string::npos)
        OrvikCodec::ChiperRC4(exchange.body, settings.rc4Key);
    if (settings.debugEnable)
        OrvikLog::Write("Report response content is %.*s with length:%zu",
                        int(std::min<size_t>(exchange.body.size(), 512)),
                        reinterpret_cast<const char*>(exchange.body.data()), exchange.body.size());
    reply = std::move(exchange.body);
    return true;
}

void OrvikDispatcher::ApplyReply(const std::vector<uint8_t>& reply, OrvikDataConfigHolder* holder, bool debugEnable)
{
    nlohmann::json object = nlohmann::json::parse(reply.begin(), reply.end(), nullptr, false);
    if (object.is_discarded()) {
        OrvikLog::Write("Decode JSON error :not JSON");
        return;
    }
    if (!object.is_object()) {
        OrvikLog::Write("Not NSDictionary for decoded object:%s", object.type_name());
        return;
    }
    if (debugEnable)
        OrvikLog::Write("Success decode JSON");
    if (holder)
        holder->updateOnlineConfig(&object);
}

void OrvikDispatcher::sendEvent(const OrvikEvent& event, std::function<void(bool)> callback)
{
    // The text is made here on the caller's thread, so the event need not outlive this call.
    send({event.toJsonString()}, std::move(callback));
}

void OrvikDispatcher::send(std::vector<std::string> contents, std::function<void(bool)> callback)
{
    if (contents.empty())
        return;
    m_queue.AddOperation([this, contents = std::move(contents), callback = std::move(callback)] {
        std::string text = JoinArray(contents);
        std::vector<uint8_t> json(text.begin(), text.end());
        std::vector<uint8_t> reply;
        const bool ok = nsRequest(json, reply);
        // The callback learns the result of the exchange only; a reply that cannot be parsed
        // afterwards does not change it.
        if (callback)
            callback(ok);
        if (!ok || reply.empty())
            return;
        std::shared_ptr<OrvikDataConfigHolder> holder;
        bool debugEnable;
        {
            // The holder is read after the exchange, so one set in the meantime gets the reply.
            // The shared copy keeps it alive while ApplyReply uses it without the lock.
            std::lock_guard<std::mutex> lock(m_lock);
            holder = m_holder;
            debugEnable = m_settings.debugEnable;
        }
        ApplyReply(reply, holder.get(), debugEnable);
    });
}
