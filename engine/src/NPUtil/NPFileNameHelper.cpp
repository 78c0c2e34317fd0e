/*
 * Cuts paths by searching backwards for the last separator or dot, on the text alone and without
 * touching the file system. FileName and PathName share LastSeparator, so for the same path their
 * results join back to the whole.
 */
#include "NPFileNameHelper.h"

#include <algorithm>

namespace {
// Position of the last separator: the last "/" when there is one, else the
// last backslash.
std::string::size_type LastSeparator(const std::string& path)
{
    // With "a/b\c.png" the cut falls at the slash, leaving "b\c.png" as the name.
    const std::string::size_type slash = path.rfind('/');
    if (slash != std::string::npos)
        return slash;
    return path.rfind('\\');
}
} // namespace

std::string NPFileNameHelper::UnixName(const std::string& path)
{
    std::string result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string NPFileNameHelper::FileName(const std::string& path)
{
    const std::string::size_type at = LastSeparator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string NPFileNameHelper::FileNameNonExt(const std::string& path)
{
    const std::string::size_type dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string NPFileNameHelper::SafeName(const std::string& path)
{
    // The directory goes first so that its dots cannot cut the name: "v1.2/icon" gives "icon",
    // while the other order would give "v1".
    return FileNameNonExt(FileName(path));
}

std::string NPFileNameHelper::SuffName(const std::string& path)
{
    // The whole path is searched, so "v1.2/icon" yields ".2/icon"; pass a FileName result when
    // directories may contain dots.
    const std::string::size_type dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string NPFileNameHelper::PathName(const std::string& path)
{
    const std::string::size_type at = LastSeparator(path);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

void GetDirectoryFiles(const std::string& /*directory*/, std::vector<std::string>& /*names*/) {}
