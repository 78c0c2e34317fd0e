/*
 * Lends out HTTP clients and takes them back. m_clients owns the clients, while m_idle and m_inUse
 * hold plain pointers into it, and a lent client moves from one to the other under m_lock.
 * Shutdown empties all three and ends the lending for good.
 */
#include "RUHttpService.h"

#include <algorithm>

#include "NPHTTPClient.h"
#include "ResourceUpdateService.h"

RUHttpService::RUHttpService()
{
    for (int i = 0; i < kInitialClients; ++i) {
        m_clients.push_back(std::make_unique<NPHTTPClient>());
        m_idle.push_back(m_clients.back().get());
    }
}

RUHttpService::~RUHttpService()
{
    Shutdown();
}

void RUHttpService::Shutdown()
{
    std::vector<std::unique_ptr<NPHTTPClient>> clients;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set in the same locked step that empties the lists, so a client given back late is left
        // alone and no new one is handed out.
        m_closing = true;
        clients.swap(m_clients);
        m_idle.clear();
        m_inUse.clear();
    }
    // Outside the lock: a running download's callback may still give its
    // client back while it is being stopped.
    clients.clear();
}

RUHttpService* RUHttpService::GetInstance()
{
    ResourceUpdateService* service = ResourceUpdateService::PeekInstance();
    return service != nullptr ? service->GetHttpService() : nullptr;
}

NPHTTPClient* RUHttpService::GetHttpClient()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closing)
        return nullptr;
    NPHTTPClient* client = nullptr;
    if (!m_idle.empty()) {
        client = m_idle.front();
        m_idle.pop_front();
    } else {
        // The vector may move its elements as it grows, but the clients are on the heap and the
        // plain pointers stay valid.
        m_clients.push_back(std::make_unique<NPHTTPClient>());
        client = m_clients.back().get();
    }
    m_inUse.push_back(client);
    return client;
}

void RUHttpService::RetrieveHttpClient(NPHTTPClient* client)
{
    if (client == nullptr)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // A client given back twice is no longer in this list the second time, so it cannot become
    // idle twice.
    auto used = std::find(m_inUse.begin(), m_inUse.end(), client);
    if (m_closing || used == m_inUse.end())
        return;
    m_inUse.erase(used);
    client->ResetData();
    m_idle.push_back(client);
}

int RUHttpService::GetCurDownloadSize()
{
    std::lock_guard<std::mutex> guard(m_lock);
    unsigned long long total = 0;
    for (NPHTTPClient* client : m_inUse)
        total += client->ContentReceived();
    return int(std::min<unsigned long long>(total, 0x7FFFFFFF));
}
