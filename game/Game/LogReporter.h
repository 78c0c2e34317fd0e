#pragma once

#include <cstdint>
#include <string>

#include "Singleton.h"

namespace Lumora {

// Records a crash in the save file and reports successful shares to the
// game server (request 202, no reply awaited).
class LogReporter : public Vezaz::Singleton<LogReporter>
{
public:
    static constexpr unsigned int CMD_SHARE_LOG = 202;

    virtual ~LogReporter() = default;

    // The crash of the previous run (its marker, found at start) in the
    // save file of the player who logged in last: "isCrashed" 1, "logFile"
    // and "recordFile" empty (no log file is written, the recorder never
    // records). Runs at the start after the crash, before the game exists,
    // never in a signal handler. False, with the file unchanged, when no
    // player logged in yet or the file cannot be read or written.
    static bool SaveCrashLog(const std::string& marker);

    void SendShareLog(uint8_t mode, uint8_t type);
    // The share that the platform reports as done, by the current key.
    void SendCurShareLog();
    void SetCurShareKey(const std::string& key) { m_strShareKey = key; }
    const std::string& GetCurShareKey() const { return m_strShareKey; }

private:
    std::string m_strShareKey;
};

} // namespace Lumora
