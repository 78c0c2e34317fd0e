#pragma once

#include <cstdint>
#include <vector>

#include "Singleton.h"
#include "gs_client_proto.h"

namespace Lumora {

// One time-limited activity: its days and its daily time window.
struct ActivityData
{
    uint8_t type = 0;
    int32_t startDate = 0; // YYYYMMDD
    int32_t endDate = 0;
    int32_t startTime = 0; // HHMM
    int32_t endTime = 0;
    uint8_t special = 0; // type 0: the price factor in tenths
};

// The server's list of time-limited activities, polled with request 196 at
// the interval the server chooses; every reply also sets the server clock.
class ActivityListData : public Vezaz::Singleton<ActivityListData>
{
public:
    static constexpr unsigned int CMD_GET_ACTIVITY_LIST = 196;
    static constexpr uint16_t DEFAULT_INTERVAL = 120; // seconds

    ActivityListData();
    virtual ~ActivityListData();

    void Update(float seconds);
    void RequestGetActivityList();
    // The first running activity of the type in the reply's order, or null.
    const ActivityData* GetActiveActivityData(uint8_t type) const;
    void Reset();

    bool IsInitialized() const { return m_bInitialized; }
    uint16_t GetInterval() const { return m_uInterval; }
    const std::vector<ActivityData>& GetActivities() const { return m_Activities; }

private:
    void OnActivityList(const CSProto::GetActivityListRes& reply, unsigned int sequenceId);
    void OnActivityListFailed(int code, unsigned int sequenceId);

    bool m_bInitialized = false;
    uint16_t m_uInterval = DEFAULT_INTERVAL;
    float m_fCountdown = 0.0f; // seconds to the next poll
    std::vector<ActivityData> m_Activities;
};

} // namespace Lumora
