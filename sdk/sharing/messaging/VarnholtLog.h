#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The open API's one log writer: every line goes to standard error and to
// "Documents/MivoApi.log" in the user folder (0600), stamped with the local
// time. The file opens at the first line of the process, and only then is a
// log above kTrimAboveBytes cut to its last kKeptBytes, so a long run can
// grow it past the cap. The last few lines are also kept in memory for tests.
//
// Callers never hand it tokens, keys or open ids; as a second guard the
// writer masks the values of the secret parameters it knows (kSecretNames)
// wherever they appear as "name=value" or "\"name\":\"value\"".
namespace VarnholtLog {

constexpr const char* kLogFileName = "MivoApi.log";
constexpr const char* kTempFileName = "MivoApiTemp.log";
constexpr const char* kDocumentsFolder = "Documents";
constexpr size_t kTrimAboveBytes = 1048576;
constexpr size_t kKeptBytes = 524288;
constexpr size_t kCopyChunkBytes = 16384;
constexpr const char* kMask = "***";

// A line without a source position.
void Write(const std::string& line);
const std::vector<std::string>& Lines();
// Forgets the kept lines and closes the file, so that the next line opens
// (and trims) it again as at the start of a process (tests).
void Reset();

// "<user folder>/Documents" and the log files in it.
std::string DocumentsDir();
std::string LogPath();
std::string TempLogPath();

// The line with the values of secret parameters masked.
std::string Scrub(const std::string& line);

} // namespace VarnholtLog

// One log line from `path`:`line`, printf-style. The format is required.
void MivoApiLog(const char* path, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Copies the text after the last '/' of `path` (at most 63 characters) into
// the process-wide buffer read by MivoApiLastPathComponent() and returns its
// length; 0 for none, an empty path or a path that ends in '/'.
int MivoApiGetLastPathComponent(const char* path);
const char* MivoApiLastPathComponent();
