#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FriendMessages.h"
#include "ShopMessages.h"
#include "gs_client_proto.h"
#include "Singleton.h"

// Stand-ins of the managers of other work, each with exactly the calls the
// listener, the loader and the game flow make, until the real ones land with
// the social data and game services (issue 39).

namespace Lumora {

class ConfigCenter : public Vezaz::Singleton<ConfigCenter>
{
public:
    virtual ~ConfigCenter() = default;
    void Init() { initialised = true; }
    void LoadShareConfig() { ++shareConfigLoads; }
    bool initialised = false;
    int shareConfigLoads = 0;
};

class FriendListData : public Vezaz::Singleton<FriendListData>
{
public:
    virtual ~FriendListData() = default;
    void Update(float) { ++updates; }
    void SyncSelfData(bool) { ++selfSyncs; }
    // The friend's entry, created when the list does not hold it yet; the
    // caller synchronises it from the record it has.
    CSProto::CltFriendEntry* AddFriend(const std::string& playerId)
    {
        added.push_back(playerId);
        CSProto::CltFriendEntry& entry = friends[playerId];
        return &entry;
    }
    int updates = 0;
    int selfSyncs = 0;
    std::vector<std::string> added;
    std::map<std::string, CSProto::CltFriendEntry> friends;
};

class FocusListData : public Vezaz::Singleton<FocusListData>
{
public:
    virtual ~FocusListData() = default;
    void SetNeedUpdate(bool need) { needUpdate = need; }
    void SetFocusDataMaxNum(int max) { maxNum = max; }
    void SetFocusDataMinNum(int min) { minNum = min; }
    bool needUpdate = false;
    int maxNum = 0;
    int minNum = 0;
};

class LBSFriendListData : public Vezaz::Singleton<LBSFriendListData>
{
public:
    virtual ~LBSFriendListData() = default;
    void Update(float) { ++updates; }
    void SavePaperRecord() { ++paperRecordSaves; }
    void LoadPaperRecord() { ++paperRecordLoads; }
    void SetMaxNoResponseSendNum(int count) { maxNoResponseSend = count; }
    void SetPaperMaxSize(int size) { paperMaxSize = size; }
    int updates = 0;
    int paperRecordSaves = 0;
    int paperRecordLoads = 0;
    int maxNoResponseSend = 0;
    int paperMaxSize = 0;
};

class LogReporter : public Vezaz::Singleton<LogReporter>
{
public:
    virtual ~LogReporter() = default;
};

class AchieveManager : public Vezaz::Singleton<AchieveManager>
{
public:
    virtual ~AchieveManager() = default;
    // One bonus byte per achievement.
    void DealAchieveAddition(const uint8_t* bytes) { addition.assign(bytes, bytes + 6); }
    void InitAchieveConfig(int index, const CSProto::AchieveConfig& config) { configs[index] = config; }
    // The login's per-mode play records.
    void DealQuickAchieveData(const CSProto::QuickPlayInfo* info) { quickRecords += info != nullptr; }
    void DealEndlessAchieveData(const CSProto::EndlessInfo* info) { endlessRecords += info != nullptr; }
    struct Comparison
    {
        int kind;
        int index;
        int value;
    };
    void CompareWithAchieveTopData(int kind, int index, int value) { compared.push_back({kind, index, value}); }
    std::vector<uint8_t> addition;
    std::vector<Comparison> compared;
    std::map<int, CSProto::AchieveConfig> configs;
    int quickRecords = 0;
    int endlessRecords = 0;
};

class NoticeManager : public Vezaz::Singleton<NoticeManager>
{
public:
    virtual ~NoticeManager() = default;
};

} // namespace Lumora
