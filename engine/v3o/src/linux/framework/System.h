#pragma once

#include <string>

namespace Lumora {

// The process's system object: crash signal handling and the memory level.
// One instance, created by the frame driver's init and deleted by its done.
class System
{
public:
    static void Create();
    static void Destroy();
    static System* self();

    System() = default;
    virtual ~System() = default;

    // Turns a crash marker left by the previous run into the crash record
    // (Debug::Assert with its text, then the saveCrashLog hook), then installs
    // the fatal-signal handlers.
    void Init();
    // The run ends without a crash: handlers off, marker removed.
    void Done();

    // Device memory in megabytes: below 300 both levels are 0, else 2.
    void SetMemoryLevel(int megabytes);
    int GetMemoryLevel() const { return memoryLevel; }
    int GetPerformanceLevel() const { return performanceLevel; }

    // "[SIGNAL = ...]" of the previous run, "" when it ended cleanly.
    const std::string& GetPreviousCrash() const { return m_previousCrash; }

private:
    void InitCrashReport();

    int memoryLevel = 2;
    int performanceLevel = 2;
    std::string m_previousCrash;
};

} // namespace Lumora
