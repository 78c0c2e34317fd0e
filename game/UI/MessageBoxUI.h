#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NPGUIPanel.h"
#include "NPOwned.h"

class NPGUIButton;
class NPGUICheckBox;
class NPGUILabel;
class NPGUIPicture;
class NPGUIPictureCondition;
class NPGUIRemotePicture;

namespace Lumora {

// The game's one kind of message box: a panel cloned from the contents
// template of its display language, attached to the page that asks for it,
// with a title, a text, a button row and a result callback. Closed boxes go
// back to a pool and are reused by the next request of the same language.
//
// Ownership: the pool owns a free box; an open box is owned by its parent
// page. A box never outlives its pool entry: closing the boxes of a page
// before the page goes (CloseBoxesIn), and a box that goes down with its
// parent anyway leaves the pool in its destructor.
class MessageBoxUI : public NPGUIPanel
{
    NP_DECLARE_RTTI
public:
    // (user data, result, owner): 0 confirm, time-out or tap; 1 cancel;
    // 2 close button.
    using Callback = void (*)(void* userData, int result, void* owner);

    enum Result
    {
        RESULT_CONFIRM = 0,
        RESULT_CANCEL = 1,
        RESULT_CLOSE = 2,
    };

    // Bits of the general box's flags.
    static constexpr int FLAG_CLOSE = 1;
    static constexpr int FLAG_BUTTON1 = 2;
    static constexpr int FLAG_BUTTON2 = 4;

    // Caption keys of the two invite buttons.
    static constexpr const char* ADD_FRIEND_NOTIFY_TESSEL = "ADD_FRIEND_NOTIFY_TESSEL";
    static constexpr const char* ADD_FRIEND_NOTIFY_MIVO = "ADD_FRIEND_NOTIFY_MIVO";
    // The medal text is formatted into this many characters at most.
    static constexpr size_t MEDAL_TEXT_MAX = 511;

    explicit MessageBoxUI(uint16_t language);
    ~MessageBoxUI() override;

    // Empties the pool, then makes one box of language 0 and one of 1.
    static void InitMessageBox();
    // Unloads every pooled box and empties the pool.
    static void ReleaseMessageBox();
    // Re-texts the pooled boxes of the current display language.
    static void ChangeLanguage();
    // Closes every open box inside `page` (or on it), so that none is
    // deleted with the page while the pool still lists it.
    static void CloseBoxesIn(const NPGUIControl* page);

    // The general box. A null parent shows nothing unless useWaiting is
    // set: the box then opens on the waiting page (made or shown for it and
    // hidden again when the box closes, unless it was already visible).
    static void ShowMessageBox(NPGUIControl* parent, void* owner, const std::string& title, const std::string& text,
                               void* userData, Callback callback, float time, bool tapClose, int flags,
                               const char* btn1, const char* btn2, bool useWaiting);

    // The specialised boxes; each needs a parent and never uses the waiting
    // page.
    static void ShowMessageBoxBuyConfirm(NPGUIControl* parent, void* owner, int count1, int count2, short kind,
                                         void* userData, Callback callback);
    static void ShowMessageBoxItemLack(NPGUIControl* parent, void* owner, short kind, void* userData,
                                       Callback callback);
    static void ShowMessageBoxSendHeartAvilableConfirm(NPGUIControl* parent, void* owner, bool available,
                                                       void* userData, Callback callback);
    static void ShowMessageBoxGetLocationConfirm(NPGUIControl* parent, void* owner, void* userData, Callback callback);
    // text: which search failed, as the caller words it; empty keeps the
    // row's own words.
    static void ShowMessageBoxGetLocationFail(NPGUIControl* parent, void* owner, void* userData, Callback callback,
                                              const std::string& text = std::string());
    static void ShowMessageBoxArborShareConfirm(NPGUIControl* parent, int, bool, void* userData, Callback callback);
    static void ShowMessageBoxMedalShareConfirm(NPGUIControl* parent, const std::string& medalName, void* userData,
                                                Callback callback);
    static void ShowMessageBoxRankUpTipConfirm(NPGUIControl* parent, int, void* userData, Callback callback);
    static void ShowMessageBoxSendHeartTipConfirm(NPGUIControl* parent, int viaMivo, void* userData, Callback callback);
    static void ShowMessageBoxBuyAppStoreIAPFailed(NPGUIControl* parent, void* userData, Callback callback);
    static void ShowMessageBoxAddFriendNotify(NPGUIControl* parent, int platform, void* userData, Callback callback);
    static void ShowMessageBoxInviteFriendReward(NPGUIControl* parent, bool, int a, int b, int c, void* userData,
                                                 Callback callback);

