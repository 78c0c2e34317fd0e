#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Block.h"
#include "GameAIComponent.h"
#include "GameEvents.h"
#include "PairlinkBoardView.h"
#include "PairlinkConfig.h"
#include "PairlinkItemHost.h"
#include "PairlinkMap.h"
#include "PairlinkModeConfig.h"
#include "SafeCheckInfo.h"

class NPGUIWindow;

namespace Vezaz {
class Entity;
}

namespace CSProto {
struct SeasonScoreReq;
struct SeasonScoreRes;
} // namespace CSProto

namespace Lumora {

class PairlinkModeConfig;
class PairlinkUIBase;

enum RemoveBlockType
{
    REMOVE_LINK = 0,
    REMOVE_BOMB = 1,
    REMOVE_MAGNET = 2,
    REMOVE_ATTACH_BOMB = 3,
    REMOVE_FEVER_SHOT = 4,
    REMOVE_LINK_NO_PAIR = 5,
};

enum GenerateMode
{
    GENERATE_STAGE = 0,
    GENERATE_ENDLESS_INCOMING = 1,
    GENERATE_MAGNET = 2,
    GENERATE_BOMBS = 3,
    GENERATE_TUTORIAL = 4,
    GENERATE_RESHUFFLE = 5,
};

// One pair whose link animation is running.
struct RemoveData
{
    int first;
    int second;
    Block blockA;
    Block blockB;
    bool shake; // the removal left the board without a linkable pair
    int type;   // RemoveBlockType
};

// The combo coins of item 3: from fromCombo on each combo step pays coins,
// growing by stepCoins until fullCombo, constant after.
struct ComboExtraCoinInfo
{
    int enabled = 0;
    int fromCombo = 0;
    int fullCombo = 0;
    int firstCoins = 0;
    int fullCoins = 0;
    int stepCoins = 0;
    std::vector<int> combos;

    void Clear();
    // From item 3's values (second to fifth) when it is chosen.
    void Init();
    int GetCoinOfComboNum(int n) const;
    int GetTotalCoinOfComboNum(int n) const;
    void AddComboNum(int n);
};

// The rules of a tile game: the AI component of the game entity. Owns the
// state machine of a stage, turns touches into selections, links and
// removals on the board (PairlinkMap), scores them by combo, marks, items
// and timing, and drives the tile, link-line and star visuals through a
// PairlinkBoardView (by default the board entities' visual components, see
// PairlinkEntityView), which report back to it as their PairlinkItemHost.
// The quick and endless modes derive from it.
//
// Board index = (column - 1) + (row - 1) * (columns - 2) over the interior
// cells; -1 names no tile. Times are seconds of m_fPlayTime unless named
// otherwise; system times are milliseconds.
class PairlinkAI : public GameAIComponent, public PairlinkItemHost
{
public:
    static const Vezaz::RTTI sRTTI;

    enum ComboType
    {
        COMBO_NONE = 0,
        COMBO_FAST = 1,
        COMBO_IN_TIME = 2,
        COMBO_QUICK_RESTART = 3,
    };

    // Tile visual states (see PairlinkBoardView).
    enum ItemState
    {
        ITEM_RESET = -1,
        ITEM_NORMAL = 0,
        ITEM_HINTED = 2,
        ITEM_SELECTED_HINT_ENDED = 3,
        ITEM_HINTED_SELECTED = 4,
        ITEM_SELECTED = 5,
        ITEM_SELECTED_SECOND = 6,
        ITEM_SELECTED_HINTED = 7,
        ITEM_ICE_BREAKING = 8,
        ITEM_PREPARED_SHOWN = 9,
        ITEM_CANCEL = 10,
        ITEM_CANCEL_HINTED = 11,
        ITEM_CANCEL_KEEP = 12,
        ITEM_CANCEL_KEEP_HINTED = 13,
        ITEM_TOUCHABLE_LIMIT = 14, // states below it (and not -1) take touches
        ITEM_REMOVED_LINK = 15,
        ITEM_REMOVED_BOMB = 16,
        ITEM_REMOVED_MAGNET = 17,
        ITEM_APPEAR = 19,
        ITEM_PREPARED = 23,
        ITEM_ICE = 25,
        ITEM_SHAKE_OUT = 26,
        ITEM_REAPPEAR = 27,
        ITEM_BOMBS_MARKED = 30,
    };

