/*
 * Wraps C stdio streams in v3oFile handles and decides whether a path is opened from a folder
 * under the user folder or from the bundle. v3oFileOpen asks FolderCopyPath, which consults the
 * shared update list, and falls back to v3oGetResourcePath. Folder copies are considered only
 * after v3oFileInit or v3oFileReloadUpdateList has loaded a list, and no longer after
 * v3oFileShutDown. The handle functions forward to stdio after a null check; the directory helpers
 * and the hash need no handle.
 */
#include "v3oFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/stat.h>

#include "LinuxPaths.h"
#include "v3oLiveUpdateConstraint.h"

const char* const V3O_UPGRADE_DIR = "/Library/Caches/Upgrade/";
const char* const V3O_UPGRADE_LIST = "Upgrade.list";

struct v3oFile
{
    FILE* stream;
};

namespace {

// The current update list. It is replaced on the main thread, but streaming
// workers open files concurrently, so readers take a counted reference under
// the lock and never see a table being freed.
std::mutex g_constraintLock;
// Null means that no list is loaded. A missing list file still gives a table, just an empty one.
std::shared_ptr<const v3oLiveUpdateConstraint> g_FileOpenConstraint;

std::shared_ptr<const v3oLiveUpdateConstraint> CurrentConstraint()
{
    // The copy is made under the lock; its count keeps the table alive for the caller even if a
    // reload replaces it meanwhile.
    std::lock_guard<std::mutex> guard(g_constraintLock);
    return g_FileOpenConstraint;
}

// Returns a handle that v3oFileClose must free, or null with no stream left open.
v3oFile* OpenStream(const std::string& path, const char* mode)
{
    FILE* stream = std::fopen(path.c_str(), mode);
    if (!stream)
        return nullptr;
    // fopen opens a folder for reading; its "size" is then a seek offset of
    // the file system (up to LONG_MAX), not a length any reader may trust.
    struct stat info;
    if (fstat(fileno(stream), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(stream);
        return nullptr;
    }
    return new v3oFile{stream};
}

// The folder's copy of `path` that v3oFileOpen tries before the bundle's:
// only while an update list is loaded, and in the update folder only for a
// path the list names.
bool FolderCopyPath(const char* path, const char* directory, std::string& full)
{
    if (!directory)
        return false;
    std::shared_ptr<const v3oLiveUpdateConstraint> table = CurrentConstraint();
    if (!table)
        return false;
    // Compared by text, so a caller's own copy of the folder name counts too. Other folders skip
    // the lookup. The path is hashed as given, so it must match its list line byte for byte.
    if (std::strcmp(directory, V3O_UPGRADE_DIR) == 0 && table->Index(path) < 0)
        return false;
    // Joined as plain text: `directory` has to bring its own slashes.
    full = LinuxPaths::UserDir() + directory + path;
    return true;
}

} // namespace

// Only names the path and does not test that the copy exists, so unlike v3oFileOpen it does not
// fall back to the bundle when a listed copy is missing.
std::string v3oGetOpenPath(const std::string& path, const char* directory)
{
    std::string full;
    return FolderCopyPath(path.c_str(), directory, full) ? full : v3oGetResourcePath(path);
}

std::string v3oGetResourcePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    return LinuxPaths::Join(LinuxPaths::BundleDir(), path);
}

