/*
 * Keeps one recorder object holding screen size, device levels, frame number and queues of seeds
 * and frame times. Both queues are first in, first out, so values come back in the order they were
 * stored.
 */
#include "RecordManager.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "TimeWraper.h"

namespace Lumora {

namespace {

std::unique_ptr<RecordManager> s_pRecordManager;

} // namespace

RecordManager& RecordManager::Instance()
{
    if (!s_pRecordManager)
        s_pRecordManager.reset(new RecordManager());
    return *s_pRecordManager;
}

void RecordManager::Destroy()
{
    s_pRecordManager.reset();
}

void RecordManager::StoreScreen(uint16_t width, uint16_t height)
{
    m_uScreenWidth = width;
    m_uScreenHeight = height;
}

void RecordManager::StoreLevels(uint8_t memory, uint8_t performance)
{
    m_uMemoryLevel = memory;
    m_uPerformanceLevel = performance;
}

// The mode stays off, so the queue stays empty and PopFrameTime returns 0.
void RecordManager::AppendFrameTime(uint32_t ms)
{
    if (m_iMode == MODE_RECORD)
        m_FrameTimes.push_back(ms);
}

uint32_t RecordManager::PopFrameTime()
{
    if (m_FrameTimes.empty())
        return 0;
    const uint32_t ms = m_FrameTimes.front();
    m_FrameTimes.pop_front();
    return ms;
}

void RecordManager::Update(uint32_t frame, bool)
{
    // Recording and replay never start, so there is no start frame to count
    // from and nothing recorded falls due.
    m_uFrame = frame;
}

// Numbers are not padded: minute 7 is written as "7", not "07".
void RecordManager::InitRecordFileName()
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    TimeWraper::GetTimeInfo(std::time(nullptr), &year, &month, &day, &hour, &minute, nullptr);
    char name[64];
    std::snprintf(name, sizeof(name), "Record_%d-%d-%d_%d-%d", year, month, day, hour, minute);
    m_strRecordFile = name;
}

// A stored seed of 0 looks the same to the caller as an empty queue.
uint32_t RecordManager::GetRandSeed()
{
    if (m_Seeds.empty())
        return 0;
    const uint32_t seed = m_Seeds.front();
    m_Seeds.pop_front();
    return seed;
}

// Unlike AppendFrameTime, this stores in every mode, and entries leave only through GetRandSeed.
void RecordManager::SaveRandSeed(uint32_t seed)
{
    m_Seeds.push_back(seed);
}

void RecordManager::SetEnbale(bool) {}

void RecordManager::SaveRecordFile() {}

void RecordManager::SetRecordPercent(int) {}

} // namespace Lumora
