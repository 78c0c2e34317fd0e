#include "NPSocketManager.h"

#include "NPIOSSocket.h"
#include "NPSocketService.h"

#include <algorithm>
#include <utility>

std::vector<NPBaseSocket*> NPSocketManager::m_toAddSocketsVec;
std::vector<NPBaseSocket*> NPSocketManager::m_socketsVec;
std::vector<NPBaseSocket*> NPSocketManager::m_toDeleteSocketsVec;
std::vector<NPSocketService*> NPSocketManager::m_socketServiceVec;

namespace {

std::function<void(float)> g_loginServiceUpdate;
std::function<void()> g_avatarUpdate;

template <class T>
void EraseFirst(std::vector<T*>& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

} // namespace

NPBaseSocket* NPSocketManager::CreateSocket(NPSocketCallBack* callback)
{
    NPBaseSocket* socket = new NPIOSSocket(callback);
    m_toAddSocketsVec.push_back(socket);
    return socket;
}

void NPSocketManager::DestroySocket(NPBaseSocket* socket)
{
    if (socket == nullptr)
        return;
    // Deleting twice would free the socket twice.
    if (std::find(m_toDeleteSocketsVec.begin(), m_toDeleteSocketsVec.end(), socket) != m_toDeleteSocketsVec.end())
        return;
    m_toDeleteSocketsVec.push_back(socket);
}

void NPSocketManager::RemoveSocket(NPBaseSocket* socket)
{
    EraseFirst(m_socketsVec, socket);
}

void NPSocketManager::AddSocketSerivce(NPSocketService* service)
{
    m_socketServiceVec.push_back(service);
}

void NPSocketManager::RemoveSocketService(NPSocketService* service)
{
    EraseFirst(m_socketServiceVec, service);
}

void NPSocketManager::Update(float frameTime)
{
    m_socketsVec.insert(m_socketsVec.end(), m_toAddSocketsVec.begin(), m_toAddSocketsVec.end());
    m_toAddSocketsVec.clear();

    // By index: a callback may create sockets (they wait in the add list) but
    // the live list only changes in step 4.
    for (size_t i = 0; i < m_socketsVec.size(); ++i)
        m_socketsVec[i]->Update();

    // A service's update may create or destroy services; work on a copy and
    // skip those that went away meanwhile.
    std::vector<NPSocketService*> services = m_socketServiceVec;
    for (NPSocketService* service : services) {
        if (std::find(m_socketServiceVec.begin(), m_socketServiceVec.end(), service) != m_socketServiceVec.end())
            service->Update(frameTime);
    }

    std::vector<NPBaseSocket*> doomed;
    doomed.swap(m_toDeleteSocketsVec);
    for (NPBaseSocket* socket : doomed) {
        RemoveSocket(socket);
        // A socket destroyed before it ever became live.
        EraseFirst(m_toAddSocketsVec, socket);
        delete socket;
    }

    if (g_loginServiceUpdate)
        g_loginServiceUpdate(frameTime);
    if (g_avatarUpdate)
        g_avatarUpdate();
}

void NPSocketManager::SetLoginServiceUpdate(std::function<void(float)> update)
{
    g_loginServiceUpdate = std::move(update);
}

void NPSocketManager::SetAvatarUpdate(std::function<void()> update)
{
    g_avatarUpdate = std::move(update);
}

void NPSocketManager::ShutDown()
{
    std::vector<NPBaseSocket*> all = m_toAddSocketsVec;
    all.insert(all.end(), m_socketsVec.begin(), m_socketsVec.end());
    all.insert(all.end(), m_toDeleteSocketsVec.begin(), m_toDeleteSocketsVec.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    m_toAddSocketsVec.clear();
    m_socketsVec.clear();
    m_toDeleteSocketsVec.clear();
    m_socketServiceVec.clear();
    g_loginServiceUpdate = nullptr;
    g_avatarUpdate = nullptr;
    for (NPBaseSocket* socket : all)
        delete socket;
}
