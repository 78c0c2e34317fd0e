#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Folders and file lists of the resource update. Paths are plain texts;
// nothing here follows a symbolic link: a link met while deleting is
// removed itself, and listing and linking see regular files and folders
// only.
class RUFileUtility
{
public:
    // The path exists and is a folder (not a link to one).
    static bool DirExisted(const std::string& path);
    // root, then "/" unless folder starts with one, then folder: made with
    // every missing parent; true when it exists afterwards.
    static bool CreateFolderInRootDir(const std::string& root, const std::string& folder);
    // The application's home directory (the user folder), without a
    // trailing "/".
    static std::string GetRootDir();
    // Deletes the folder with everything in it; false at the first entry
    // that cannot go (the deletion stops there) or when the folder cannot
    // be opened. A missing folder counts as deleted.
    static bool DeleteDirectoryRecusively(const std::string& directory);
    // Every regular file under the folder, recursively, each as the folder,
    // "/" and its path below it; a folder's files take the folder's place
    // in the order the scan meets them.
    static std::vector<std::string> GenerateFileList(const std::string& directory);

    // Rebuilds the folder tree of `from` under `to` (made when missing)
    // with every regular file hard-linked, or copied where a link is
    // refused. The files are never written through the new names: whoever
    // replaces one unlinks it first.
    static bool LinkTree(const std::string& from, const std::string& to);
    // Makes `staged` the folder at `live` in one rename: when `live` exists
    // the two are exchanged (the old contents are then at `staged`);
    // otherwise `staged` is renamed to `live`. Where the file system cannot
    // exchange, `live` moves to `parked` first and a crash between the two
    // renames is undone by RecoverParked.
    static bool ExchangeFolders(const std::string& staged, const std::string& live, const std::string& parked);
    // After a crash between the two renames of ExchangeFolders: a parked
    // folder goes back to `live` when `live` is missing, else it is deleted.
    static void RecoverParked(const std::string& live, const std::string& parked);

    // Writes every byte, retrying short and interrupted writes.
    static bool WriteAll(int fd, const void* data, size_t size);
    // Creates or empties the file (never through a link) and writes the
    // bytes into it.
    static bool WriteFile(const std::string& path, const void* data, size_t size);
};
