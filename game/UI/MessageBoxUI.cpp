/*
 * Shows modal-style boxes from a shared pool: a request takes a free box of the current display
 * language, moves its ownership to a parent control, hides what an earlier use left showing, then
 * fills in one content panel and a button row. Clicks and the time-out end in a close, which
 * detaches the box and hands it back to its pool entry, and in a call to the stored callback.
 * Attaching clears the callback, user data and owner, so each show method sets them after it. The
 * pool list and the icon waiting for the player's avatar are static and shared by the boxes.
 */
#include "MessageBoxUI.h"

#include <algorithm>
#include <cstdio>

#include "DesignBind.h"
#include "TextFormat.h"
#include "GameHelper.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUICheckBox.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIWindow.h"
#include "PanelCenter.h"
#include "PanelData.h"
#include "StringHelper.h"
#include "UIFunction.h"
#include "UserImageMgr.h"

NP_IMPLEMENT_RTTI(Lumora::MessageBoxUI, NPGUIPanel)

namespace Lumora {

namespace {
// Display texts of the captions and contents.
constexpr unsigned long TEXT_CONFIRM = 142;
constexpr unsigned long TEXT_CANCEL = 143;
constexpr unsigned long TEXT_LATER = 144;
constexpr unsigned long TEXT_NO_THANKS = 146;
constexpr unsigned long TEXT_BUY = 147;
constexpr unsigned long TEXT_SHARE = 148;
constexpr unsigned long TEXT_HEART_SEND_HINT = 153;
// The box that switches receiving hearts off asks so and says what its
// confirm button does.
constexpr unsigned long TEXT_HEART_RECEIVE_OFF = 163;
constexpr const char* KEY_HEART_RECEIVE_OFF_HINT = "heart_receive_off_hint";
constexpr unsigned long TEXT_HEART_SEND_ASK = 167;
constexpr unsigned long TEXT_MEDAL_SHARE = 227;
// The location-failure box's own words (its label's key).
constexpr const char* TEXT_LOCATION_FAIL = "location_fail";

// These two keys are compared as they stand in ProcessBtn2Panel, whereas the numbered captions are
// first turned into display text and matched by that text.
constexpr const char* KEY_SEND = "send";
constexpr const char* KEY_NO_SEND = "noSend";

// Whether a caption key names the display text `id`. A text the table
// lacks matches no key.
bool IsText(const std::string& key, unsigned long id)
{
    // Callers pass the translated caption itself as the key, so the match is made in the current
    // language. The empty test matters: without it an empty key would match any id that has no
    // text.
    const std::string text = GetTranslation(id);
    return !text.empty() && key == text;
}

// A bound pointer may be null when the template lacks the control. This helper and the next two
// skip null, so the show methods can address parts of either language's template without checking
// first.
void ShowAtOnce(NPGUIControl* c, bool visible)
{
    if (c != nullptr)
        c->SetVisible(visible);
}

void SetIndex(NPGUIPictureCondition* picture, unsigned long index)
{
    if (picture != nullptr)
        picture->SetIndex(index);
}

void SetText(NPGUILabel* label, const std::string& text)
{
    if (label != nullptr)
        label->SetTextA(text);
}

} // namespace

// An entry exists for a box whether it is free or open; only its owned pointer tells which. A set
// pointer means the pool holds the box, an empty one that a parent does.
MessageBoxUI::Pool MessageBoxUI::s_Pool;
// One pointer serves all boxes, so only the latest LoadOwnAvatar call has an icon waiting. Close
// and the destructor clear it, which keeps a late completion from writing to a control that is
// gone.
NPGUIRemotePicture* MessageBoxUI::s_CurPlayerIcon = nullptr;

MessageBoxUI::Pool::~Pool()
{
    // The boxes die when this local goes out of scope, after entries has been emptied. Each box's
    // destructor then searches an empty list and finds nothing to erase.
    std::vector<PoolEntry> doomed = std::move(entries);
    entries.clear();
}

MessageBoxUI::MessageBoxUI(uint16_t language) : m_uLanguage(language)
{
    // Language 1 takes the EN_ template and 0 the plain one. For any other value there is no
    // template name, nothing is cloned, and the box exists without template content.
    const char* name = language == 1 ? "EN_Contents_Panel" : language == 0 ? "Contents_Panel" : nullptr;
    NPGUIControl* source = name != nullptr ? NPGUIPanel::sGetTemplate(name) : nullptr;
    if (source != nullptr) {
        CloneFrom(source);
        m_bTemplate = false;
    }
    // Must follow the clone, because it looks the controls up by name among the children the clone
    // has just brought in.
    ResetControls();
}

MessageBoxUI::~MessageBoxUI()
{
    auto& entries = s_Pool.entries;
    // Matters for a box destroyed together with its parent: its entry is still listed, with an
    // empty owned pointer, so erasing it deletes nothing twice. After Unload the entry is already
    // gone and this finds no match.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [this](const PoolEntry& e) { return e.box == this; }),
                  entries.end());
    // The static icon pointer is dropped only when it points into this box; an icon waiting in
    // another box keeps its place.
    if (s_CurPlayerIcon != nullptr && WasDescendant(s_CurPlayerIcon))
        s_CurPlayerIcon = nullptr;
}

