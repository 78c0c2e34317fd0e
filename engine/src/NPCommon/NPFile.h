#pragma once

#include <string>

#include "NPStream.h"
#include "v3oFile.h"

// A file opened through the platform file layer, with its update-folder
// override (see v3oFile.h). Resource readers open with flags
// `NPFile::kRead | NPFile::kBinary` and the folder V3O_UPGRADE_DIR.
class NPFile : public NPStream
{
public:
    // Open flags; the C mode text is built by appending, in this order,
    // "mht", "r", "w", "a", "b" for the flags that are set.
    enum : unsigned int
    {
        kRead = 0x1,
        kWrite = 0x2,
        kAppend = 0x4,
        kBinary = 0x8,
        kMht = 0x10,
    };

    enum SeekFlag
    {
        SeekCurrent = 0,
        SeekEnd = 1,
        SeekStart = 2,
    };

    NPFile() = default;
    NPFile(const NPFile&) = delete;
    NPFile& operator=(const NPFile&) = delete;
    ~NPFile() override;

    // Closes any open file first; true when the file opened.
    bool Open(const char* path, unsigned int flags, const char* directory);
    void Close();
    bool IsOpen() const { return m_pFile != nullptr; }

    // True without a file or at its end.
    bool End() const;
    unsigned int Size() const;
    void Seek(long offset, SeekFlag from);
    // Size minus position; false without a file.
    bool BytesLeft(uint64_t& count) const override;

    // The length-prefixed text forms of NPStream stay visible here.
    using NPStream::Read;
    using NPStream::Write;
    unsigned int Read(void* destination, unsigned int length) override;
    unsigned int Write(const void* source, unsigned int length) override;
    void Skip(unsigned int length) override;

    static std::string ModeText(unsigned int flags);

private:
    v3oFileHandle m_pFile;
};
