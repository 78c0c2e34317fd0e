/*
 * Works out the user and bundle folders from the environment on each call, with fixed fallbacks,
 * and offers the path helpers that build on them. Nothing is cached, and neither folder is created
 * or checked when it is looked up.
 */
#include "LinuxPaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace LinuxPaths {

namespace {

// A variable that is set but empty counts as unset.
std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return (value && *value) ? std::string(value) : fallback;
}

std::string ExecutableDir()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return ".";
    // readlink adds no terminating zero, so the length it returned bounds the string.
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace

std::string UserDir()
{
    const char* home = std::getenv("LUMORA_HOME");
    if (home && *home)
        return home;
    std::string data = EnvOr("XDG_DATA_HOME", Join(EnvOr("HOME", "/tmp"), ".local/share"));
    return Join(data, "lumora");
}

std::string BundleDir()
{
    return EnvOr("LUMORA_BUNDLE", Join(ExecutableDir(), "bundle"));
}

std::string Join(const std::string& dir, const std::string& relative)
{
    if (dir.empty())
        return relative;
    size_t start = 0;
    while (start < relative.size() && relative[start] == '/')
        ++start;
    std::string out = dir;
    if (out.back() != '/')
        out += '/';
    out.append(relative, start, std::string::npos);
    return out;
}

bool MakeDirs(const std::string& dir, unsigned int mode)
{
    if (dir.empty())
        return false;
    // Each prefix that ends before a '/' or at the end is made in turn: "/a/b" makes "/a", then
    // "/a/b". Starting at 1 skips the leading slash.
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/')
            continue;
        std::string part = dir.substr(0, pos);
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also what mkdir reports for a plain file, so the last word is whether the path is
    // a folder.
    struct stat info;
    return stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsSafeComponent(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (unsigned char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace LinuxPaths
