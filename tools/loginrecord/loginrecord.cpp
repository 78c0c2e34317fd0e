// loginrecord: writes the messaging-app login record into the user folder
// ($LUMORA_HOME, else the desktop's data folder), as the platform bridge
// keeps one after a login, so that the game signs in at its next start with
// no one at the login page. The access token is read from the first line of
// standard input, never from the command line, where other users can see it.
//
//   loginrecord OPEN_ID < token
//
// Exit status: 0 written, 1 not written, 2 usage.
#include <cstdio>
#include <iostream>
#include <string>

#include "LumoraAuthRecord.h"
#include "LumoraPlatformObserver.h"

namespace {

int Usage(const char* why)
{
    std::fprintf(stderr, "loginrecord: %s\nusage: loginrecord OPEN_ID < ACCESS_TOKEN\n", why);
    return 2;
}

bool Printable(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x21 || c > 0x7E)
            return false;
    return !text.empty() && text.size() <= LumoraAuthRecord::kMaxStringBytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return Usage("one open id expected");
    LoginRet record;
    record.platform = kPlatformMivo;
    record.open_id = argv[1];
    if (!Printable(record.open_id))
        return Usage("the open id must be printable text without spaces");
    std::string token;
    if (!std::getline(std::cin, token) || !Printable(token))
        return Usage("standard input must start with the access token, printable text without spaces");
    record.token = {{kTokenMivoAccess, token, 0}};
    if (LumoraAuthRecord::SaveLoginRecord(record) != 1) {
        std::fprintf(stderr, "loginrecord: cannot write %s\n", LumoraAuthRecord::Path().c_str());
        return 1;
    }
    return 0;
}
