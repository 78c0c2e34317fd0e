#pragma once

#include "AnaServerEnvelope.h"
#include "TestHttpServer.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// A fake analytics service on the test HTTP server: it reads every request
// down to its payload and answers through a responder (by default result 0,
// the request's command and no payload). Requests that cannot be read are
// counted and answered with 400.
class FakeAnalyticsServer
{
public:
    static constexpr const char* kPath = "/analytics/upload";
    using Responder = std::function<TestHttpReply(const AnaServerEnvelope::Request& request)>;

    FakeAnalyticsServer();

    std::string Url() const { return m_http.Url(kPath); }
    TestHttpServer& Http() { return m_http; }
    void SetResponder(Responder responder);
    // Requests read so far, in arrival order.
    std::vector<AnaServerEnvelope::Request> Requests() const;
    int Hits() const { return m_http.Hits(kPath); }
    int Unreadable() const;

    // 200 with the reply envelope.
    static TestHttpReply Answer(int8_t result, int32_t cmd, const std::vector<char>& payload = {},
                                int64_t serverTime = 0);
    // A command-10 reply with the security package under key 7 and the
    // upload package under key 8 (each only when given).
    static TestHttpReply Strategy(const strategy::SecurityStrategyPackage* security,
                                  const strategy::UploadStrategyPackage* upload, int64_t serverTime = 0);
    // The strategy reply that turns event records on and names this server
    // for uploads (packages of 50, upload strategy 2).
    TestHttpReply EventRecordStrategy() const;

private:
    mutable std::mutex m_lock;
    Responder m_responder;
    std::vector<AnaServerEnvelope::Request> m_requests;
    int m_unreadable = 0;
    // Last, so that its connection threads stop before the state above goes.
    TestHttpServer m_http;
};