// Run once, from the constructor. It sets the state of a free box and caches the controls by name;
// later uses of the box rely on these pointers and reset their visibility in AttachParent.
void MessageBoxUI::ResetControls()
{
    m_bFree = true;
    m_bTapClose = false;
    m_pCallback = nullptr;
    m_fTime = -1.0f;
    m_pUserData = nullptr;
    m_pOwner = nullptr;

    m_pBuy_Button = BindControl<NPGUIButton>(this, "Buy_Button");
    m_pConfirm21_Button = BindControl<NPGUIButton>(this, "Confirm21_Button");
    m_pCancel21_Button = BindControl<NPGUIButton>(this, "Cancel21_Button");
    m_pCancel22_Button = BindControl<NPGUIButton>(this, "Cancel22_Button");
    m_pConfirm_Button = BindControl<NPGUIButton>(this, "Confirm_Button");
    m_pConfirm2_Button = BindControl<NPGUIButton>(this, "Confirm2_Button");
    m_pShare_Button = BindControl<NPGUIButton>(this, "Share_Button");
    m_pCancel_Button = BindControl<NPGUIButton>(this, "Cancel_Button");
    m_pClose_Button = BindControl<NPGUIButton>(this, "Close_Button");
    m_pMsgBoxClick_Btn = BindControl<NPGUIButton>(this, "MsgBoxClick_Btn");
    m_pSend_Button = BindControl<NPGUIButton>(this, "Send_Button");
    m_pNoSend_Button = BindControl<NPGUIButton>(this, "NoSend_Button");
    // The array index is not the panel number: m_pPanel[0] is Panel1 and m_pPanel[5] is Panel6,
    // but m_pPanel[6] is Panel11. Panel7 to Panel10, Panel13 and Panel14 have their own pointers.
    const char* const panels[7] = {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5", "Panel6", "Panel11"};
    for (int i = 0; i < 7; ++i)
        m_pPanel[i] = BindControl<NPGUIPanel>(this, panels[i]);
    m_pBG_Picture = BindControl<NPGUIPicture>(this, "BG_Picture");
    m_pVeil_Picture = BindControl<NPGUIPicture>(this, "Veil_Picture");
    m_pPanel7 = BindControl<NPGUIPanel>(this, "Panel7");
    m_pRemind7_CheckBox = BindControl<NPGUICheckBox>(this, "Remind7_CheckBox");
    m_pAsk71_Label = BindControl<NPGUILabel>(this, "Ask71_Label");
    m_pAsk72_Label = BindControl<NPGUILabel>(this, "Ask72_Label");
    m_pRemind71_Label = BindControl<NPGUILabel>(this, "Remind71_Label");
    m_pRemind72_Label = BindControl<NPGUILabel>(this, "Remind72_Label");
    m_pMivo_Picture = BindControl<NPGUIPicture>(this, "Mivo_Picture");
    m_pTessel_Picture = BindControl<NPGUIPicture>(this, "Tessel_Picture");
    m_pMivoTesselPictureCondition = BindControl<NPGUIPictureCondition>(this, "MivoTesselPictureCondition");
    m_pIcon7_RemotePicture = BindControl<NPGUIRemotePicture>(this, "Icon7_RemotePicture");
    m_pPanel10 = BindControl<NPGUIPanel>(this, "Panel10");
    m_pScore10_Label = BindControl<NPGUILabel>(this, "Score10_Label");
    m_pEnContent10_Label = BindControl<NPGUILabel>(this, "EnContent10_Label");
    m_pIcon10_RemotePicture = BindControl<NPGUIRemotePicture>(this, "Icon10_RemotePicture");
    m_pMoShi10_Label = BindControl<NPGUILabel>(this, "MoShi10_Label");
    m_pPanel8 = BindControl<NPGUIPanel>(this, "Panel8");
    m_pScore8_Label = BindControl<NPGUILabel>(this, "Score8_Label");
    m_pContent84_Label = BindControl<NPGUILabel>(this, "Content84_Label");
    m_pContent83_Label = BindControl<NPGUILabel>(this, "Content83_Label");
    m_pIcon8_RemotePicture = BindControl<NPGUIRemotePicture>(this, "Icon8_RemotePicture");
    m_pMoShi8_Label = BindControl<NPGUILabel>(this, "MoShi8_Label");
    m_pEnWeek_Label = BindControl<NPGUILabel>(this, "EnWeek_Label");
    m_pEnHistory_Label = BindControl<NPGUILabel>(this, "EnHistory_Label");
    m_pInvite2_Button = BindControl<NPGUIButton>(this, "Invite2_Button");
    m_pInvite1_Button = BindControl<NPGUIButton>(this, "Invite1_Button");
    m_pPanel13 = BindControl<NPGUIPanel>(this, "Panel13");
    m_pPanel9 = BindControl<NPGUIPanel>(this, "Panel9");
    m_pIcon9_RemotePicture = BindControl<NPGUIRemotePicture>(this, "Icon9_RemotePicture");
    m_pMoShi9_Label = BindControl<NPGUILabel>(this, "MoShi9_Label");
    m_pEnContent9_Label = BindControl<NPGUILabel>(this, "EnContent9_Label");
    m_pBtn_Panel = BindControl<NPGUIPanel>(this, "Btn_Panel");
    m_pBtn2_Panel = BindControl<NPGUIPanel>(this, "Btn2_Panel");
    m_pTitle1_Label = BindControl<NPGUILabel>(this, "Title1_Label");
    m_pContent1_Label = BindControl<NPGUILabel>(this, "Content1_Label");
    // The places are read here, before LayOutTitleRow has moved anything, so they stay the
    // reference for every later layout. LayOutTitleRow makes the same check for both labels and so
    // never uses places that were not stored.
    if (m_pTitle1_Label != nullptr && m_pContent1_Label != nullptr) {
        m_TitlePT = m_pTitle1_Label->m_RenderPT;
        m_ContentPT = m_pContent1_Label->m_RenderPT;
        m_ContentSZ = m_pContent1_Label->m_RenderSZ;
    }
    m_pTitle21_Label = BindControl<NPGUILabel>(this, "Title21_Label");
    m_pTitle22_Label = BindControl<NPGUILabel>(this, "Title22_Label");
    m_pContent21_Label = BindControl<NPGUILabel>(this, "Content21_Label");
    m_pContent22_Label = BindControl<NPGUILabel>(this, "Content22_Label");
    m_pPicCondition21 = BindControl<NPGUIPictureCondition>(this, "PicCondition21");
    m_pPicCondition22 = BindControl<NPGUIPictureCondition>(this, "PicCondition22");
    m_pContent3_Label = BindControl<NPGUILabel>(this, "Content3_Label");
    m_pContent6_Label = BindControl<NPGUILabel>(this, "Content6_Label");
    m_pPicCondition31 = BindControl<NPGUIPictureCondition>(this, "PicCondition31");
    m_pContent41_Label = BindControl<NPGUILabel>(this, "Content41_Label");
    m_pContent42_Label = BindControl<NPGUILabel>(this, "Content42_Label");
    m_pPicCondition41 = BindControl<NPGUIPictureCondition>(this, "PicCondition41");
    m_pPicCondition42 = BindControl<NPGUIPictureCondition>(this, "PicCondition42");
    m_pPanel14 = BindControl<NPGUIPanel>(this, "Panel14");
    m_pCongratulations_Label = BindControl<NPGUILabel>(this, "Congratulations_Label");
    m_pContent12_Label = BindControl<NPGUILabel>(this, "Content12_Label");
    for (int i = 0; i < 3; ++i) {
        // Names count from 1 and the arrays from 0, so X_Label_1 lands in m_pX_Label[0].
        m_pX_Label[i] = BindControl<NPGUILabel>(this, "X_Label_" + std::to_string(i + 1));
        m_pPictureCondition[i] = BindControl<NPGUIPictureCondition>(this, "PictureCondition_" + std::to_string(i + 1));
    }
}

// ---------------------------------------------------------------- pool

std::vector<MessageBoxUI*> MessageBoxUI::GetPool()
{
    // A copy of the pointers, so a caller may close or unload boxes while walking the result even
    // though Unload erases pool entries.
    std::vector<MessageBoxUI*> boxes;
    for (const PoolEntry& e : s_Pool.entries)
        boxes.push_back(e.box);
    return boxes;
}

void MessageBoxUI::InitMessageBox()
{
    // Makes a second call harmless to the count: the old boxes are unloaded first, so the pool
    // again starts with one box for each of the two languages.
    ReleaseMessageBox();
    for (uint16_t language : {uint16_t(0), uint16_t(1)}) {
        NPOwned<MessageBoxUI> box = NPMakeOwned<MessageBoxUI>(language);
        // The raw pointer is taken before the ownership moves into the entry, which needs both.
        MessageBoxUI* raw = box.get();
        s_Pool.entries.push_back({raw, std::move(box)});
    }
}

void MessageBoxUI::ReleaseMessageBox()
{
    // Unload erases the box's entry from the pool, which would invalidate an iterator over it, so
    // the loop runs over a copy. Open boxes are closed without their callbacks being called.
    std::vector<MessageBoxUI*> boxes;
    for (const PoolEntry& e : s_Pool.entries)
        boxes.push_back(e.box);
    for (MessageBoxUI* box : boxes)
        box->Unload();
    s_Pool.entries.clear();
}

void MessageBoxUI::ChangeLanguage()
{
    // mGlobalLang must already hold the new language. Boxes of the other language are left alone
    // here; a free one gets its texts renewed when it is next taken.
    for (const PoolEntry& e : s_Pool.entries)
        if (e.box->m_uLanguage == NPConfig::mGlobalLang)
            e.box->RetextRecur();
}

void MessageBoxUI::CloseBoxesIn(const NPGUIControl* page)
{
    if (page == nullptr)
        return;
    // Collected first and closed afterwards, because closing detaches a box from the parents
    // walked here, writes to its pool entry and may drop the waiting page.
    std::vector<MessageBoxUI*> inside;
    for (const PoolEntry& e : s_Pool.entries) {
        if (e.box->m_bFree)
            continue;
        // Walks up the whole parent chain, so a box attached to a panel deep inside the page is
        // found as well as one attached to the page itself.
        for (const NPGUIControl* p = e.box->GetParent(); p != nullptr; p = p->GetParent())
            if (p == page) {
                inside.push_back(e.box);
                break;
            }
    }
    // Close, not Finish: the boxes go away unanswered and no callback runs into a page that is
    // being taken down.
    for (MessageBoxUI* box : inside)
        box->Close();
}

MessageBoxUI* MessageBoxUI::FindFreeMessageBoxByTypeFromVector()
{
    // Both the flag and the ownership are tested. Close sets m_bFree before the parent has handed
    // the box back, so in between a box is marked free while the pool does not own it yet and must
    // not be given out.
    for (const PoolEntry& e : s_Pool.entries)
        if (e.box->m_bFree && e.owned && e.box->m_uLanguage == NPConfig::mGlobalLang) {
            // A free box may have missed a language change or carry the words of its last use, so
            // its texts are renewed before the caller sets its own.
            e.box->RetextRecur();
            return e.box;
        }
    // No free box in this language, for instance when one is already open, so the pool grows by
    // one. The new box stays listed after closing and is reused. The result is never null and
    // stays pool-owned until AttachParent, so a caller may give up without returning it.
    NPOwned<MessageBoxUI> box = NPMakeOwned<MessageBoxUI>(NPConfig::mGlobalLang);
    MessageBoxUI* raw = box.get();
    s_Pool.entries.push_back({raw, std::move(box)});
    raw->RetextRecur();
    return raw;
}

void MessageBoxUI::Keep(NPGUIControlOwned box)
{
    for (PoolEntry& e : s_Pool.entries)
        if (e.box == box.get()) {
            // The pointer match proves that the control is the listed box, which makes the
            // downcast valid. Ownership is released from one handle and taken by the other, so
            // there is one owner throughout.
            e.owned.reset(static_cast<MessageBoxUI*>(box.release()));
            return;
        }
    Discard(std::move(box));
}

void MessageBoxUI::Discard(NPGUIControlOwned control)
{
    // Deletion is posted to the desktop instead of done here, since Unload calls this from a
    // method of the very box being deleted.
    if (NPGUIDesktop::sInstance != nullptr)
        NPGUIDesktop::sInstance->PostDelete(std::move(control));
}

MessageBoxUI* MessageBoxUI::Open(NPGUIControl* parent)
{
    // Checked before a box is taken; the show methods test the null result and then do nothing, so
    // their callback never runs without a parent.
    if (parent == nullptr)
        return nullptr;
    MessageBoxUI* box = FindFreeMessageBoxByTypeFromVector();
    // Cleared so that Close does not take down the waiting page on account of an earlier use of
    // this box.
    box->m_bOpenedWaiting = false;
    box->AttachParent(parent);
    return box;
}

void MessageBoxUI::AttachParent(NPGUIControl* parent)
{
    // Ownership leaves the pool entry here and passes to the parent at AddChild. If the entry owns
    // nothing, the box is already open or not listed, and the method returns before changing
    // anything.
    NPGUIControlOwned mine;
    for (PoolEntry& e : s_Pool.entries)
        if (e.box == this)
            mine.reset(e.owned.release());
    if (!mine)
        return;
    // Back to the default of closing before calling back; only the heart tip box sets it to 1,
    // after Open.
    m_iCallbackMode = 0;
    m_bFree = false;
    parent->AddChild(std::move(mine), false);
    BringToFront();
    // A reused box may still show the panel, buttons or close button of a different kind of box.
    // All are hidden here, and each show method then turns on just what it needs.
    for (NPGUIControl* c : {static_cast<NPGUIControl*>(m_pPanel7), static_cast<NPGUIControl*>(m_pPanel10),
                            static_cast<NPGUIControl*>(m_pPanel8), static_cast<NPGUIControl*>(m_pPanel9),
                            static_cast<NPGUIControl*>(m_pPanel13), static_cast<NPGUIControl*>(m_pPanel14),
                            static_cast<NPGUIControl*>(m_pBtn_Panel), static_cast<NPGUIControl*>(m_pBtn2_Panel),
                            static_cast<NPGUIControl*>(m_pClose_Button)})
        ShowAtOnce(c, false);
    for (NPGUIPanel* panel : m_pPanel)
        ShowAtOnce(panel, false);
    ShowAtOnce(m_pBG_Picture, true);
    // The box dims the page it opens on; the waiting page, which holds the
    // boxes opened over no page, dims what lies under it already.
    PanelCenter* registry = PanelCenter::self;
    ShowAtOnce(m_pVeil_Picture, registry == nullptr || registry->GetPanel(PT_WAITING, false) != parent);
    // From here to the end the last request's answer data is wiped. Callers must therefore set
    // owner, user data, callback and time after attaching, or they are lost.
    m_fTime = -1.0f;
    m_bTapClose = false;
    m_pUserData = nullptr;
    m_pOwner = nullptr;
    m_pCallback = nullptr;
}

void MessageBoxUI::Close()
{
    s_CurPlayerIcon = nullptr;
    // Makes a repeated Close harmless: a free box is not detached again. The flag is set before
    // DelChild, so the box already counts as closed while it is being detached.
    if (!m_bFree) {
        m_bFree = true;
        // DelChild hands the ownership back instead of deleting the box, and Keep stores it in the
        // pool entry again.
        if (m_pParent != nullptr)
            Keep(m_pParent->DelChild(this, false));
    }
    // Done after the box has left its parent. The waiting page is that parent, and dropping it
    // with the box still inside would take the box along.
    if (m_bOpenedWaiting) {
        m_bOpenedWaiting = false;
        PanelCenter* registry = PanelCenter::self;
        NPGUIWindow* waiting = registry != nullptr ? registry->GetPanel(PT_WAITING, false) : nullptr;
        if (waiting != nullptr) {
            waiting->Hide(true);
            registry->DelPanel(PT_WAITING);
        }
    }
}

void MessageBoxUI::Unload()
{
    // Closing first brings an open box back into its pool entry, so the ownership taken out below
    // is there for both a free and an open box.
    Close();
    NPGUIControlOwned mine;
    auto& entries = s_Pool.entries;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->box == this) {
            mine.reset(it->owned.release());
            // The erase invalidates the iterator, hence the break right after it. With the entry
            // gone the box can no longer be handed out while its deletion is pending.
            entries.erase(it);
            break;
        }
    Discard(std::move(mine));
}

