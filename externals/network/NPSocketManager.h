#pragma once

#include <functional>
#include <memory>
#include <vector>

class NPBaseSocket;
class NPSocketCallBack;
class NPSocketService;

// Creates, pumps and deletes the sockets and pumps the socket services, once
// per frame on the main thread. A socket is never deleted inside one of its
// callbacks: DestroySocket only queues it, and Update deletes it in step 4,
// after every socket and service of that update has run.
class NPSocketManager
{
public:
    NPSocketManager() = delete;

    // The new socket becomes live at the start of the next Update. The
    // manager owns it; the caller's pointer is good until the socket is
    // destroyed.
    static NPBaseSocket* CreateSocket(NPSocketCallBack* callback);
    // Queues the socket for deletion in step 4 of the next Update; a socket
    // already queued is not queued twice.
    static void DestroySocket(NPBaseSocket* socket);
    // Takes a live socket off the list; it is deleted in step 4 (queued as
    // by DestroySocket).
    static void RemoveSocket(NPBaseSocket* socket);
    static void AddSocketSerivce(NPSocketService* service);
    static void RemoveSocketService(NPSocketService* service);

    // 1. new sockets become live; 2. every live socket's Update (its
    // callbacks run here); 3. every service's Update(frameTime) in
    // registration order; 4. queued sockets are deleted; 5. the account-login
    // service's update; 6. the avatar-image update.
    static void Update(float frameTime);

    // Steps 5 and 6, filled by the subsystems that own them; an empty hook
    // is skipped. The avatar images are updated by the game's per-frame
    // listener, also while offline, so the game leaves step 6 empty.
    static void SetLoginServiceUpdate(std::function<void(float)> update);
    static void SetAvatarUpdate(std::function<void()> update);

    // Deletes every socket and forgets every service and hook (shutdown and
    // tests, once the services are gone).
    static void ShutDown();

private:
    static std::vector<std::unique_ptr<NPBaseSocket>> m_toAddSocketsVec;
    static std::vector<std::unique_ptr<NPBaseSocket>> m_socketsVec;
    static std::vector<NPBaseSocket*> m_toDeleteSocketsVec; // queued, still owned by one of the lists above
    static std::vector<NPSocketService*> m_socketServiceVec;
};