    // "X%d" of the amount.
    static void GetRewardNumString(int amount, std::string& out);
    // The avatar manager's completion call: the avatar goes to the open box
    // that waits for it.
    static void UserImageMgrCallback(const char* uin, int result);
    // Text 227 with the medal name when the text takes exactly one string
    // argument; otherwise the text as it is. At most MEDAL_TEXT_MAX
    // characters.
    static std::string FormatMedalText(const std::string& format, const std::string& medalName);

    // Detaches the box from its parent (it returns to the pool), and hides
    // and forgets the waiting page when the box opened it.
    void Close();
    // Close, then the box leaves the pool and its deletion is posted.
    void Unload();

    void Update(float dt) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;

    bool IsFree() const { return m_bFree; }
    // True when the box is open and answers through this callback with this
    // user data (whoever showed it finds it again to close it unanswered).
    bool Answers(Callback callback, const void* userData) const
    {
        return !m_bFree && m_pCallback == callback && m_pUserData == userData;
    }
    uint16_t GetLanguage() const { return m_uLanguage; }
    // The pooled boxes, free or open, in pool order.
    static std::vector<MessageBoxUI*> GetPool();

    NPGUIButton* m_pBuy_Button = nullptr;
    NPGUIButton* m_pConfirm21_Button = nullptr;
    NPGUIButton* m_pCancel21_Button = nullptr;
    NPGUIButton* m_pCancel22_Button = nullptr;
    NPGUIButton* m_pConfirm_Button = nullptr;
    NPGUIButton* m_pConfirm2_Button = nullptr;
    NPGUIButton* m_pShare_Button = nullptr;
    NPGUIButton* m_pCancel_Button = nullptr;
    NPGUIButton* m_pClose_Button = nullptr;
    NPGUIButton* m_pMsgBoxClick_Btn = nullptr;
    NPGUIButton* m_pSend_Button = nullptr;
    NPGUIButton* m_pNoSend_Button = nullptr;
    NPGUIPanel* m_pPanel[7] = {}; // "Panel1" to "Panel6", "Panel11"
    NPGUIPicture* m_pBG_Picture = nullptr;
    NPGUIPicture* m_pVeil_Picture = nullptr; // dims the page under the box
    NPGUIPanel* m_pPanel7 = nullptr;
    NPGUICheckBox* m_pRemind7_CheckBox = nullptr;
    NPGUILabel* m_pAsk71_Label = nullptr;
    NPGUILabel* m_pAsk72_Label = nullptr;
    NPGUILabel* m_pRemind71_Label = nullptr;
    NPGUILabel* m_pRemind72_Label = nullptr;
    NPGUIPicture* m_pMivo_Picture = nullptr;
    NPGUIPicture* m_pTessel_Picture = nullptr;
    NPGUIPictureCondition* m_pMivoTesselPictureCondition = nullptr;
    NPGUIRemotePicture* m_pIcon7_RemotePicture = nullptr;
    NPGUIPanel* m_pPanel10 = nullptr;
    NPGUILabel* m_pScore10_Label = nullptr;
    NPGUILabel* m_pEnContent10_Label = nullptr;
    NPGUIRemotePicture* m_pIcon10_RemotePicture = nullptr;
    NPGUILabel* m_pMoShi10_Label = nullptr;
    NPGUIPanel* m_pPanel8 = nullptr;
    NPGUILabel* m_pScore8_Label = nullptr;
    NPGUILabel* m_pContent84_Label = nullptr;
    NPGUILabel* m_pContent83_Label = nullptr;
    NPGUIRemotePicture* m_pIcon8_RemotePicture = nullptr;
    NPGUILabel* m_pMoShi8_Label = nullptr;
    NPGUILabel* m_pEnWeek_Label = nullptr;
    NPGUILabel* m_pEnHistory_Label = nullptr;
    NPGUIButton* m_pInvite2_Button = nullptr;
    NPGUIButton* m_pInvite1_Button = nullptr;
    NPGUIPanel* m_pPanel13 = nullptr;
    NPGUIPanel* m_pPanel9 = nullptr;
    NPGUIRemotePicture* m_pIcon9_RemotePicture = nullptr;
    NPGUILabel* m_pMoShi9_Label = nullptr;
    NPGUILabel* m_pEnContent9_Label = nullptr;
    NPGUIPanel* m_pBtn_Panel = nullptr;
    NPGUIPanel* m_pBtn2_Panel = nullptr;
    NPGUILabel* m_pTitle1_Label = nullptr;
    NPGUILabel* m_pContent1_Label = nullptr;
    NPGUILabel* m_pTitle21_Label = nullptr;
    NPGUILabel* m_pTitle22_Label = nullptr;
    NPGUILabel* m_pContent21_Label = nullptr;
    NPGUILabel* m_pContent22_Label = nullptr;
    NPGUIPictureCondition* m_pPicCondition21 = nullptr;
    NPGUIPictureCondition* m_pPicCondition22 = nullptr;
    NPGUILabel* m_pContent3_Label = nullptr;
    NPGUILabel* m_pContent6_Label = nullptr;
    NPGUIPictureCondition* m_pPicCondition31 = nullptr;
    NPGUILabel* m_pContent41_Label = nullptr;
    NPGUILabel* m_pContent42_Label = nullptr;
    NPGUIPictureCondition* m_pPicCondition41 = nullptr;
    NPGUIPictureCondition* m_pPicCondition42 = nullptr;
    NPGUIPanel* m_pPanel14 = nullptr;
    NPGUILabel* m_pCongratulations_Label = nullptr;
    NPGUILabel* m_pContent12_Label = nullptr;
    NPGUILabel* m_pX_Label[3] = {};
    NPGUIPictureCondition* m_pPictureCondition[3] = {};

private:
    struct PoolEntry
    {
        MessageBoxUI* box;
        NPOwned<MessageBoxUI> owned; // set while the box is free
    };
    // The pool's vector is moved out before its boxes are destroyed, so a
    // dying box never edits the vector that is destroying it.
    struct Pool
    {
        std::vector<PoolEntry> entries;
        ~Pool();
    };
    static Pool s_Pool;
    static NPGUIRemotePicture* s_CurPlayerIcon; // inside the open box waiting for the own avatar

