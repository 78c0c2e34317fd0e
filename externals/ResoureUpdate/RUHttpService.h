#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class NPHTTPClient;

// The update's pool of HTTP clients: three made with it, more on demand.
// The main thread takes clients and reads the download progress; a
// download's own thread gives its client back. Every operation locks.
class RUHttpService
{
public:
    static constexpr int kInitialClients = 3;

    RUHttpService();
    ~RUHttpService();
    // Stops every running download (their callbacks have returned when it
    // ends) and deletes the clients; the pool gives out no client after.
    void Shutdown();
    RUHttpService(const RUHttpService&) = delete;
    RUHttpService& operator=(const RUHttpService&) = delete;

    // The update service's pool (null while there is none).
    static RUHttpService* GetInstance();

    // The first idle client, or a new one; null once the pool is closing.
    NPHTTPClient* GetHttpClient();
    // Clears the client's received data and queues it as idle again; null
    // and clients of no pool of this one are ignored.
    void RetrieveHttpClient(NPHTTPClient* client);
    // Body bytes received so far by the clients in use.
    int GetCurDownloadSize();

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<NPHTTPClient>> m_clients; // every client
    std::deque<NPHTTPClient*> m_idle;
    std::vector<NPHTTPClient*> m_inUse;
    bool m_closing = false;
};