// ---------------------------------------------------------------- general box

void MessageBoxUI::ShowMessageBox(NPGUIControl* parent, void* owner, const std::string& title, const std::string& text,
                                  void* userData, Callback callback, float time, bool tapClose, int flags,
                                  const char* btn1, const char* btn2, bool useWaiting)
{
    // Taken before the parent is settled. The early returns below leave it unattached and still
    // owned by the pool, so nothing needs undoing.
    MessageBoxUI* box = FindFreeMessageBoxByTypeFromVector();
    box->m_bOpenedWaiting = false;
    if (parent == nullptr) {
        PanelCenter* registry = PanelCenter::self;
        if (!useWaiting || registry == nullptr)
            return;
        // Asked first without creating the page, to learn whether it was there. A page made now,
        // or present but hidden, is this box's to remove on Close; one already visible belongs to
        // someone else and stays.
        NPGUIWindow* waiting = registry->GetPanel(PT_WAITING, false);
        if (waiting == nullptr) {
            waiting = registry->GetPanel(PT_WAITING, true);
            box->m_bOpenedWaiting = true;
        } else if (!waiting->m_bVisible) {
            box->m_bOpenedWaiting = true;
        }
        if (waiting == nullptr)
            return;
        waiting->Show(true);
        waiting->BringToFront();
        parent = waiting;
    }
    box->AttachParent(parent);
    box->m_pOwner = owner;
    box->m_pUserData = userData;
    box->m_pCallback = callback;
    ShowAtOnce(box->m_pPanel[0], true);
    SetText(box->m_pTitle1_Label, title);
    SetText(box->m_pContent1_Label, text);
    // Called for titled boxes too, because the last use of this box may have moved the text up.
    box->LayOutTitleRow(!title.empty());
    box->m_fTime = time;
    ShowAtOnce(box->m_pClose_Button, (flags & FLAG_CLOSE) != 0);
    const bool one = (flags & FLAG_BUTTON1) != 0;
    const bool two = (flags & FLAG_BUTTON2) != 0;
    // One button bit alone gives the single-button row, both give the two-button row, neither
    // gives no row. So flags 2 or 4 show Btn_Panel, 6 shows Btn2_Panel, and 7 adds the close
    // button to that.
    ShowAtOnce(box->m_pBtn_Panel, one != two);
    ShowAtOnce(box->m_pBtn2_Panel, one && two);
    // A tap counts as an answer only when at most one of the three parts is shown. With flags 6,
    // where the player has to choose between two buttons, tapClose is ignored.
    box->m_bTapClose = tapClose && (flags == 0 || flags == 1 || flags == 2 || flags == 4);
    if (one && two)
        box->ProcessBtn2Panel(btn1, btn2);
}

