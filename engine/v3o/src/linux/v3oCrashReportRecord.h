#pragma once

#include <cstdint>
#include <string>

// The crash record that the start after a crash writes into the save file of
// the player who logged in last, as the game's crash logger does: the integer
// "isCrashed" set to 1 and the texts "logFile" and "recordFile" (both empty:
// no log file is written and the recorder never records). The next login
// that reaches the game sets "isCrashed" back to 0.
//
// The save file ("<user folder>/Documents/Log/<player id>.dat") is a plain
// run of 76-byte records, little-endian: type (i32: 1 integer, 2 float,
// 3 text), key length (i32), value length (i32), key (char[32]) and value
// (char[32]), each at most 31 characters and a zero byte. The player id is
// the first 32 bytes of "<user folder>/Documents/LastLoginInfo.dat".
class v3oCrashReportRecord
{
public:
    static constexpr size_t kRecordBytes = 76;
    static constexpr size_t kFieldBytes = 32;
    static constexpr int32_t kTypeInt = 1;
    static constexpr int32_t kTypeFloat = 2;
    static constexpr int32_t kTypeText = 3;

    // Writes the crash record into the last player's save file (atomically;
    // every other record is kept byte for byte). False with the reason in
    // `error` when no player logged in yet, the id cannot name a file, or
    // the file cannot be read or written; the save file is then unchanged.
    static bool Save(const std::string& userDir, std::string& error);

    // The save file of the last player; "" with the reason in `error`.
    static std::string SaveFilePath(const std::string& userDir, std::string& error);

    // The records of a save file image with the crash record set: an
    // existing record of the key and type gets the new value, a missing one
    // is appended. Trailing bytes short of a record are dropped, as readers
    // of the save file ignore them.
    static std::string WithCrashRecord(const std::string& image);

    // The value of the first record of that type and key; false when none.
    static bool FindRecord(const std::string& image, int32_t type, const std::string& key, std::string& value);

    // One record of the save file (the lengths as given, the texts cut to 31
    // characters).
    static std::string MakeRecord(int32_t type, const std::string& key, const std::string& value);
};
