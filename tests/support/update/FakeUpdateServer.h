#pragma once

#include "CusReplyWriter.h"
#include "LoopbackListener.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One package as the update server offers it.
struct UpdateScriptPackage
{
    std::string version; // a.b.c.d
    std::string fileName;
    uint32_t size = 0;
    std::string md5;
    uint16_t updateMode = 1; // 0: may not be skipped
    uint16_t kind = 3;       // 1 full, 2 second list, others resources
    std::string url;
};

// The record of a package whose archive is `zip`, served at `url`: its
// size, MD5 and the file name "<version>.zip".
UpdateScriptPackage MakeUpdatePackage(const std::string& version, const std::string& zip, const std::string& url);

// What the server does with one request.
struct UpdateScriptAnswer
{
    enum class Kind
    {
        Reply,   // the packages below (and wMoreFollow), damaged by `fault`
        Result,  // a reply that carries `result` and ends there
        Silence, // nothing; the connection stays open
        Close,   // the connection is closed at once
    };
    Kind kind = Kind::Reply;
    std::vector<UpdateScriptPackage> packages;
    uint16_t moreFollow = 0;
    uint16_t result = 0;
    CusReplyWriter::Fault fault = CusReplyWriter::Fault::None;
};

// The resource-update server for tests and scripted runs, on 127.0.0.1 at a
// port the system picks. It reads each request of a connection, records it
// and answers with the next scripted answer; with no answer scripted it
// answers from its catalogue: the packages above the version asked for, ten
// a reply with wMoreFollow set while more remain. Safe to use from any
// thread.
class FakeUpdateServer
{
public:
    struct Request
    {
        std::string version;  // the version text of the request
        uint64_t number = 0;  // the version field
        uint32_t sequenceId = 0;
        std::string bytes;    // as received
        int connection = 0;   // which accepted connection, from 1
    };

    FakeUpdateServer();
    ~FakeUpdateServer();
    FakeUpdateServer(const FakeUpdateServer&) = delete;
    FakeUpdateServer& operator=(const FakeUpdateServer&) = delete;

    bool Start();
    void Stop();
    uint16_t Port() const { return m_listener.Port(); }

    void Script(const UpdateScriptAnswer& answer);
    void SetCatalogue(const std::vector<UpdateScriptPackage>& packages);

    std::vector<Request> Requests() const;
    bool WaitForRequests(size_t count, int timeoutMs = 5000) const;
    int ConnectionCount() const;

    // The reply bytes of an answer to a request with this sequence id.
    static std::string BuildReply(const UpdateScriptAnswer& answer, uint32_t sequenceId);

private:
    void Serve(int fd, int connection);
    UpdateScriptAnswer NextAnswer(uint64_t asked);

    LoopbackListener m_listener;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::deque<UpdateScriptAnswer> m_script;
    std::vector<UpdateScriptPackage> m_catalogue;
    std::vector<Request> m_requests;
    std::vector<std::thread> m_workers;
    int m_connections = 0;
};
