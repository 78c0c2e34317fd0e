#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// Replaces a stored file in one step: the bytes go to a temporary file in the
// same folder, are flushed, and the temporary file is renamed over the target;
// then the folder is flushed so that the rename itself survives a power cut.
// A crash or a full disk leaves either the old file or the new one, never a
// mixture. Files that hold secrets are written with mode 0600.
namespace AtomicFile {

// The call that writes the bytes, with the contract of write(2): it may write
// fewer bytes than asked or fail with EINTR; both are retried.
using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);

bool Write(const std::string& path, const void* data, size_t size, unsigned int mode = 0644);
bool Write(const std::string& path, const std::string& bytes, unsigned int mode = 0644);
// As above with another write call (tests feed short and interrupted writes).
bool Write(const std::string& path, const void* data, size_t size, unsigned int mode, WriteFunction writer);

// Reads a whole file; false when it cannot be opened or is larger than
// maxSize bytes.
bool Read(const std::string& path, std::string& out, size_t maxSize = 64u << 20);

} // namespace AtomicFile
