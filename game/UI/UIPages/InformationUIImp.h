#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AchieveItemVisual.h"
#include "FriendListData.h"
#include "InformationUIDesign.h"
#include "RabbitBearBG.h"
#include "gs_client_proto.h"

class NPGUIPictureCondition;

namespace Lumora {

class InformationUI;
class PlayerInfoPanelUITemplate;
class UIBackgroundAnime;
struct AchieveTopData;

// A player's card (page type 23): profile, medals, the heart the server
// keeps for that player, and the six achievements of the current mode.
class InformationUIImp : public InformationUIDesign
{
    NP_DECLARE_RTTI
public:
    // What happens once the card's close animation ends.
    enum NextState : signed char
    {
        NEXT_NONE = 0,
        NEXT_SPLASH = 1,
        NEXT_ACHIEVE_RANK = 2,
        NEXT_ACHIEVEMENT = 3,
        NEXT_SELF_INFO = 4,
    };
    enum PaoPaoState
    {
        PAOPAO_NONE = -1,
        PAOPAO_ASKED = 0,
        PAOPAO_COOLING = 1,
        PAOPAO_FIRST = 2,
    };
    // The heart buttons, as m_LastAction keeps them.
    enum HeartAction
    {
        ACTION_NONE = -1,
        ACTION_GET = 0,
        ACTION_GROW = 1,
        ACTION_STEAL = 2,
        ACTION_FEED = 3,
    };
    static constexpr int HEART_PANEL_COUNT = 7;
    // Seconds a heart action waits for its reply before the page gives up.
    static constexpr float WAIT_LIMIT = 100.0f;
    static constexpr float PAOPAO_SECONDS = 5.0f;
    static constexpr float READY_AFTER_COOL_DOWN = 86400.0f;

    struct AchieveInfo
    {
        NPGUIListBoxBase* m_pListBox = nullptr;
        std::vector<AchiveItem> m_Items;
        void Reset();
    };

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    InformationUIImp();
    ~InformationUIImp() override;

    void InitInformationUI(const std::string& playerId);
    void InitInformationUI(int achievement);
    void SetComponent(InformationUI* component);
    void SetNextState(signed char state) { m_NextState = state; }
    signed char GetNextState() const { return m_NextState; }
    void SetAddFocusGroupRes(bool added);
    void FriendStaticDataCall(const std::vector<std::string>& ids);
    void SetAchieveData(const std::vector<AchieveRowData>& rowTypes);
    void OpenDetailAchievePanel(const int* slot);
    void UpdateTimer(int seconds);
    void ShowStealHeartFirstTime();
    void RefreshAchievement();

    void Update(float dt) override;
    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventMouseClick(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventToggleClick(NPGUIEventArgs& args) override;
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override;

    // The record the card shows, for the achievement cells.
    const FriendListData::FriendInfo* GetFriendInfo() const { return m_pFriendInfo; }
    const AchieveTopData* GetTopData() const { return m_pTopData; }
    bool IsOwnCard() const;
    int CurrentMode() const;
    // Whether the shown player's data of the mode may be shown (slot 0).
    bool ModeDataVisible(int mode) const;
    // A slot's value and level (-1: none) from the shown records; false
    // without a record. The best ranking (slot 5) in hundredths of a
    // percent, 0 for a player never placed.
    bool SlotValue(int slot, int& value, int& level) const;

    // Sets a picture's condition index, or none when the index is outside
    // 0..count-1: a bad index from the server shows no picture rather than
    // a wrong or the previous one.
    static void SetPictureIndex(NPGUIPictureCondition* picture, int index, int count);

    // Heart state, read by tests.
    int m_StatusTrans = 0;
    int m_HeartStatus = -1;
    unsigned int m_HeartStatusReqID = 0;
    unsigned int m_StealHeartReqID = 0;
    int m_LastAction = ACTION_NONE;
    // The server would not let the card's heart be taken (steal results 1
    // and 52): neither Get nor Steal is offered again until the card is
    // opened again.
    bool m_bTakeRefused = false;
    float m_CDTime = 0.0f;
    float m_ReadyTime = 0.0f;
    bool m_ReadyPanelAllowed = true;
    int m_PaoPaoState = PAOPAO_NONE;
    float m_PaoPaoTime = 0.0f;
    bool m_Waiting = false;
    float m_WaitTime = 0.0f;
    bool m_ToggleLive = false;
    bool m_ShowQuickData = true;
    bool m_ShowEndlessData = true;
    std::string m_ThiefID;
    std::string m_ShowPlayerID;
    AchieveInfo m_AchieveInfo;

    unsigned int RequestHeartStatus(const std::string& id, int option);
    void RequestStealHeart(const std::string& id);
    void ResponseHeartStatusSuccess(const CSProto::GetHeartStatusRes& reply, unsigned int sequenceId);
    void ResponseHeartStatusFailure(int code, unsigned int sequenceId);
    void ResponseStealHeartSuccess(const CSProto::StealHeartRes& reply, unsigned int sequenceId);
    void ResponseStealHeartFailure(int code, unsigned int sequenceId);
    void ShowDetailStatus(const CSProto::GetHeartStatusRes& reply);

private:
    void FillCard(const FriendListData::FriendInfo* info, const AchieveTopData* top, bool own, int scoreIndex);
    void ProcessNextState();
    void CloseDetailPanel();
    void ShowDetailAchievePicCond(int panel, int index);
    void SetFriendVisibleData(bool visible);
    void RefreshAchieveItemUI(int level, int value, int mode, int slot);
    AchieveItemVisual* ItemOfRow(int row) const;

    void ShowHeartUIByIndex(int index);
    void HideAllHeartUI();
    void SetHeartStatusSelfReady(float seconds, bool show);
    void SetHeartStatusCD(float seconds, bool show);
    void SetHeartStatusBroken();
    void SetHeartStatusStolen(bool known, const std::string& thief, const CSProto::CltBaseFriend& record, bool show);
    void SetHeartSelfLock();
    void ResetButton();
    void SetPaoPao(int state, float seconds);
    void ShowLoadingSign();
    void OnHeartButton(NPGUIControl* sender);
    void RunHeartTimers(float dt);
    void RequestPlay(bool on);
    void ShowBox(int title, const std::string& text);
    void WithdrawRequests();

    signed char m_NextState = NEXT_NONE;
    InformationUI* m_pComponent = nullptr;
    std::unique_ptr<PlayerInfoPanelUITemplate> m_pPlayerInfoPanel;
    std::unique_ptr<UIBackgroundAnime> m_pBackgroundAnime;
    RabbitBearBG m_AnimalBG;
    const FriendListData::FriendInfo* m_pFriendInfo = nullptr;
    const AchieveTopData* m_pTopData = nullptr;
    std::string m_ZoomWaitID;
};

} // namespace Lumora
