/*
 * Stores attributes as key and value pairs in one file per item, without caching them in the
 * object. Reads load the file afresh, and a write loads it, changes one key and saves the whole
 * dictionary. Failures are raised as FenwickKeychainError, so a false from setObject means that
 * nothing needed writing.
 */
#include "FenwickKeychainItem.h"

#include "FenwickKeyValueFile.h"
#include "LinuxPaths.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kFolder = "Library/Keychains";
constexpr unsigned int kFolderMode = 0700;

bool& FailForTest()
{
    static bool fail = false;
    return fail;
}

void ThrowIfFailing(const char* operation)
{
    if (FailForTest())
        throw FenwickKeychainError(operation);
}

// Identifier and access group are the caller's texts: hexadecimal keeps any
// of them inside the folder and keeps different pairs apart.
std::string Hex(const std::string& text)
{
    // "A-b" becomes "412d62". The digits never include '-', so the separator in the file name
    // cannot be confused with caller text.
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    }
    return out;
}

} // namespace

FenwickKeychainItem::FenwickKeychainItem(const std::string& identifier, const std::string& accessGroup)
    : m_path(LinuxPaths::Join(LinuxPaths::Join(LinuxPaths::UserDir(), kFolder),
                              "item-" + Hex(identifier) + "-" + Hex(accessGroup)))
{}

std::map<std::string, std::string> FenwickKeychainItem::Load() const
{
    std::map<std::string, std::string> dict;
    struct stat info;
    // An item whose file cannot be found reads as empty. A file that is there but fails to load
    // throws instead, which stops setObject from replacing it with a nearly empty one.
    if (stat(m_path.c_str(), &info) != 0)
        return dict;
    if (!FenwickKeyValueFile::Load(m_path, dict))
        throw FenwickKeychainError("keychain item unreadable");
    return dict;
}

std::optional<std::vector<uint8_t>> FenwickKeychainItem::objectForKey(const std::string& key) const
{
    ThrowIfFailing("keychain read");
    std::map<std::string, std::string> dict = Load();
    auto it = dict.find(key);
    if (it == dict.end())
        return std::nullopt;
    return std::vector<uint8_t>(it->second.begin(), it->second.end());
}

bool FenwickKeychainItem::setObject(const std::optional<std::vector<uint8_t>>& value, const std::string& key)
{
    ThrowIfFailing("keychain write");
    if (!value)
        return false;
    // The other attributes have to be loaded first, because Save writes the complete dictionary.
    std::map<std::string, std::string> dict = Load();
    std::string bytes(value->begin(), value->end());
    auto it = dict.find(key);
    if (it != dict.end() && it->second == bytes)
        return false;
    dict[key] = bytes;
    std::string folder = LinuxPaths::Join(LinuxPaths::UserDir(), kFolder);
    // The explicit chmod sets the mode whatever the umask or an already existing folder had.
    if (!LinuxPaths::MakeDirs(folder, kFolderMode) || chmod(folder.c_str(), kFolderMode) != 0 ||
        !FenwickKeyValueFile::Save(m_path, dict))
        throw FenwickKeychainError("keychain item not written");
    return true;
}

void FenwickKeychainItem::resetKeychainItem()
{
    ThrowIfFailing("keychain reset");
    // A file that is already gone counts as reset, since Load treats it as an empty item.
    if (unlink(m_path.c_str()) != 0 && errno != ENOENT)
        throw FenwickKeychainError("keychain item not reset");
}

void FenwickKeychainItem::SetFailForTest(bool fail)
{
    FailForTest() = fail;
}
