#pragma once

#include <string>

#include "Stream.h"

namespace Lumora {

// A read-only stream over the deciphered body of one ".ocry" configuration
// file, named by its plain path ("Config/shareConfig.csv"). The whole file is
// read, digest-checked and deciphered on Open. A stream that is not open has
// size 0 and reads as empty.
class EncryptFileStream : public Vezaz::Stream
{
public:
    static constexpr int LINE_BUFFER_SIZE = 1024;

    EncryptFileStream();
    EncryptFileStream(const std::string& path, const std::string& mode);
    ~EncryptFileStream() override;

    EncryptFileStream(const EncryptFileStream&) = delete;
    EncryptFileStream& operator=(const EncryptFileStream&) = delete;

    // True only when the file was found, is longer than its 32-byte head and
    // passed its digest check.
    bool Open(const std::string& path, const std::string& mode);
    void Close();

    bool IsEnd() const override;
    bool IsError() const override;
    void Flush() override;
    size_t GetSize() const override;
    // The origin is ignored: the offset is absolute, 0 to the size.
    bool SetOffset(unsigned long offset, Vezaz::SeekOrigin origin) override;
    long GetOffset() const override;
    // Copies up to count bytes and zero-fills the rest; false at the end.
    bool Read(void* buffer, size_t count) override;
    bool Write(const void* buffer, size_t count) override;
    bool Read(std::string& out, size_t count) override;
    // A whole run of line-end bytes ends one line, so blank lines are
    // skipped; with stripLineEnd the line comes back without its line end.
    bool ReadLine(std::string& out, bool stripLineEnd) override;
    bool Write(const std::string& text) override;

    const std::string& GetDigest() const { return m_strMD5; }
    const std::string& GetFileName() const { return m_strFileName; }

private:
    std::string m_Buffer; // the deciphered body
    char m_LineBuffer[LINE_BUFFER_SIZE];
    int m_iSize;
    int m_iOffset;
    bool m_bOpen;
    std::string m_strMD5;
    std::string m_strFileName;
};

} // namespace Lumora
