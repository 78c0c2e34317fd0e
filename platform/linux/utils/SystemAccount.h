#pragma once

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

// The owner of the TCP socket bound at `local` and connected to `remote`
// (IPv4), from a listing in the form of /proc/net/tcp; false when the
// listing does not hold that socket.
bool TcpSocketOwner(const std::string& listing, const sockaddr_in& local, const sockaddr_in& remote, uid_t* uid);
// The same from this machine's listing.
bool TcpSocketOwner(const sockaddr_in& local, const sockaddr_in& remote, uid_t* uid);

} // namespace SystemAccount
