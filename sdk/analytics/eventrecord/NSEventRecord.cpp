/*
 * Moves an event between the in-memory record, the EventRecord struct and encoded bytes, and
 * converts parameter values to numbers and text. encodeData copies the record into a struct and
 * writes that; setEncodeData takes the reverse path. The parameter map is not part of the struct,
 * so a decoded event has its parameters just as the eventValue text.
 */
#include "NSEventRecord.h"

#include <cmath>
#include <cstdio>

// Text gives 0 and is not parsed. Integers beyond 2^53 can lose their last digits.
double AnaEventValue::asDouble() const
{
    if (auto* i = std::get_if<int64_t>(&value))
        return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&value))
        return *d;
    return 0;
}

// A double is cut toward zero, so 2.9 gives 2 and -2.9 gives -2; text gives 0.
int64_t AnaEventValue::asInt() const
{
    if (auto* i = std::get_if<int64_t>(&value))
        return *i;
    if (auto* d = std::get_if<double>(&value))
        return static_cast<int64_t>(*d);
    return 0;
}

std::string AnaEventValue::text() const
{
    if (auto* s = std::get_if<std::string>(&value))
        return *s;
    if (auto* i = std::get_if<int64_t>(&value))
        return std::to_string(*i);
    const double d = std::get<double>(value);
    // Whole values below 1e15 are printed as integers, so 3.0 becomes "3". Fractions, larger
    // values and non-finite ones take the general format below: 2.5 stays "2.5" and 1e15 becomes
    // "1e+15".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return std::to_string(static_cast<int64_t>(d));
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.15g", d);
    return buffer;
}

NSEventRecord::NSEventRecord()
{
    type = kAnaPersistTypeEventRecord;
    priority = kPriorityPlain;
}

// Takes a finished value text, so the parameter map stays unset and the event type stays 0. The
// one time argument fills both eventTime and the base object's time.
std::shared_ptr<NSEventRecord> NSEventRecord::initWithEName(const std::string& name, const std::string& value,
                                                            const std::string& apnText, const std::string& ip,
                                                            int64_t time, int64_t elapsed, int64_t size, bool success)
{
    auto record = std::make_shared<NSEventRecord>();
    record->eventName = name;
    record->eventValue = value;
    record->apn = apnText;
    record->srcIp = ip;
    record->eventTime = time;
    record->time = time;
    record->elapse = elapsed;
    record->packageSize = size;
    record->isSuccess = success;
    return record;
}

void NSEventRecord::createQuilletModel(eventrecord::EventRecord* model) const
{
    model->apn = apn;
    model->srcIp = srcIp;
    model->eventName = eventName;
    model->isSuccess = isSuccess;
    model->packageSize = packageSize;
    model->elapse = elapse;
    model->eventValue = eventValue;
    model->eventTime = eventTime;
    model->eventType = eventType;
}

void NSEventRecord::initWithQuilletModel(const eventrecord::EventRecord& model)
{
    apn = model.apn;
    srcIp = model.srcIp;
    eventName = model.eventName;
    isSuccess = model.isSuccess;
    packageSize = model.packageSize;
    elapse = model.elapse;
    eventValue = model.eventValue;
    eventTime = model.eventTime;
    eventType = model.eventType;
}

std::optional<std::vector<char>> NSEventRecord::encodeData() const
{
    eventrecord::EventRecord model;
    createQuilletModel(&model);
    analyticsplover::BriskOutputStream os;
    model.writeTo(os);
    return os.bytes();
}

// The struct is decoded completely before anything is copied, so an exception from the reader
// leaves this record as it was.
bool NSEventRecord::setEncodeData(const std::vector<char>& data)
{
    eventrecord::EventRecord model;
    analyticsplover::BriskInputStream is(data.data(), data.size());
    model.readFrom(is);
    initWithQuilletModel(model);
    return true;
}
