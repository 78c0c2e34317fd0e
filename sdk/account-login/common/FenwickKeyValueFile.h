#pragma once

#include <map>
#include <string>

// The one file format of the account-login SDK's small stores (the ksid item,
// the server-set files, the keychain stand-in's items): a JSON object whose
// keys are the store's keys and whose values are the stored bytes in
// lower-case hexadecimal, so texts and raw keys are kept alike.
namespace FenwickKeyValueFile {

using Dict = std::map<std::string, std::string>;

// Files of these stores are tiny; anything larger is damaged.
constexpr size_t kMaxFileBytes = 64 * 1024;

// False when the file is missing, too large or not such an object. Entries
// whose value is not hexadecimal text are left out.
bool Load(const std::string& path, Dict& out);

// Written private (0600) to a temporary file and renamed into place.
bool Save(const std::string& path, const Dict& dict);

} // namespace FenwickKeyValueFile
