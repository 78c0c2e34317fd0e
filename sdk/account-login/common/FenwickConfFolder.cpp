/*
 * Turns a file name into a full path in the SDK's folder, checking the name before anything on
 * disk is touched and creating the folder when a call finds it missing.
 */
#include "FenwickConfFolder.h"

#include "FenwickLog.h"
#include "LinuxPaths.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace FenwickConfFolder {

namespace {
const char* const kFolder = "Library/FenwickConf";
constexpr unsigned int kFolderMode = 0700;
} // namespace

std::string DataSafeFilePathWithName(const std::string& name)
{
    if (!LinuxPaths::IsSafeComponent(name))
        return std::string();
    std::string folder = LinuxPaths::Join(LinuxPaths::UserDir(), kFolder);
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) {
        // The chmod sets the mode exactly, since the process umask can strip bits from the mode
        // given at creation.
        if (!LinuxPaths::MakeDirs(folder, kFolderMode) || chmod(folder.c_str(), kFolderMode) != 0)
            FENWICK_LOG(3, "dataSafeFilePathWithName create Directory Failed %s", std::strerror(errno));
    }
    std::string path = LinuxPaths::Join(folder, name);
    FENWICK_LOG(3, "FilePath %s", path.c_str());
    return path;
}

} // namespace FenwickConfFolder
