/*
 * Turns the host's event arguments into records and hands them to a local list or a real-time
 * handler, each in a plain and a counting variant. The four record methods go through makeRecord,
 * which refuses the event or fills a record by createRecordObject. For counted events
 * initMergeEvent starts the counters in the record's parameters, and mergeEvent adds a later event
 * of the same name to them. The value text is derived from the parameters, so both rebuild it
 * after changing them.
 */
#include "EventRecordHandler.h"

#include "AnaLocalDataRecordInterfaceWithEventMerge.h"
#include "AnaModel.h"
#include "AnaNetFlowRecorder.h"
#include "AnaNetworkUtil.h"
#include "AnaRealTimeEventHandler.h"
#include "SdkClock.h"

namespace {

// Parameter keys of the counters in a counted event. kUT holds the time of the latest event and
// kEC the number of events; kTE and kTS sum elapse and size of the successes; kFC counts the
// failures, and kFE and kFS sum their elapse and size.
const char* kUT = "vireoUT";
const char* kEC = "vireoEC";
const char* kTE = "vireoTE";
const char* kTS = "vireoTS";
const char* kFC = "vireoFC";
const char* kFE = "vireoFE";
const char* kFS = "vireoFS";

// The separators are replaced in a second pass over the already escaped text, so the percent signs
// made by the first pass are not escaped again. An '=' that percentEscape leaves in place comes
// out as "%3D".
std::string Escape(const std::string& text)
{
    std::string escaped = AnaNetworkUtil::percentEscape(text);
    std::string out;
    for (char c : escaped) {
        switch (c) {
        case '&': out += "%26"; break;
        case '=': out += "%3D"; break;
        case '+': out += "%2B"; break;
        default: out += c; break;
        }
    }
    return out;
}

// A missing key or a text value counts as 0, so a counter can be added to before it was ever set.
int64_t NumberOr0(const AnaEventParams& params, const char* key)
{
    auto it = params.find(key);
    return it != params.end() && it->second.isNumber() ? it->second.asInt() : 0;
}

// Set from the moment today's cellular allowance is used up until the next
// local midnight.
bool DayFlowRetained()
{
    return AnaNetFlowRecorder::sharedInstance()->dayFlowRetained();
}

} // namespace

EventRecordHandler& EventRecordHandler::getDefaultHandler()
{
    static EventRecordHandler handler;
    return handler;
}

// mergeEvent uses this list to keep the counters out of its general summing of numeric parameters.
const std::vector<std::string>& EventRecordHandler::counterKeys()
{
    static const std::vector<std::string> keys = {kUT, kEC, kTE, kTS, kFC, kFE, kFS};
    return keys;
}

// Returns null when today's cellular allowance is used up or the name is empty, and the callers
// then report the event as not taken. A counted record always carries a parameter map, if need be
// an empty one, and has event type 1.
std::shared_ptr<NSEventRecord> EventRecordHandler::makeRecord(const std::string& name, bool isSucceed, int64_t elapse,
                                                              int64_t size, const std::optional<AnaEventParams>& params,
                                                              bool counted)
{
    if (DayFlowRetained() || name.empty())
        return nullptr;
    auto record = std::make_shared<NSEventRecord>();
    if (counted) {
        // The parameters are withheld here, so the value text has just the common entries for now.
        // initMergeEvent builds the full text once the counters are in the map.
        createRecordObject(record.get(), name, isSucceed, elapse, size, std::nullopt);
        record->params = params.value_or(AnaEventParams());
        record->eventType = 1;
        record->priority = NSEventRecord::kPriorityCounted;
    } else {
        createRecordObject(record.get(), name, isSucceed, elapse, size, params);
        record->params = params;
    }
    return record;
}

