#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MailHeartUIDesign.h"
#include "NPGUIListBoxAdvItem.h"

class NPGUIPictureCondition;
class NPGUIRemotePicture;

namespace Lumora {

class MailHeartUI;
class UIBackgroundAnime;

// A row of the heart tab: a reward mail (the first rows) or a heart a
// player sent. The row keeps only its data index; what it shows comes from
// the game data store.
class HeartVisual : public NPGUIListBoxAdvItem
{
    NP_DECLARE_RTTI
public:
    static NPOwned<NPGUIListBoxAdvItem> CreateItem();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    // Chooses the face for list position p and fills it.
    void InitVisual(int position);
    void Flush();
    // The avatar of the sender, once loaded, on a heart row of that sender.
    void ShowPlayerIcon(const std::string& senderId);
    // Fills the sender's name (and asks for the avatar) when the row shows a
    // heart of one of these senders.
    void ShowSenderNames(const std::vector<std::string>& ids, bool friends);
    bool IsHeartFace() const;

    int32_t m_iDataIndex = -1;
    NPGUIControl* m_pMail_Panel = nullptr;
    NPGUIButton* m_pAccept_Button = nullptr;
    NPGUILabel* m_pDate_Label = nullptr;
    NPGUILabel* m_pPlayer_Label = nullptr;
    NPGUILabel* m_pMessage_Label = nullptr;
    NPGUIRemotePicture* m_pPlayer_RemotePicture = nullptr;
    NPGUIControl* m_pReward_Panel = nullptr;
    NPGUIButton* m_pGet_Button = nullptr;
    NPGUILabel* m_pTitle_Label = nullptr;
    NPGUILabel* m_pContent_Label = nullptr;
    NPGUILabel* m_pRewardDate_Label = nullptr;

private:
    void ShowSender(const std::string& name, const std::string& iconUrl, const std::string& senderId);
};

// A row of the activity tab: an activity mail or a notice, shut or opened
// in place; with new papers waiting, the first row invites to the received
// papers instead.
class ActivityVisual : public NPGUIListBoxAdvItem
{
    NP_DECLARE_RTTI
public:
    static NPOwned<NPGUIListBoxAdvItem> CreateItem();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void InitVisual(int position);
    void Flush();
    void FlushLBSPaperRemind();
    // Opens (or shuts) the row in its list; true when the row is open
    // afterwards (a short unread mail is only marked read).
    bool ShowOpen(bool open, NPGUIListBoxCol* list);
    int ListPosition() const { return m_iPosition; }

    // Measurements of the row's layout in pixels, taken from the first row
    // that loads (the row height starts below 0).
    static float s_fOrgShowHeight;
    static float s_fOrgOpenHeight;
    static float s_fOrgOpenBtnHeight;
    static float s_fOrgOpenPanelPosYDif;
    static float s_fOrgMoreBtnPosY;

    bool m_bNotice = false;
    bool m_bTruncated = false;
    bool m_bRead = false;
    float m_fContentHeight = 0.0f;
    int32_t m_iDataIndex = -1;
    NPGUIButton* m_pOpen_Button = nullptr;
    NPGUIButton* m_pMoreButton = nullptr;
    NPGUIControl* m_pOpen_Panel = nullptr;
    NPGUIControl* m_pNotopen_Panel = nullptr;
    NPGUILabel* m_pTitle_Label = nullptr;
    NPGUILabel* m_pContent_Label = nullptr;
    NPGUILabel* m_pMail_Label = nullptr;
    NPGUIPictureCondition* m_parrow_PictureCondition = nullptr;
    NPGUIControl* m_pLBS_Panel = nullptr;
    NPGUILabel* m_pWelcome_Label = nullptr;
    NPGUIButton* m_pLBS_Button = nullptr;

private:
    // The list position this row shows (set by InitVisual).
    int32_t m_iPosition = -1;
};

// The heart and activity mailbox (page type 22).
class MailHeartUIImp : public MailHeartUIDesign
{
    NP_DECLARE_RTTI
public:
    // Display texts.
    static constexpr unsigned long TEXT_TODAY = 29;
    static constexpr unsigned long TEXT_YESTERDAY = 30;
    static constexpr unsigned long TEXT_DATE = 31;      // month, day
    static constexpr unsigned long TEXT_DAYS_LEFT = 47; // days
    // A heart or reward waits this many days before it expires.
    static constexpr int KEEP_DAYS = 7;
    // From this many entries on the heart tab the expiry tip shows.
    static constexpr int TIP_ENTRIES = 30;
    // A notice link this long or longer opens.
    static constexpr size_t MIN_LINK_LENGTH = 2;

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    // The open page, or null; with create the registry makes it.
    static MailHeartUIImp* Find(bool create);
    MailHeartUIImp();
    ~MailHeartUIImp() override;

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void Update(float dt) override;
    void OnEventShow(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventVScrollChanged(NPGUIEventArgs& args) override;
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override;

    void InitMailHeartUI();
    void SetComponent(MailHeartUI* component) { m_pComponent = component; }
    void ShowHeart();
    void ShowActivity();
    void ShowEmpty();
    void ShowTip();
    void ShowTitle();
    void ShowNumber();
    void ShowActivityOpenPanel(int position);

    void FriendStaticDataCall(const std::vector<std::string>& ids);
    static void StrangerStaticDataCall(void* object, const std::vector<std::string>& ids);
    void StrangerStaticDataShow(const std::vector<std::string>& ids);
    static void PlayerIconCall(const char* playerId, int result);
    void PlayerIconShow(const std::string& playerId);

    // The date text of a heart or reward received at that time.
    static std::string DateText(uint64_t time);
    // Text 47 for an item received `daysAgo` local days ago.
    static std::string DaysLeftText(int daysAgo);
    // The list position of an activity mail or notice index, and back; the
    // paper-remind row, while it shows, takes position 0.
    static int ActivityPosition(int index, bool notice);
    static int ActivityIndex(int position, bool& notice);

    bool IsLoaded() const { return m_bLoaded; }
    uint8_t GetTab() const { return m_uTab; }
    int32_t GetOpenRow() const { return m_iOpenRow; }
    uint64_t GetOpenMailId() const { return m_ullOpenMailId; }
    NPGUIListBoxCol* CurrentList() const;

private:
    void Accept();

    bool m_bLoaded = false;
    bool m_bOpenIsNotice = false;
    // The paper reminder the activity list was last built with.
    bool m_bListRemind = false;
    // Whether the heart list held hearts since the page opened: once they
    // are taken the empty list says so, not that none came.
    bool m_bHadHearts = false;
    uint8_t m_uTab = 0;
    MailHeartUI* m_pComponent = nullptr; // not owned
    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    int32_t m_iListScroll = 0;
    int32_t m_iOpenRow = -1;
    uint64_t m_ullOpenMailId = 0;
};

} // namespace Lumora
