#pragma once

#include "FenwickKeyValueFile.h"
#include "FenwickKeychainItem.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A protected item of the login SDK (the ksid and the password-ticket key
// under "Ksid"). It lives in the keychain, or in a file of the SDK folder
// when that file exists or once a keychain write has failed; it never goes
// back to the keychain.
class SafeSingleItemWrapper
{
public:
    // File mode when the identifier's file exists in the SDK folder, else
    // keychain mode. An empty access group stands for none.
    SafeSingleItemWrapper(const std::string& identifier, const std::string& accessGroup);

    // YES when a new, different value was stored; NO for no value or the
    // value already held.
    bool setSafeObject(const std::optional<std::vector<uint8_t>>& value, const std::string& key);

    // The value, or none. A keychain that cannot be read answers none.
    std::optional<std::vector<uint8_t>> safeObjectForKey(const std::string& key);

    // Empties the item: deletes the file in file mode (the loaded values stay
    // until the item is made again), resets the keychain item otherwise.
    void resetSafeKeychainItem();

    std::string dataSafeFilePathWithName(const std::string& name) const;

    bool isUseFile() const { return m_isUseFile; }

private:
    bool SetInFile(const std::optional<std::vector<uint8_t>>& value, const std::string& key);

    std::unique_ptr<FenwickKeychainItem> m_wapper;
    FenwickKeyValueFile::Dict m_wapperDict;
    std::string m_filePath;
    bool m_isUseFile = false;
};