void MessageBoxUI::LayOutTitleRow(bool hasTitle)
{
    if (m_pTitle1_Label == nullptr || m_pContent1_Label == nullptr)
        return;
    ShowAtOnce(m_pTitle1_Label, hasTitle);
    NPGUIUnitVec2 pt = m_ContentPT;
    NPGUIUnitVec2 sz = m_ContentSZ;
    // Moving the top is exact only if title and text share y.k and the text's height has no k
    // part; then the distance is purely a difference in b. With title b 20, text b 60 and height b
    // 100, the text gets top 20 and height 140, and the bottom stays at 160.
    if (!hasTitle && m_TitlePT.y.k == m_ContentPT.y.k && m_ContentSZ.y.k == 0.0f) {
        // The text's bottom stays; its top moves up to the title's.
        pt.y = m_TitlePT.y;
        sz.y.b += m_ContentPT.y.b - m_TitlePT.y.b;
    }
    // Nothing moved, as when a titled box follows a titled one, so the change events are not
    // raised.
    if (pt == m_pContent1_Label->m_RenderPT && sz == m_pContent1_Label->m_RenderSZ)
        return;
    m_pContent1_Label->m_RenderPT = pt;
    m_pContent1_Label->m_RenderSZ = sz;
    // The fields are written directly, so the change handlers have to be called by hand. Both
    // values are set first, so neither handler sees a new position with an old size.
    NPGUIEventArgs args(m_pContent1_Label);
    m_pContent1_Label->OnRenderPTChanged(args);
    m_pContent1_Label->OnRenderSZChanged(args);
}

