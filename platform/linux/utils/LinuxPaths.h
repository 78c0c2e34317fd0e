#pragma once

#include <string>

// Where the game keeps its files on Linux.
//  - The user folder stands in for the phone's home directory:
//    $LUMORA_HOME, else $XDG_DATA_HOME/lumora, else ~/.local/share/lumora.
//    Paths that the game builds under it ("Documents/...",
//    "Library/Caches/Upgrade/...") keep their relative form.
//  - The bundle folder holds the read-only resources: $LUMORA_BUNDLE, else
//    "bundle" beside the executable.
namespace LinuxPaths {

std::string UserDir();
std::string BundleDir();

// Joins a folder and a relative path with exactly one '/' between them.
std::string Join(const std::string& dir, const std::string& relative);

// Creates the folder and its parents; true when it exists afterwards.
bool MakeDirs(const std::string& dir, unsigned int mode = 0755);

// True when a name taken from outside (a player id, a uin, a pasteboard name)
// can be used as one path component: not empty, not "." or "..", and made of
// letters, digits, '-', '_' and '.' only.
bool IsSafeComponent(const std::string& name);

} // namespace LinuxPaths
