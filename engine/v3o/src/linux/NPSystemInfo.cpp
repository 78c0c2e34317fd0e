/*
 * Answers queries about the device, its network and its screen, mostly by asking the system at
 * each call and copying the text through CopyText. The screen size is instead what SetScreenSize
 * last stored, 0 until then, kept in atomics so that setter and readers may be on different
 * threads. The device id is read from a file, or made and stored there when no valid one exists,
 * under a lock that covers the whole step.
 */
#include "NPSystemInfo.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "LinuxPaths.h"
#include "NetworkState.h"

namespace {

std::atomic<int> g_screenWidth{0};
std::atomic<int> g_screenHeight{0};
std::mutex g_idLock;

bool IsDeviceIdText(const std::string& text)
{
    if (text.size() != 12)
        return false;
    for (char c : text) {
        // isxdigit also accepts a to f, so the islower test is needed to admit only the form
        // DeviceId prints: "0A1B2C3D4E5F" passes, "0a1b2c3d4e5f" does not.
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// The device id identifies the player's device to the servers: only the
// user may read it or list its folder.
constexpr unsigned int kPrivateFileMode = 0600;
constexpr unsigned int kPrivateFolderMode = 0700;

void KeepPrivate(const std::string& path, unsigned int mode)
{
    struct stat info;
    // Only the permission bits are compared, and chmod is skipped when they already match; a path
    // that does not exist is left alone.
    if (stat(path.c_str(), &info) == 0 && (info.st_mode & 0777) != mode)
        chmod(path.c_str(), mode);
}

} // namespace

void NPSystemInfo::CopyText(char* buffer, size_t length, const std::string& text)
{
    if (!buffer || length == 0)
        return;
    // A bounded copy that zero-fills the rest of the buffer: login messages
    // send these buffers whole, so no stale byte may follow the text.
    size_t n = std::min(text.size(), length - 1);
    // With a length of 8 and a 12-byte text, 7 bytes are copied and the memset writes the one
    // closing zero.
    std::memcpy(buffer, text.data(), n);
    std::memset(buffer + n, 0, length - n);
}

void NPSystemInfo::GetTermSoftVer(char* buffer, size_t length)
{
    struct utsname name;
    if (uname(&name) == 0)
        CopyText(buffer, length, name.release);
}

void NPSystemInfo::GetTermHardVer(char* buffer, size_t length)
{
    struct utsname name;
    if (uname(&name) == 0)
        CopyText(buffer, length, name.machine);
}

void NPSystemInfo::GetTelecomOper(char* buffer, size_t length)
{
    std::string carrier = NetworkState::CarrierName();
    if (!carrier.empty())
        CopyText(buffer, length, carrier);
}

void NPSystemInfo::GetNetworkType(char* buffer, size_t length)
{
    switch (NetworkState::CurrentType()) {
    case NetworkState::kNone:
        if (buffer)
            std::memset(buffer, 0, length);
        break;
    case NetworkState::kWifi: CopyText(buffer, length, "WIFI"); break;
    case NetworkState::kMobile: CopyText(buffer, length, NetworkState::MobileGeneration() <= 2 ? "2G" : "3G"); break;
    default: break;
    }
}

void NPSystemInfo::GetCpuHardware(char* buffer, size_t length)
{
    long cpus = sysconf(_SC_NPROCESSORS_CONF);
    CopyText(buffer, length, "null,0," + std::to_string(cpus < 0 ? 0 : cpus));
}

int NPSystemInfo::GetMemory()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // The product is formed in 64 bits before the shift to megabytes: 2097152 pages of 4096 bytes
    // give 8192.
    return static_cast<int>((static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize)) >> 20);
}

void NPSystemInfo::GetGLRender(char* buffer, size_t length)
{
    CopyText(buffer, length, "");
}

void NPSystemInfo::GetGLVersion(char* buffer, size_t length)
{
    CopyText(buffer, length, "");
}

int NPSystemInfo::GetScreenWidth()
{
    return g_screenWidth.load();
}

int NPSystemInfo::GetScreenHeight()
{
    return g_screenHeight.load();
}

void NPSystemInfo::SetScreenSize(int width, int height)
{
    g_screenWidth = width;
    g_screenHeight = height;
}

std::string NPSystemInfo::DeviceId()
{
    // Held from the read to the write, so two threads asking at first use cannot each make an id
    // and return different ones.
    std::lock_guard<std::mutex> guard(g_idLock);
    std::string path = LinuxPaths::Join(LinuxPaths::UserDir(), "Library/DeviceId");
    const std::string folder = path.substr(0, path.rfind('/'));
    std::string stored;
    if (AtomicFile::Read(path, stored, 64)) {
        // The check below wants exactly 12 characters, so line ends at the close of the file must
        // go first.
        while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r'))
            stored.pop_back();
        if (IsDeviceIdText(stored)) {
            // An id stored by an older build may be readable by others.
            KeepPrivate(folder, kPrivateFolderMode);
            KeepPrivate(path, kPrivateFileMode);
            return stored;
        }
    }
    unsigned char bytes[6];
    if (getrandom(bytes, sizeof(bytes), 0) != static_cast<ssize_t>(sizeof(bytes)))
        return "";
    char text[13];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                  bytes[5]);
    LinuxPaths::MakeDirs(folder, kPrivateFolderMode);
    KeepPrivate(folder, kPrivateFolderMode);
    // An id that could not be stored is not handed out, because the next call would make a
    // different one.
    if (!AtomicFile::Write(path, std::string(text), kPrivateFileMode))
        return "";
    return text;
}

void NPSystemInfo::GetUUID(char* buffer, size_t length)
{
    std::string id = DeviceId();
    if (!id.empty())
        CopyText(buffer, length, id);
}