bool EventRecordHandler::recordUserEvent(const std::string& name, bool isSucceed, int64_t elapse, int64_t size,
                                         const std::optional<AnaEventParams>& params)
{
    // Asked before the record is made, so a full list costs no further work and the event is
    // refused.
    if (AnaLocalDataRecordInterface::sharedInstance().isFull())
        return false;
    auto record = makeRecord(name, isSucceed, elapse, size, params, false);
    if (!record)
        return false;
    AnaLocalDataRecordInterface::sharedInstance().saveObject(record);
    return true;
}

// Goes straight to the real-time handler without asking the local list whether it is full. The
// record stays a plain one with event type 0, but takes the priority of counted events.
bool EventRecordHandler::recordUserEventAndUpload(const std::string& name, bool isSucceed, int64_t elapse, int64_t size,
                                                  const std::optional<AnaEventParams>& params)
{
    auto record = makeRecord(name, isSucceed, elapse, size, params, false);
    if (!record)
        return false;
    record->priority = NSEventRecord::kPriorityCounted;
    AnaRealTimeEventHandler::sharedInstance().saveObject(record);
    return true;
}

bool EventRecordHandler::recordAndMergeUserEvent(const std::string& name, bool isSucceed, int64_t elapse, int64_t size,
                                                 const std::optional<AnaEventParams>& params)
{
    // The counting list has its own limit, separate from the one recordUserEvent asks.
    if (AnaLocalDataRecordInterfaceWithEventMerge::sharedInstance().isFull())
        return false;
    auto record = makeRecord(name, isSucceed, elapse, size, params, true);
    if (!record)
        return false;
    AnaLocalDataRecordInterfaceWithEventMerge::sharedInstance().saveObject(record);
    return true;
}

// The priority needs no change here, because makeRecord already gives counted records the
// higher-ranked value 1.
bool EventRecordHandler::recordAndMergeUserEventAndUpload(const std::string& name, bool isSucceed, int64_t elapse,
                                                          int64_t size, const std::optional<AnaEventParams>& params)
{
    auto record = makeRecord(name, isSucceed, elapse, size, params, true);
    if (!record)
        return false;
    AnaRealTimeMergeEventHandler::sharedInstance().saveObject(record);
    return true;
}

// Fills all stored fields except eventType, and leaves the record untouched if it is null or the
// name is empty. The lock is held for the whole fill, so calls on the same handler run one after
// another.
void EventRecordHandler::createRecordObject(NSEventRecord* record, const std::string& name, bool isSucceed,
                                            int64_t elapse, int64_t size, const std::optional<AnaEventParams>& params)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!record || name.empty())
        return;
    AnaModel& model = AnaModel::getDefualtAnaModel();
    record->type = kAnaPersistTypeEventRecord;
    record->priority = NSEventRecord::kPriorityPlain;
    record->eventName = name;
    record->isSuccess = isSucceed;
    record->elapse = elapse;
    record->packageSize = size;
    record->srcIp = model.gatewayIP();
    // The access point name set in the model wins; the network is asked just when the model has
    // none.
    record->apn = model.apn().empty() ? AnaNetworkUtil::getAPN() : model.apn();
    double seconds = SdkClock::SharedNow();
    // The server delta is in seconds, so it must be added before the scaling to milliseconds. A
    // clock of 1000.5 with a delta of 20 gives 1020500.
    if (model.gotServerTime())
        seconds += static_cast<double>(model.serverTimeDelta());
    record->eventTime = static_cast<int64_t>(seconds * 1000);
    record->time = record->eventTime;
    record->eventValue = createEventResultFromParam(params);
}

