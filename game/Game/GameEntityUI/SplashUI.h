#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameEvents.h"
#include "GameUIComponent.h"

class NPGUIWindow;

namespace Lumora {

class SplashUIImp;
struct FriendPageResult;

// The main menu screen's GUI component: it binds the main menu page, keeps
// both modes' friend ranking rows, asks the server for ranking pages one
// page at a time, counts the friends' heart cool-downs down (also across an
// application pause) and, on the first main menu after a login, gives the
// server's popup notices a few seconds to arrive.
class SplashUI : public GameUIComponent
{
public:
    static const Vezaz::RTTI sRTTI;

    // Ranking pages hold this many friends; page 0 is "no page": the list
    // then holds only the player's own row.
    static constexpr int FRIENDS_PER_PAGE = 30;
    // The component's music and its delay after the screen opened.
    static constexpr int MAIN_MENU_BGM = 0;
    static constexpr float PLAY_BGM_DELAY = 0.01f; // seconds
    // A cool-down that ran out during a pause ends this long after resuming.
    static constexpr float RESUME_COOL_DOWN = 1.0f; // seconds
    // Players below this level get no steal-heart step.
    static constexpr int STEAL_HEART_LEVEL = 8;

    enum RowType
    {
        ROW_EMPTY = 0,
        ROW_LOADING = 1,
        ROW_NEXT_PAGE = 2,
        ROW_INVITE = 3,
        ROW_FRIEND = 4,
        ROW_SELF = 5,
        ROW_PREV_PAGE = 6,
        ROW_WAITING = 7,
        ROW_LOADING_TOP = 8,
    };

    // Share failures that mean the messaging app cannot invite.
    static constexpr int SHARE_NOT_INSTALLED = 4100;
    static constexpr int SHARE_NOT_SUPPORTED = 4101;

    // One row of a ranking list.
    struct RankData
    {
        int mode = 1;
        int type = ROW_EMPTY;
        int rank = 0;
        int score = 0;         // this ranking period's score
        int lastWeekScore = 0; // the last game's score in this mode
        int combo = 0;         // highest combo
        int level = 1;         // first value of the friend's common data
        float heartTime = 0.0f; // seconds until a heart can be sent again
        bool canSendHeart = true;
        bool isNpc = false;
        std::string playerId;
        std::string name;
        std::string iconUrl;

        // A friend row whose heart cool-down is running.
        bool IsCoolingFriend() const { return type == ROW_FRIEND && canSendHeart && heartTime > 0.0f; }
    };

    // The rows of one mode, owned.
    class RankDataPack
    {
    public:
        void Clear() { m_Rows.clear(); }
        RankData& Add(int mode, int type);
        size_t Size() const { return m_Rows.size(); }
        RankData* At(size_t i) const { return m_Rows[i].get(); }
        // The row pointers in order, as the page takes them.
        std::vector<RankData*> Rows() const;

    private:
        std::vector<std::unique_ptr<RankData>> m_Rows;
    };

    SplashUI() = default;
    ~SplashUI() override;

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<SplashUI>(); }
    void OnFinalize() override;
    void OnUpdate(float dt) override;
    void OnEvent(Vezaz::Event* event) override;

    void InitSplashUI(int mode);
    void RequestFriendPageData(int mode, int page);
    int GetQuickCurPage() const { return m_iQuickCurPage; }
    int GetEndlessCurPage() const { return m_iEndlessCurPage; }
    void StartGame();
    void ExitToLBS();
    void StartOption(NPGUIWindow* window);
    void GoToItemSelect(NPGUIWindow* window);
    void ShowFeedback();
    static void RefreshPauseTime() { ms_iPauseTime = 0; }
    void PlayBGM();

    SplashUIImp* GetPage() const { return m_pPage; }
    const RankDataPack& GetRows(int mode) const { return mode == 1 ? m_QuickRows : m_EndlessRows; }
    int GetRequestedPage(int mode) const { return mode == 1 ? m_iQuickReqPage : m_iEndlessReqPage; }
    static uint64_t GetPauseTime() { return ms_iPauseTime; }

private:
    struct PendingTurn
    {
        bool pending = false;
        int mode = 1;
        int page = 0;
    };

    RankDataPack& Rows(int mode) { return mode == 1 ? m_QuickRows : m_EndlessRows; }
    int& CurPage(int mode) { return mode == 1 ? m_iQuickCurPage : m_iEndlessCurPage; }
    int& ReqPage(int mode) { return mode == 1 ? m_iQuickReqPage : m_iEndlessReqPage; }
    void InitRankData(int mode);
    void ShowRankData(const FriendPageResult& result);
    void CalculateRankData(const FriendPageResult& result);
    void SetRankData(const FriendPageResult& result);
    void SyncRow(RankData* row);
    void OnPageEvent(Vezaz::Event& event);
    void OnResume();
    void TurnPage(const RankData* row, int step);

    SplashUIImp* m_pPage = nullptr; // owned by the page registry
    RankDataPack m_QuickRows;
    RankDataPack m_EndlessRows;
    int m_iQuickCurPage = 0;
    int m_iQuickReqPage = 0;
    int m_iEndlessCurPage = 0;
    int m_iEndlessReqPage = 0;
    PendingTurn m_QuickTurn;
    PendingTurn m_OtherTurn;

    // v3oTimerGetUST milliseconds at the last pause; 0 = none.
    static uint64_t ms_iPauseTime;
};

} // namespace Lumora
