/*
 * Polls the server for its activity list and answers which activity of a type is running now.
 * Update counts down and sends the request, OnActivityList replaces the list and takes over the
 * server's clock and interval, and GetActiveActivityData checks the stored entries against the
 * current time.
 */
#include "ActivityListData.h"

#include <memory>

#include "CSReplySlot.h"
#include "GameData.h"
#include "GameSocketService.h"
#include "NPMemberSlot2.h"
#include "PlayerData.h"
#include "TimeWraper.h"

namespace Lumora {

ActivityListData::ActivityListData() = default;

ActivityListData::~ActivityListData()
{
    // The reply slots hold this object's address, so its requests are withdrawn before it goes
    // away.
    if (GameSocketService* service = GameSocketService::GetInstance())
        service->RemoveRequest(this);
}

void ActivityListData::Update(float seconds)
{
    m_fCountdown -= seconds;
    if (m_fCountdown > 0.0f)
        return;
    // An interval of 0 would poll every frame.
    m_fCountdown = m_uInterval == 0 ? 1.0f : float(m_uInterval);
    RequestGetActivityList();
}

void ActivityListData::RequestGetActivityList()
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr || PlayerData::self == nullptr || !PlayerData::self->IsLogin())
        return;
    CSProto::GetActivityListReq request{};
    // The flag is 0 until a first reply has been handled and 1 afterwards; Reset returns it to 0.
    request.bValue = m_bInitialized ? 1 : 0;
    request.wLevel = uint16_t(PlayerData::self->GetLevel());
    service->SendCrsMsg(CMD_GET_ACTIVITY_LIST, reinterpret_cast<unsigned char*>(&request), sizeof(request),
                        CSProto::MakeReplySlot(this, &ActivityListData::OnActivityList),
                        std::make_unique<NPMemberSlot2<ActivityListData, int, unsigned int>>(
                            this, &ActivityListData::OnActivityListFailed));
}

void ActivityListData::OnActivityList(const CSProto::GetActivityListRes& reply, unsigned int)
{
    if (GameData::self != nullptr)
        GameData::self->SetSyncServerTime(reply.ullServerTime);
    m_uInterval = reply.wValue;
    m_Activities.clear();
    for (int i = 0; i < reply.bCount; ++i) {
        const CSProto::ActivityEntry& entry = reply.astActivity[i];
        ActivityData activity;
        activity.type = entry.bType;
        activity.startDate = int32_t(entry.dwBeginDate);
        activity.endDate = int32_t(entry.dwEndDate);
        activity.startTime = entry.wBeginTime;
        activity.endTime = entry.wEndTime;
        activity.special = entry.stSpecial.bValue;
        m_Activities.push_back(activity);
    }
    // Only the first reply restarts the running countdown: with an interval of 60 it replaces the
    // 120 seconds set by default. Later intervals take effect when Update next reloads the
    // countdown.
    if (!m_bInitialized) {
        m_bInitialized = true;
        m_fCountdown = m_uInterval == 0 ? 1.0f : float(m_uInterval);
    }
}

void ActivityListData::OnActivityListFailed(int, unsigned int) {}

const ActivityData* ActivityListData::GetActiveActivityData(uint8_t type) const
{
    int date = 0;
    int clock = 0;
    TimeWraper::GetCurTime(date, clock);
    for (const ActivityData& activity : m_Activities) {
        if (activity.type != type)
            continue;
        // The time window applies on every day of the date range.
        if (activity.startDate <= date && date <= activity.endDate && activity.startTime <= clock &&
            clock <= activity.endTime)
            return &activity;
    }
    return nullptr;
}

void ActivityListData::Reset()
{
    m_bInitialized = false;
    m_uInterval = DEFAULT_INTERVAL;
    // A countdown of 0 makes the next Update poll at once.
    m_fCountdown = 0.0f;
    m_Activities.clear();
}

} // namespace Lumora
