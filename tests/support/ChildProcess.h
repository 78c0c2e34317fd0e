#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// A program run by a test in a process of its own: its arguments, changes
// to the test's environment, and, when asked, its standard output read
// through a pipe. A child still running when the object goes is killed
// (SIGKILL) and reaped.
class ChildProcess
{
public:
    struct Options
    {
        // Set in the child's environment over the test's own (an empty
        // value is set as empty, not removed).
        std::vector<std::pair<std::string, std::string>> env;
        // The child's standard output goes to a pipe that Read() drains;
        // otherwise it shares the test's.
        bool captureOutput = false;
        // With captureOutput: standard error goes to the same pipe.
        bool captureErrors = false;
        // LeakSanitizer in a sanitized child. Runs of the game that open a
        // GL context turn it off: Mesa's software driver keeps a few blocks
        // when it is unloaded, and by the exit check its frames have no
        // module name that a suppression could match.
        bool leakCheck = true;
    };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program with args (argv[0] is the program); false when it could
    // not be started or one is running already.
    bool Start(const std::string& program, const std::vector<std::string>& args, const Options& options);
    bool Start(const std::string& program, const std::vector<std::string>& args)
    {
        return Start(program, args, Options());
    }

    // The child has not ended yet (an ended child is reaped here).
    bool Running();
    // Waits for the end: the exit status, 128 + the signal when a signal
    // ended it, -1 when there is no child.
    int Wait();
    // As Wait, but gives up after timeoutMs and answers -1 (still running).
    int WaitFor(int timeoutMs);
    // Sends the signal to a running child; false when there is none.
    bool Signal(int signal);
    // Sends the signal, then as Wait.
    int Kill(int signal);
    // The running child's process id, -1 when there is none.
    pid_t Pid() const { return m_pid; }

    // Appends output that arrives within timeoutMs to text; false when the
    // child closed its output or nothing came. Needs captureOutput.
    bool Read(std::string& text, int timeoutMs);

private:
    void Ended(int status);
    void CloseOutput();

    pid_t m_pid = -1;
    int m_status = -1;
    int m_out = -1;
};