    enum RulesState
    {
        STATE_NONE = -1,
        STATE_APPEAR = 0,
        STATE_APPEAR_WAIT = 1,
        STATE_PLAY = 2,
        STATE_CLEARED = 4,
        STATE_LOST = 5,
    };

    // Sound ids of the sound table.
    enum Sound
    {
        SOUND_PAIR_BONUS = 9,
        SOUND_SELECT = 14,
        SOUND_COIN = 41,
        SOUND_APPEAR = 42,
        SOUND_HINT = 45,
        SOUND_ICE_BREAK = 46,
        SOUND_REMOVE = 48,
        SOUND_MAGNET = 50,
        SOUND_TIME_BONUS = 58,
        SOUND_FEVER_SHOT = 51,
    };

    static constexpr float FIRST_APPEAR_DELAY = 1.1f;
    static constexpr float WARNING_AHEAD = 5.0f;
    static constexpr float LOSE_WAIT = 0.5f; // GAME_LOSE_WATING_TIME2
    static constexpr float LAST_PAIR_HINT_DELAY = 0.8f;
    static constexpr int TOUCHES_PER_FRAME = 8;
    static constexpr int STAR_COUNT = 10;

    enum Item
    {
        ITEM_HINT_DELAY = 0,
        ITEM_BOMB_STRENGTH = 1,
        ITEM_TIME = 2,
        ITEM_COMBO = 3,
        ITEM_SCORE_BONUS = 4,
        ITEM_MAGNET = 5,
    };

    PairlinkAI();
    ~PairlinkAI() override;

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<PairlinkAI>(); }
    // Handles the result events (EVENT_SHOW_RESULT to EVENT_TO_SHOW_SCORE)
    // before the rules' own.
    void OnEvent(Vezaz::Event* event) override;
    void OnUpdate(float dt) override;
    void OnFinalize() override;
    void OnDetached() override;

    // The rules component of a game entity, or null: a rules component is
    // known by its entity from its finalising until it leaves the entity.
    static PairlinkAI* Of(const Vezaz::Entity* game);

    void StartStage(int mode, char flag, int stage) override;
    void GiveUpGame() override { m_iState = STATE_LOST; }
    void ClearStage() override;
    void InitStageData() override;
    void InitStageUI() override;

    virtual void GenerateRandomGameplayData(const PairlinkModeConfig::RandomnessGameplayData* row);
    virtual void UpdateRandomGameplay(float) {}
    virtual void AddScore();
    virtual void AddCombo(int first, int second, int type, int count);
    virtual void GenerateMap(int mode);
    virtual void AddBlocks(int mode, bool show);
    virtual void KilledItem(int first, int second, int type);
    virtual void LostCombo();
    virtual void RemoveSelect(int first, int second, bool shake, int state);
    virtual void ShowMap();
    float GetPrepareTime() const override { return 0.0f; }

    // What the tile visuals ask (PairlinkItemHost).
    int GetComboCount() const override { return m_iCombo; }
    bool HasPairBeingRemoved() const override { return !m_RemoveData.empty(); }
    // The tile's board index, as the data of its end-of-animation events.
    void* GetCellRecord(int cell) override;
    bool IsItemInUse(int item) const override { return ItemChosen(item); }
    float GetItemScale() const override;

    // Board indices and screen positions.
    int GetIndexByVec(const PairlinkMap::Pos& cell) const;
    int GetIndexByPos(int x, int y) const;
    std::vector<int> GetCheckIndex(int x, int y) const;
    float GetDistanceFromBlock(int x, int y, int index) const;
    PairlinkMap::Pos GetPosByVec(const PairlinkMap::Pos& cell, bool centre) const;
    PairlinkMap::Pos GetPosByIndex(int index) const;
    const Block* GetBlockByIndex(int index) const;

