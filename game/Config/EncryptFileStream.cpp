/*
 * Serves one configuration file from memory after loading and checking it as a whole. Open
 * replaces what was loaded before and fills m_Buffer only when the digest matches; the reads then
 * move m_iOffset through it up to m_iSize. A closed stream has both at 0, so it counts as being at
 * its end and reads fail without a separate test. Writing is refused.
 */
#include "EncryptFileStream.h"

#include <climits>
#include <cstring>

#include "Debug.h"
#include "EncryptFile.h"
#include "FileStream.h"

namespace Lumora {

EncryptFileStream::EncryptFileStream() : m_iSize(0), m_iOffset(0), m_bOpen(false)
{
    std::memset(m_LineBuffer, 0, sizeof(m_LineBuffer));
}

EncryptFileStream::EncryptFileStream(const std::string& path, const std::string& mode) : EncryptFileStream()
{
    // A constructor cannot return the failure, so it is only traced and the stream stays closed
    // and empty.
    if (!Open(path, mode))
        Debug::Trace("EncryptFileStream Can not open file : %s\n", path.c_str());
}

EncryptFileStream::~EncryptFileStream()
{
    Close();
}

bool EncryptFileStream::Open(const std::string& path, const std::string& mode)
{
    // A text mode may translate line ends on some platforms, which would alter enciphered bytes
    // and fail the digest check.
    const std::string fileMode = mode == "r" ? "rb" : mode;
    // Has to come before the name is set, because Close clears it. After a failed Open the name
    // stays, and after a failed digest check so does the digest text.
    Close();
    m_strFileName = GetEncryptFileName(path);

    std::string image;
    if (!ReadEncryptedImage(m_strFileName, fileMode, image))
        return false;
    if (image.size() <= ENCRYPT_HEAD_SIZE) {
        Debug::Assert(false, ("0 Size of File : " + m_strFileName).c_str());
        return false;
    }
    // The size and offset are 32-bit; a larger file is not a configuration file.
    if (image.size() - ENCRYPT_HEAD_SIZE > static_cast<size_t>(INT_MAX))
        return false;

    std::string plain;
    const bool valid = DecodeEncryptedFile(image, plain, m_strMD5);
    if (!valid) {
        Debug::Trace("%s\n", ("MD5 Check failed of file : " + m_strFileName).c_str());
        Debug::Assert(false, ("MD5 Check failed of file : " + m_strFileName).c_str());
        return false;
    }
    m_Buffer.swap(plain);
    m_iSize = static_cast<int>(m_Buffer.size());
    m_iOffset = 0;
    m_bOpen = true;
    return true;
}

void EncryptFileStream::Close()
{
    std::string().swap(m_Buffer);
    std::memset(m_LineBuffer, 0, sizeof(m_LineBuffer));
    m_iSize = 0;
    m_iOffset = 0;
    m_bOpen = false;
    m_strMD5.clear();
    m_strFileName.clear();
}

bool EncryptFileStream::IsEnd() const
{
    // Equality is enough: SetOffset refuses positions beyond the size and the reads stop at it.
    return m_iOffset == m_iSize;
}

bool EncryptFileStream::IsError() const
{
    return false;
}

void EncryptFileStream::Flush() {}

size_t EncryptFileStream::GetSize() const
{
    return static_cast<size_t>(m_iSize);
}

bool EncryptFileStream::SetOffset(unsigned long offset, Vezaz::SeekOrigin)
{
    if (offset > static_cast<unsigned long>(m_iSize))
        return false;
    m_iOffset = static_cast<int>(offset);
    return true;
}

long EncryptFileStream::GetOffset() const
{
    return m_iOffset;
}

bool EncryptFileStream::Read(void* buffer, size_t count)
{
    if (IsEnd())
        return false;
    const size_t left = static_cast<size_t>(m_iSize - m_iOffset);
    // With 10 bytes left and a count of 16, 10 are copied, 6 are zeroed and the result is true;
    // only GetOffset shows how much was real.
    const size_t n = count < left ? count : left;
    std::memcpy(buffer, m_Buffer.data() + m_iOffset, n);
    if (n < count)
        std::memset(static_cast<char*>(buffer) + n, 0, count - n);
    m_iOffset += static_cast<int>(n);
    return true;
}

bool EncryptFileStream::Write(const void*, size_t)
{
    Debug::Assert(false, "Do not Use this function.");
    return false;
}

bool EncryptFileStream::Read(std::string& out, size_t count)
{
    if (IsEnd()) {
        out.clear();
        return false;
    }
    // Only the bytes that are left can be copied; the rest would be zeros.
    const size_t left = static_cast<size_t>(m_iSize - m_iOffset);
    const size_t n = count < left ? count : left;
    // The extra zero ends the text for the assignment below. That also stops at a zero byte within
    // the data, yet the offset moves by all n bytes.
    std::string temp(n + 1, '\0');
    Read(&temp[0], n);
    out.assign(temp.c_str());
    return true;
}

bool EncryptFileStream::ReadLine(std::string& out, bool stripLineEnd)
{
    if (IsEnd()) {
        out.clear();
        return false;
    }
    std::memset(m_LineBuffer, 0, sizeof(m_LineBuffer));
    int length = 0;
    bool seenLineEnd = false;
    // One byte is reserved for the terminator, so a line of more than 1023 bytes comes back in
    // pieces over several calls.
    while (length < LINE_BUFFER_SIZE - 1 && m_iOffset < m_iSize) {
        const char c = m_Buffer[m_iOffset];
        const bool lineEnd = c == '\n' || c == '\r';
        // Leaves this character unread for the next call. From "a\r\n\r\nb" the first call takes
        // five bytes and stops at "b".
        if (!lineEnd && seenLineEnd)
            break; // begins the next line
        seenLineEnd = seenLineEnd || lineEnd;
        // Stripped line ends are stored as zeros, so the assignment after the loop ends the text
        // at the first of them.
        m_LineBuffer[length++] = lineEnd && stripLineEnd ? '\0' : c;
        ++m_iOffset;
    }
    m_LineBuffer[length] = '\0';
    out.assign(m_LineBuffer);
    return true;
}

bool EncryptFileStream::Write(const std::string&)
{
    Debug::Assert(false, "Do not Use this function.");
    return false;
}

} // namespace Lumora
