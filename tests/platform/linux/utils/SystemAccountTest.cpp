#include "SystemAccount.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>

#include <string>

namespace {

sockaddr_in Endpoint(const char* address, uint16_t port)
{
    sockaddr_in out{};
    out.sin_family = AF_INET;
    inet_pton(AF_INET, address, &out.sin_addr);
    out.sin_port = htons(port);
    return out;
}

} // namespace

// An account is named by its full name (the first field of the GECOS entry)
// where it has one, else by its login name; two accounts of one machine get
// two names.
TEST(SystemAccount, FullNameOfTheAccountElseItsLoginName)
{
    struct Case
    {
        const char* login;
        const char* gecos;
        const char* name;
    } cases[] = {
        {"ann", "Ann Lee,Room 4,555-1234,,", "Ann Lee"},
        {"bob", "Bob", "Bob"},
        {"cy", "", "cy"},
        {"dee", ",,,", "dee"},
        {"eve", "  Eve Ray  ,x", "Eve Ray"},
        {"fay", "   ", "fay"},
        {"gus", nullptr, "gus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        passwd entry{};
        std::string login = c.login;
        std::string gecos = c.gecos != nullptr ? c.gecos : "";
        entry.pw_name = login.data();
        entry.pw_gecos = c.gecos != nullptr ? gecos.data() : nullptr;
        EXPECT_EQ(c.name, SystemAccount::NameOf(&entry));
    }
    EXPECT_EQ("", SystemAccount::NameOf(nullptr)) << "no entry, no name";
}

// The owner of a connection's socket is read from a listing of the TCP
// sockets: the line with both of its ends, and no other.
TEST(SystemAccount, TcpSocketOwnerIsTheUidOfTheLineWithBothEnds)
{
    // 127.0.0.1 prints as 0100007F; ports 0xA001 = 40961 and 0x1F90 = 8080.
    const std::string listing =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000   999        0 1 1 0\n"
        "   1: 0100007F:1F90 0100007F:A001 01 00000000:00000000 00:00000000 00000000   999        0 2 1 0\n"
        "   2: 0100007F:A001 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1001        0 3 1 0\n"
        "   3: 0100007F:A002 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1002        0 4 1 0\n"
        "   4: damaged line\n";
    struct Case
    {
        const char* what;
        uint16_t clientPort;
        bool found;
        uid_t uid;
    } cases[] = {
        {"the first client", 0xA001, true, 1001},
        {"the second client", 0xA002, true, 1002},
        {"a port nobody holds", 0xA003, false, 0},
    };
    const sockaddr_in server = Endpoint("127.0.0.1", 8080);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uid_t uid = 0;
        EXPECT_EQ(c.found, SystemAccount::TcpSocketOwner(listing, Endpoint("127.0.0.1", c.clientPort), server, &uid));
        if (c.found)
            EXPECT_EQ(c.uid, uid);
    }
    uid_t uid = 0;
    EXPECT_FALSE(SystemAccount::TcpSocketOwner(listing, Endpoint("127.0.0.2", 0xA001), server, &uid))
        << "another address";
    EXPECT_FALSE(SystemAccount::TcpSocketOwner("", server, server, &uid));
}