    static MessageBoxUI* FindFreeMessageBoxByTypeFromVector();
    // Takes a free box for the current language and attaches it to the
    // parent with the shown parts reset; null without a parent.
    static MessageBoxUI* Open(NPGUIControl* parent);
    // The pool takes a detached box back; one it does not list is deleted
    // through the desktop.
    static void Keep(NPGUIControlOwned box);
    static void Discard(NPGUIControlOwned control);

    void ResetControls();
    // The general box's text takes the title's row too when there is no
    // title, so no empty row shows above it; a title puts both back where
    // the template has them.
    void LayOutTitleRow(bool hasTitle);

    // The template's places of the general box's title and text.
    NPGUIUnitVec2 m_TitlePT;
    NPGUIUnitVec2 m_ContentPT;
    NPGUIUnitVec2 m_ContentSZ;
    void AttachParent(NPGUIControl* parent);
    void ProcessBtn2Panel(const char* key1, const char* key2);
    void LoadOwnAvatar(NPGUIRemotePicture* icon);
    void Finish(int result);
    bool IsCancelKind(const NPGUIControl* c) const;
    bool IsConfirmKind(const NPGUIControl* c) const;

    bool m_bFree = true;
    bool m_bTapClose = false;
    bool m_bOpenedWaiting = false;
    uint16_t m_uLanguage;
    float m_fTime = -1.0f; // seconds left; -1 none
    void* m_pUserData = nullptr;
    void* m_pOwner = nullptr;
    int m_iCallbackMode = 0; // 1: confirm buttons call back before closing
    Callback m_pCallback = nullptr;
};

} // namespace Lumora
