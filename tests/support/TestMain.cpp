#include "TempDir.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {
std::unique_ptr<TempDir> g_userDir;
}

// Sanitizer settings are compiled into every test program: the runtimes read
// them before main, and CTest cannot pass several variables through test
// discovery. Any report ends the test with a failure. The leak checker does
// not follow __tls_get_addr: on this glibc, clang's runtime misreads the
// thread-local blocks of the GL drivers it loads and its leak pass crashes
// at exit ("Tracer caught signal 11").
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// Leaks inside system libraries that the tests cannot free (GL drivers, font
// configuration, audio back-ends). Our own code gets no entry here.
extern "C" const char* __lsan_default_suppressions()
{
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

// Mesa's driver threads (llvmpipe) and openal-soft's mixer thread order
// their work with atomics that ThreadSanitizer cannot see in an
// uninstrumented library, so it reports races between them and the thread
// that frees a fence or closes the device. Our own code gets no entry here.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:swrast_dri.so\n"
           "race:libgallium\n"
           "race:libopenal.so.1\n";
}

const std::string& TestUserDir()
{
    return g_userDir->Path();
}

int main(int argc, char** argv)
{
    // Writes to a closed socket must surface as errors, as in the game.
    std::signal(SIGPIPE, SIG_IGN);
    // No sound card and no display in tests: the null audio driver and SDL's
    // offscreen video driver, unless the caller chose others.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    g_userDir = std::make_unique<TempDir>();
    setenv("LUMORA_HOME", g_userDir->Path().c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    g_userDir.reset();
    return result;
}