void MessageBoxUI::ProcessBtn2Panel(const char* key1, const char* key2)
{
    // Hides all seven left-hand buttons and then shows exactly one, so a reused box cannot show
    // two. A null or unknown key falls back to m_pConfirm2_Button.
    NPGUIButton* left[] = {m_pConfirm2_Button, m_pConfirm21_Button, m_pBuy_Button, m_pShare_Button,
                           m_pInvite2_Button,  m_pInvite1_Button,   m_pSend_Button};
    for (NPGUIButton* b : left)
        ShowAtOnce(b, false);
    NPGUIButton* chosen = m_pConfirm2_Button;
    if (key1 != nullptr) {
        const std::string key = key1;
        if (IsText(key, TEXT_CONFIRM))
            chosen = m_pConfirm21_Button;
        else if (IsText(key, TEXT_BUY))
            chosen = m_pBuy_Button;
        else if (IsText(key, TEXT_SHARE))
            chosen = m_pShare_Button;
        else if (key == ADD_FRIEND_NOTIFY_TESSEL)
            chosen = m_pInvite2_Button;
        else if (key == ADD_FRIEND_NOTIFY_MIVO)
            chosen = m_pInvite1_Button;
        else if (key == KEY_SEND)
            chosen = m_pSend_Button;
    }
    ShowAtOnce(chosen, true);

    // The same scheme for the right-hand side, with m_pCancel_Button as the fallback. An invite
    // key selects null, and ShowAtOnce skips it, so that row has no cancel button.
    NPGUIButton* right[] = {m_pCancel_Button, m_pCancel21_Button, m_pCancel22_Button, m_pNoSend_Button};
    for (NPGUIButton* b : right)
        ShowAtOnce(b, false);
    chosen = m_pCancel_Button;
    if (key2 != nullptr) {
        const std::string key = key2;
        if (IsText(key, TEXT_CANCEL))
            chosen = m_pCancel21_Button;
        else if (IsText(key, TEXT_NO_THANKS))
            chosen = m_pCancel22_Button;
        else if (key == KEY_NO_SEND)
            chosen = m_pNoSend_Button;
        else if (key == ADD_FRIEND_NOTIFY_TESSEL || key == ADD_FRIEND_NOTIFY_MIVO)
            chosen = nullptr;
    }
    ShowAtOnce(chosen, true);
}

// ---------------------------------------------------------------- events

bool MessageBoxUI::IsCancelKind(const NPGUIControl* c) const
{
    return c == m_pCancel_Button || c == m_pCancel21_Button || c == m_pCancel22_Button || c == m_pNoSend_Button;
}

bool MessageBoxUI::IsConfirmKind(const NPGUIControl* c) const
{
    // Covers the seven left-hand buttons of the two-button row plus m_pConfirm_Button, which
    // ProcessBtn2Panel never touches. A new left-hand button must be added here as well, or its
    // click does nothing.
    return c == m_pConfirm_Button || c == m_pConfirm2_Button || c == m_pConfirm21_Button || c == m_pShare_Button ||
           c == m_pBuy_Button || c == m_pSend_Button || c == m_pInvite2_Button || c == m_pInvite1_Button;
}

void MessageBoxUI::Finish(int result)
{
    // Closed before the call, so the callback may open a box at once (this
    // one, even).
    const Callback callback = m_pCallback;
    // Copied because the box is free after Close, and a callback that opens it again resets these
    // members.
    void* userData = m_pUserData;
    void* owner = m_pOwner;
    Close();
    if (callback != nullptr)
        callback(userData, result, owner);
}

