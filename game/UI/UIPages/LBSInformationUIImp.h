#pragma once

#include <memory>
#include <string>
#include <vector>

#include "LBSInformationUIDesign.h"
#include "LBSFriendListData.h"
#include "NPGUIListBoxAdvItem.h"
#include "FriendListData.h"

namespace CSProto {
struct SendMailRes;
}

namespace Lumora {

struct PaperInfo;
struct PaperRecordData;
class RabbitBearBG;
class UIBackgroundAnime;
class LBSAchieveItemVisual;

// Row kinds of the achievement list: row r shows kinds 2r and 2r + 1.
using AchieveData = int;

// One row of the card's achievement list.
struct LBSAchiveItem
{
    AchieveData kind = 0;
    NPGUIListBoxRow* list = nullptr; // not owned; null until shown
    int index = -1;
    LBSAchieveItemVisual* visual = nullptr; // not owned; the visual showing the row

    // Fills the row's visual with kinds 2r and 2r + 1 (r = 0, 1, 2 only).
    void FlushAchieveItems(AchieveData rowKind);
    void SetAchieveItemUI(LBSAchieveItemVisual* visual, int kind);
};

// A row of two achievement cells.
class LBSAchieveItemVisual : public NPGUIListBoxAdvItem
{
    NP_DECLARE_RTTI
public:
    static NPOwned<NPGUIListBoxAdvItem> CreateItem();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;

    NPGUIControl* m_pAchive1_Panel = nullptr;
    NPGUIControl* m_pAchive2_Panel = nullptr;
    NPGUIButton* m_pAchive1_Button = nullptr;
    NPGUIButton* m_pAchive2_Button = nullptr;
    NPGUILabel* m_pNumber1_Label = nullptr;
    NPGUILabel* m_pNumber2_Label = nullptr;
    NPGUILabel* m_pCaption1_Label = nullptr;
    NPGUILabel* m_pCaption2_Label = nullptr;
    NPGUIControl* m_pAchieveItem_Panel[6] = {};
    NPGUIControl* m_pAchive2_1_Picture = nullptr;
    NPGUIControl* m_pAchive2_11_Picture = nullptr;
    NPGUIControl* m_pAchive2_2_Picture = nullptr;
    NPGUIControl* m_pAchive2_21_Picture = nullptr;
    NPGUIPictureCondition* m_pAchive4_1_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pAchive4_11_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pAchive4_2_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pAchive4_21_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pAchive5_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pAchive51_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pAchive6_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pAchive61_PictureCondition = nullptr;
    LBSAchiveItem* m_pItem = nullptr; // not owned
};

// The information card of one player (page type 27): name, gender, level,
// best score and medals of a mode, the avatar with a zoomed view, the six
// achievements of the mode and the paper area for writing to the player.
class LBSInformationUIImp : public LBSInformationUIDesign
{
    NP_DECLARE_RTTI
public:
    // Text ids.
    static constexpr int TEXT_LOCATION_FAIL_TITLE = 174;
    static constexpr int TEXT_NO_REPLY = 175;
    static constexpr int TEXT_PAPER_REFUSED = 172;
    static constexpr int TEXT_OTHER_TITLE = 283;
    static constexpr int TEXT_OWN_TITLE = 284;
    static constexpr int TEXT_MAX_LEVEL = 294;
    static constexpr int TEXT_LOCKED = 295;
    static constexpr int TEXT_HIDDEN_DETAIL = 296;
    static constexpr int TEXT_HIDDEN_CELL = 297;
    static constexpr int TEXT_PAPER_TITLE = 537;
    static constexpr int TEXT_PAPER_LIMIT = 538;
    static constexpr int TEXT_PAPER_UNANSWERED = 539;
    static constexpr int TEXT_PAPER_BUSY = 540;
    static constexpr int TEXT_BEST_SCORE = 545;
    // The request field holds this many bytes of text before its zero.
    static constexpr size_t PAPER_MAX_BYTES = 279;
    static constexpr int PAPER_TEMPLATES = 5;
    static constexpr int GENDER_COUNT = 3;
    // The gender byte of a player who told none (its mark, a question mark,
    // would claim nothing true).
    static constexpr int GENDER_NOT_TOLD = 2;
    static constexpr int MAX_LEVEL = 4;
    static constexpr float ACHIEVE_REFRESH_DELAY = 1.0f; // seconds

    // Kinds' row list state.
    struct AchieveInfo
    {
        NPGUIListBoxRow* list = nullptr;
        std::vector<LBSAchiveItem> items;
    };

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    // The open card, created when asked.
    static LBSInformationUIImp* Find(bool create);
    LBSInformationUIImp();
    ~LBSInformationUIImp() override;

