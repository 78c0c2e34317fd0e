#pragma once

class NPBaseSocket;
class NPRecvBuffer;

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
    // data and length are the bytes just received. With a buffer from
    // GetRecvBuffer they already sit at its end, and the owner takes from its
    // front what it has used; without one they are gone after the call.
    virtual void OnSocketDidReadData(NPBaseSocket* socket, const unsigned char* data, int length) = 0;
    virtual void OnSocketError(NPBaseSocket* socket, NPSocketError error) = 0;
    // Where the socket reads to: an owner that cuts the stream into packets
    // gives its own buffer, so that a packet spread over several reads is
    // never copied; null (the default) lets the socket use one of its own.
    virtual NPRecvBuffer* GetRecvBuffer(NPBaseSocket* /*socket*/) { return nullptr; }
};