void MessageBoxUI::OnEventButtonClick(NPGUIEventArgs& args)
{
    const NPGUIControl* sender = args.sender;
    // An unbound button is a null member, so a null sender would compare equal to it; that is why
    // null is turned away first. A click that arrives after the box has closed is dropped as well.
    if (sender == nullptr || m_bFree)
        return;
    if (sender == m_pMsgBoxClick_Btn) {
        if (m_bTapClose)
            Finish(RESULT_CONFIRM);
    } else if (sender == m_pClose_Button) {
        Finish(RESULT_CLOSE);
    } else if (IsCancelKind(sender)) {
        Finish(RESULT_CANCEL);
    } else if (IsConfirmKind(sender)) {
        // In mode 1 the callback runs while the box is still attached, so it can read the box's
        // controls. Cancel and close clicks go through Finish in this mode too, after the box is
        // detached.
        if (m_iCallbackMode == 1) {
            if (m_pCallback != nullptr)
                m_pCallback(m_pUserData, RESULT_CONFIRM, m_pOwner);
            Close();
        } else {
            Finish(RESULT_CONFIRM);
        }
    }
}

void MessageBoxUI::Update(float dt)
{
    // Only the time-out: the box's own controls take no per-frame update.
    if (m_fTime <= 0.0f)
        return;
    // With a time of 0.5 and steps of 0.2 the rest goes 0.3, 0.1, then below zero, and the third
    // step confirms. A time of zero or less at the start means the box waits for a click.
    m_fTime -= dt;
    if (m_fTime <= 0.0f) {
        // Reset before Finish, since its callback may reopen this same box with a new time, which
        // a later reset would wipe out.
        m_fTime = -1.0f;
        Finish(RESULT_CONFIRM);
    }
}

// ---------------------------------------------------------------- helpers

void MessageBoxUI::GetRewardNumString(int amount, std::string& out)
{
    out = CountText(amount);
}

void MessageBoxUI::UserImageMgrCallback(const char* uin, int result)
{
    (void)result;
    // Null when the box that asked has closed in the meantime; the avatar is then not applied. The
    // result code plays no part.
    if (s_CurPlayerIcon != nullptr)
        UIFunction::SetIcon(s_CurPlayerIcon, uin);
}

std::string MessageBoxUI::FormatMedalText(const std::string& format, const std::string& medalName)
{
    // The translation is used as a printf format, so its placeholders are checked against the
    // single string argument first. A mismatch would make snprintf read arguments that were not
    // passed.
    if (!FormatMatches(format, {medalName}))
        return CutUtf8Text(format, MEDAL_TEXT_MAX);
    // Formatted whole, then cut: a cut inside a character would leave a
    // broken sequence behind.
    const int length = std::snprintf(nullptr, 0, format.c_str(), medalName.c_str());
    if (length < 0)
        return CutUtf8Text(format, MEDAL_TEXT_MAX);
    // The first snprintf call only measures, and its result leaves out the terminator, hence the
    // extra byte. "Got %s!" with "Gold" measures 9, takes a buffer of 10 and yields a string of 9.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(buffer.data(), buffer.size(), format.c_str(), medalName.c_str());
    return CutUtf8Text(std::string(buffer.data(), static_cast<size_t>(length)), MEDAL_TEXT_MAX);
}

void MessageBoxUI::LoadOwnAvatar(NPGUIRemotePicture* icon)
{
    // Stored before the request goes out, so that a completion arriving during SetContent already
    // finds its icon.
    s_CurPlayerIcon = icon;
    const std::string id = PanelData::Get().GetPlayerID();
    const std::string url = PanelData::Get().GetPlayerIconUrl();
    if (UserImageMgr::self != nullptr)
        UserImageMgr::self->SetContent(&MessageBoxUI::UserImageMgrCallback, id, GetUrl(url, false, false));
}

// ---------------------------------------------------------------- specialised boxes

void MessageBoxUI::ShowMessageBoxBuyConfirm(NPGUIControl* parent, void* owner, int count1, int count2, short kind,
                                            void* userData, Callback callback)
{
    MessageBoxUI* box = Open(parent);
    if (box == nullptr)
        return;
    box->m_pOwner = owner;
    box->m_pUserData = userData;
    box->m_pCallback = callback;
    ShowAtOnce(box->m_pPanel[1], true);
    ShowAtOnce(box->m_pBtn2_Panel, true);
    // The buy box writes its counts with a blank after the "X".
    SetText(box->m_pContent21_Label, "X " + std::to_string(count1));
    SetText(box->m_pContent22_Label, "X " + std::to_string(count2));
    // Kind 0 shows neither title, with picture indices 0 and 2; kind 2 shows Title21 with 1 and 0;
    // any other kind shows Title22 with 1 and 1.
    ShowAtOnce(box->m_pTitle21_Label, kind == 2);
    ShowAtOnce(box->m_pTitle22_Label, kind != 0 && kind != 2);
    SetIndex(box->m_pPicCondition21, kind == 0 ? 0 : 1);
    SetIndex(box->m_pPicCondition22, kind == 0 ? 2 : kind == 2 ? 0 : 1);
    // The temporary string lives until the call returns, and ProcessBtn2Panel copies the key, so
    // passing c_str() is valid here. The null second key gives the plain cancel button.
    box->ProcessBtn2Panel(GetTranslation(TEXT_BUY).c_str(), nullptr);
}

