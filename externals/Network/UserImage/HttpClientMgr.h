#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "Singleton.h"

class NPHTTPClient;

// The avatar downloads' pool of reusable HTTP clients. Main thread only;
// the clients run their requests on threads of their own.
class HttpClientMgr : public Vezaz::Singleton<HttpClientMgr>
{
public:
    static constexpr int kClients = 3;
    // Largest avatar body taken; a deployment setting may lower or raise it.
    static constexpr unsigned long long kDefaultMaxBodyBytes = 4ull << 20;
    static constexpr const char* SETTING_MAX_BODY_BYTES = "userImage.maxBodyBytes";

    // Starts the HTTP library.
    HttpClientMgr();
    // Stops every running request (its callback has returned or never
    // runs) and deletes the clients.
    virtual ~HttpClientMgr();

    // Once: makes the clients. 1 when made, 0 when done before.
    int Init();
    // The first idle client, or null when all are in use.
    NPHTTPClient* GetHttpClient();
    // Clears the client's data and queues it as idle again; null is ignored.
    void RetrieveHttpClient(NPHTTPClient* client);
    int IdleCount() const { return int(m_idle.size()); }

private:
    std::vector<std::unique_ptr<NPHTTPClient>> m_clients;
    std::deque<NPHTTPClient*> m_idle;
    bool m_initialised = false;
};
