/*
 * Keeps pasteboards as folders under the user directory, with one file per content type, so that
 * separate processes can exchange data. Folder and file names both come from EncodeName. Reads
 * take a shared flock on the folder's lock file, while writes, updates and removal take an
 * exclusive one. ReadLocked and WriteLocked take no lock themselves, so their callers must hold
 * it. The writing methods create the folder again if it has gone, and do so before locking because
 * the lock file lives inside it.
 */
#include "SharingPasteboard.h"

#include "AtomicFile.h"
#include "LinuxPaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned int kFolderMode = 0700;
constexpr unsigned int kFileMode = 0600;
// No encoded name can hold '=', so the general pasteboard's folder is
// never a named pasteboard's.
const char* const kGeneralFolder = "=general";
// Cannot clash with a content file: EncodeName escapes the dot, so a type called ".lock" is stored
// as "%2Elock".
const char* const kLockFile = ".lock";

// Holds flock on a folder's lock file for its lifetime.
class FolderLock
{
public:
    FolderLock(const std::string& folder, bool exclusive)
    {
        // Close-on-exec matters because a program started meanwhile would inherit the descriptor
        // and keep the lock held after this object is gone.
        m_fd = ::open(LinuxPaths::Join(folder, kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
        if (m_fd >= 0) {
            // A signal can interrupt the wait, so it is resumed on EINTR.
            while (::flock(m_fd, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {}
        }
    }
    ~FolderLock()
    {
        // Closing the descriptor also releases the flock.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice and drop the lock while the other object still
    // relies on it.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool ok() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

bool IsFolder(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string SharingPasteboard::RootFolder()
{
    return LinuxPaths::Join(LinuxPaths::UserDir(), "Pasteboards");
}

std::string SharingPasteboard::EncodeName(const std::string& name)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : name) {
        // Unsigned, since a negative char would give a negative index into kHex below. A space
        // (0x20) becomes "%20".
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' || c == '_') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    return out;
}

std::optional<SharingPasteboard> SharingPasteboard::pasteboardWithName(const std::string& name, bool create)
{
    if (name.empty())
        return std::nullopt;
    // A name of 80 characters or more would pass the 255-byte file-name
    // limit once encoded; the SDKs' names are short.
    const std::string encoded = EncodeName(name);
    // Each escaped byte takes three characters: 80 of them give 240 and pass, 81 give 243 and are
    // refused.
    if (encoded.size() > 240)
        return std::nullopt;
    const std::string folder = LinuxPaths::Join(RootFolder(), encoded);
    if (!IsFolder(folder)) {
        if (!create)
            return std::nullopt;
        if (!LinuxPaths::MakeDirs(RootFolder(), kFolderMode) || !LinuxPaths::MakeDirs(folder, kFolderMode))
            return std::nullopt;
    }
    return SharingPasteboard(name, folder);
}

SharingPasteboard SharingPasteboard::generalPasteboard()
{
    const std::string folder = LinuxPaths::Join(RootFolder(), kGeneralFolder);
    LinuxPaths::MakeDirs(RootFolder(), kFolderMode);
    LinuxPaths::MakeDirs(folder, kFolderMode);
    return SharingPasteboard("general", folder);
}

void SharingPasteboard::removePasteboardWithName(const std::string& name)
{
    if (name.empty())
        return;
    // Encoding keeps the general pasteboard out of reach here: "=general" turns into "%3Dgeneral",
    // a different folder.
    const std::string folder = LinuxPaths::Join(RootFolder(), EncodeName(name));
    if (!IsFolder(folder))
        return;
    {
        FolderLock lock(folder, true);
        DIR* dir = ::opendir(folder.c_str());
        if (dir) {
            while (dirent* entry = ::readdir(dir)) {
                const std::string file = entry->d_name;
                // The lock file is left for last, after the content files, and must go too because
                // rmdir removes only an empty folder.
                if (file != "." && file != ".." && file != kLockFile)
                    ::unlink(LinuxPaths::Join(folder, file).c_str());
            }
            ::closedir(dir);
        }
        ::unlink(LinuxPaths::Join(folder, kLockFile).c_str());
    }
    ::rmdir(folder.c_str());
}

std::optional<SharingBytes> SharingPasteboard::ReadLocked(const std::string& type) const
{
    std::string bytes;
    if (!AtomicFile::Read(LinuxPaths::Join(m_folder, EncodeName(type)), bytes, kMaxContentBytes))
        return std::nullopt;
    return SharingBytes(bytes.begin(), bytes.end());
}

bool SharingPasteboard::WriteLocked(const unsigned char* data, size_t size, const std::string& type)
{
    // An empty vector may hand over a null pointer. This byte gives the write a valid address, and
    // with size 0 it is not part of the content.
    static const unsigned char kNothing = 0;
    return AtomicFile::Write(LinuxPaths::Join(m_folder, EncodeName(type)), data ? data : &kNothing, size, kFileMode);
}

std::optional<SharingBytes> SharingPasteboard::dataForPasteboardType(const std::string& type) const
{
    if (type.empty())
        return std::nullopt;
    // Shared, so readers do not block one another but wait for a writer to finish.
    FolderLock lock(m_folder, false);
    return ReadLocked(type);
}

bool SharingPasteboard::setData(const SharingBytes& data, const std::string& type)
{
    return setData(data.data(), data.size(), type);
}

bool SharingPasteboard::setData(const unsigned char* data, size_t size, const std::string& type)
{
    // Null data is accepted only with size 0, which stores an empty content.
    if (type.empty() || (!data && size != 0) || size > kMaxContentBytes)
        return false;
    // The folder may have been removed by another app since this handle was
    // made; writing makes it again, as the phone's pasteboard server would.
    if (!LinuxPaths::MakeDirs(RootFolder(), kFolderMode) || !LinuxPaths::MakeDirs(m_folder, kFolderMode))
        return false;
    FolderLock lock(m_folder, true);
    return lock.ok() && WriteLocked(data, size, type);
}

// Reads, changes and writes under one exclusive lock, so no other locked write can fall in between
// and be lost. `change` must not use this pasteboard's own methods: they open the lock file anew,
// and flock would wait for the lock held here forever.
bool SharingPasteboard::updateData(
    const std::string& type,
    const std::function<std::optional<SharingBytes>(const std::optional<SharingBytes>&)>& change)
{
    if (type.empty() || !change)
        return false;
    if (!LinuxPaths::MakeDirs(RootFolder(), kFolderMode) || !LinuxPaths::MakeDirs(m_folder, kFolderMode))
        return false;
    FolderLock lock(m_folder, true);
    if (!lock.ok())
        return false;
    const std::optional<SharingBytes> changed = change(ReadLocked(type));
    // Nothing from `change` means leave the content as it is, which counts as success. An empty
    // value is different and is written.
    if (!changed)
        return true;
    if (changed->size() > kMaxContentBytes)
        return false;
    return WriteLocked(changed->data(), changed->size(), type);
}