void MessageBoxUI::ShowMessageBoxItemLack(NPGUIControl* parent, void* owner, short kind, void* userData,
                                          Callback callback)
{
    MessageBoxUI* box = Open(parent);
    if (box == nullptr)
        return;
    box->m_pOwner = owner;
    box->m_pUserData = userData;
    box->m_pCallback = callback;
    ShowAtOnce(box->m_pPanel[2], true);
    // The same mapping from kind to index as the second picture of the buy box: 0 gives 2, 2 gives
    // 0, the rest give 1.
    SetIndex(box->m_pPicCondition31, kind == 0 ? 2 : kind == 2 ? 0 : 1);
    ShowAtOnce(box->m_pBtn2_Panel, true);
    box->ProcessBtn2Panel(nullptr, nullptr);
}

void MessageBoxUI::ShowMessageBoxSendHeartAvilableConfirm(NPGUIControl* parent, void* owner, bool available,
                                                          void* userData, Callback callback)
{
    MessageBoxUI* box = Open(parent);
    if (box == nullptr)
        return;
    box->m_pOwner = owner;
    box->m_pUserData = userData;
    box->m_pCallback = callback;
    ShowAtOnce(box->m_pPanel[3], true);
    ShowAtOnce(box->m_pBtn2_Panel, true);
    // Both labels follow the same flag: when available, the question is text 167 with hint 153;
    // otherwise text 163 with a hint looked up by name instead of number.
    SetText(box->m_pContent41_Label, GetTranslation(available ? TEXT_HEART_SEND_ASK : TEXT_HEART_RECEIVE_OFF));
    SetText(box->m_pContent42_Label,
            available ? GetTranslation(TEXT_HEART_SEND_HINT) : GetTranslation(KEY_HEART_RECEIVE_OFF_HINT));
    box->ProcessBtn2Panel(nullptr, nullptr);
}

void MessageBoxUI::ShowMessageBoxGetLocationConfirm(NPGUIControl* parent, void* owner, void* userData,
                                                    Callback callback)
{
    MessageBoxUI* box = Open(parent);
    if (box == nullptr)
        return;
    box->m_pOwner = owner;
    box->m_pUserData = userData;
    box->m_pCallback = callback;
    ShowAtOnce(box->m_pPanel[4], true);
    ShowAtOnce(box->m_pBtn2_Panel, true);
    box->ProcessBtn2Panel(nullptr, nullptr);
}

void MessageBoxUI::ShowMessageBoxGetLocationFail(NPGUIControl* parent, void* owner, void* userData, Callback callback,
                                                 const std::string& text)
{
    MessageBoxUI* box = Open(parent);
    if (box == nullptr)
        return;
    box->m_pOwner = owner;
    box->m_pUserData = userData;
    box->m_pCallback = callback;
    // A box taken again from the pool shows this call's words, not the last.
    SetText(box->m_pContent6_Label, text.empty() ? GetTranslation(TEXT_LOCATION_FAIL) : text);
    ShowAtOnce(box->m_pPanel[5], true);
    ShowAtOnce(box->m_pBtn2_Panel, true);
    // With the close button there are three possible answers here, so the callback must expect
    // RESULT_CLOSE besides confirm and cancel.
    ShowAtOnce(box->m_pClose_Button, true);
    box->ProcessBtn2Panel(GetTranslation(TEXT_CONFIRM).c_str(), GetTranslation(TEXT_NO_THANKS).c_str());
}

void MessageBoxUI::ShowMessageBoxArborShareConfirm(NPGUIControl* parent, int, bool, void* userData, Callback callback)
{
    MessageBoxUI* box = Open(parent);
    if (box == nullptr)
        return;
    // No owner is taken, so the callback receives the null that AttachParent left. The same holds
    // for the medal, rank-up, purchase-failure, add-friend and reward boxes below.
    box->m_pUserData = userData;
    box->m_pCallback = callback;
    ShowAtOnce(box->m_pPanel8, true);
    ShowAtOnce(box->m_pBtn2_Panel, true);
    std::string title;
    std::string text;
    const PanelData& data = PanelData::Get();
    // The last argument selects the message: 2 when the best score improved, otherwise 0. The
    // title is filled in too, but only the text is shown.
    data.GetCurrentShowScoreMessage(title, text, data.IsBestImproved() ? 2 : 0);
    SetText(box->m_pEnWeek_Label, text);
    ShowAtOnce(box->m_pEnHistory_Label, false);
    box->LoadOwnAvatar(box->m_pIcon8_RemotePicture);
    box->ProcessBtn2Panel(GetTranslation(TEXT_SHARE).c_str(), nullptr);
}

void MessageBoxUI::ShowMessageBoxMedalShareConfirm(NPGUIControl* parent, const std::string& medalName, void* userData,
                                                   Callback callback)
{
    MessageBoxUI* box = Open(parent);
    if (box == nullptr)
        return;
    box->m_pUserData = userData;
    box->m_pCallback = callback;
    ShowAtOnce(box->m_pPanel9, true);
    ShowAtOnce(box->m_pBtn2_Panel, true);
    // Language 0 puts the bare medal name in its label; any other language gets a whole sentence
    // with the name formatted into it.
    if (NPConfig::mGlobalLang == 0)
        SetText(box->m_pMoShi9_Label, medalName);
    else
        SetText(box->m_pEnContent9_Label, FormatMedalText(GetTranslation(TEXT_MEDAL_SHARE), medalName));
    box->LoadOwnAvatar(box->m_pIcon9_RemotePicture);
    box->ProcessBtn2Panel(GetTranslation(TEXT_SHARE).c_str(), nullptr);
}

void MessageBoxUI::ShowMessageBoxRankUpTipConfirm(NPGUIControl* parent, int, void* userData, Callback callback)
{
    MessageBoxUI* box = Open(parent);
    if (box == nullptr)
        return;
    box->m_pUserData = userData;
    box->m_pCallback = callback;
    ShowAtOnce(box->m_pPanel10, true);
    ShowAtOnce(box->m_pIcon10_RemotePicture, true);
    ShowAtOnce(box->m_pBtn2_Panel, true);
    std::string title;
    std::string text;
    // Fixed at message 1, where the share box above chooses between 0 and 2.
    PanelData::Get().GetCurrentShowScoreMessage(title, text, 1);
    SetText(box->m_pEnContent10_Label, text);
    box->LoadOwnAvatar(box->m_pIcon10_RemotePicture);
    box->ProcessBtn2Panel(nullptr, nullptr);
}

