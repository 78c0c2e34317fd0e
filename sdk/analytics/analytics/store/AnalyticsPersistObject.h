#pragma once

#include "AnaObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Row types of the record table: the key under which each record class is
// registered, and the value of the row's `type` column.
constexpr int kAnaPersistTypeIPMonitor = 0;
constexpr int kAnaPersistTypeDomainMonitor = 1;
constexpr int kAnaPersistTypeEventRecord = 2;
constexpr int kAnaPersistTypeExpUpload = 3;
constexpr int kAnaPersistTypeSpeedMonitorSource = 10;
constexpr int kAnaPersistTypeLocalStrategy = 100;

// A record kept in the analytics store. The plain fields are columns used to
// select rows; the record's own bytes (`encodeData`) are stored enciphered.
// Subclasses implement the coding protocol (AnalyticsPersistEncoding) with
// their own format.
class AnalyticsPersistObject : public AnaObject
{
public:
    // The row id; -1 until the record is read back from the store (an insert
    // does not learn its id).
    int32_t id = -1;
    // Owner-defined; the SDK's records keep milliseconds since 1970.
    int64_t time = 0;
    // Length of the enciphered blob, set by the store on every write.
    int32_t encLength = 0;
    // 0 and 1 go ahead of 2 and 3 in the write-behind queue.
    int priority = 0;
    int type = 0;
    // Owner-defined 64-bit digest (duplicate crash rows, the strategy's
    // version mark).
    int64_t md5 = 0;
    int count = 0;

    // The record's serialised bytes; none when it has nothing to store.
    virtual std::optional<std::vector<char>> encodeData() const;
    // Fills the record from such bytes; false when they do not describe one.
    // May throw analyticsplover::BriskDecodeException on malformed bytes.
    virtual bool setEncodeData(const std::vector<char>& data);
};

using AnaPersistObjectPtr = std::shared_ptr<AnalyticsPersistObject>;
