#pragma once

#include "NSEventRecord.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Makes event records from the host's arguments, builds their value text
// and counts repeated events.
class EventRecordHandler
{
public:
    static EventRecordHandler& getDefaultHandler();

    // Each returns whether the event was taken.
    bool recordUserEvent(const std::string& name, bool isSucceed, int64_t elapse, int64_t size,
                         const std::optional<AnaEventParams>& params);
    bool recordUserEventAndUpload(const std::string& name, bool isSucceed, int64_t elapse, int64_t size,
                                  const std::optional<AnaEventParams>& params);
    bool recordAndMergeUserEvent(const std::string& name, bool isSucceed, int64_t elapse, int64_t size,
                                 const std::optional<AnaEventParams>& params);
    bool recordAndMergeUserEventAndUpload(const std::string& name, bool isSucceed, int64_t elapse, int64_t size,
                                          const std::optional<AnaEventParams>& params);

    void createRecordObject(NSEventRecord* record, const std::string& name, bool isSucceed, int64_t elapse,
                            int64_t size, const std::optional<AnaEventParams>& params);
    // "quarluid=<qua>&" then "key=value&" per parameter, then the device id
    // and the version unless the parameters carry them. Keys, values and the
    // QUA are percent-escaped with '&', '=' and '+' escaped too, so a value
    // cannot forge another entry.
    static std::string createEventResultFromParam(const std::optional<AnaEventParams>& params);
    static bool initMergeEvent(NSEventRecord* record);
    static bool mergeEvent(NSEventRecord* listed, const NSEventRecord* added);

    static const std::vector<std::string>& counterKeys();

private:
    std::shared_ptr<NSEventRecord> makeRecord(const std::string& name, bool isSucceed, int64_t elapse, int64_t size,
                                              const std::optional<AnaEventParams>& params, bool counted);

    std::mutex m_lock;
};
