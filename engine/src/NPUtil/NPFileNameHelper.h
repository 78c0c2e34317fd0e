#pragma once

#include <string>
#include <vector>

// Cutting a path into directory, name and extension. Every operation takes a
// byte string and returns a new one. A forward slash is the separator; a
// backslash counts only when the path has no forward slash at all.
class NPFileNameHelper
{
public:
    // Every backslash replaced by a forward slash.
    static std::string UnixName(const std::string& path);
    // The part after the last separator, or the whole path without one.
    static std::string FileName(const std::string& path);
    // The path cut before its last ".", wherever it stands (also inside a
    // directory name); the whole path without a dot.
    static std::string FileNameNonExt(const std::string& path);
    // The bare name: no directory, no extension.
    static std::string SafeName(const std::string& path);
    // From the last "." to the end, dot included; empty without a dot.
    static std::string SuffName(const std::string& path);
    // Up to and including the last separator; empty without one.
    static std::string PathName(const std::string& path);
};

// The file names of a directory. This platform's resources come from the
// bundle and the update folder only, so the listing leaves `names` as it
// is and callers that fall back to it find no files.
void GetDirectoryFiles(const std::string& directory, std::vector<std::string>& names);
