#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PaperRecordData.h"
#include "Singleton.h"
#include "gs_client_proto.h"

namespace Lumora {

// What the nearby-player features show: the players near the device with
// their quick and endless scores, the statistics of players who are not
// friends, the static records of strangers, and the papers exchanged with
// other players, kept per player in a ring of three and stored in the
// signed-in player's paper file.
class LBSFriendListData : public Vezaz::Singleton<LBSFriendListData>
{
public:
    static constexpr unsigned int CMD_PLAYER_INFO = 190;
    static constexpr unsigned int CMD_STRANGER = 214;
    static constexpr int MAX_RECORDS = 100;
    static constexpr int MAX_STRANGER_COUNT = 10;
    static constexpr int MAX_PLAYERS = 100;
    static constexpr int MAX_SCORES = 50;
    // Player infos kept before the cache is trimmed to the ones in view.
    static constexpr size_t PLAYER_INFO_TRIM = 50;
    // The gender filter that keeps everybody.
    static constexpr int GENDER_ALL = 2;
    static constexpr const char* PAPER_EXTENSION = ".msg";

    struct LBSPlayerData
    {
        uint8_t gender = 0;
        uint8_t value1 = 0;
        uint16_t value2 = 0;
        uint32_t value3 = 0;
        std::string id;
        std::string name;
        std::string iconUrl;
    };
    struct LBSScoreData
    {
        uint32_t score = 0;
        uint32_t lastScore = 0;
        uint32_t bestScore = 0;
        const LBSPlayerData* player = nullptr; // null: the player's own row
        // Whether a new row goes before this one.
        bool CompareOrder(const LBSScoreData& row) const;
    };
    struct StrangerData
    {
        std::string id;
        std::string name;
        std::string iconUrl;
    };
    // A stranger's statistics from one record of reply 191.
    struct LBSPlayerInfo
    {
        uint8_t level = 0;
        CSProto::QuickPlayInfo quick{};
        CSProto::EndlessInfo endless{};
        uint32_t value = 0;
        uint8_t achievements[CSProto::kAchieveCount] = {};
    };
    using InfoCallback = std::function<void(void* object, const std::vector<std::string>& ids)>;

    LBSFriendListData();
    virtual ~LBSFriendListData();

    // Logout: everything but the strangers back to the start.
    void Init();
    void Update(float seconds);

    // The nearby lists from the location reply, or without one the
    // player's own row only. genderFilter: GENDER_ALL or a gender.
    void SetData(const CSProto::GetPlayerListByLocationRes* reply, int genderFilter);
    int GetCountByMode(int mode) const;
    const LBSScoreData* GetDataByIndex(int index, int mode) const;
    int GetSelfIndexByMode(int mode) const { return mode == 1 ? m_iSelfIndex[0] : m_iSelfIndex[1]; }
    const LBSScoreData* GetDataByID(const std::string& id, int mode) const;
    size_t GetPlayerCount() const { return m_Players.size(); }

    const LBSPlayerInfo* GetPlayerInfoByID(const std::string& id) const;
    const LBSPlayerInfo* AddPlayerInfoByID(const std::string& id);
    const StrangerData* GetStrangerDataByID(const std::string& id) const;
    const StrangerData* AddStrangerDataByID(const std::string& id);
    void RegisterPlayerInfoCallback(void* object, InfoCallback callback);
    void UnregisterPlayerInfoCallback(void* object);
    void RegisterStrangerDataCallback(void* object, InfoCallback callback);
    void UnregisterStrangerDataCallback(void* object);
    std::string GetPlayerNameByID(const std::string& id, const std::string& fallback) const;

    // Papers.
    PaperRecordData* AddPaperRecord(const std::string& id, const std::string& text, uint64_t time, bool self);
    PaperRecordData* GetPaperRecordByID(const std::string& id, bool create);
    void SavePaperRecord();
    void LoadPaperRecord();
    void ClearPaperRecord();
    // <home>/Documents/<player id>.msg, an unsafe id hex-encoded.
    std::string GeneratePaperRecordFileName() const;
    int GetPaperRecordCount() const { return m_iRecordCount; }
    bool IsPaperChanged() const { return m_bChanged; }

    int GetPaperMaxSize() const { return m_iPaperMaxSize; }
    void SetPaperMaxSize(int size) { m_iPaperMaxSize = size < 1 ? 1 : size; }
    int GetMaxNoResponseSendNum() const { return m_iMaxNoResponse; }
    void SetMaxNoResponseSendNum(int count) { m_iMaxNoResponse = count; }

    const std::vector<std::string>& GetPlayerInfoQueue() const { return m_PlayerInfoQueue; }
    const std::vector<std::string>& GetStrangerQueue() const { return m_StrangerQueue; }

private:
    std::vector<LBSScoreData>& Scores(int mode) { return mode == 1 ? m_QuickScores : m_EndlessScores; }
    const std::vector<LBSScoreData>* ScoresOf(int mode) const;
    static void InsertOrdered(std::vector<LBSScoreData>& list, const LBSScoreData& row);
    void FillMode(int mode, const CSProto::LBSPlayerScore* entries, size_t count, int genderFilter);
    LBSScoreData OwnRow(int mode) const;
    bool KeepsOwnRow(int genderFilter) const;
    void ClearPlayerInfo();
    static void Queue(std::vector<std::string>& queue, const std::string& id);
    void SendQueue(unsigned int cmd, std::vector<std::string>& queue, unsigned int& requestId);
    void OnPlayerInfo(const CSProto::GetStrangerInfoRes& reply, unsigned int sequenceId);
    void OnPlayerInfoFailed(int code, unsigned int sequenceId);
    void OnStranger(const CSProto::GetStrangerRes& reply, unsigned int sequenceId);
    void OnStrangerFailed(int code, unsigned int sequenceId);
    static void CallBack(const std::map<void*, InfoCallback>& callbacks, const std::vector<std::string>& ids);

    bool m_bChanged;
    bool m_bLoaded;
    int m_iSelfIndex[2];
    unsigned int m_uPlayerInfoRequestID;
    unsigned int m_uStrangerRequestID;
    int m_iPaperMaxSize;
    int m_iMaxNoResponse;
    int m_iOldestRecord;
    int m_iRecordCount;
    std::string m_strPaperPath;
    std::unique_ptr<std::array<PaperRecordData, MAX_RECORDS>> m_pRecords;
    std::vector<LBSScoreData> m_QuickScores;
    std::vector<LBSScoreData> m_EndlessScores;
    std::vector<LBSPlayerData> m_Players;
    std::vector<std::string> m_PlayerInfoQueue;
    std::vector<std::string> m_StrangerQueue;
    std::map<void*, InfoCallback> m_PlayerInfoCallbacks;
    std::map<void*, InfoCallback> m_StrangerCallbacks;
    std::map<std::string, LBSPlayerInfo> m_PlayerInfos;
    std::map<std::string, StrangerData> m_Strangers;
};

} // namespace Lumora
