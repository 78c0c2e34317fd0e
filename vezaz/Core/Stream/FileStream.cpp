/*
 * Implements the stream over a single v3oFile handle, where a null handle means closed. Open
 * replaces the handle, and the reads, writes and seeks test it before they touch the file layer.
 * Success of a read or write is judged by the file's error flag and not by the number of bytes
 * moved, so callers detect the end through IsEnd.
 */
#include "FileStream.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Debug.h"
#include "v3oFile.h"

namespace Vezaz {

namespace {

const char* const NOT_OPEN = "File Stream is not open.";

int CSeekOrigin(SeekOrigin origin)
{
    return origin == SeekEnd ? SEEK_END : (origin == SeekCurrent ? SEEK_CUR : SEEK_SET);
}

} // namespace

FileStream::FileStream()
{
    m_LineBuffer[0] = '\0';
}

FileStream::FileStream(const std::string& path, const std::string& mode) : FileStream()
{
    // An empty path leaves the stream closed without a trace.
    if (!path.empty() && !Open(path, mode))
        Debug::Trace("Can not open file : %s\n", path.c_str());
}

FileStream::~FileStream() = default;

bool FileStream::Open(const std::string& path, const std::string& mode)
{
    // The previous file is let go first, so a failed open leaves the stream closed and not on the
    // old file.
    Close();
    // Resources prefer the downloaded copy in the update folder.
    m_File.reset(v3oFileOpen(path.c_str(), mode.c_str(), V3O_UPGRADE_DIR));
    return m_File != nullptr;
}

void FileStream::Close()
{
    m_File.reset();
}

bool FileStream::IsEnd() const
{
    return m_File != nullptr && v3oFileEOF(m_File.get()) != 0;
}

bool FileStream::IsError() const
{
    return m_File != nullptr && v3oFileError(m_File.get()) != 0;
}

void FileStream::Flush()
{
    if (m_File != nullptr)
        v3oFileFlush(m_File.get());
}

// Moves the file position although it is const; a caller in the middle of a file must save the
// offset and restore it. A size that can't be told comes back as 0, as for a closed stream.
size_t FileStream::GetSize() const
{
    if (m_File == nullptr)
        return 0;
    v3oFileSeek(m_File.get(), 0, SEEK_END);
    const long size = v3oFileTell(m_File.get());
    v3oFileSeek(m_File.get(), 0, SEEK_SET);
    return size > 0 ? static_cast<size_t>(size) : 0;
}

bool FileStream::SetOffset(unsigned long offset, SeekOrigin origin)
{
    if (m_File == nullptr) {
        Debug::Trace("%s\n", NOT_OPEN);
        return false;
    }
    return v3oFileSeek(m_File.get(), static_cast<long>(offset), CSeekOrigin(origin)) == 0;
}

long FileStream::GetOffset() const
{
    if (m_File == nullptr) {
        Debug::Trace("%s\n", NOT_OPEN);
        return -1;
    }
    return v3oFileTell(m_File.get());
}

bool FileStream::Read(void* buffer, size_t count)
{
    if (m_File == nullptr) {
        Debug::Trace("%s\n", NOT_OPEN);
        return false;
    }
    // A short read at the end of the file is not an error.
    v3oFileRead(buffer, 1, count, m_File.get());
    return v3oFileError(m_File.get()) == 0;
}

bool FileStream::Write(const void* buffer, size_t count)
{
    if (m_File == nullptr) {
        Debug::Trace("%s\n", NOT_OPEN);
        return false;
    }
    v3oFileWrite(buffer, 1, count, m_File.get());
    return v3oFileError(m_File.get()) == 0;
}

// On failure `out` keeps its old value.
bool FileStream::Read(std::string& out, size_t count)
{
    if (m_File == nullptr) {
        Debug::Trace("%s\n", NOT_OPEN);
        return false;
    }
    // Bounded by the bytes that are there: never allocate more than the file holds.
    const long here = v3oFileTell(m_File.get());
    // Asks the file layer for the size because GetSize would move the position this read starts
    // from.
    const long size = v3oFileGetSize(m_File.get());
    const size_t left = here >= 0 && here < size ? static_cast<size_t>(size - here) : 0;
    // With 10 bytes in the file, position 7 and count 100, `left` is 3 and the buffer 4. The extra
    // byte is never read into and ends the string.
    std::vector<char> buffer((count < left ? count : left) + 1, '\0');
    v3oFileRead(buffer.data(), 1, buffer.size() - 1, m_File.get());
    if (v3oFileError(m_File.get()) != 0)
        return false;
    out.assign(buffer.data());
    return true;
}

// Returns true with an empty string when nothing could be read but no error is set, so a loop
// needs IsEnd to tell the end from an untrimmed blank line.
bool FileStream::ReadLine(std::string& out, bool trim)
{
    if (m_File == nullptr) {
        Debug::Trace("%s\n", NOT_OPEN);
        return false;
    }
    // Emptied first, so a failed read can't hand back the previous line.
    m_LineBuffer[0] = '\0';
    if (v3oFileGetS(m_LineBuffer, static_cast<int>(LINE_BUFFER_SIZE), m_File.get()) == nullptr)
        m_LineBuffer[0] = '\0';
    if (v3oFileError(m_File.get()) != 0)
        return false;
    size_t len = std::strlen(m_LineBuffer);
    // Strips all trailing line-end characters, so "abc\r\n" and "abc\n" both give "abc".
    if (trim)
        while (len > 0 && (m_LineBuffer[len - 1] == '\n' || m_LineBuffer[len - 1] == '\r'))
            m_LineBuffer[--len] = '\0';
    out.assign(m_LineBuffer, len);
    return true;
}

bool FileStream::Write(const std::string& text)
{
    return Write(text.data(), text.size());
}

} // namespace Vezaz