void MessageBoxUI::ShowMessageBoxSendHeartTipConfirm(NPGUIControl* parent, int viaMivo, void* userData,
                                                     Callback callback)
{
    MessageBoxUI* box = Open(parent);
    if (box == nullptr)
        return;
    // The box passes itself as owner. Together with callback mode 1 below, a confirm callback gets
    // a pointer to the box while it is still open on its parent.
    box->m_pOwner = box;
    box->m_pUserData = userData;
    box->m_pCallback = callback;
    box->m_iCallbackMode = 1;
    ShowAtOnce(box->m_pPanel7, true);
    ShowAtOnce(box->m_pBtn2_Panel, true);
    ShowAtOnce(box->m_pRemind72_Label, false);
    ShowAtOnce(box->m_pRemind7_CheckBox, false);
    ShowAtOnce(box->m_pRemind71_Label, false);
    // Only the value 1 selects the Mivo question and picture; every other value selects the Tessel
    // pair. Both pairs are set each time, since the last use may have shown the other one.
    const bool mivo = viaMivo == 1;
    ShowAtOnce(box->m_pAsk71_Label, mivo);
    ShowAtOnce(box->m_pMivo_Picture, mivo);
    ShowAtOnce(box->m_pAsk72_Label, !mivo);
    ShowAtOnce(box->m_pTessel_Picture, !mivo);
    box->LoadOwnAvatar(box->m_pIcon7_RemotePicture);
    box->ProcessBtn2Panel(KEY_SEND, KEY_NO_SEND);
}

void MessageBoxUI::ShowMessageBoxBuyAppStoreIAPFailed(NPGUIControl* parent, void* userData, Callback callback)
{
    MessageBoxUI* box = Open(parent);
    if (box == nullptr)
        return;
    box->m_pUserData = userData;
    box->m_pCallback = callback;
    ShowAtOnce(box->m_pPanel[6], true);
    ShowAtOnce(box->m_pBtn2_Panel, true);
    // The second key is not one that ProcessBtn2Panel tests for, so the fallback m_pCancel_Button
    // appears, unless its translation equals that of text 143 or 146.
    box->ProcessBtn2Panel(GetTranslation(TEXT_CONFIRM).c_str(), GetTranslation(TEXT_LATER).c_str());
}

void MessageBoxUI::ShowMessageBoxAddFriendNotify(NPGUIControl* parent, int platform, void* userData, Callback callback)
{
    MessageBoxUI* box = Open(parent);
    if (box == nullptr)
        return;
    box->m_pUserData = userData;
    box->m_pCallback = callback;
    ShowAtOnce(box->m_pClose_Button, true);
    ShowAtOnce(box->m_pBtn2_Panel, true);
    ShowAtOnce(box->m_pPanel13, true);
    // The first key picks the invite button: platform 1 gives Invite2_Button, anything else
    // Invite1_Button. The second is an invite key for either platform, purely to suppress the
    // cancel button, so the close button shown above is the way to decline.
    box->ProcessBtn2Panel(platform == 1 ? ADD_FRIEND_NOTIFY_TESSEL : ADD_FRIEND_NOTIFY_MIVO, ADD_FRIEND_NOTIFY_TESSEL);
}

void MessageBoxUI::ShowMessageBoxInviteFriendReward(NPGUIControl* parent, bool, int a, int b, int c, void* userData,
                                                    Callback callback)
{
    MessageBoxUI* box = Open(parent);
    if (box == nullptr)
        return;
    box->m_pUserData = userData;
    box->m_pCallback = callback;
    ShowAtOnce(box->m_pPanel14, true);
    ShowAtOnce(box->m_pBtn_Panel, true);
    const int amounts[3] = {a, b, c};
    // Holds the positions of the positive amounts in order. A position also serves as the picture
    // index, so each reward keeps its own picture whichever slot it is shown in.
    int positive[3] = {};
    int count = 0;
    int zeros = 0;
    for (int i = 0; i < 3; ++i) {
        if (amounts[i] > 0)
            positive[count++] = i;
        else if (amounts[i] == 0)
            ++zeros;
    }
    std::string text;
    // A single reward uses slot 0 alone. Amounts 0, 5, 0 give positive[0] = 1, so slot 0 shows the
    // 5 with picture index 1 and slots 1 and 2 are hidden.
    if (count == 1 && zeros == 2) {
        GetRewardNumString(amounts[positive[0]], text);
        SetText(box->m_pX_Label[0], text);
        SetIndex(box->m_pPictureCondition[0], static_cast<unsigned long>(positive[0]));
        ShowAtOnce(box->m_pX_Label[0], true);
        ShowAtOnce(box->m_pPictureCondition[0], true);
        for (int i = 1; i < 3; ++i) {
            ShowAtOnce(box->m_pX_Label[i], false);
            ShowAtOnce(box->m_pPictureCondition[i], false);
        }
    } else if (count == 2 && zeros == 1) {
        ShowAtOnce(box->m_pX_Label[0], false);
        ShowAtOnce(box->m_pPictureCondition[0], false);
        // Two rewards use slots 1 and 2 and leave slot 0 hidden. Amounts 3, 0, 2 give positions 0
        // and 2, so slot 1 shows the 3 with picture 0 and slot 2 the 2 with picture 2.
        for (int k = 0; k < 2; ++k) {
            GetRewardNumString(amounts[positive[k]], text);
            SetText(box->m_pX_Label[k + 1], text);
            SetIndex(box->m_pPictureCondition[k + 1], static_cast<unsigned long>(positive[k]));
            ShowAtOnce(box->m_pX_Label[k + 1], true);
            ShowAtOnce(box->m_pPictureCondition[k + 1], true);
        }
    }
}

} // namespace Lumora
