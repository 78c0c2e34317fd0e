#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

struct passwd;
struct sockaddr_in;

// Who a system account of this machine is, for the names players see: two
// players of one machine are told apart by the accounts they use.
namespace SystemAccount {

// The name an account goes by: its full name (the first field of its GECOS
// entry, trimmed) where it has one, else its login name; empty without an
// entry.
std::string NameOf(const passwd* entry);
// The same for the account of a user id, as the system lists it.
std::string NameOfUser(uid_t uid);

// The owner of this machine's TCP socket bound at `local` and connected to
// `remote` (IPv4), while a process holds it open: connected, not closed by
// the process that made it (an orphan, or one in TIME-WAIT, belongs to
// nobody and reads as user 0). The kernel is asked for that one socket by
// its four ends (a socket-diagnostics query, as `ss` makes), so the cost
// does not grow with the sockets the machine holds. False when no such
// socket is held open or the kernel does not answer.
bool TcpSocketOwner(const sockaddr_in& local, const sockaddr_in& remote, uid_t* uid);

// The same questions over one socket of the kernel's kept open, for a
// thread that asks many: one object per thread.
class SocketOwners
{
public:
    enum class Answer
    {
        Held,    // a process holds the socket open: *uid is its owner
        Gone,    // the kernel knows no such socket held open
        Unknown, // the kernel did not answer
    };

    SocketOwners();
    ~SocketOwners();
    SocketOwners(const SocketOwners&) = delete;
    SocketOwners& operator=(const SocketOwners&) = delete;
    Answer Ask(const sockaddr_in& local, const sockaddr_in& remote, uid_t* uid);
    bool Owner(const sockaddr_in& local, const sockaddr_in& remote, uid_t* uid)
    {
        return Ask(local, remote, uid) == Answer::Held;
    }

private:
    int m_fd = -1;
    uint32_t m_sequence = 0;
};

} // namespace SystemAccount
