#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A TCP listening socket of a test on 127.0.0.1, at a port the system
// picks, with an optional accept loop on a thread of its own. Stop (or the
// destructor) ends the loop at once, joins it and closes the socket; a
// connection accepted by then belongs to the handler.
//
//   LoopbackListener listener;
//   ASSERT_TRUE(listener.Open());
//   listener.StartAccepting([](int fd) { ... close(fd); });
//   ... connect to 127.0.0.1:listener.Port() ...
class LoopbackListener
{
public:
    // Gets each accepted connection and owns it from then on. Runs on the
    // accept thread, one at a time.
    typedef std::function<void(int fd)> AcceptHandler;

    LoopbackListener() = default;
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Binds and listens with the given backlog; a negative backlog only
    // binds, so that connections are refused. False on failure.
    bool Open(int backlog = 16);
    // Starts the accept loop; accepted sockets are non-blocking when asked.
    // False when the listener is not open or already accepting.
    bool StartAccepting(AcceptHandler handler, bool nonBlocking = false);
    void Stop();

    // Connects to the listener without ever accepting until a connect no
    // longer completes: the accept queue is full and further connects hang
    // until their time-out. Only for a listener that does not accept.
    bool FillBacklog();

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    uint16_t Port() const { return m_port; }

private:
    void AcceptLoop(bool nonBlocking);

    int m_fd = -1;
    int m_wakeFds[2] = {-1, -1}; // Stop writes to [1]; the loop polls [0]
    uint16_t m_port = 0;
    AcceptHandler m_handler;
    std::thread m_thread;
    std::vector<int> m_fillers; // connections made by FillBacklog
};
