#pragma once

#include <cstdint>
#include <string>

// The report of one login request's network exchange, filled by the engine
// and read by the login-process log. The text fields keep the fixed widths
// of the record; each is always zero-ended, so a host text of 32 bytes or
// more is cut at 31 characters and an error text at 63.
struct stNetworkInfo
{
    static constexpr size_t kHostLength = 32;
    static constexpr size_t kErrorLength = 64;

    uint16_t wCmd = 0;
    uint16_t wSubCmd = 0;
    int16_t wRst = 0;
    uint32_t dwUsed = 0; // milliseconds since the request started
    uint16_t wTry = 0;
    char acHostName[kHostLength] = {};
    char acHostIp[kHostLength] = {};
    uint16_t wPort = 0;
    uint8_t cConn = 0;
    uint8_t cNetType = 0;
    char acErrorStr[kErrorLength] = {};
};

// Copies text into a fixed field of N bytes: at most N - 1 bytes, then a zero.
template <size_t N>
void FenwickCopyText(char (&field)[N], const std::string& text)
{
    size_t length = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, length);
    field[length] = '\0';
}
