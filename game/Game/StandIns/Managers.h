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
// listener, the loader and the game flow make, until the real ones land.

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

// Stand-in of the message-box pool: every box shown is recorded in
// `shown`; Press plays a button of the newest open box.
class MessageBoxUI
{
public:
    enum ButtonFlags
    {
        BUTTONS_ONE = 2,
        BUTTONS_TWO = 6,
    };
    // code 0 the confirm button, 1 the cancel button, 2 the close button.
    using Callback = std::function<void(int code)>;

    struct Box
    {
        std::string title;
        std::string text;
        int buttons = BUTTONS_ONE;
        std::string firstButton;
        std::string secondButton;
        float seconds = -1.0f;
        bool tapCloses = false;
        bool useWaiting = false;
        Callback callback;
        bool open = true;
    };

    static void InitMessageBox() { ++inits; }
    static void ShowMessageBox(const std::string& title, const std::string& text, Callback callback, float seconds,
                               bool tapCloses, int buttons, const std::string& firstButton,
                               const std::string& secondButton, bool useWaiting)
    {
        shown.push_back(
            Box{title, text, buttons, firstButton, secondButton, seconds, tapCloses, useWaiting, std::move(callback)});
    }
    // The store's purchase-failed box: its own texts, the same callback.
    static void ShowMessageBoxBuyAppStoreIAPFailed(Callback callback)
    {
        shown.push_back(Box{"purchase failed", "", BUTTONS_TWO, "", "", -1.0f, false, false, std::move(callback)});
    }
    // False when no box is open.
    static bool Press(int code)
    {
        for (auto box = shown.rbegin(); box != shown.rend(); ++box) {
            if (!box->open)
                continue;
            box->open = false;
            Callback callback = box->callback;
            if (callback)
                callback(code);
            return true;
        }
        return false;
    }

    static inline int inits = 0;
    static inline std::vector<Box> shown;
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

// Stand-in of the top-ten page's medal display: each medal shown is
// recorded; CloseMedal plays the page being closed.
class TopTenUIImp
{
public:
    using Callback = std::function<void(void* owner)>;
    struct Medal
    {
        int place;
        int mode;
        unsigned int entity;
        void* owner;
        Callback callback;
    };
    static void ShowMedal(int place, int mode, unsigned int entity, void* owner, Callback callback)
    {
        medals.push_back(Medal{place, mode, entity, owner, std::move(callback)});
    }
    // False when no medal is shown.
    static bool CloseMedal()
    {
        if (medals.empty() || !medals.back().callback)
            return false;
        Callback callback = std::move(medals.back().callback);
        medals.back().callback = nullptr;
        callback(medals.back().owner);
        return true;
    }
    static inline std::vector<Medal> medals;
};

class NoticeManager : public Vezaz::Singleton<NoticeManager>
{
public:
    virtual ~NoticeManager() = default;
};

} // namespace Lumora
