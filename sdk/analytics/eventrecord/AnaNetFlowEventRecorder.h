#pragma once

#include "AnaNetFlowRecorder.h"
#include "NSEventRecord.h"

#include <cstdint>
#include <memory>
#include <mutex>

// Turns the traffic reports into two running user events, cellular and
// Wi-Fi, each kept under a fixed row id and replaced in the store at every
// report until the batched upload takes the row away; the next report then
// starts a new event. Also records the one-off allowance event.
//
// The cellular row is not -1: that is the id of every object never stored,
// under which the store keeps the strategy row, so the two would replace
// each other.
class AnaNetFlowEventRecorder : public AnaNetFlowEventDelegate,
                                public std::enable_shared_from_this<AnaNetFlowEventRecorder>
{
public:
    static constexpr int64_t kCellularEventId = -3;
    static constexpr int64_t kWiFiEventId = -2;
    static constexpr const char* kCellularEventName = "vireo_upload_nowifi_consumed";
    static constexpr const char* kWiFiEventName = "vireo_upload_wifi_consumed";
    static constexpr const char* kMaxDayFlowEventName = "vireo_upload_maxdayflow_reached";

    static std::shared_ptr<AnaNetFlowEventRecorder> sharedInstance();
    // Drops the recorder and unhooks it (tests).
    static void destroyShared();

    // Points anaNetFlowEventRecorder at the recorder, or clears it.
    bool enable(bool on);
    bool isEnabled() const;
    // Forgets the kind's running event and its sums.
    bool clean(bool isWiFi);
    // Whether the kind's row is still stored; a row gone resets the kind.
    bool checkNetFlowEvent(bool isWiFi);

    void onNetFlowHappened(const std::string& url, const std::string& status, bool isWiFi, int64_t upFlowBytes,
                           int64_t downFlowBytes, double reqTime) override;
    void onDayNetFlowOverload(const std::string& day, int64_t counts, int64_t upFlow, int64_t downFlow) override;

private:
    // The sums one running event covers; startTime in ms since 1970.
    struct Running
    {
        std::shared_ptr<NSEventRecord> event;
        int64_t startTime = 0;
        int64_t count = 0;
        int64_t upFlow = 0;
        int64_t downFlow = 0;
    };

    static bool recordingAllowed();
    Running& runningOf(bool isWiFi) { return isWiFi ? m_wifi : m_cellular; }

    mutable std::mutex m_lock;
    bool m_enabled = false;
    Running m_cellular;
    Running m_wifi;
};
