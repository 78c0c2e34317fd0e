#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "RandomGenerator.h"

namespace Lumora {

// The game recorder beside the save file: what the frame driver and the
// random source hand it, and the switches of its recording and replay. Its
// mode is off and nothing in the game switches it on, so it records and
// replays nothing and writes no file; it keeps the screen size, the device
// levels, the frame number and the seeds the random source took from the
// clock. One instance, made on first use.
class RecordManager : public RandomSeedRecorder
{
public:
    enum Mode
    {
        MODE_OFF = 0,
        MODE_REPLAY = 1,
        MODE_RECORD = 2,
    };

    static RecordManager& Instance();
    // Ends the instance (a process that tears its game down, tests).
    static void Destroy();

    int GetMode() const { return m_iMode; }
    // A recording was loaded (never: no recording is read).
    bool IsRecordLoaded() const { return m_bRecordLoaded; }

    // Stored by the frame driver at start-up unless a recording is loaded.
    void StoreScreen(uint16_t width, uint16_t height);
    uint16_t GetScreenWidth() const { return m_uScreenWidth; }
    uint16_t GetScreenHeight() const { return m_uScreenHeight; }
    // The device's memory and performance levels (System::SetMemoryLevel).
    void StoreLevels(uint8_t memory, uint8_t performance);
    uint8_t GetMemoryLevel() const { return m_uMemoryLevel; }
    uint8_t GetPerformanceLevel() const { return m_uPerformanceLevel; }

    // Frame times in milliseconds: appended while recording, taken from the
    // front while replaying (0 once none is left).
    void AppendFrameTime(uint32_t ms);
    uint32_t PopFrameTime();
    // The frame number (relative to the recording's start when recording);
    // in replay a call with `first` false replays what falls due at it.
    void Update(uint32_t frame, bool first);
    uint32_t GetFrame() const { return m_uFrame; }

    // "Record_<year>-<month>-<day>_<hour>-<minute>" of the local date and
    // time; empty until made (no part of the game makes it).
    void InitRecordFileName();
    const std::string& GetRecordFileName() const { return m_strRecordFile; }

    // The seeds in the order they were saved, 0 once none is left.
    bool IsReplaying() const override { return m_iMode == MODE_REPLAY; }
    uint32_t GetRandSeed() override;
    void SaveRandSeed(uint32_t seed) override;

    // Recording switches: they act only while recording or replaying, so in
    // the off mode they change nothing.
    void SetEnbale(bool enable);
    void SaveRecordFile();
    void SetRecordPercent(int percent);

private:
    RecordManager() = default;

    int m_iMode = MODE_OFF;
    bool m_bRecordLoaded = false;
    uint16_t m_uScreenWidth = 0;
    uint16_t m_uScreenHeight = 0;
    uint8_t m_uMemoryLevel = 0;
    uint8_t m_uPerformanceLevel = 0;
    uint32_t m_uFrame = 0;
    std::deque<uint32_t> m_FrameTimes;
    std::deque<uint32_t> m_Seeds;
    std::string m_strRecordFile;
};

} // namespace Lumora
