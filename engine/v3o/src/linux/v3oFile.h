#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The platform file layer: every file the engine and the game open goes
// through these functions (or through NPFile on top of them).
//
// The update folder: resources downloaded at run time lie under the user
// folder in "Library/Caches/Upgrade/", and a file whose path is listed in that
// folder's "Upgrade.list" is opened from there instead of from the bundle.
// Relative paths otherwise resolve against the bundle (LinuxPaths::BundleDir),
// absolute paths are taken as they stand.
//
// Every function taking a handle accepts null and returns its neutral value.

// The folder text that callers pass to get the update-folder override.
extern const char* const V3O_UPGRADE_DIR;  // "/Library/Caches/Upgrade/"
extern const char* const V3O_UPGRADE_LIST; // "Upgrade.list"

struct v3oFile;

extern "C" {

v3oFile* v3oFileOpen(const char* path, const char* mode, const char* directory);
int v3oFileClose(v3oFile* file);
size_t v3oFileRead(void* destination, size_t size, size_t count, v3oFile* file);
size_t v3oFileWrite(const void* source, size_t size, size_t count, v3oFile* file);
// 0 after seeking (the seek's own result is not reported), 1 for null.
int v3oFileSeek(v3oFile* file, long offset, int origin);
long v3oFileTell(v3oFile* file);
long v3oFileGetSize(v3oFile* file);
int v3oFileEOF(v3oFile* file);
int v3oFileFlush(v3oFile* file);
int v3oFileError(v3oFile* file);
int v3oFilePutC(int character, v3oFile* file);
char* v3oFileGetS(char* buffer, int size, v3oFile* file);
// Writes at most 511 formatted characters; always 0.
int v3oFilePrintf(v3oFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Copies the user folder (no trailing '/') into destination: 0 on success,
// 1 when destination is null or the path does not fit with its terminator.
int v3oGetUserDirectory(const char* ignored, char* destination, size_t capacity);
// User folder + subdirectory + name: 0 on success, the user folder's result
// when that fails, 2 when the joined text would reach the capacity.
int v3oGetAppDirectory(const char* subdirectory, const char* name, char* destination, size_t capacity);
// Creates the folder and its missing parents: 0 on success, 1 on failure.
int v3oCreateDirectories(const char* path);

// Loads the update list; called once by the frame driver's init.
void v3oFileInit();
// Replaces the current update list with one read afresh (after an update).
void v3oFileReloadUpdateList();
// Forgets the update list (tests; a process that tears its engine down).
void v3oFileShutDown();

// MurmurHash64B (the 32-bit variant): two 32-bit lanes, the first in the high
// half of the result.
uint64_t v3oMurmurHash64(const void* data, size_t length, uint32_t seed);

} // extern "C"

// The path v3oFileOpen tries for a relative resource without a folder: the
// bundle folder joined with it (absolute paths unchanged).
std::string v3oGetResourcePath(const std::string& path);
// The path v3oFileOpen tries first for `path` in `directory`: the folder's
// copy when the update list sends it there, else the resource path. Writers
// that replace a file whole (temporary file, then rename) name it with this.
std::string v3oGetOpenPath(const std::string& path, const char* directory);

#include <memory>

// Closes a platform file when its owner goes away.
struct v3oFileCloser
{
    void operator()(v3oFile* file) const { v3oFileClose(file); }
};

// An open platform file with exactly one owner; `release()` hands the handle
// on to code that closes it itself (a decoder that takes the file, say).
using v3oFileHandle = std::unique_ptr<v3oFile, v3oFileCloser>;
