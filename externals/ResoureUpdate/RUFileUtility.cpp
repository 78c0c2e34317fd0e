/*
 * Builds, copies, lists, swaps and deletes the folder trees of an update with POSIX calls. The
 * walks decide by KindOf, so they enter real folders but no symbolic links. LinkTree makes a
 * second tree sharing its files with the first, ExchangeFolders puts such a tree in place, and
 * RecoverParked clears up after an interrupted exchange. No state is kept between calls; failures
 * come back as false, and a walk that stops halfway leaves what it has done so far.
 */
#include "RUFileUtility.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "LinuxPaths.h"

namespace {

struct DirCloser
{
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool IsDots(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The kind of an entry without following links: 'd' folder, 'f' regular
// file, 'o' anything else, 0 when it cannot be read.
char KindOf(const std::string& path)
{
    struct stat info;
    // On failure errno stays as lstat set it; DeleteDirectoryRecusively reads it straight after
    // the call to tell a missing folder from an unreadable one.
    if (lstat(path.c_str(), &info) != 0)
        return 0;
    return S_ISDIR(info.st_mode) ? 'd' : S_ISREG(info.st_mode) ? 'f' : 'o';
}

// Goes depth first, in the order readdir gives, which is not sorted. A folder that cannot be
// opened adds nothing and raises no error.
void ListInto(const std::string& directory, std::vector<std::string>& out)
{
    DirHandle dir(opendir(directory.c_str()));
    if (!dir)
        return;
    while (struct dirent* entry = readdir(dir.get())) {
        if (IsDots(entry->d_name))
            continue;
        const std::string path = directory + "/" + entry->d_name;
        const char kind = KindOf(path);
        if (kind == 'd')
            ListInto(path, out);
        else if (kind == 'f')
            out.push_back(path);
    }
}

bool CopyFile(const std::string& from, const std::string& to)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return false;
    // O_EXCL demands a new file, so a name that already exists, even as a link, fails the copy
    // instead of being overwritten.
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    char buffer[65536];
    while (ok) {
        const ssize_t got = read(in, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes mean the end of the source and a complete copy; a negative count is a read
        // error.
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = RUFileUtility::WriteAll(out, buffer, size_t(got));
    }
    close(in);
    // Closing can still report a write that failed late, so its result counts too.
    if (out >= 0 && close(out) != 0)
        ok = false;
    return ok;
}

} // namespace

bool RUFileUtility::DirExisted(const std::string& path)
{
    return KindOf(path) == 'd';
}

bool RUFileUtility::CreateFolderInRootDir(const std::string& root, const std::string& folder)
{
    std::string path = root;
    if (folder.empty() || folder[0] != '/')
        path += '/';
    path += folder;
    return LinuxPaths::MakeDirs(path);
}

std::string RUFileUtility::GetRootDir()
{
    std::string root = LinuxPaths::UserDir();
    // "/home/u//" becomes "/home/u", while a lone "/" stays as it is.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

bool RUFileUtility::DeleteDirectoryRecusively(const std::string& directory)
{
    const char kind = KindOf(directory);
    if (kind == 0)
        return errno == ENOENT;
    if (kind != 'd')
        return false;
    // Each level of the recursion holds one directory handle open until its entries are gone.
    DirHandle dir(opendir(directory.c_str()));
    if (!dir)
        return false;
    while (struct dirent* entry = readdir(dir.get())) {
        if (IsDots(entry->d_name))
            continue;
        const std::string path = directory + "/" + entry->d_name;
        // A link to a folder has kind 'o', so the link itself is unlinked and the folder it points
        // to keeps its contents.
        const bool ok = KindOf(path) == 'd' ? DeleteDirectoryRecusively(path) : unlink(path.c_str()) == 0;
        if (!ok)
            return false;
    }
    dir.reset();
    return rmdir(directory.c_str()) == 0;
}

std::vector<std::string> RUFileUtility::GenerateFileList(const std::string& directory)
{
    std::vector<std::string> files;
    std::string root = directory;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    ListInto(root, files);
    return files;
}

bool RUFileUtility::LinkTree(const std::string& from, const std::string& to)
{
    // An existing target is accepted only when it is a real folder; a file or a link in its place
    // fails the call.
    if (mkdir(to.c_str(), 0755) != 0 && !(errno == EEXIST && DirExisted(to)))
        return false;
    DirHandle dir(opendir(from.c_str()));
    if (!dir)
        return false;
    while (struct dirent* entry = readdir(dir.get())) {
        if (IsDots(entry->d_name))
            continue;
        const std::string source = from + "/" + entry->d_name;
        const std::string target = to + "/" + entry->d_name;
        const char kind = KindOf(source);
        // Links, devices and unreadable entries keep this true and are left out of the new tree. A
        // file name already taken in the target fails both the link and the copy.
        bool ok = true;
        if (kind == 'd')
            ok = LinkTree(source, target);
        else if (kind == 'f')
            ok = link(source.c_str(), target.c_str()) == 0 || CopyFile(source, target);
        if (!ok)
            return false;
    }
    return true;
}

bool RUFileUtility::ExchangeFolders(const std::string& staged, const std::string& live, const std::string& parked)
{
    if (KindOf(live) == 0)
        return std::rename(staged.c_str(), live.c_str()) == 0;
    if (renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, live.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    // These codes mean that the exchange itself is not supported, so two renames can stand in for
    // it. Any other error would hit them as well.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (std::rename(live.c_str(), parked.c_str()) != 0)
        return false;
    if (std::rename(staged.c_str(), live.c_str()) != 0) {
        // Puts the old folder back, so that a failed second rename does not leave the live path
        // empty.
        std::rename(parked.c_str(), live.c_str());
        return false;
    }
    // The old contents where the exchange would have left them.
    return std::rename(parked.c_str(), staged.c_str()) == 0 || DeleteDirectoryRecusively(parked);
}

void RUFileUtility::RecoverParked(const std::string& live, const std::string& parked)
{
    if (KindOf(parked) != 'd')
        return;
    // With nothing at the live path, the stop came between the two renames and the parked folder
    // is the only copy. Otherwise the new folder is in place and the parked one is the old
    // contents.
    if (KindOf(live) == 0)
        std::rename(parked.c_str(), live.c_str());
    else
        DeleteDirectoryRecusively(parked);
}

bool RUFileUtility::WriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    // If write takes 4 of 10 bytes, the pointer moves on by 4 and 6 remain. A size of zero
    // succeeds without a write.
    while (size > 0) {
        const ssize_t put = write(fd, bytes, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        size -= size_t(put);
    }
    return true;
}

bool RUFileUtility::WriteFile(const std::string& path, const void* data, size_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = WriteAll(fd, data, size);
    // The close comes first in the expression, so the descriptor is released even when writing
    // failed.
    return close(fd) == 0 && ok;
}