    void Update(float dt) override;
    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventLostFocus(NPGUIEventArgs& args) override;
    void OnEventMouseDown(NPGUIEventArgs& args) override;
    void OnEventMouseRise(NPGUIEventArgs& args) override;
    void OnEventMouseClick(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventToggleClick(NPGUIEventArgs& args) override;
    void OnEventEditBoxTextChanged(NPGUIEventArgs& args) override;
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override;

    // A nearby player's card (entry null or the own entry: the own card).
    void InitUI(const LBSFriendListData::LBSScoreData* entry, int mode, const PaperInfo* paper,
                NPGUIWindow* returnPage, bool writing);
    // The card of a received paper's sender.
    void InitUI(const PaperInfo* paper, int mode, NPGUIWindow* returnPage);
    void Back();

    void FriendStaticDataCall(const std::vector<std::string>& ids);
    static void LBSFriendStaticDataCall(void* card, const std::vector<std::string>& ids);
    static void PlayerIconCall(const char* id, int result);
    static void SmallImageCallBack(const char* id, int result);
    static void BigImageCallBack(const char* id, int result);
    void PlayerIconShow(const std::string& id);
    int GetCurPlayerGender() const;
    std::string GetPlayerHeadURL() const;

    // Papers.
    void SetNonePaper();
    void SetPaperInitState();
    void SetPaperSendState();
    static int GetInitPaperContent(int index);
    void RequestSendPaper();
    void ResponseSendPaperSuccess(const CSProto::SendMailRes& reply, PaperRecordData* record);
    void ResponseSendPaperFailure();
    void SendPaperFailed(int16_t code);
    // Characters the paper still takes: the smaller of the server's
    // character limit and the bytes left in the request field, never below 0.
    int PaperRoomLeft() const;

    // Achievements.
    void PushAchieveDataVec();
    void SetAchieveData(const std::vector<AchieveData>& rows);
    void RefreshAchievement();
    void RefreshAchieveItemUI(int level, int value, int mode, int kind);
    void OpenDetailAchievePanel(int kind);
    void ShowDetailAchievePicCond(int panel, int picture);
    void SetFriendVisibleData(bool visible);
    void RequestPlay(bool on);

    // What the cells read: the friend record the card looked up when it
    // opened, else the nearby record (looked up afresh).
    const FriendListData::FriendInfo* GetFriendRecord() const { return m_pFriend; }
    const LBSFriendListData::LBSPlayerInfo* GetNearbyRecord() const;
    // Value and level of kind k in mode m from either record; false when
    // there is neither. Levels of kinds 0-2 are -1.
    bool AchieveValue(int kind, int mode, int& value, int& level) const;
    // Whether the kind-0 counter of the mode may be shown (the own record
    // always may).
    bool CounterVisible(int mode) const;
    // Levels of kinds 3-5 from the thresholds the value reaches.
    static int AchieveLevel(int kind, int mode, int value);
    // The level pictures' index: 4 - level, or no picture outside 0-4.
    static unsigned long LevelPictureIndex(int level);
    static std::string PercentText(int hundredths);

    const std::string& GetPlayerId() const { return m_strPlayerId; }
    int GetMode() const { return m_iMode; }
    int GetTemplateIndex() const { return m_iTemplateIndex; }
    const LBSFriendListData::LBSScoreData* GetScoreEntry() const { return m_pScoreEntry; }
    const AchieveInfo& GetAchieveInfo() const { return m_Achieve; }
    bool IsToggleEnabled() const { return m_bToggleEnabled; }
    bool IsKeyboardOpen() const { return m_bKeyboardOpen; }

private:
    void Flush(bool writing);
    void RefreshFriendDataUI();
    void SetName(const std::string& name, int gender);
    void RequestIcon(const std::string& url);
    void ShowScore(int score, bool zeroMeansNone);
    void SetMedals(int gold, int silver, int bronze);
    void OpenZoom();
    void SetSmallImageContent(const std::string& id);
    void SetBigImageContent(const std::string& id, int result);
    void UpdatePaperCounter();
    void CloseCard();
    void ShowWaiting(bool show);
    void FillCell(LBSAchieveItemVisual& visual, int kind, int level, int value, bool levelKnown);
    bool EnforcePaperLimits();

    const LBSFriendListData::LBSScoreData* m_pScoreEntry = nullptr;
    const PaperInfo* m_pPaper = nullptr;
    std::string m_strPlayerId;
    int m_iMode = 1;
    NPGUIWindow* m_pReturnPage = nullptr;
    const FriendListData::FriendInfo* m_pFriend = nullptr;
    PaperRecordData* m_pExchange = nullptr;
    int m_iTemplateIndex = 0;
    bool m_bToggleEnabled = false;
    bool m_bQuickToggle = false;
    bool m_bEndlessToggle = false;
    bool m_bKeyboardOpen = false;
    bool m_bFocusLost = false;
    bool m_bCloseKeyboard = false;
    bool m_bEditing = false; // re-entry guard while the limits cut the text
    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    std::unique_ptr<RabbitBearBG> m_pDecoration;
    AchieveInfo m_Achieve;
};

} // namespace Lumora
