#include "NPSocketManager.h"

#include "NPIOSSocket.h"
#include "NPSocketService.h"

#include <algorithm>
#include <utility>

std::vector<std::unique_ptr<NPBaseSocket>> NPSocketManager::m_toAddSocketsVec;
std::vector<std::unique_ptr<NPBaseSocket>> NPSocketManager::m_socketsVec;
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

// Takes the socket out of an owning list; null when it is not there.
std::unique_ptr<NPBaseSocket> Take(std::vector<std::unique_ptr<NPBaseSocket>>& list, NPBaseSocket* socket)
{
    auto it = std::find_if(list.begin(), list.end(),
                           [socket](const std::unique_ptr<NPBaseSocket>& owned) { return owned.get() == socket; });
    if (it == list.end())
        return nullptr;
    std::unique_ptr<NPBaseSocket> owned = std::move(*it);
    list.erase(it);
    return owned;
}

} // namespace

NPBaseSocket* NPSocketManager::CreateSocket(NPSocketCallBack* callback)
{
    m_toAddSocketsVec.push_back(std::make_unique<NPIOSSocket>(callback));
    return m_toAddSocketsVec.back().get();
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
    // The manager owns its sockets, so a socket taken off the live list has
    // to be deleted; that waits for step 4 like DestroySocket, because the
    // caller may be inside that socket's callback.
    if (socket != nullptr && std::find_if(m_socketsVec.begin(), m_socketsVec.end(), [socket](const auto& owned) {
                                 return owned.get() == socket;
                             }) != m_socketsVec.end())
        DestroySocket(socket);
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
    for (std::unique_ptr<NPBaseSocket>& socket : m_toAddSocketsVec)
        m_socketsVec.push_back(std::move(socket));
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
        Take(m_socketsVec, socket);
        // A socket destroyed before it ever became live.
        Take(m_toAddSocketsVec, socket);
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
    // Moved out first: a socket's destructor must find the lists settled.
    std::vector<std::unique_ptr<NPBaseSocket>> all = std::move(m_toAddSocketsVec);
    for (std::unique_ptr<NPBaseSocket>& socket : m_socketsVec)
        all.push_back(std::move(socket));
    m_toAddSocketsVec.clear();
    m_socketsVec.clear();
    m_toDeleteSocketsVec.clear();
    m_socketServiceVec.clear();
    g_loginServiceUpdate = nullptr;
    g_avatarUpdate = nullptr;
    all.clear();
}
