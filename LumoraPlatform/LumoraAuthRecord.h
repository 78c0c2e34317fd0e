#pragma once
#include "LumoraPlatformObserver.h"

#include <string>

// The last successful platform login, kept in "Documents/LumoraSDKAuth.dat"
// under the user folder so that the next start needs no app switch. The file
// is a sequence of items, each a 4-byte little-endian length and that many
// bytes: flag, desc, platform, open id, token count, (type, value,
// expiration) per token, then the three further strings. Integers are items
// of length 4. It holds tokens: written with mode 0600, atomically.
namespace LumoraAuthRecord {
// Caps of a sound record; anything beyond them is a damaged record.
constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr size_t kMaxStringBytes = 4096;
constexpr size_t kMaxTokens = 16;

std::string Path();
// The record's platform, or 0 when there is no record or it is damaged (then
// the result is left as it was).
int LoadLoginRecord(LoginRet& ret);
// 1 when written, 0 when the file could not be written.
int SaveLoginRecord(const LoginRet& ret);
bool DeleteLoginRecord();

// A string item of length 0 leaves its field as it was; a zero byte cuts a
// string. Any damage leaves the whole result as it was and answers 0.
int FromFile(const std::string& path, LoginRet& ret);
int ToFile(const std::string& path, const LoginRet& ret);
} // namespace LumoraAuthRecord
