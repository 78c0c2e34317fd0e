#pragma once

#include <string>

// Files that hold the player's ids or events: mode 0600 in a folder of mode
// 0700, so that no other account on the machine reads them or lists their
// names. Earlier runs may have left such files and folders with wider
// modes; each call narrows what it finds.
namespace PrivateFile {

constexpr unsigned int kFileMode = 0600;
constexpr unsigned int kFolderMode = 0700;

// Makes the folder and its missing parents (parents that exist keep their
// mode); the folder itself ends at 0700. False when it is no folder
// afterwards or its mode cannot be set.
bool MakeFolder(const std::string& dir);

// Narrows an existing file to 0600; true when the file is absent or narrowed.
bool Narrow(const std::string& path);

// Before a database library opens `path`, in a folder that exists: the file
// created empty at 0600 when missing (so it never exists with a wider mode;
// the journals SQLite makes beside it take the file's mode), and the file
// and any journal of an earlier run ("-journal", "-wal", "-shm") narrowed.
// The folder is the caller's: its own folders go through MakeFolder first.
// False when any of that fails or the path is not a regular file.
bool PrepareDatabase(const std::string& path);

} // namespace PrivateFile
