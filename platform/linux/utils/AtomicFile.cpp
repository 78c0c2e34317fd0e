#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

// A write that keeps failing with EINTR (a signal storm, a faulty writer) ends
// the write as failed instead of spinning forever.
constexpr int kMaxInterruptions = 1000;

// Owns one descriptor; Release hands it over for a checked close.
class UniqueFd
{
public:
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_fd; }
    // Closes now and reports it: a failed close can mean lost data on
    // network file systems. close is never retried on Linux.
    bool Close()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

ssize_t SystemWrite(int fd, const void* data, size_t size)
{
    return ::write(fd, data, size);
}

bool WriteAll(int fd, const char* bytes, size_t size, WriteFunction writer)
{
    size_t done = 0;
    int interruptions = 0;
    while (done < size) {
        ssize_t n = writer(fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR && ++interruptions < kMaxInterruptions)
                continue;
            return false;
        }
        // Nothing written without an error would loop for ever.
        if (n == 0 || static_cast<size_t>(n) > size - done)
            return false;
        done += static_cast<size_t>(n);
        interruptions = 0;
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Some file systems refuse fsync on folders (EINVAL); the file itself is in
// place by then, so this only narrows the window in which a power cut could
// undo the rename.
void SyncFolder(const std::string& path)
{
    UniqueFd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0)
        fsync(folder.Get());
}

} // namespace

bool Write(const std::string& path, const void* data, size_t size, unsigned int mode, WriteFunction writer)
{
    if (writer == nullptr || (data == nullptr && size > 0))
        return false;
    std::string temp = path + ".tmpXXXXXX";
    UniqueFd fd(mkstemp(temp.data()));
    if (fd.Get() < 0)
        return false;
    bool ok = fchmod(fd.Get(), mode) == 0;
    ok = ok && WriteAll(fd.Get(), static_cast<const char*>(data), size, writer);
    ok = ok && fsync(fd.Get()) == 0;
    ok = fd.Close() && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) {
        SyncFolder(path);
        return true;
    }
    unlink(temp.c_str());
    return false;
}

bool Write(const std::string& path, const void* data, size_t size, unsigned int mode)
{
    return Write(path, data, size, mode, SystemWrite);
}

bool Write(const std::string& path, const std::string& bytes, unsigned int mode)
{
    return Write(path, bytes.data(), bytes.size(), mode, SystemWrite);
}

bool Read(const std::string& path, std::string& out, size_t maxSize)
{
    out.clear();
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return false;
    struct stat info;
    if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<unsigned long long>(info.st_size) > maxSize)
        return false;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || out.size() + static_cast<size_t>(n) > maxSize) {
            out.clear();
            return false;
        }
        if (n == 0)
            return true;
        out.append(buffer, static_cast<size_t>(n));
    }
}

} // namespace AtomicFile
