/*
 * Plays the analytics service for tests by registering one handler on the HTTP server. The handler
 * parses each request, records it, and replies through the test's responder or with a default
 * answer. One mutex guards the responder, the recorded requests and the unreadable count, because
 * the handler runs on connection threads while the test reads them.
 */
#include "FakeAnalyticsServer.h"

#include "AnaPackageKeys.h"

FakeAnalyticsServer::FakeAnalyticsServer()
{
    m_http.Route(kPath, [this](const std::string& body) {
        AnaServerEnvelope::Request request;
        std::vector<char> bytes(body.begin(), body.end());
        // Parsing touches just local data, so it runs without the lock. A request that fails here
        // is counted but not recorded.
        if (!AnaServerEnvelope::ReadRequest(bytes, "", request)) {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_unreadable;
            return TestHttpReply::Status(400, "Bad Request", "");
        }
        Responder responder;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_requests.push_back(request);
            // Copied under the lock and called after its release, so a responder may itself call
            // Requests or SetResponder without deadlocking on the mutex.
            responder = m_responder;
        }
        if (responder)
            return responder(request);
        return Answer(0, request.body.cmd);
    });
}

void FakeAnalyticsServer::SetResponder(Responder responder)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_responder = std::move(responder);
}

std::vector<AnaServerEnvelope::Request> FakeAnalyticsServer::Requests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Returns a copy, which later requests do not alter.
    return m_requests;
}

int FakeAnalyticsServer::Unreadable() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_unreadable;
}

TestHttpReply FakeAnalyticsServer::Answer(int8_t result, int32_t cmd, const std::vector<char>& payload,
                                          int64_t serverTime)
{
    // Asks for a packed reply; an empty payload still goes out plain.
    std::vector<char> bytes = AnaServerEnvelope::WriteResponse(result, cmd, payload, true, "", "127.0.0.1", serverTime);
    return TestHttpReply::Ok(std::string(bytes.begin(), bytes.end()), "application/octet-stream");
}

// With both pointers null the reply still carries the mix command, with an empty map.
TestHttpReply FakeAnalyticsServer::Strategy(const strategy::SecurityStrategyPackage* security,
                                            const strategy::UploadStrategyPackage* upload, int64_t serverTime)
{
    std::map<int32_t, std::vector<char>> entries;
    if (security)
        entries[kAnaKeySecurityStrategy] = AnaServerEnvelope::SecurityPayload(*security);
    if (upload)
        entries[kAnaKeyUploadStrategy] = AnaServerEnvelope::UploadPayload(*upload);
    return Answer(0, kAnaCmdMix, AnaServerEnvelope::MixPayload(entries), serverTime);
}

TestHttpReply FakeAnalyticsServer::EventRecordStrategy() const
{
    strategy::UploadStrategyPackage upload;
    upload.maxPackageSize = 50;
    upload.uploadStrategy = 2;
    // Names the server's own address, so uploads that follow this strategy arrive back at this
    // fake.
    upload.uploadServer = Url();
    upload.moduleStrategy = {{kAnaModuleEventRecord, true}};
    return Strategy(nullptr, &upload);
}
