/*
 * Starts a program with posix_spawn and follows it through its process id and, when asked, a pipe
 * for its output. Start fills m_pid and m_out; Running and Wait reap the child and leave its
 * result in m_status, which later calls answer from. A positive m_pid means a child not yet
 * reaped, so signals go only to a process id that is still the child's. Output has to be drained
 * with Read while the child runs: a full pipe blocks the child, and Wait would then not return.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The test's environment with the options' changes; "NAME=value" texts.
std::vector<std::string> ChildEnvironment(const ChildProcess::Options& options)
{
    std::vector<std::pair<std::string, std::string>> changes = options.env;
    if (!options.leakCheck) {
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string value = asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : std::string();
        // Later options win in the sanitizer's list, so this goes last: "a=1" becomes
        // "a=1:detect_leaks=0".
        changes.emplace_back("ASAN_OPTIONS", value + "detect_leaks=0");
    }
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool changed = false;
        for (const auto& change : changes)
            changed = changed || change.first == name;
        // Changed names are left out here and added below, so the child doesn't get both the old
        // and the new value.
        if (!changed)
            env.push_back(text);
    }
    for (const auto& change : changes)
        env.push_back(change.first + "=" + change.second);
    return env;
}

// The pointers borrow the strings' storage: texts must stay alive and unchanged until the spawn.
// The null at the end is how the spawn finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildProcess::~ChildProcess()
{
    if (Running())
        Kill(SIGKILL);
    CloseOutput();
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args, const Options& options)
{
    if (m_pid > 0)
        return false;
    // Everything the child gets is made before the spawn: the test may run
    // threads (servers) of its own.
    std::vector<std::string> argTexts = {program};
    argTexts.insert(argTexts.end(), args.begin(), args.end());
    std::vector<std::string> envTexts = ChildEnvironment(options);
    std::vector<char*> argv = Pointers(argTexts);
    std::vector<char*> envp = Pointers(envTexts);

    int out[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.captureOutput) {
        // Both ends close when the child's program starts; the copies made by dup2 lose that flag,
        // so the child keeps only its standard streams.
        if (pipe2(out, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return false;
        }
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (options.captureErrors)
            posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    }
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With the test's own write end left open, Read would never see the end of the output.
    if (options.captureOutput)
        close(out[1]);
    if (failed != 0) {
        if (options.captureOutput)
            close(out[0]);
        return false;
    }
    m_pid = pid;
    m_status = -1;
    m_out = out[0];
    return true;
}

void ChildProcess::Ended(int status)
{
    m_pid = -1;
    // An exit with 3 gives 3; an end by SIGKILL (9) gives 128 + 9 = 137.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

bool ChildProcess::Running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    // WNOHANG answers 0 while the child still runs, which falls through to true.
    const pid_t done = waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) {
        Ended(status);
        return false;
    }
    if (done < 0 && errno != EINTR) {
        // Reaped elsewhere: its status is lost.
        m_pid = -1;
        m_status = -1;
        return false;
    }
    return true;
}

int ChildProcess::Wait()
{
    // A child already reaped by Running or an earlier Wait still gives its stored status.
    if (m_pid <= 0)
        return m_status;
    int status = 0;
    pid_t done = -1;
    do
        done = waitpid(m_pid, &status, 0);
    while (done < 0 && errno == EINTR);
    if (done != m_pid) {
        m_pid = -1;
        m_status = -1;
        return -1;
    }
    Ended(status);
    return m_status;
}

int ChildProcess::WaitFor(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Running comes before the clock check, so even a time-out of 0 notices and reaps a child that
    // has ended.
    while (Running()) {
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return m_status;
}

bool ChildProcess::Signal(int signal)
{
    return m_pid > 0 && kill(m_pid, signal) == 0;
}

int ChildProcess::Kill(int signal)
{
    // The result doesn't matter: a child that has already ended still needs the reaping in Wait. A
    // signal the child ignores makes this block until it ends by itself.
    Signal(signal);
    return Wait();
}

bool ChildProcess::Read(std::string& text, int timeoutMs)
{
    if (m_out < 0)
        return false;
    pollfd fd{m_out, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0)
        return false;
    char chunk[512];
    // One call takes at most 512 bytes, so longer output needs repeated calls. A closed pipe also
    // wakes poll; read then gives 0, answered as false.
    const ssize_t n = read(m_out, chunk, sizeof(chunk));
    if (n <= 0)
        return false;
    text.append(chunk, static_cast<size_t>(n));
    return true;
}

void ChildProcess::CloseOutput()
{
    if (m_out >= 0)
        close(m_out);
    m_out = -1;
}
