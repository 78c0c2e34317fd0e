/*
 * Prepares the process the harnesses run in and hands them their input. One scratch folder, owned
 * by g_scratch, holds both the user folder and the written input files; UserDir and WriteTempFile
 * run StartProcess first, so a harness may call them in any order. Input is a cursor over bytes it
 * does not own: Byte and Take move the position, and U16 and Rest are built on those two, so the
 * end-of-input check lives in those two alone.
 */
#include "FuzzSupport.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <unistd.h>

// Leaks inside system libraries the harnesses cannot free; our own code gets
// no entry here (the same list as the test programs').
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer takes one pattern per line and matches it against the module, function and
    // source names in the leak's stack, so each entry needs its own newline.
    return "leak:libGLX_mesa\n"
           "leak:libEGL_mesa\n"
           "leak:swrast_dri\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libdbus\n"
           "leak:libfontconfig\n"
           "leak:libX11\n"
           "leak:libSDL2\n"
           "leak:libopenal\n";
}

namespace fuzz {
namespace {

class ScratchDir
{
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumora-fuzz-XXXXXX").string();
        // mkdtemp creates the folder and overwrites the six X characters in place, so pattern
        // holds the real path only after this call.
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        m_path = pattern;
        std::filesystem::create_directories(m_path + "/home");
        std::filesystem::create_directories(m_path + "/files");
    }
    ~ScratchDir()
    {
        // With an error code, a failed removal is dropped instead of thrown out of a destructor
        // during exit.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string m_path;
};

std::unique_ptr<ScratchDir> g_scratch;
std::string g_home;

} // namespace

void StartProcess()
{
    // The folder doubles as the "already started" flag. If making it throws, the pointer stays
    // null and the next call tries again.
    if (g_scratch)
        return;
    std::signal(SIGPIPE, SIG_IGN);
    // The final 0 keeps a driver already chosen in the environment; LUMORA_HOME below passes 1, so
    // an inherited user folder is always replaced.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    g_scratch = std::make_unique<ScratchDir>();
    g_home = g_scratch->m_path + "/home";
    setenv("LUMORA_HOME", g_home.c_str(), 1);
    std::atexit([] { g_scratch.reset(); });
}

const std::string& UserDir()
{
    StartProcess();
    return g_home;
}

std::string WriteTempFile(const std::string& name, const uint8_t* data, size_t size)
{
    StartProcess();
    std::string path = g_scratch->m_path + "/files/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // Catches a failed open as well as a failed write, since either leaves the stream in a failed
    // state.
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

uint8_t Input::Byte()
{
    return m_pos < m_size ? m_data[m_pos++] : 0;
}

uint16_t Input::U16()
{
    // A separate statement fixes the order, which the operands of | would not: bytes 0x12, 0x34
    // give 0x1234, and a lone last 0x12 gives 0x1200.
    uint16_t high = Byte();
    return uint16_t(high << 8 | Byte());
}

std::string Input::Take(size_t length)
{
    // Clamping keeps m_pos at or below m_size, so Left cannot wrap: Take(10) with 3 bytes left
    // returns 3 and leaves 0.
    size_t n = std::min(length, Left());
    std::string bytes(reinterpret_cast<const char*>(m_data + m_pos), n);
    m_pos += n;
    return bytes;
}

std::string Input::Rest()
{
    return Take(Left());
}

} // namespace fuzz
