/*
 * Stores byte values by key in one of two places, the keychain or a key-value file, and hides the
 * choice from callers. The constructor picks the place by looking for the file, and a keychain
 * error during a write switches the object to the file. m_isUseFile decides which member is in
 * use: m_wapperDict with m_filePath in file mode, m_wapper otherwise.
 */
#include "SafeSingleItemWrapper.h"

#include "FenwickConfFolder.h"
#include "FenwickLog.h"

#include <unistd.h>

SafeSingleItemWrapper::SafeSingleItemWrapper(const std::string& identifier, const std::string& accessGroup)
    : m_filePath(dataSafeFilePathWithName(identifier))
{
    // An empty path means there is no file to look for, so the keychain is used. In file mode
    // m_wapper stays null, which is why the other methods test m_isUseFile before they touch it.
    if (!m_filePath.empty() && access(m_filePath.c_str(), F_OK) == 0) {
        FENWICK_LOG(3, "Using <<<<  file  >>>> for ksid and pwd sigkey");
        m_isUseFile = true;
        FenwickKeyValueFile::Load(m_filePath, m_wapperDict);
        return;
    }
    FENWICK_LOG(3, "Using <<<<  keychain  >>>> for ksid and pwd sigkey");
    m_wapper = std::make_unique<FenwickKeychainItem>(identifier, accessGroup);
}

std::string SafeSingleItemWrapper::dataSafeFilePathWithName(const std::string& name) const
{
    return FenwickConfFolder::DataSafeFilePathWithName(name);
}

// Updates the loaded dictionary and then writes the whole of it to the file. Storing the same
// bytes twice returns true the first time and false the second, without another write.
bool SafeSingleItemWrapper::SetInFile(const std::optional<std::vector<uint8_t>>& value, const std::string& key)
{
    FENWICK_LOG(3, "Set ksid and pwd sigkey into <<<<  file  >>>> ");
    if (!value)
        return false;
    // The file dictionary holds strings, so the bytes are converted, zero bytes included, before
    // they are compared.
    std::string bytes(value->begin(), value->end());
    auto it = m_wapperDict.find(key);
    if (it != m_wapperDict.end() && it->second == bytes)
        return false;
    FENWICK_LOG(3, "set File object <redacted, %d bytes>  for key %s", int(bytes.size()), key.c_str());
    m_wapperDict[key] = bytes;
    if (!FenwickKeyValueFile::Save(m_filePath, m_wapperDict))
        FENWICK_LOG(3, "write File failed");
    return true;
}

bool SafeSingleItemWrapper::setSafeObject(const std::optional<std::vector<uint8_t>>& value, const std::string& key)
{
    if (m_isUseFile)
        return SetInFile(value, key);
    FENWICK_LOG(3, "Set ksid and pwd sigkey into <<<<  Keychain  >>>> ");
    FENWICK_LOG(3, "set Keychain object <redacted, %d bytes>  for key %s", value ? int(value->size()) : 0, key.c_str());
    try {
        return m_wapper->setObject(value, key);
    } catch (const FenwickKeychainError&) {
        // The keychain is unusable on this device: the file takes over for
        // good, since its presence makes every later item choose it.
        FENWICK_LOG(3, "Set  <<<<  Keychain  >>>>  ERROR, use file");
        // The flag has to change together with the pointer: once m_wapper is gone, a call that
        // still took the keychain path would dereference null.
        m_wapper.reset();
        m_isUseFile = true;
        m_wapperDict.clear();
        FENWICK_LOG(3, "reset object <redacted, %d bytes>  for key %s", value ? int(value->size()) : 0, key.c_str());
        return SetInFile(value, key);
    }
}

std::optional<std::vector<uint8_t>> SafeSingleItemWrapper::safeObjectForKey(const std::string& key)
{
    if (m_isUseFile) {
        FENWICK_LOG(3, "Read ksid and pwd sigkey from <<<<  file  >>>> ");
        auto it = m_wapperDict.find(key);
        if (it == m_wapperDict.end())
            return std::nullopt;
        return std::vector<uint8_t>(it->second.begin(), it->second.end());
    }
    FENWICK_LOG(3, "Read ksid and pwd sigkey from <<<<  Keychain  >>>> ");
    try {
        // Unlike a failed write, a failed read does not switch to the file, so the next call tries
        // the keychain again.
        return m_wapper->objectForKey(key);
    } catch (const FenwickKeychainError&) {
        // No value rather than a stand-in key: a made-up value would be taken
        // for the ksid or the record key.
        FENWICK_LOG(3, " <<<<  Keychain  >>>> ERROR, no value");
        return std::nullopt;
    }
}

void SafeSingleItemWrapper::resetSafeKeychainItem()
{
    if (m_isUseFile) {
        if (!m_filePath.empty())
            unlink(m_filePath.c_str());
        return;
    }
    try {
        m_wapper->resetKeychainItem();
    } catch (const FenwickKeychainError&) {
        // A reset that fails leaves the item as it was; nothing to do.
    }
}