    void SetItemVisualState(int index, int state, int eventId);
    void ShowSelect(int index, bool second);
    void CancelSelect(int index, bool keep);
    void ShowPairBlockHint(int a, int b);
    void RemovePairBlockHint();
    void DrawPath(const PairlinkMap::Path& points);
    void RemoveBlocks(int mode, const std::vector<Block>& removed, bool shake, int type);
    // A tap during the endless mode's fever (m_bFever).
    void ShowFeverEffect(int index);
    bool IsIndexInRemoveData(int index) const;
    bool HasRemovingPair() const { return !m_RemoveData.empty(); }
    void RefreshMapShake();
    void RefreshMapShow();
    void CheckMapDisplay();
    void SetTimeOver(bool over);
    int GetCanTouchedItemNum() const;

    // A combo step's points raised by the score item, rounded to nearest.
    static int GainWithBonus(int gain, float percent);
    int SetScoreBonus(const Block& a, const Block& b);
    void SetComboEffect(const Block* a, const Block* b, bool last);
    void SetupComboByBlock(const Block& cell, bool withCombo);
    int GetComboNum() const { return m_iCombo; }
    // Pairs removed in this game, by any means.
    int GetKillTimes() const { return m_iKillTimes; }
    int GetBombStrength() const;

    // The visuals the rules drive. Without one given here, each stage drives
    // the visual components of the board entities it makes (a plain state
    // keeper where there is no entity manager); a view given here is kept.
    void SetBoardView(std::unique_ptr<PairlinkBoardView> view);
    PairlinkBoardView& GetBoardView() const { return *m_pView; }
    // The game data's statistics, which the result request sends; the
    // rules' own record only without a game data store.
    SafeCheckInfo& GetSafeCheckInfo();

    int GetState() const { return m_iState; }
    int GetScore() const { return m_iScore; }
    int GetLastGain() const { return m_iLastGain; }
    int GetBonusGain() const { return m_iBonusGain; }
    int GetSelectA() const { return m_iSelectA; }
    int GetSelectB() const { return m_iSelectB; }
    int GetHintA() const { return m_iHintA; }
    int GetHintB() const { return m_iHintB; }
    int GetTapResult() const { return m_iTapResult; }
    int GetComboGrade() const { return m_iComboGrade; }
    float GetGradeBonus() const { return m_fGradeBonus; }
    float GetComboWindow() const { return m_fComboWindow; }
    float GetPlayTime() const { return m_fPlayTime; }
    float GetHintDelay() const { return m_fHintDelay; }
    bool IsTimeOver() const { return m_bTimeOver; }
    bool IsHintShown() const { return m_bHintShown; }
    const std::vector<RemoveData>& GetRemoveData() const { return m_RemoveData; }
    const ComboExtraCoinInfo& GetCoinInfo() const { return m_CoinInfo; }
    int GetMode() const { return m_iMode; }
    uint64_t GetPauseTime() const { return m_uPauseTime; }
    uint64_t GetResumeTime() const { return m_uResumeTime; }

protected:
    void HandleTouch(int x, int y);
    void SelectIndex(int index);
    void LinkEnded(int index);
    // A cell whose link is still playing may be filled again (a wave, a
    // special tile) before the link's end comes: the new tile's visual
    // replaces the link's, whose end would then never come. Such links end
    // at once, so that they score and their records do not keep the new
    // tiles untouchable; filled cells leave the removal list.
    void FinishLinksUnderNewTiles();
    bool IsTouchable(int index) const;
    void SetStateLose();
    void SendToSelf(int type, void* data = nullptr);
    // Sound id of the sound table, played on the game entity.
    virtual void PlaySound(int id);
    void DestroyBoardEntities();
    void BuildBoardEntities();
    // The view over the board entities just made, tied to their visuals.
    void BindBoardEntities(int count, const std::vector<PairlinkMap::Pos>& positions);
    float GetTimeLimit() const;
    bool ItemChosen(int item) const;
    const std::vector<int>& ItemValues(int item) const;
    int ItemSide(bool width) const;
    void RestartTimeAttachTimer();

    // What crediting a pair changes in the running score. The final result
    // credits the end bonus before its animation has run and then puts these
    // back, so that the animation scores the same pairs again from the same
    // start and the screen ends on the score that was sent.
    struct RunningScore
    {
        int score;
        int combo;
        int maxCombo;
        int starCount;
        int pairBonus;
        int doubleRemoved;
        int quadRemoved;
        float lastLinkTime;
        float comboWindow;
    };
    RunningScore SaveRunningScore() const;
    void RestoreRunningScore(const RunningScore& saved);

