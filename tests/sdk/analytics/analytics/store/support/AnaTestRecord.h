#pragma once

#include "AnaSqlitePersistHandler.h"
#include "AnalyticsPersistObjectRegister.h"
#include "BriskDecodeException.h"

#include <string>

// A record whose stored bytes are its text. Two texts stand for damaged
// rows: "refuse" makes setEncodeData answer false, "throw" makes it raise
// the codec's decode error.
class AnaTestRecord : public AnalyticsPersistObject
{
public:
    static constexpr const char* kRefuse = "refuse";
    static constexpr const char* kThrow = "throw";

    std::string text;

    static std::shared_ptr<AnaTestRecord> Make(const std::string& text, int type = kAnaPersistTypeEventRecord,
                                               int priority = 2, int64_t time = 0)
    {
        auto record = std::make_shared<AnaTestRecord>();
        record->text = text;
        record->type = type;
        record->priority = priority;
        record->time = time;
        return record;
    }

    std::optional<std::vector<char>> encodeData() const override { return std::vector<char>(text.begin(), text.end()); }

    bool setEncodeData(const std::vector<char>& data) override
    {
        text.assign(data.begin(), data.end());
        if (text == kThrow)
            throw analyticsplover::BriskDecodeException("read past the end");
        return text != kRefuse;
    }

    // Registers the class for the event and strategy row types.
    static void Register()
    {
        AnalyticsPersistObjectRegister::sharedInstance().registPersisteObjectType<AnaTestRecord>(
            kAnaPersistTypeEventRecord);
        AnalyticsPersistObjectRegister::sharedInstance().registPersisteObjectType<AnaTestRecord>(
            kAnaPersistTypeLocalStrategy);
    }
};

inline std::string TextOf(const std::shared_ptr<AnaObject>& object)
{
    auto record = std::dynamic_pointer_cast<AnaTestRecord>(object);
    return record ? record->text : "<not a test record>";
}

// Starts every test on a closed store and an absent database file, with the
// test record class registered.
inline void ResetAnaStore()
{
    AnaSqlitePersistHandler::destroyDefaultHandler();
    std::string file = AnaSqlitePersistHandler::getDefaultHandlerWithOutInitDB().dbFilePath();
    AnaSqlitePersistHandler::destroyDefaultHandler();
    std::remove(file.c_str());
    AnalyticsPersistObjectRegister::sharedInstance().reset();
    AnaTestRecord::Register();
}
