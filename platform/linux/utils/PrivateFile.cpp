/*
 * Creates files and folders with owner-only modes or narrows those already there, and returns
 * false when a path is not of the expected kind.
 */
#include "PrivateFile.h"

#include "LinuxPaths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFile {

bool MakeFolder(const std::string& dir)
{
    return LinuxPaths::MakeDirs(dir, kFolderMode) && chmod(dir.c_str(), kFolderMode) == 0;
}

bool Narrow(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISREG(info.st_mode))
        return false;
    return (info.st_mode & 07777) == kFileMode || chmod(path.c_str(), kFileMode) == 0;
}

bool PrepareDatabase(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (fd >= 0)
        close(fd);
    else if (errno != EEXIST)
        return false;
    bool ok = true;
    // Narrow stands before ok so that the remaining names are still tried after one has failed.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        ok = Narrow(path + suffix) && ok;
    return ok;
}

} // namespace PrivateFile
