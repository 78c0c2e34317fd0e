/*
 * Lends out a fixed set of HTTP clients: a vector owns them and a queue of raw pointers holds the
 * idle ones. Nothing can be borrowed before Init, and a borrower must return each client once, as
 * returns are not checked for duplicates.
 */
#include "HttpClientMgr.h"

#include "DeploySettings.h"
#include "NPHTTPClient.h"
#include "NPNetwork.h"

HttpClientMgr::HttpClientMgr()
{
    NPNetwork::Init();
}

HttpClientMgr::~HttpClientMgr()
{
    // The clients must be gone before the library they run on shuts down.
    m_idle.clear();
    m_clients.clear();
    NPNetwork::ShutDown();
}

int HttpClientMgr::Init()
{
    if (m_initialised)
        return 0;
    m_initialised = true;
    const long long setting = DeploySettings::GetInt(SETTING_MAX_BODY_BYTES, 0);
    for (int i = 0; i < kClients; ++i) {
        m_clients.push_back(std::make_unique<NPHTTPClient>());
        m_clients.back()->SetMaxBodySize(setting > 0 ? static_cast<unsigned long long>(setting) : kDefaultMaxBodyBytes);
        m_idle.push_back(m_clients.back().get());
    }
    return 1;
}

NPHTTPClient* HttpClientMgr::GetHttpClient()
{
    if (m_idle.empty())
        return nullptr;
    NPHTTPClient* client = m_idle.front();
    m_idle.pop_front();
    return client;
}

void HttpClientMgr::RetrieveHttpClient(NPHTTPClient* client)
{
    if (client == nullptr)
        return;
    client->ResetData();
    m_idle.push_back(client);
}
