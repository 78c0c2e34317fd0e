#include "FileStream.h"

#include <cstring>
#include <vector>

#include "Debug.h"
#include "LinuxPaths.h"

namespace Vezaz {

namespace {

const char* const NOT_OPEN = "File Stream is not open.";

// The one place where a file is opened. A relative path names a resource of
// the bundle. (The platform file layer, once in place, takes over here and
// adds the update folder.)
FILE* PlatformFileOpen(const std::string& path, const std::string& mode)
{
    const std::string bundle = LinuxPaths::BundleDir();
    if (path.empty() || path[0] == '/' || bundle.empty())
        return std::fopen(path.c_str(), mode.c_str());
    return std::fopen(LinuxPaths::Join(bundle, path).c_str(), mode.c_str());
}

} // namespace

FileStream::FileStream() : m_pFile(nullptr)
{
    m_LineBuffer[0] = '\0';
}

FileStream::FileStream(const std::string& path, const std::string& mode) : FileStream()
{
    if (!path.empty() && !Open(path, mode))
        Debug::Trace("Can not open file : %s\n", path.c_str());
}

FileStream::~FileStream()
{
    Close();
}

bool FileStream::Open(const std::string& path, const std::string& mode)
{
    Close();
    m_pFile = PlatformFileOpen(path, mode);
    return m_pFile != nullptr;
}

void FileStream::Close()
{
    if (m_pFile != nullptr)
    {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
}

bool FileStream::IsEnd() const
{
    return m_pFile != nullptr && std::feof(m_pFile) != 0;
}

bool FileStream::IsError() const
{
    return m_pFile != nullptr && std::ferror(m_pFile) != 0;
}

void FileStream::Flush()
{
    if (m_pFile != nullptr)
        std::fflush(m_pFile);
}

size_t FileStream::GetSize() const
{
    if (m_pFile == nullptr)
        return 0;
    std::fseek(m_pFile, 0, SEEK_END);
    const long size = std::ftell(m_pFile);
    std::fseek(m_pFile, 0, SEEK_SET);
    return size > 0 ? static_cast<size_t>(size) : 0;
}

bool FileStream::SetOffset(unsigned long offset, SeekOrigin origin)
{
    if (m_pFile == nullptr)
    {
        Debug::Trace("%s\n", NOT_OPEN);
        return false;
    }
    const int whence = origin == SeekEnd ? SEEK_END : (origin == SeekCurrent ? SEEK_CUR : SEEK_SET);
    return std::fseek(m_pFile, static_cast<long>(offset), whence) == 0;
}

long FileStream::GetOffset() const
{
    if (m_pFile == nullptr)
    {
        Debug::Trace("%s\n", NOT_OPEN);
        return -1;
    }
    return std::ftell(m_pFile);
}

bool FileStream::Read(void* buffer, size_t count)
{
    if (m_pFile == nullptr)
    {
        Debug::Trace("%s\n", NOT_OPEN);
        return false;
    }
    // A short read at the end of the file is not an error.
    std::fread(buffer, 1, count, m_pFile);
    return std::ferror(m_pFile) == 0;
}

bool FileStream::Write(const void* buffer, size_t count)
{
    if (m_pFile == nullptr)
    {
        Debug::Trace("%s\n", NOT_OPEN);
        return false;
    }
    std::fwrite(buffer, 1, count, m_pFile);
    return std::ferror(m_pFile) == 0;
}

bool FileStream::Read(std::string& out, size_t count)
{
    if (m_pFile == nullptr)
    {
        Debug::Trace("%s\n", NOT_OPEN);
        return false;
    }
    // Bounded by the bytes that are there: never allocate more than the file holds.
    const long here = std::ftell(m_pFile);
    const size_t size = GetSize();
    std::fseek(m_pFile, here, SEEK_SET);
    const size_t left = here >= 0 && static_cast<size_t>(here) < size ? size - static_cast<size_t>(here) : 0;
    std::vector<char> buffer((count < left ? count : left) + 1, '\0');
    std::fread(buffer.data(), 1, buffer.size() - 1, m_pFile);
    if (std::ferror(m_pFile) != 0)
        return false;
    out.assign(buffer.data());
    return true;
}

bool FileStream::ReadLine(std::string& out, bool trim)
{
    if (m_pFile == nullptr)
    {
        Debug::Trace("%s\n", NOT_OPEN);
        return false;
    }
    m_LineBuffer[0] = '\0';
    if (std::fgets(m_LineBuffer, static_cast<int>(LINE_BUFFER_SIZE), m_pFile) == nullptr)
        m_LineBuffer[0] = '\0';
    if (std::ferror(m_pFile) != 0)
        return false;
    size_t len = std::strlen(m_LineBuffer);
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