    PairlinkMap& Map() const { return *PairlinkMap::self; }

    int m_iScore = 0;
    int m_iLastGain = 0;
    int m_iFinalScore = 0;
    int m_iBonusGain = 0;
    std::list<int> m_RemovedList;
    std::vector<int> m_RemovingIndices;
    std::vector<RemoveData> m_RemoveData;
    int m_iSelectA = -1;
    int m_iSelectB = -1;
    int m_iHintA = -1;
    int m_iHintB = -1;
    int m_iAppearPending = 0;
    int m_iCombo = -1;
    int m_iMaxCombo = 0;
    int m_iFinalMaxCombo = 0;
    int m_iStarCount = 0;
    int m_iTapResult = -1;
    int m_iSpecialsTapped = 0;
    int m_iKillTimes = 0;
    int m_iMapIndex = 0;
    int m_iDoubleRemoved = 0;
    int m_iQuadRemoved = 0;
    int m_iPairBonus = 0;
    int64_t m_iFirstComboTime = 0;
    std::vector<int> m_MapsInCombo;
    struct ComboInfo
    {
        int combo;
        std::vector<int> maps;
    };
    std::vector<ComboInfo> m_ComboInfos;
    bool m_bTimeOver = false;
    bool m_bReappear = false;
    bool m_bFirstShow = false;
    bool m_bGenerating = false;
    bool m_bHintShown = false;
    bool m_bFever = false;
    bool m_bFailed = false;
    char m_cStartFlag = 0;
    float m_fPlayTime = 0.0f;
    float m_fTotalTime = 0.0f;
    float m_fLastLinkTime = 0.0f;
    float m_fAppearDelay = 0.0f;
    float m_fLastActionTime = 0.0f;
    float m_fPreparedBombTimer = -1.0f;
    float m_fTimeAttachTimer = -1.0f;
    float m_fExtraTime = 0.0f;
    float m_fHintCountdown = 0.0f;
    float m_fHintDelay = 0.0f;
    float m_fScoreBonusPercent = 0.0f;
    float m_fComboWindow = 0.0f;
    float m_bComboRunning = 0.0f;
    int m_iShakePending = 0;
    PairlinkModeConfig::DynamicGameplayData m_Dynamic;
    int m_iMode = PAIRLINK_MODE_QUICK;
    int m_iState = STATE_NONE;
    int m_iNextState = -1;
    int m_iHandledState = 0;
    // The board's entities, by id: the entity manager owns them and may have
    // freed them already when the rules are destroyed, so no pointers are kept.
    std::vector<unsigned int> m_Items; // one tile entity per index
    std::vector<unsigned int> m_ItemShows;
    unsigned int m_uLink = 0;          // the link-line entity, 0 none
    std::vector<unsigned int> m_Stars; // the flying stars, above performance level 0
    struct RandomAttach
    {
        int attach;
        int phase; // 2 waiting to be placed, 1 placed
    };
    std::vector<RandomAttach> m_RandomAttaches;
    int m_iTouchesThisFrame = 0;
    ComboExtraCoinInfo m_CoinInfo;
    int m_iComboGrade = COMBO_NONE;
    float m_fGradeBonus = 0.0f;
    uint64_t m_uPauseTime = 0;
    uint64_t m_uResumeTime = 0;
    uint64_t m_uStartTime = 0;
    uint16_t m_usGrade1 = 0;
    uint16_t m_usGrade2 = 0;
    uint16_t m_usGrade3 = 0;
    SafeCheckInfo m_SafeCheck;
    std::unique_ptr<PairlinkBoardView> m_pView;
    bool m_bViewGiven = false;
    std::vector<int> m_CellRecords; // m_CellRecords[i] == i