extern "C" {

v3oFile* v3oFileOpen(const char* path, const char* mode, const char* directory)
{
    if (!path || !mode)
        return nullptr;
    std::string full;
    if (FolderCopyPath(path, directory, full)) {
        // A copy that is listed but does not open falls through to the bundle's file, with the
        // same mode.
        if (v3oFile* file = OpenStream(full, mode))
            return file;
    }
    return OpenStream(v3oGetResourcePath(path), mode);
}

// Frees the stream and the handle, so the pointer is dead afterwards. The result is 0 whatever
// fclose reports.
int v3oFileClose(v3oFile* file)
{
    if (file) {
        std::fclose(file->stream);
        delete file;
    }
    return 0;
}

// Counts whole items, not bytes: with 30 bytes left, a size of 4 and a count of 10 give 7.
size_t v3oFileRead(void* destination, size_t size, size_t count, v3oFile* file)
{
    return file ? std::fread(destination, size, count, file->stream) : 0;
}

size_t v3oFileWrite(const void* source, size_t size, size_t count, v3oFile* file)
{
    return file ? std::fwrite(source, size, count, file->stream) : 0;
}

int v3oFileSeek(v3oFile* file, long offset, int origin)
{
    if (!file)
        return 1;
    std::fseek(file->stream, offset, origin);
    return 0;
}

long v3oFileTell(v3oFile* file)
{
    return file ? std::ftell(file->stream) : 0;
}

long v3oFileGetSize(v3oFile* file)
{
    if (!file)
        return 0;
    // Measures by seeking to the end and back, so the caller's position is kept, but a successful
    // seek clears the end-of-file flag. A failed ftell gives -1, reported as 0.
    long position = std::ftell(file->stream);
    std::fseek(file->stream, 0, SEEK_END);
    long size = std::ftell(file->stream);
    std::fseek(file->stream, position, SEEK_SET);
    return size < 0 ? 0 : size;
}

// Becomes nonzero only once a read has tried to pass the end, not on reaching the last byte.
int v3oFileEOF(v3oFile* file)
{
    return file ? std::feof(file->stream) : 0;
}

int v3oFileFlush(v3oFile* file)
{
    return file ? std::fflush(file->stream) : 0;
}

int v3oFileError(v3oFile* file)
{
    return file ? std::ferror(file->stream) : 0;
}

int v3oFilePutC(int character, v3oFile* file)
{
    return file ? std::fputc(character, file->stream) : 0;
}

char* v3oFileGetS(char* buffer, int size, v3oFile* file)
{
    if (!file || !buffer || size <= 0)
        return nullptr;
    return std::fgets(buffer, size, file->stream);
}

int v3oFilePrintf(v3oFile* file, const char* format, ...)
{
    if (!file || !format)
        return 0;
    char text[512];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // vsnprintf returns the length before truncation: 600 for a text of which the buffer holds
    // 511. The stored text is therefore measured again. Errors and empty results write nothing.
    if (length > 0) {
        size_t n = std::strlen(text); // at most 511: vsnprintf truncated
        std::fwrite(text, 1, n, file->stream);
    }
    return 0;
}

int v3oGetUserDirectory(const char* /*ignored*/, char* destination, size_t capacity)
{
    if (!destination)
        return 1;
    std::string home = LinuxPaths::UserDir();
    // Stops at one character so that the root folder "/" survives.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    // The terminator needs a byte too: a path of 10 characters needs a capacity of 11.
    if (home.size() >= capacity)
        return 1;
    std::memcpy(destination, home.c_str(), home.size() + 1);
    return 0;
}

int v3oGetAppDirectory(const char* subdirectory, const char* name, char* destination, size_t capacity)
{
    // The user folder is fetched into a scratch buffer, so a missing
    // destination has to be refused here, as v3oGetUserDirectory would.
    if (!destination)
        return 1;
    // With a capacity of 0 the length test in v3oGetUserDirectory refuses, so nothing is written
    // to the scratch buffer.
    std::string home(capacity, '\0');
    int result = v3oGetUserDirectory(nullptr, home.data(), capacity);
    if (result != 0)
        return result;
    // Taking the text up to its terminator drops the padding zeros; appending to `home` itself
    // would put the names behind them.
    std::string full(home.c_str());
    // No separator is added, and the user folder has lost its trailing one, so the parts must
    // carry their own slashes.
    if (subdirectory)
        full += subdirectory;
    if (name)
        full += name;
    if (full.size() >= capacity)
        return 2;
    std::memcpy(destination, full.c_str(), full.size() + 1);
    return 0;
}

int v3oCreateDirectories(const char* path)
{
    if (!path)
        return 1;
    return LinuxPaths::MakeDirs(path) ? 0 : 1;
}

void v3oFileInit()
{
    v3oFileReloadUpdateList();
}

void v3oFileReloadUpdateList()
{
    // Read and sorted before the lock is taken, so threads opening files wait only for the pointer
    // swap.
    auto fresh = std::make_shared<const v3oLiveUpdateConstraint>();
    std::lock_guard<std::mutex> guard(g_constraintLock);
    g_FileOpenConstraint = std::move(fresh);
}

void v3oFileShutDown()
{
    std::lock_guard<std::mutex> guard(g_constraintLock);
    // A thread that already took a reference finishes its lookup; the table is freed with the last
    // one.
    g_FileOpenConstraint.reset();
}

// Eight bytes at a time feed both lanes, a remaining four go to h1, and the last one to three go
// to h2. A length of 13 takes one round, one word and one tail byte. The update list's entries and
// lookups both depend on this result, so they must keep using the same function.
uint64_t v3oMurmurHash64(const void* data, size_t length, uint32_t seed)
{
    const uint32_t m = 0x5BD1E995u;
    const int r = 24;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint32_t h1 = seed ^ static_cast<uint32_t>(length);
    uint32_t h2 = 0;

    // Assembling the word from bytes gives the same hash on any byte order and needs no alignment.
    auto word = [](const unsigned char* p) {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
               (static_cast<uint32_t>(p[3]) << 24);
    };
    auto mix = [&](uint32_t& h, uint32_t k) {
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
    };

    while (length >= 8) {
        mix(h1, word(bytes));
        mix(h2, word(bytes + 4));
        bytes += 8;
        length -= 8;
    }
    if (length >= 4) {
        mix(h1, word(bytes));
        bytes += 4;
        length -= 4;
    }
    // The cases fall through to gather the tail before a single multiply; with no tail bytes h2
    // stays as it is.
    switch (length) {
    case 3: h2 ^= static_cast<uint32_t>(bytes[2]) << 16; [[fallthrough]];
    case 2: h2 ^= static_cast<uint32_t>(bytes[1]) << 8; [[fallthrough]];
    case 1: h2 ^= bytes[0]; h2 *= m;
    }

    // Each lane is folded into the other in turn, so that input seen by one lane affects both
    // halves.
    h1 ^= h2 >> 18;
    h1 *= m;
    h2 ^= h1 >> 22;
    h2 *= m;
    h1 ^= h2 >> 17;
    h1 *= m;
    h2 ^= h1 >> 19;
    h2 *= m;

    return (static_cast<uint64_t>(h1) << 32) | h2;
}

} // extern "C"
