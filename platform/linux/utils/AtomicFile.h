#pragma once

#include <string>

// Replaces a stored file in one step: the bytes go to a temporary file in the
// same folder, are flushed, and the temporary file is renamed over the target.
// A crash or a full disk leaves either the old file or the new one, never a
// mixture. Files that hold secrets are written with mode 0600.
namespace AtomicFile {

bool Write(const std::string& path, const void* data, size_t size, unsigned int mode = 0644);
bool Write(const std::string& path, const std::string& bytes, unsigned int mode = 0644);

// Reads a whole file; false when it cannot be opened or is larger than
// maxSize bytes.
bool Read(const std::string& path, std::string& out, size_t maxSize = 64u << 20);

} // namespace AtomicFile
