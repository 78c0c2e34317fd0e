#pragma once

#include <cstddef>
#include <string>

// Device information for the login messages. The text queries fill `length`
// bytes of the caller's buffer: the text (cut at length - 1 bytes), then zero
// bytes to the end, so it is always terminated; a query that cannot get its
// value leaves the buffer untouched.
class NPSystemInfo
{
public:
    static void GetTermSoftVer(char* buffer, size_t length); // kernel release
    static void GetTermHardVer(char* buffer, size_t length); // machine name
    static void GetTelecomOper(char* buffer, size_t length); // carrier, if any
    // "WIFI", "2G" or "3G"; without a network the whole buffer is cleared.
    static void GetNetworkType(char* buffer, size_t length);
    static void GetCpuHardware(char* buffer, size_t length); // "null,0,<cpus>"
    static int GetMemory();                                  // megabytes
    static void GetGLRender(char* buffer, size_t length);    // always empty
    static void GetGLVersion(char* buffer, size_t length);   // always empty
    static int GetScreenWidth();
    static int GetScreenHeight();
    static int GetDensity() { return 0; }

    // The device id: a random 48-bit number made on first use and kept in the
    // user folder ("Library/DeviceId"), printed as 12 upper-case hexadecimal
    // digits. It stands where the phone used its network card's address,
    // which is not handed out to servers.
    static void GetUUID(char* buffer, size_t length);
    static std::string DeviceId();

    // The shell tells the screen size in pixels once its window exists.
    static void SetScreenSize(int width, int height);

    // Copies `text` into the buffer as the queries do: at most length - 1
    // bytes, then zero bytes up to `length` (so the text is always
    // terminated); nothing for a null buffer or a zero length.
    static void CopyText(char* buffer, size_t length, const std::string& text);
};
