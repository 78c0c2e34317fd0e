/*
 * Reads stored fuzz inputs from disk and the process's peak memory from Linux's /proc.
 */
#include "Reproducers.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

std::string RegressionInput(const std::string& harness, const std::string& name)
{
    // A file that cannot be opened yields an empty string, just as an empty file does.
    std::ifstream in(std::string(LUMORA_FUZZ_REGRESSIONS) + "/" + harness + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

long PeakResidentKB(bool reset)
{
    if (reset) {
        // "5" resets the peak to the present size (Linux 4.0 and later).
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        // Forces the write out now, so a refusal shows in the stream state tested next.
        clear.flush();
        if (!clear)
            return -1;
    }
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + std::strlen("VmHWM:"));
    return -1;
}
