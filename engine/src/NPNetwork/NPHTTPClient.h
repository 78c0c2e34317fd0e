#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <pthread.h>

#include "NPObjectRef.h"

// Called once when a request ends. status 0: success, data and length are the
// received body (whatever the HTTP status, 404 pages included); status 1:
// failure, data null and length 0. `user` is passed back unchanged.
typedef void (*NPHTTPCallback)(unsigned int status, const void* data, unsigned int length, void* user);

// Fetches one URL at a time on a thread of its own. By default the callback
// runs on that thread; a client that hands its results to code that touches
// GL, textures or the GUI sets SetMainThreadDelivery(true), and the callback
// then runs on the main thread when the main-thread queue is drained.
//
// Only http and https are fetched (redirects included), TLS peers are
// verified, and a connection that does not come up or a transfer that stalls
// ends with a failure after the times in the deployment settings ("http.*").
// A response body is held in memory, so its size is bounded: a body larger
// than the limit (SetMaxBodySize, else the deployment setting
// "http.maxBodyBytes", else 64 MiB) fails the request as soon as it is known
// to be too large: at once when Content-Length announces it, otherwise when
// the byte beyond the limit arrives. The transfer is stopped there and this
// request's bytes are freed.
//
// Destroying a client while its request runs is safe: the transfer is
// aborted, its thread joined, and its callback is not called. A callback may
// delete its own client; the client is not touched after that.
class NPHTTPClient : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    enum RequestKind
    {
        kIdle = 0,
        kHead = 1, // no operation starts these two
        kGet = 2,
        kPost = 3,
    };

    enum Status : unsigned int
    {
        kSuccess = 0,
        kFailure = 1,
    };

    // Why the last request failed (GetFailure).
    enum Failure
    {
        kNoFailure = 0,
        kTransferFailed = 1, // connect, TLS, time-out, protocol or a cut transfer
        kBodyTooLarge = 2,   // the body would pass the maximum body size
    };

    // Fallback of the maximum body size, bytes.
    static constexpr unsigned long long kDefaultMaxBodyBytes = 64ull << 20;

    // Hands a finished request's callback to the main thread. The default is
    // set by the application once its main-thread queue exists; without one,
    // main-thread delivery falls back to calling on the request's thread.
    typedef std::function<void(std::function<void()>)> MainThreadPoster;
    static void SetMainThreadPoster(MainThreadPoster poster);

    NPHTTPClient();
    ~NPHTTPClient() override;

    // Starts a GET of `url` and returns true; returns false and changes
    // nothing while a request runs (or when no thread can be started). The body and header text of earlier
    // requests are kept: call ResetData to reuse a client from empty.
    bool HttpGet(const char* url, NPHTTPCallback callback, void* user, const char* extra);

    // Empties URL, body, header text, headers and extra text; response
    // code 200; no callback; idle; sizes 0.
    void ResetData();

    // `value` becomes the header's text when the first response had a field
    // of exactly that name; otherwise it is left unchanged.
    void GetHeader(const std::string& name, std::string& value);

    // Body bytes received so far while a GET runs; 0 otherwise.
    unsigned int ContentReceived();

    double GetContextSize() const { return m_contextSize; }
    unsigned int GetHeaderSize() const { return m_headerSize; }
    unsigned int GetRequestSize() const { return m_requestSize; }
    int GetResponseCode() const { return m_responseCode; }
    int GetRequestKind() const { return m_kind; }
    const std::string& GetURL() const { return m_url; }

    void SetMainThreadDelivery(bool onMainThread) { m_mainThreadDelivery = onMainThread; }

    // The largest body, in bytes, that requests started from now on accept;
    // 0 goes back to the deployment setting.
    void SetMaxBodySize(unsigned long long bytes) { m_maxBodySize = bytes; }
    // Set before the callback runs; kNoFailure while a request runs.
    Failure GetFailure() const { return m_failure; }

private:
    static void* RequestThread(void* client);
    void RunRequest();
    void JoinRequestThread();
    void Deliver(unsigned int status);
    void ParseHeaders();

    // Appends under the lock; reports the bytes taken (0 without a client).
    static size_t Append(void* client, std::string NPHTTPClient::*target, const char* data, size_t bytes);
    static size_t OnBody(char* data, size_t size, size_t count, void* client);
    static size_t OnHeader(char* data, size_t size, size_t count, void* client);
    static int OnProgress(void* client, long long, long long, long long, long long);

    std::string m_url;
    std::string m_body;
    std::string m_headerText;
    std::map<std::string, std::string> m_headers;
    std::atomic<int> m_responseCode{200};
    NPHTTPCallback m_callback = nullptr;
    void* m_user = nullptr;
    std::string m_extra; // kept with the request; read by nothing
    std::atomic<int> m_kind{kIdle};
    std::mutex m_lock; // body, header text and headers
    pthread_t m_thread{};
    bool m_threadRunning = false; // started and not yet joined
    std::atomic<double> m_contextSize{0};
    std::atomic<unsigned int> m_requestSize{0};
    std::atomic<unsigned int> m_headerSize{0};

    bool m_mainThreadDelivery = false;
    unsigned long long m_maxBodySize = 0; // 0: the deployment setting
    // The running request's limit and where its bytes start in m_body
    // (earlier requests' bodies are kept); both under m_lock.
    unsigned long long m_bodyLimit = kDefaultMaxBodyBytes;
    size_t m_bodyStart = 0;
    bool m_bodyTooLarge = false;
    std::atomic<Failure> m_failure{kNoFailure};
    std::atomic<bool> m_abort{false};
    std::atomic<unsigned int> m_generation{0}; // counts started requests
    // Set to false when the client goes away; a callback posted to the main
    // thread checks it before touching the client.
    std::shared_ptr<std::atomic<bool>> m_alive;
};
