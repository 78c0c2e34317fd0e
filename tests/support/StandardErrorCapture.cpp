/*
 * Points the standard error descriptor at an unnamed temporary file, reads that file back on
 * request and restores the descriptor at the end.
 */
#include "StandardErrorCapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

StandardErrorCapture::StandardErrorCapture()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/stderr-XXXXXX";
    m_file = mkstemp(pattern.data());
    if (m_file < 0)
        return;
    // The open descriptor keeps the file alive, so nothing is left on disk even after a crash.
    unlink(pattern.c_str());
    std::fflush(stderr);
    m_saved = dup(STDERR_FILENO);
    if (m_saved >= 0 && dup2(m_file, STDERR_FILENO) < 0) {
        close(m_saved);
        m_saved = -1;
    }
}

StandardErrorCapture::~StandardErrorCapture()
{
    // Buffered text must reach the file before the descriptor changes back.
    std::fflush(stderr);
    if (m_saved >= 0) {
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    if (m_file >= 0)
        close(m_file);
}

std::string StandardErrorCapture::Take()
{
    std::fflush(stderr);
    std::string text;
    if (m_file < 0)
        return text;
    char chunk[4096];
    for (off_t at = 0;;) {
        // The duplicated descriptor shares its file offset with standard error; pread leaves that
        // offset alone, so later writes still append.
        const ssize_t n = pread(m_file, chunk, sizeof(chunk), at);
        if (n <= 0)
            break;
        text.append(chunk, static_cast<size_t>(n));
        at += n;
    }
    return text;
}
