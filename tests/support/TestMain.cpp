#include "CaseResets.h"
#include "DeploySettings.h"
#include "TempDir.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

extern char** environ;

namespace {
std::unique_ptr<TempDir> g_userDir;

std::map<std::string, std::string> CurrentEnvironment()
{
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return variables;
}

// Empties a folder whatever modes a case left on what is in it.
void EmptyFolder(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

// All cases of a program run in one process, and each starts where a
// process of its own would: an empty user folder, the environment and the
// working folder the program started with, and the deployment settings
// unread (the bundle's file, read at the first use), and what the program
// adds to support/CaseResets.h put back. A case that changed them and failed
// before putting them back cannot steer the cases after it.
class CaseStartReset : public testing::EmptyTestEventListener
{
public:
    CaseStartReset()
        : m_environment(CurrentEnvironment())
        , m_workingFolder(std::filesystem::current_path())
    {
    }

    void OnTestStart(const testing::TestInfo&) override
    {
        // Only what differs is written: threads a driver left running may
        // read the environment.
        std::map<std::string, std::string> now = CurrentEnvironment();
        for (const auto& [name, value] : now) {
            if (!m_environment.count(name))
                unsetenv(name.c_str());
        }
        for (const auto& [name, value] : m_environment) {
            auto found = now.find(name);
            if (found == now.end() || found->second != value)
                setenv(name.c_str(), value.c_str(), 1);
        }
        std::error_code error;
        if (std::filesystem::current_path(error) != m_workingFolder)
            std::filesystem::current_path(m_workingFolder, error);
        EmptyFolder(g_userDir->Path());
        DeploySettings::Reset();
        CaseResets::RunAll();
    }

private:
    std::map<std::string, std::string> m_environment;
    std::filesystem::path m_workingFolder;
};
} // namespace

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
    // Mesa's software renderer draws in the thread that asks, unless the
    // caller chose otherwise: the test programs run several at a time on
    // few cores, where its own threads (one a core) mostly wait on each
    // other and cost a fifth more processor time for the same pixels.
    setenv("LP_NUM_THREADS", "0", 0);
    g_userDir = std::make_unique<TempDir>();
    setenv("LUMORA_HOME", g_userDir->Path().c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new CaseStartReset);
    int result = RUN_ALL_TESTS();
    g_userDir.reset();
    return result;
}
