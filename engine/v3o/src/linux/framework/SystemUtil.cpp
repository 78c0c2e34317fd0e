/*
 * Serves requests that need the desktop: opening a web address, asking for the location and
 * preparing a system font file. An address goes to the opener set by SetWebOpener or else to a
 * child process, while location results come back as application events through the sendAppEvent
 * hook. CreateSystemFont either finds the cached file or starts a worker thread; callers then ask
 * IsSystemFontReady, and ShutDown waits for that worker.
 */
#include "SystemUtil.h"

#include <atomic>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

#include "AtomicFile.h"
#include "Debug.h"
#include "LinuxPaths.h"
#include "SystemFont.h"
#include "v3oFrameWorkHooks.h"
#include "v3oLocation.h"

extern char** environ;

namespace Lumora {

namespace {

// Application events (category 10) of the location request.
constexpr int kEventLocationFound = 49;
constexpr int kEventLocationFailed = 50;

// Font files larger than this are not system fonts.
constexpr size_t kMaxFontBytes = 64u << 20;

std::function<bool(const std::string&)> g_webOpener;

std::atomic<bool> g_systemFontReady{false};
std::mutex g_fontThreadLock;
std::thread g_fontThread;

// The events carry pointers; the pointed-to values live for the process.
int g_locationFound = 1;
int g_locationFailure = 0;

void SendAppEvent(int type, void* data)
{
    const v3oFrameWorkHooks& hooks = v3oFrameWorkGetHooks();
    if (hooks.sendAppEvent)
        hooks.sendAppEvent(type, data);
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Body of the worker thread, working on its own copies of the strings, which outlast the caller's.
// The file is looked for again because a previous worker, joined before this one started, may just
// have written it.
void MakeFontFile(std::string name, std::string path)
{
    if (FileExists(path)) {
        g_systemFontReady = true;
        return;
    }
    std::string source = SystemFont::FindPlatformFont(name);
    std::string bytes;
    std::vector<SystemFont::Table> tables;
    if (source.empty() || !AtomicFile::Read(source, bytes, kMaxFontBytes) || !SystemFont::ReadTables(bytes, tables)) {
        Debug::Trace("[SystemUtil] no platform font %s", name.c_str());
        return;
    }
    std::string data = SystemFont::FontDataForTables(tables);
    LinuxPaths::MakeDirs(path.substr(0, path.rfind('/')));
    if (!data.empty() && AtomicFile::Write(path, data))
        g_systemFontReady = true;
}

} // namespace

bool SystemUtil::IsWebAddress(const std::string& url)
{
    auto startsWith = [&url](const char* prefix) {
        std::string p(prefix);
        if (url.size() <= p.size())
            return false;
        for (size_t i = 0; i < p.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i])
                return false;
        }
        return true;
    };
    // A control character anywhere in the address, such as a line break, refuses it before the
    // prefix is looked at.
    for (char c : url) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    return startsWith("http://") || startsWith("https://");
}

bool SystemUtil::OpenWebView(const std::string& url)
{
    if (!IsWebAddress(url)) {
        Debug::Trace("[SystemUtil] refused to open %s", url.c_str());
        return false;
    }
    if (g_webOpener)
        return g_webOpener(url);
    // argv wants writable char pointers, hence the two local strings. No shell is involved, so the
    // address reaches the program as one argument.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reaped in the background so that no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void SystemUtil::SetWebOpener(std::function<bool(const std::string&)> opener)
{
    g_webOpener = std::move(opener);
}

void SystemUtil::Locating()
{
    DeviceGetLocation([] { SendAppEvent(kEventLocationFound, &g_locationFound); },
                      [](int code) {
                          // Stored before sending, because the event carries only the address of
                          // this variable.
                          g_locationFailure = code;
                          SendAppEvent(kEventLocationFailed, &g_locationFailure);
                      });
}

void SystemUtil::GetLocation(double& longitude, double& latitude)
{
    longitude = GetLongitude();
    latitude = GetLatitude();
}

bool SystemUtil::CreateSystemFont(const std::string& name, std::string& path)
{
    path = LinuxPaths::Join(LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Caches"), name);
    if (!LinuxPaths::IsSafeComponent(name)) {
        g_systemFontReady = false;
        return false;
    }
    if (FileExists(path)) {
        g_systemFontReady = true;
        return true;
    }
    g_systemFontReady = false;
    std::lock_guard<std::mutex> guard(g_fontThreadLock);
    // Assigning to a std::thread that is still joinable ends the process, so the earlier worker is
    // joined first; the call can therefore wait for a font still being made. The worker never
    // takes this lock, so joining while holding it cannot deadlock.
    if (g_fontThread.joinable())
        g_fontThread.join();
    g_fontThread = std::thread(MakeFontFile, name, path);
    return false;
}

bool SystemUtil::IsSystemFontReady()
{
    return g_systemFontReady;
}

void SystemUtil::ShutDown()
{
    std::lock_guard<std::mutex> guard(g_fontThreadLock);
    // A global thread still joinable when it is destroyed at exit would end the process through
    // std::terminate.
    if (g_fontThread.joinable())
        g_fontThread.join();
}

} // namespace Lumora
