/*
 * Implements the byte stream over one owned platform file handle. Open turns the flags into C mode
 * text and replaces the handle; reads, writes and seeks then share that handle's position, which
 * End and BytesLeft compare with the file's size.
 */
#include "NPFile.h"

#include <cstdio>

#include "v3oFile.h"

NPFile::~NPFile() = default;

// For example, kRead | kBinary (0x9) gives "rb".
std::string NPFile::ModeText(unsigned int flags)
{
    std::string mode;
    if (flags & kMht)
        mode += "mht";
    if (flags & kRead)
        mode += "r";
    if (flags & kWrite)
        mode += "w";
    if (flags & kAppend)
        mode += "a";
    if (flags & kBinary)
        mode += "b";
    return mode;
}

bool NPFile::Open(const char* path, unsigned int flags, const char* directory)
{
    // Closing first means that a failed open leaves no file rather than the earlier one.
    Close();
    m_pFile.reset(v3oFileOpen(path, ModeText(flags).c_str(), directory));
    return m_pFile != nullptr;
}

void NPFile::Close()
{
    m_pFile.reset();
}

bool NPFile::End() const
{
    if (!m_pFile)
        return true;
    // The C library only raises its end flag after a read has failed; a
    // position at the size is the end as well.
    return v3oFileEOF(m_pFile.get()) != 0 || v3oFileTell(m_pFile.get()) >= v3oFileGetSize(m_pFile.get());
}

unsigned int NPFile::Size() const
{
    return static_cast<unsigned int>(v3oFileGetSize(m_pFile.get()));
}

bool NPFile::BytesLeft(uint64_t& count) const
{
    if (!m_pFile)
        return false;
    const long size = v3oFileGetSize(m_pFile.get());
    const long position = v3oFileTell(m_pFile.get());
    // A negative position or one past the end counts as 0 left; position 40 in a 100-byte file
    // gives 60.
    count = position >= 0 && size > position ? static_cast<uint64_t>(size - position) : 0;
    return true;
}

void NPFile::Seek(long offset, SeekFlag from)
{
    if (!m_pFile)
        return;
    // SeekFlag's numbers differ from the C library's, so they are mapped, not passed on.
    int origin = from == SeekEnd ? SEEK_END : (from == SeekStart ? SEEK_SET : SEEK_CUR);
    v3oFileSeek(m_pFile.get(), offset, origin);
}

unsigned int NPFile::Read(void* destination, unsigned int length)
{
    return static_cast<unsigned int>(v3oFileRead(destination, 1, length, m_pFile.get()));
}

unsigned int NPFile::Write(const void* source, unsigned int length)
{
    return static_cast<unsigned int>(v3oFileWrite(source, 1, length, m_pFile.get()));
}

void NPFile::Skip(unsigned int length)
{
    Seek(static_cast<long>(length), SeekCurrent);
}