// With QUA "q", one parameter a=1, guid "g" and version "1.2" the result is
// "quarluid=q&a=1&param_IMEI=g&prod_ver=1.2&". The parameters come in key order, because the map
// is sorted, and the text ends with '&'.
std::string EventRecordHandler::createEventResultFromParam(const std::optional<AnaEventParams>& params)
{
    AnaModel& model = AnaModel::getDefualtAnaModel();
    std::string text = "quarluid=" + Escape(model.qua()) + "&";
    if (params) {
        for (const auto& entry : *params)
            text += Escape(entry.first) + "=" + Escape(entry.second.text()) + "&";
    }
    // A parameter of the same name replaces the automatic entry, so neither key appears twice. An
    // empty guid drops its entry, while prod_ver is written even when the version is empty.
    if ((!params || !params->count("param_IMEI")) && !model.guid().empty())
        text += "param_IMEI=" + model.guid() + "&";
    if (!params || !params->count("prod_ver"))
        text += "prod_ver=" + model.appVersion() + "&";
    return text;
}

// Makes the record the first of its count; host parameters that use a counter key are overwritten.
// A success with elapse 120 and size 300 starts with kEC 1, kTE 120, kTS 300 and the three failure
// counters at 0.
bool EventRecordHandler::initMergeEvent(NSEventRecord* record)
{
    if (!record)
        return false;
    if (!record->params)
        record->params = AnaEventParams();
    AnaEventParams& p = *record->params;
    p[kUT] = record->eventTime;
    p[kEC] = static_cast<int64_t>(1);
    if (record->isSuccess) {
        p[kTE] = record->elapse;
        p[kTS] = record->packageSize;
        p[kFE] = static_cast<int64_t>(0);
        p[kFS] = static_cast<int64_t>(0);
        p[kFC] = static_cast<int64_t>(0);
    } else {
        p[kTE] = static_cast<int64_t>(0);
        p[kTS] = static_cast<int64_t>(0);
        p[kFE] = record->elapse;
        p[kFS] = record->packageSize;
        p[kFC] = static_cast<int64_t>(1);
    }
    record->eventValue = createEventResultFromParam(p);
    return true;
}

// Adds one event to the listed record, which is left unchanged if a pointer is null or the names
// differ. If the listed record holds one success of elapse 120 and a failure of elapse 30 is
// added, kEC becomes 2, kTE stays 120, kFC is 1, kFE is 30 and the record's own elapse is 150. The
// listed record keeps its eventTime; the newer time goes to kUT.
bool EventRecordHandler::mergeEvent(NSEventRecord* listed, const NSEventRecord* added)
{
    if (!listed || !added || listed->eventName != added->eventName)
        return false;
    listed->elapse += added->elapse;
    listed->packageSize += added->packageSize;
    if (!listed->params)
        listed->params = AnaEventParams();
    AnaEventParams& p = *listed->params;
    p[kUT] = added->eventTime;
    p[kEC] = static_cast<int64_t>(static_cast<int32_t>(NumberOr0(p, kEC) + 1));
    if (added->isSuccess) {
        p[kTE] = NumberOr0(p, kTE) + added->elapse;
        p[kTS] = NumberOr0(p, kTS) + added->packageSize;
    } else {
        p[kFC] = static_cast<int64_t>(static_cast<int32_t>(NumberOr0(p, kFC) + 1));
        p[kFE] = NumberOr0(p, kFE) + added->elapse;
        p[kFS] = NumberOr0(p, kFS) + added->packageSize;
    }
    if (added->params) {
        const auto& keys = counterKeys();
        for (const auto& entry : *added->params) {
            // The counters were updated above and would be counted twice here. Text parameters of
            // the added event are dropped, so the listed record keeps its own.
            if (!entry.second.isNumber() || std::find(keys.begin(), keys.end(), entry.first) != keys.end())
                continue;
            auto it = p.find(entry.first);
            // The sum is stored as a double even for two integers; 2 and 3 give 5.0, which text()
            // still writes as "5". If the listed value is missing or is text, the added number
            // takes its place.
            if (it != p.end() && it->second.isNumber())
                it->second = it->second.asDouble() + entry.second.asDouble();
            else
                p[entry.first] = entry.second;
        }
    }
    listed->eventValue = createEventResultFromParam(p);
    return true;
}
