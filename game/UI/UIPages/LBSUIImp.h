#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CatBG.h"
#include "LBSUIDesign.h"
#include "NPGUIListBoxAdvItem.h"
#include "gs_client_proto.h"

class NPGUIPictureCondition;
class NPGUIRemotePicture;


namespace Lumora {

class LBSUI;
class UIBackgroundAnime;

// One row of a nearby list: another player (gender, distance, name, friend
// mark, score or last week's score) or the player's own row. The row keeps
// only its index and mode; what it shows comes from the nearby store.
class LBSVisual : public NPGUIListBoxAdvItem
{
    NP_DECLARE_RTTI
public:
    static NPOwned<NPGUIListBoxAdvItem> CreateItem();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;

    void Flush();
    // Loads the cached avatar when the row shows that player.
    void ShowPlayerIcon(const std::string& id);
    // The distance label's frame for a distance in metres: hundreds up to
    // 1000 (0-9), 10 up to 2000, 11 beyond and for 0.
    static unsigned long DistanceIndex(uint32_t metres);

    int m_iIndex = -1;
    int m_iMode = 1;
    std::string m_strPlayerId;

    NPGUIControl* m_pPlayer_Panel = nullptr;
    NPGUIControl* m_pNoPlayer_Panel = nullptr;
    NPGUIControl* m_pSelf_Panel = nullptr;
    NPGUIControl* m_pOther_Panel = nullptr;
    NPGUIControl* m_pAfterName_Panel = nullptr;
    NPGUIControl* m_pFriend_Label = nullptr;
    NPGUIButton* m_pInformation_Button = nullptr;
    NPGUIRemotePicture* m_pIcon_RemotePicture = nullptr;
    NPGUILabel* m_pName_Label = nullptr;
    NPGUILabel* m_pScore_Label = nullptr;
    NPGUILabel* m_pLast_Label = nullptr;
    NPGUIControl* m_pNoneScoreSelf_Label = nullptr;
    NPGUILabel* m_pName1_Label = nullptr;
    NPGUILabel* m_pScore1_Label = nullptr;
    NPGUILabel* m_pLast1_Label = nullptr;
    NPGUIControl* m_pNoneScore_Label = nullptr;
    NPGUILabel* m_pRank_Label = nullptr;
    NPGUIPictureCondition* m_pDistance_LabelCondition = nullptr;
    NPGUIPictureCondition* m_pGender_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pBG_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pLBSMedal_PictureCondition = nullptr;

private:
    void SetName(NPGUILabel* label, const std::string& name);
    void RequestIcon(const std::string& url);
};

// The nearby players (page type 26): one list per game mode with the own
// row among them, a gender filter, the withdrawal of the own location, a
// player's information card and the received papers. The wrapper LBSUI
// locates and asks for the lists; the page only shows them.
class LBSUIImp : public LBSUIDesign
{
    NP_DECLARE_RTTI
public:
    static constexpr unsigned int CMD_CLEAR_LOCATION = 178;
    static constexpr const char* LOCATION_KEY = "LBS";
    // A loading indicator stays up at least this long, in seconds.
    static constexpr float LOADING_HOLD = 1.0f;
    // Failures of one withdrawal that still offer a retry.
    static constexpr int MAX_CLEAR_PROMPTS = 5;
    // Lists shorter than this show the few-players notice; medals need at
    // least MEDAL_MIN_ROWS rows.
    static constexpr int FEW_PLAYERS = 4;
    static constexpr int MEDAL_MIN_ROWS = 5;
    static constexpr int GENDER_MARKS = 3;
    // Display texts.
    static constexpr int TEXT_RETRY_TITLE = 64;
    static constexpr int TEXT_RETRY = 65;
    static constexpr int TEXT_CLEARED_TITLE = 75;
    static constexpr int TEXT_CLEARED = 76;
    static constexpr int TEXT_CONFIRM = 142;
    static constexpr int TEXT_CANCEL = 144;
    static constexpr int TEXT_LAST_SCORE = 544;
    static constexpr const char* TEXT_CLEAR_LATER = "LBS_CLEAR_LATER";

    enum NextStep : uint8_t
    {
        STEP_NONE = 0,
        STEP_MAIN_MENU = 1,
        STEP_INFORMATION = 2,
        STEP_PAPERS = 3,
    };

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    // The open page, made when asked.
    static LBSUIImp* Find(bool create);
    LBSUIImp();
    ~LBSUIImp() override;

    void Update(float dt) override;
    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventShow(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventVScrollChanged(NPGUIEventArgs& args) override;
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override;

    void SetComponent(LBSUI* component) { m_pComponent = component; }
    void InitUI(int mode);
    void ShowLoading(bool loading, bool failed);
    void RefreshUI();
    // Back from the information card or the received papers.
    void SetShow();
    void BacktoSplash();
    void RefreshPaper();

    static void PlayerIconCall(const char* id, int result);
    void PlayerIconShow(const std::string& id);

    // Withdrawing the own location.
    void RequestClearLBS();
    void ResponseClearLBSSuccess(const CSProto::ClearLocationRes& reply, unsigned int sequenceId);
    void ResponseClearLBSFailure(int code, unsigned int sequenceId);
    static void MsgBoxCallbackFunc(void* target, int code, void* context);
    // A withdrawal that gave up: sent again once the game is logged in anew.
    static void ResendClearAfterNextLogin();

    // The row whose card opens (an Information_Button tap).
    void SelectRow(int index);

    int GetMode() const { return m_iMode; }
    bool IsReady() const { return m_bReady; }
    bool IsRefreshPending() const { return m_bRefreshPending; }
    float GetLoadingHold() const { return m_fLoadingHold; }
    uint8_t GetNextStep() const { return m_uNextStep; }
    int GetSelectedRow() const { return m_iSelectedRow; }
    int GetClearRetries() const { return m_iClearRetries; }
    unsigned int GetClearRequest() const { return m_uClearRequest; }
    NPGUIListBoxCol* ShownList() const;
    // The scroll value that puts the own row (index k) second from the top.
    static long SelfScroll(NPGUIListBoxCol* list, int selfIndex);

private:
    void Back(uint8_t step);
    void SetButtonEnable(bool enable);
    void ShowTabLook(int mode);
    void ShowList(int mode);
    void SetSelfVScroll(NPGUIListBoxCol* list, int selfIndex);
    void RetryClear();
    void ClearAndQuit();
    void ProcessNextState();
    void ShowWaiting(bool show);

    bool m_bReady = false;
    bool m_bRefreshPending = false;
    bool m_bLoading = false;
    bool m_bLoadFailed = false;
    uint8_t m_uNextStep = STEP_NONE;
    int8_t m_iClearRetries = 0;
    float m_fLoadingHold = 0.0f;
    LBSUI* m_pComponent = nullptr; // not owned
    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    int m_iMode = 1;
    int m_iSelectedRow = -1;
    unsigned int m_uClearRequest = 0;
    CatBG m_Cat;
};

} // namespace Lumora