    // End of a game and the result request (PairlinkAIResult.cpp) ------------
public:
    static constexpr int STATE_RESULT = 8;
    static constexpr int QUIT_PAUSE_TOO_LONG = 2; // CSProto::EQuitGameMode
    static constexpr unsigned int CMD_SEASON_SCORE = 124;
    static constexpr unsigned int CMD_LEAVE_GAME = 108;
    static constexpr int RESULT_INVALID_SCORE = 47;
    static constexpr int RESULT_GAME_GONE = 44;
    static constexpr float RESULT_RETRY_SECONDS = 0.1f;
    // How long the waiting page says the score is sent again, at least
    // (long enough to read it).
    static constexpr float SENDING_AGAIN_SECONDS = 2.0f;
    // The request's bounded lists.
    static constexpr size_t MAX_RESULT_STAGES = 50;
    static constexpr size_t MAX_RESULT_COMBOS = 32;

    // What a mode adds to the result request from its own counters.
    struct ModeResult
    {
        struct Stage
        {
            int tiles = 0;
            int kinds = 0;
            int map = 0;
            int seconds = 0;
        };
        int stageOrFever = 0;   // stages reached (quick), fevers entered (endless)
        int bombsOrMagnets = 0; // bombs (quick) or magnets (endless) earned
        int kills = 0;          // pairs removed in the game
        int superMarks = 0;
        int refreshes = 0;
        std::vector<Stage> stages; // quick only
    };
    virtual ModeResult GetModeResult() const { return ModeResult(); }

    void ExitToResult() override;
    // Ends play on the board: attachments, selections and the hint go;
    // the mode settles its final result after it.
    void Failed() override;
    // The request goes out when the player's coin spends are confirmed.
    void WaitForSpendsThenResult();
    // The modes call it once their final result is settled: the request
    // goes out once a game (after the coin spends); offline the result is
    // held, as an answer would be, until the end animations reach state 8.
    void RequestResultOnce();
    bool IsResultRequested() const { return m_bResultRequested; }
    static void DoAfterUseCoinReqFinish(void* ai);
    static void DoAfterCloseMedalUI(void* ai);
    void RequestResult();
    void HandleRequestResultSuccess(const CSProto::SeasonScoreRes& reply, unsigned int sequence);
    void HandleRequestResultFailure(int code, unsigned int sequence);
    void ShowResult();
    void QuitResult();
    void QuitRankChange();
    void QuitShowScore();
    void QuitToShowScore();
    void SetQuitGameMode(int mode) { m_iQuitMode = mode; }
    void ShowNetworkErrorMessage();
    void ShowLogoutMessage();
    void ShowInvalidScoreMessage(const std::string& text);
    void ShowTooLongPauseMessage();
    static void Logout();
    // The mode's head-up component, or null.
    PairlinkUIBase* GetCurHeadUp() const;
    // The page the game's boxes open over: the head-up component's game
    // page while it shows, else null (a box then opens over the waiting
    // page).
    NPGUIWindow* GetCurGameUI() const;
    // The request as it would go out now.
    void BuildResultRequest(CSProto::SeasonScoreReq& request) const;
    bool IsResultArrived() const { return m_bResultArrived; }
    // Sends of the result that failed after the end animations.
    int GetResultFailures() const { return m_iResultFailures; }
    int GetQuitMode() const { return m_iQuitMode; }

protected:
    void OnShowResultEvent();
    void RetryRequestResult() { RequestResult(); }
    void ShowWaiting(bool shown);
    unsigned int OwnerId() const;
    // The rules of a game entity that is still alive, or null.
    static PairlinkAI* FindRules(unsigned int entityId);
    // The boxes' answers; the user data is the game entity's id.
    static void OnNetworkErrorBox(void* entityId, int result, void*);
    static void OnLogoutBox(void* entityId, int result, void*);
    static void OnInvalidScoreBox(void* entityId, int result, void*);
    static void OnTooLongPauseBox(void* entityId, int result, void*);

    // The result's box when a send fails in state 8: it names the score
    // that could not be sent, why (a lost connection or the server's
    // refusal) and how many sends failed.
    std::string NetworkErrorText() const;
    // OK on that box: the waiting page says the score is sent again.
    void ShowSendingAgain();
    void ShowNetworkErrorAfterSending();

    int m_iQuitMode = 0;
    bool m_bResultArrived = false;
    bool m_bResultRequested = false; // this game's result road has started
    int m_iResultFailures = 0;       // sends that failed in state 8
    bool m_bResultRefused = false;   // the last send's answer was a refusal
    bool m_bSendingAgainShown = false;
    uint64_t m_uRequestTime = 0;
};

} // namespace Lumora
