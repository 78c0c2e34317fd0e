#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CatBG.h"
#include "HeartPayEffect.h"
#include "RankItem.h"
#include "SplashUIDesign.h"

namespace Lumora {

class PlayerInfoPanelUITemplate;
class RollingInfoPanelUITemplate;
class RankItemVisual;
class UIBackgroundAnime;

// The main menu page: player panel, notice banner, both modes' weekly friend
// ranking with the reset countdown, the start button with its heart payment
// and the buttons to the other menu pages. Page changes wait for the main
// panel's hide animation; the pending action then runs.
class SplashUIImp : public SplashUIDesign
{
    NP_DECLARE_RTTI
public:
    // How a list is scrolled after a fill and which loading mark then shows.
    enum RankMode
    {
        RANK_MODE_FETCHING = 0,
        RANK_MODE_SELF = 1,
        RANK_MODE_BACK = 2,
        RANK_MODE_BACK_CACHED = 3,
        RANK_MODE_BACK_OTHER = 4,
        RANK_MODE_FORWARD = 5,
        RANK_MODE_FORWARD_CACHED = 6,
        RANK_MODE_FORWARD_OTHER = 7,
        RANK_MODE_TOP = RANK_MODE_FORWARD,
    };
    // What runs when the main panel's hide animation ends.
    enum Action
    {
        ACTION_NONE = 0,
        ACTION_FEEDBACK = 1,
        ACTION_MAIL = 2,
        ACTION_OPTION = 3,
        ACTION_INFORMATION = 4,
        ACTION_ITEM_SELECT = 5,
        ACTION_LBS = 6,
        ACTION_SHOP = 7,
        ACTION_ACHIEVE_RANK = 8,
        ACTION_FOCUS_EDIT = 9,
    };
    static constexpr int TEXT_DAYS_LEFT = 36;
    static constexpr int TEXT_HOURS_LEFT = 38;
    static constexpr int TEXT_INVITE_ERROR = 238;
    // Seconds a loading mark stays after its show animation ended.
    static constexpr float LOADING_HIDE_TIME = 2.0f;
    // The share buffer of the invitation picture.
    static constexpr int INVITE_IMAGE_MAX = 32768;
    // Player settings that store tutorial bits.
    static constexpr int SETTING_START_BUTTON = 15;
    static constexpr int SETTING_ENDLESS_TAB = 16;
    static constexpr int SETTING_INVITE = 24;
    static constexpr int TUTORIAL_BIT_START_BUTTON = 12;
    static constexpr int TUTORIAL_BIT_ENDLESS_TAB = 13;
    static constexpr int TUTORIAL_BIT_INVITE = 17;

    struct RankInfo
    {
        int m_nScrollPos = 0;
        int m_nSelfScrollPos = -1;
        int m_eRankMode = RANK_MODE_FETCHING;
        NPGUIListBoxBase* m_pListBox = nullptr; // not owned
        std::vector<RankItem> m_Items;

        void Reset();
    };

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();

    SplashUIImp();
    ~SplashUIImp() override;

    void SetComponent(SplashUI* component);
    SplashUI* GetComponent() const { return m_pComponent; }
    Vezaz::Entity* GetEntity() const;

    void InitSplashUI(int mode);
    void SetRankTime(float seconds);
    void SetRankData(int mode, int rankMode, const std::vector<SplashUI::RankData*>& rows);
    void SyncRankData(const SplashUI::RankData* row);
    void MainMenuToInformation(const std::string& playerId);
    void ShowInviteError();
    void ShowAddFriendNodify();
    void ShowInviteFriendRewardNodify(int a, int b, int c);
    void UpdatePlayerInfoUI();
    void SplashStartBtnAnim(bool on);
    void SplashEndlessTogAnim(bool on);
    void EnterFocusMode();
    void EnterFocusEdit();
    void ShowFocusGroupDismissTip();
    void SetShow();
    // The mail counter of the menu, as the mailbox leaves it.
    void RefreshMailNum();
    RankItemVisual* FindRankItemVisualByPlayerId(const std::string& playerId);
    static void PlayerIconCall(const char* playerId, int result);
    void PlayerIconShow(const std::string& playerId);

    // Game start and invitations.
    bool DealStartGameClick();
    void DirectStartGame();
    void DoBeforeEnterGame();
    void EnterGameAfterUseCoin();
    void DealCoinPayAfterShow();
    void Invitation();
    void SendInvitation();
    static void MessageBoxAddFriendNodify(void* page, int button, void* context);
    static void MsgBoxCall(void* page, int button, void* context);
    static void ClickShopCall(void* page);

    // The button of the invitation list (page type 6) beside the feedback
    // button; found by its name in OnLoadChildren, null without it.
    NPGUIButton* m_pInviteList_Button = nullptr;

    void Update(float dt) override;
    // A language switch: the rows on screen are drawn again, their numbers
    // grouped and their texts written in the new language.
    void Retext() override;
    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventShow(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventVScrollChanged(NPGUIEventArgs& args) override;
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;

    // Inspection.
    const RankInfo& GetRankInfo(int mode) const { return mode == 1 ? m_QuickRank : m_EndlessRank; }
    int GetPendingAction() const { return m_nPendingAction; }
    float GetLoadingHideTime() const { return m_fLoadingHideTime; }
    PlayerInfoPanelUITemplate* GetPlayerInfoPanel() const { return m_pPlayerInfoPanel.get(); }
    HeartPayEffect& GetHeartPayEffect() { return m_HeartPayEffect; }

private:
    RankInfo& Rank(int mode) { return mode == 1 ? m_QuickRank : m_EndlessRank; }
    void Leave(int action);
    void RunPendingAction();
    void SetButtonEnable(bool enable);
    void UpdateAddFrndBtnByInviteCount();
    void RefreshPaperNum();
    void ShowModeTab(int mode);
    void HideBanner();
    void GotoItemSelect();
    void StartGameClick();

    bool m_bReshow = false;
    SplashUI* m_pComponent = nullptr; // not owned
    std::unique_ptr<PlayerInfoPanelUITemplate> m_pPlayerInfoPanel;
    std::unique_ptr<RollingInfoPanelUITemplate> m_pRollingInfoPanel;
    std::unique_ptr<UIBackgroundAnime> m_pBackgroundAnime;
    RankInfo m_QuickRank;
    RankInfo m_EndlessRank;
    int m_nPendingAction = ACTION_NONE;
    std::string m_strInfoPlayerId;
    HeartPayEffect m_HeartPayEffect;
    CatBG m_CatBG;
    float m_fLoadingHideTime = 0.0f;
};

} // namespace Lumora
