#pragma once

class NPBaseSocket;

// How a socket's connection ended.
enum NPSocketError
{
    NP_SOCKET_ERROR_TIMEOUT = 0, // the connect attempt timed out
    NP_SOCKET_ERROR_OTHER = 1,   // refused, reset, read or write failure, orderly close
};

// What a socket tells its owner. Calls arrive on the main thread, only from
// inside NPSocketManager::Update, and never after the socket was closed.
class NPSocketCallBack
{
public:
    virtual ~NPSocketCallBack() = default;
    virtual void OnSocketDidConnectToHost(NPBaseSocket* socket, const char* host, int port) = 0;
    virtual void OnSocketDidReadData(NPBaseSocket* socket, unsigned char* data, int length) = 0;
    virtual void OnSocketError(NPBaseSocket* socket, NPSocketError error) = 0;
};
