#pragma once

#include "OrvikDataConfigHolder.h"
#include "SdkOperationQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class OrvikEvent;

struct OrvikDispatcherSettings
{
    std::string reportUrl; // deployment setting "statistics.reportUrl"
    std::string rc4Key;    // deployment setting "statistics.rc4Key", 32 hex characters; never logged
    bool debugEnable = false;
    long timeoutSeconds = 10;
};

// Sends reports: event texts joined into one JSON array, bodies of 256 bytes
// or more gzip-compressed behind their 4-byte big-endian uncompressed
// length, the whole body RC4-enciphered, posted with blocking libcurl on the
// serial "HttpDispatcher" queue. A 200 reply may carry online configuration,
// handed to the configuration holder after the completion ran.
class OrvikDispatcher
{
public:
    static constexpr size_t kGzipThreshold = 256;

    static OrvikDispatcher& getInstance();
    static void destroyInstance();

    ~OrvikDispatcher();
    OrvikDispatcher(const OrvikDispatcher&) = delete;
    OrvikDispatcher& operator=(const OrvikDispatcher&) = delete;

    void setSettings(const OrvikDispatcherSettings& settings);
    void setConfigHolder(std::shared_ptr<OrvikDataConfigHolder> holder);

    void sendEvent(const OrvikEvent& event, std::function<void(bool)> callback);
    // An empty list sends nothing and runs no completion.
    void send(std::vector<std::string> contents, std::function<void(bool)> callback);
    // One exchange on the caller's thread; the reply is empty for an empty 200.
    bool nsRequest(const std::vector<uint8_t>& body, std::vector<uint8_t>& reply);
    void close() {}
    void waitUntilIdle() { m_queue.WaitUntilAllOperationsAreFinished(); }

    // The body as it goes on the wire and its "Content-Encoding"; false when
    // compression failed.
    static bool MakeBody(const std::vector<uint8_t>& json, const std::string& key, std::vector<uint8_t>& body,
                         std::string& encoding);
    static std::string JoinArray(const std::vector<std::string>& contents);
    // Reads a deciphered reply and hands its configuration to the holder.
    static void ApplyReply(const std::vector<uint8_t>& reply, OrvikDataConfigHolder* holder, bool debugEnable);

private:
    OrvikDispatcher();

    mutable std::mutex m_lock;
    OrvikDispatcherSettings m_settings;
    std::shared_ptr<OrvikDataConfigHolder> m_holder;
    SdkOperationQueue m_queue{1};
};
