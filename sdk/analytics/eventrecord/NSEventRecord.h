#pragma once

#include "AnalyticsPersistObject.h"
#include "EventRecord.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

// A parameter value of an event: text or number.
struct AnaEventValue
{
    std::variant<std::string, int64_t, double> value;

    AnaEventValue() = default;
    AnaEventValue(const std::string& text) : value(text) {}
    AnaEventValue(const char* text) : value(std::string(text)) {}
    AnaEventValue(int64_t number) : value(number) {}
    AnaEventValue(int number) : value(static_cast<int64_t>(number)) {}
    AnaEventValue(double number) : value(number) {}

    bool isNumber() const { return !std::holds_alternative<std::string>(value); }
    double asDouble() const;
    int64_t asInt() const;
    // Numbers in decimal; a whole double without a fraction.
    std::string text() const;
};

using AnaEventParams = std::map<std::string, AnaEventValue>;

// A user event (row type 2). Its parameters live only in memory, for
// counting; the stored form is an eventrecord::EventRecord.
class NSEventRecord : public AnalyticsPersistObject
{
public:
    static constexpr int kPriorityPlain = 2;
    static constexpr int kPriorityCounted = 1;

    NSEventRecord();
    static std::shared_ptr<NSEventRecord> initWithEName(const std::string& name, const std::string& value,
                                                        const std::string& apn, const std::string& srcIp,
                                                        int64_t eventTime, int64_t elapse, int64_t packageSize,
                                                        bool isSuccess);

    std::optional<std::vector<char>> encodeData() const override;
    // Codec errors propagate to the store, which drops the row.
    bool setEncodeData(const std::vector<char>& data) override;
    void createQuilletModel(eventrecord::EventRecord* model) const;
    void initWithQuilletModel(const eventrecord::EventRecord& model);

    std::string apn;
    std::string srcIp;
    std::string eventName;
    std::string eventValue;
    int64_t eventTime = 0;
    bool isSuccess = true;
    int64_t elapse = 0;
    int64_t packageSize = 0;
    int eventType = 0;
    std::optional<AnaEventParams> params;
};
