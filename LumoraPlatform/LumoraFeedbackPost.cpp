/*
 * Sends form-encoded questions with libcurl, one thread for each accepted post. Post checks
 * endpoint and body, records the ticket as Sending and starts Send, which blocks in its own thread
 * and ends by storing Sent or Failed; Poll reads that outcome and forgets it once told. Tickets,
 * outcomes and thread handles live in one Posts object guarded by its mutex.
 */
#include "LumoraFeedbackPost.h"

#include "Debug.h"
#include "DeploySettings.h"
#include "Log.h"

#include <curl/curl.h>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// Spaces become '+', and bytes outside the unreserved set become '%' and two hex digits: "a b&"
// gives "a+b%26". The loop variable is unsigned so that bytes from 0x80 up index kDigits
// correctly.
std::string FormEncode(const std::string& value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 0xF];
        }
    }
    return out;
}

// Claims the whole reply as handled. Returning a smaller number would make libcurl abort the
// transfer, and without a callback it would print the reply to stdout.
size_t Discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

struct Posts
{
    std::mutex lock;
    std::vector<std::thread> threads;
    std::map<unsigned, LumoraFeedbackPost::Outcome> outcomes; // of the posts not yet told
    unsigned lastTicket = 0;

    // Destroying a std::thread that is still joinable terminates the process, so the threads are
    // joined first.
    ~Posts() { Join(); }

    void Join()
    {
        // The handles are swapped out so that the joins run without the lock. Each thread takes
        // that lock in Finish, and joining while holding it would deadlock.
        std::vector<std::thread> running;
        {
            std::lock_guard<std::mutex> guard(lock);
            running.swap(threads);
        }
        for (std::thread& t : running)
            t.join();
    }

    void Finish(unsigned ticket, LumoraFeedbackPost::Outcome outcome)
    {
        std::lock_guard<std::mutex> guard(lock);
        outcomes[ticket] = outcome;
    }
};

Posts& Running()
{
    static Posts posts;
    return posts;
}

void Send(unsigned ticket, const std::string& url, const std::string& body)
{
    CURL* curl = curl_easy_init();
    if (!curl) {
        Log::Warning("feedback: not sent: no HTTP handle");
        Running().Finish(ticket, LumoraFeedbackPost::Outcome::Failed);
        return;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl does not copy this buffer; body must stay alive until the transfer is over.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, LumoraFeedbackPost::kTimeoutSeconds);
    // Keeps libcurl from using signals for timeouts, which is unsuitable in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    const CURLcode result = curl_easy_perform(curl);
    // Stays 0 when no response arrived.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    const bool sent = result == CURLE_OK && status == 200;
    if (result != CURLE_OK)
        Log::Warning("feedback: not sent to %s: %s", url.c_str(), curl_easy_strerror(result));
    else if (!sent)
        Log::Warning("feedback: not taken by %s: HTTP status %ld", url.c_str(), status);
    else
        Debug::Trace("feedback: success");
    Running().Finish(ticket, sent ? LumoraFeedbackPost::Outcome::Sent : LumoraFeedbackPost::Outcome::Failed);
}

std::string Endpoint()
{
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetString("platform.feedbackUrl");
}
} // namespace

std::string LumoraFeedbackPost::BuildBody(int platform, const std::string& gameWord, const std::string& openId,
                                          const std::string& question)
{
    std::string body = "platID=" + std::to_string(platform) + "&gameID=" + FormEncode(gameWord) +
                       "&openID=" + FormEncode(openId) + "&question=" + FormEncode(question);
    // The limit applies to the encoded size: a three-byte UTF-8 character counts as nine bytes.
    if (body.size() > kMaxBodyBytes)
        return std::string();
    return body;
}

bool LumoraFeedbackPost::HasEndpoint()
{
    return !Endpoint().empty();
}

unsigned LumoraFeedbackPost::Post(const std::string& body)
{
    const std::string url = Endpoint();
    if (url.empty()) {
        Log::Warning("feedback: not sent: the deployment names no feedback service (platform.feedbackUrl)");
        return 0;
    }
    if (body.empty()) {
        Log::Warning("feedback: not sent: the question does not fit the post");
        return 0;
    }
    // Global setup runs once, before the first thread creates a handle.
    static std::once_flag curlInit;
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Posts& posts = Running();
    std::lock_guard<std::mutex> guard(posts.lock);
    // Skips 0 when the counter wraps, since 0 means that nothing was started.
    if (++posts.lastTicket == 0)
        ++posts.lastTicket;
    const unsigned ticket = posts.lastTicket;
    posts.outcomes[ticket] = Outcome::Sending;
    // The thread gets its own copies of url and body. If it finishes at once, Finish waits for the
    // lock held here, so Sending cannot overwrite its outcome.
    posts.threads.emplace_back(Send, ticket, url, body);
    return ticket;
}

LumoraFeedbackPost::Outcome LumoraFeedbackPost::Poll(unsigned ticket)
{
    Posts& posts = Running();
    std::lock_guard<std::mutex> guard(posts.lock);
    const auto found = posts.outcomes.find(ticket);
    if (found == posts.outcomes.end())
        return Outcome::Unknown;
    const Outcome outcome = found->second;
    // A post still under way keeps its entry, so it can be polled again.
    if (outcome != Outcome::Sending)
        posts.outcomes.erase(found);
    return outcome;
}

void LumoraFeedbackPost::WaitIdle()
{
    Running().Join();
}
