#pragma once

#include <string>

#include "Stream.h"
#include "v3oFile.h"

namespace Vezaz {

// A Stream over one file of the platform file layer, which prefers the
// downloaded copy in the update folder. A stream that failed to open stays
// closed and every read or write on it fails.
class FileStream : public Stream
{
public:
    // Lines longer than this less one come back in pieces.
    static constexpr size_t LINE_BUFFER_SIZE = 1024;

    FileStream();
    FileStream(const std::string& path, const std::string& mode);
    ~FileStream() override;

    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool Open(const std::string& path, const std::string& mode);
    void Close();
    bool IsOpen() const { return m_File != nullptr; }

    bool IsEnd() const override;
    bool IsError() const override;
    void Flush() override;
    // Seeks to the end and back to the start: the read position is 0 after.
    size_t GetSize() const override;
    bool SetOffset(unsigned long offset, SeekOrigin origin) override;
    long GetOffset() const override;
    bool Read(void* buffer, size_t count) override;
    bool Write(const void* buffer, size_t count) override;
    bool Read(std::string& out, size_t count) override;
    bool ReadLine(std::string& out, bool trim) override;
    bool Write(const std::string& text) override;

private:
    v3oFileHandle m_File;
    char m_LineBuffer[LINE_BUFFER_SIZE];
};

} // namespace Vezaz
