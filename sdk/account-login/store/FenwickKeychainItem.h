#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Raised by the keychain item when the store cannot be read or written; the
// SDK catches it around every keychain call.
class FenwickKeychainError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Our stand-in for the platform keychain: one generic item per identifier
// and access group, kept as one file (mode 0600, replaced atomically) in the
// private folder "Library/Keychains/" of the user folder.
class FenwickKeychainItem
{
public:
    // The platform's names of the two attributes the SDK keeps.
    static constexpr const char* kSecValueData = "kSecValueData";
    static constexpr const char* kSecAttrAccount = "kSecAttrAccount";

    FenwickKeychainItem(const std::string& identifier, const std::string& accessGroup);

    // The attribute's value, or none when it was never set. Throws
    // FenwickKeychainError when the store cannot be read.
    std::optional<std::vector<uint8_t>> objectForKey(const std::string& key) const;

    // NO for no value or the value already stored; otherwise stores it,
    // writes the item and answers YES. Throws FenwickKeychainError when the
    // item cannot be written.
    bool setObject(const std::optional<std::vector<uint8_t>>& value, const std::string& key);

    // Empties the item. Throws FenwickKeychainError on failure.
    void resetKeychainItem();

    // Tests make every operation of every item fail.
    static void SetFailForTest(bool fail);

private:
    std::map<std::string, std::string> Load() const;

    std::string m_path;
};
