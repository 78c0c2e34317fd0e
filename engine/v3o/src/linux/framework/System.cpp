/*
 * Holds the one System instance and passes crash records and level settings on through the
 * framework hooks. self() gives null until Create has run and again after Destroy, and Init and
 * Done bracket the time in which the crash handlers are installed.
 */
#include "System.h"

#include <memory>

#include "Debug.h"
#include "v3oCrashReport.h"
#include "v3oFrameWorkHooks.h"

namespace Lumora {

namespace {

// Devices with less memory than this run on the low levels.
constexpr int kLowMemoryMegabytes = 300;

std::unique_ptr<System> g_system;

} // namespace

void System::Create()
{
    if (!g_system)
        g_system = std::make_unique<System>();
}

void System::Destroy()
{
    g_system.reset();
}

System* System::self()
{
    return g_system.get();
}

void System::Init()
{
    InitCrashReport();
}

void System::InitCrashReport()
{
    // The old marker is collected before the new handlers go in, so a crash of this run cannot be
    // mistaken for the earlier one.
    m_previousCrash = v3oCrashReport::TakePreviousMarker();
    if (!m_previousCrash.empty()) {
        Debug::Assert(false, m_previousCrash.c_str());
        if (v3oFrameWorkGetHooks().saveCrashLog)
            v3oFrameWorkGetHooks().saveCrashLog(m_previousCrash);
    }
    v3oCrashReport::Install();
}

void System::Done()
{
    v3oCrashReport::Uninstall();
}

void System::SetMemoryLevel(int megabytes)
{
    int level = megabytes < kLowMemoryMegabytes ? 0 : 2;
    memoryLevel = level;
    performanceLevel = level;
    Debug::Trace("Memory Level %d, Performance Level %d\n", memoryLevel, performanceLevel);
    const v3oFrameWorkHooks& hooks = v3oFrameWorkGetHooks();
    bool replaying = hooks.recordIsReplaying && hooks.recordIsReplaying();
    // The levels go to the record hook only outside a replay; a missing recordIsReplaying hook
    // counts as not replaying.
    if (!replaying && hooks.recordStoreLevels)
        hooks.recordStoreLevels(static_cast<uint8_t>(memoryLevel), static_cast<uint8_t>(performanceLevel));
}

} // namespace Lumora
