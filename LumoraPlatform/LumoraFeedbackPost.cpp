#include "LumoraFeedbackPost.h"

#include "DeploySettings.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {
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

size_t Discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

void Send(std::string url, std::string body)
{
    CURL* curl = curl_easy_init();
    if (!curl) {
        std::fprintf(stderr, "Connection failed! Error - no HTTP handle\n");
        return;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, LumoraFeedbackPost::kTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK)
        std::fprintf(stderr, "Connection failed! Error - %s\n", curl_easy_strerror(result));
    else if (status == 200)
        std::fprintf(stderr, "feedback: success\n");
    else
        std::fprintf(stderr, "feedback: error %ld\n", status);
}

struct Posts
{
    std::mutex lock;
    std::vector<std::thread> threads;

    ~Posts() { Join(); }

    void Join()
    {
        std::vector<std::thread> running;
        {
            std::lock_guard<std::mutex> guard(lock);
            running.swap(threads);
        }
        for (std::thread& t : running)
            t.join();
    }
};

Posts& Running()
{
    static Posts posts;
    return posts;
}
} // namespace

std::string LumoraFeedbackPost::BuildBody(int platform, const std::string& gameWord, const std::string& openId,
                                          const std::string& question)
{
    std::string body = "platID=" + std::to_string(platform) + "&gameID=" + FormEncode(gameWord) +
                       "&openID=" + FormEncode(openId) + "&question=" + FormEncode(question);
    if (body.size() > kMaxBodyBytes)
        return std::string();
    return body;
}

bool LumoraFeedbackPost::Post(const std::string& body)
{
    DeploySettings::EnsureLoaded();
    const std::string url = DeploySettings::GetString("platform.feedbackUrl");
    if (url.empty() || body.empty())
        return false;
    static std::once_flag curlInit;
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Posts& posts = Running();
    std::lock_guard<std::mutex> guard(posts.lock);
    posts.threads.emplace_back(Send, url, body);
    return true;
}

void LumoraFeedbackPost::WaitIdle()
{
    Running().Join();
}
