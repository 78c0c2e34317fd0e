#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Singleton.h"
#include "TextFormat.h"
#include "gs_client_proto.h"

namespace Lumora {

// One holder of one achievement in one mode: who, the value, and a snapshot
// of the holder's profile for display.
struct AchieveTopData
{
    std::string playerId; // PLAYERID_NONE: no holder
    int32_t value = 0;
    std::string name;
    std::string iconUrl;
    CSProto::CltCommFriend common{};
    CSProto::QuickPlayInfo quick{};
    CSProto::EndlessInfo endless{};
    uint8_t achievements[CSProto::kAchieveCount] = {};

    // A holder with its snapshot; a value of 0 or less from anybody but the
    // player empties the holder instead.
    void SetAchieveTopData(bool own, const CSProto::CltCommFriend& commonRecord,
                           const CSProto::QuickPlayInfo& quickRecord, const CSProto::EndlessInfo& endlessRecord,
                           const uint8_t* achievementBytes, const std::string& id, int32_t holderValue,
                           const std::string& holderName, const std::string& holderIcon);
    // The same without a snapshot.
    void SetSelfAchieveTopData(bool own, const std::string& id, int32_t holderValue, const std::string& holderName,
                               const std::string& holderIcon);
    void Clear();
};

// The player's achievements: six per mode, their level thresholds from the
// client configuration, the player's bonus per achievement, what the last
// game unlocked, and for each mode and achievement the best holder among
// the player and the friends. It sends nothing itself.
class AchieveManager : public Vezaz::Singleton<AchieveManager>
{
public:
    static constexpr int ACHIEVE_COUNT = 6;
    static constexpr int ACHIEVE_LEVELS = 4;
    enum Mode
    {
        MODE_QUICK = 1,
        MODE_ENDLESS = 2,
    };
    using InfoCallback = std::function<void(void* key)>;

    AchieveManager();
    virtual ~AchieveManager() = default;

    // Everything but the callbacks back to its initial value (logout).
    void Init();

    // Thresholds of one achievement: the configuration's second to fifth
    // values; achievements 0 and 3 count in units of 10,000.
    void InitAchieveConfig(int index, const CSProto::AchieveConfig* config);
    int GetAchieveConfigData(int index, int level) const;
    // A threshold as the achievement texts write it: a score threshold as
    // the score, grouped as scores are everywhere (NumberFormat), the others
    // as the number itself.
    TextArg GetAchieveConfigText(int index, int level) const;
    // The manager's GetAchieveConfigText, or without a manager (no player's
    // data yet) a threshold of 0 written the same way.
    static TextArg ThresholdText(const AchieveManager* manager, int index, int level);

    void DealAchieveAddition(const uint8_t* bytes);
    int GetMyselfAchieveAdditionByInex(int index) const;
    void DealAchieveUnlock(int bits);
    const std::vector<CSProto::AchieveID>& GetUnlockAchieveVec() const { return m_UnlockList; }
    bool IsUnlocked(int index) const;

    // The player becomes the holder of each achievement of the mode.
    void DealQuickAchieveData(const CSProto::QuickPlayInfo* record);
    void DealEndlessAchieveData(const CSProto::EndlessInfo* record);
    // An achievement's value in a mode's record: 0 best play, 1 best stage
    // (quick) or max clear (endless), 2 best combo, 3 best score, 4 medals,
    // 5 best rank / 100. 0 for an index outside 0-5.
    static int32_t QuickAchieveValue(const CSProto::QuickPlayInfo& record, int index);
    static int32_t EndlessAchieveValue(const CSProto::EndlessInfo& record, int index);

    // Null for another mode or an index outside the list.
    const AchieveTopData* GetAchieveTopData(int mode, int index) const;
    const AchieveTopData* GetTopDataByID(const std::string& playerId) const;
    // The candidate replaces the holder only when its value is larger.
    void SetAchieveTopDataByModeIndex(int mode, int index, const AchieveTopData& candidate);
    // After a game: the player's own value offered as a candidate.
    void CompareWithAchieveTopData(int mode, int index, int value);

    void RegisterAchieveInfoCallback(void* key, InfoCallback callback);
    void UnregisterAchieveInfoCallback(void* key);
    std::map<void*, InfoCallback> GetAchieveInfoCallback() const { return m_Callbacks; }

    // The achievement banner of the tutorial page.
    void AchieveShow();
    void AchieveStop();

    void SetGetDataTime(bool first) { m_bFirstTime = first; }
    bool IsFirstTimeGetData() const { return m_bFirstTime; }
    void SetNeedRefreshAchieveRank(bool need) { m_bNeedRefreshRank = need; }
    bool IsNeedRefreshAchieveRank() const { return m_bNeedRefreshRank; }
    void SetAchievePanelHeight(float height) { m_fPanelHeight = height; }
    float GetAchievePanelHeight() const { return m_fPanelHeight; }

private:
    std::vector<AchieveTopData>* TopList(int mode);
    const std::vector<AchieveTopData>* TopList(int mode) const;
    template <class Record>
    void DealSelf(std::vector<AchieveTopData>& list, const Record& record, int32_t (*value)(const Record&, int));

    int32_t m_Bonus[ACHIEVE_COUNT];
    uint8_t m_Unlocked[ACHIEVE_COUNT];
    std::vector<CSProto::AchieveID> m_UnlockList;
    int32_t m_Thresholds[ACHIEVE_COUNT][ACHIEVE_LEVELS];
    float m_fPanelHeight;
    std::vector<AchieveTopData> m_QuickTop;
    std::vector<AchieveTopData> m_EndlessTop;
    std::map<void*, InfoCallback> m_Callbacks;
    bool m_bFirstTime;
    bool m_bNeedRefreshRank;
};

} // namespace Lumora
