/*
 * Shows the player's weekly placings as crown screens, then the two top ten lists, and also the
 * medal screen after a game. ShowTopTen picks the first crown, the OK buttons step on to a second
 * crown or the lists, and leaving the lists ends in the main menu. ShowMedal uses the same
 * controls but leaves through a stored callback. Lists are filled when their tab is shown, and
 * each row draws itself and asks for its avatar, which arrives later through a static callback.
 * Sharing starts from a crown screen and branches on the sign-in platform.
 */
#include "TopTenUIImp.h"

#include <cstring>
#include <vector>

#include "AchieveManager.h"
#include "ConfigCenter.h"
#include "Debug.h"
#include "DesignBind.h"
#include "GameData.h"
#include "GameHelper.h"
#include "KestrelPlatformUtil.h"
#include "LogReporter.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUIEvent.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPanel.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "NPGUITabPage.h"
#include "NPStringUtil.h"
#include "PageSteps.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "ScreenShotUtil.h"
#include "ShareConfig.h"
#include "ShareGate.h"
#include "ShellNavigation.h"
#include "SoundManager.h"
#include "StoreRequest.h"
#include "StringHelper.h"
#include "TextFit.h"
#include "TextFormat.h"
#include "TextureManager.h"
#include "UIBackgroundAnime.h"
#include "UIFunction.h"
#include "UserImageMgr.h"

NP_IMPLEMENT_RTTI(Lumora::TopTenVisual, NPGUIListBoxAdvItem)
NP_IMPLEMENT_RTTI(Lumora::TopTenUIImp, TopTenUIDesign)

namespace Lumora {

namespace {

// Handed to AddDotStringSet when a name has to fit its label.
constexpr int kTopTenNameDots = 3;
// Picture indices of the row background: 0 for the player's own row, 1 for another player's.
constexpr unsigned long kTopTenRowOwn = 0;
constexpr unsigned long kTopTenRowOther = 1;

std::string TopTenText(int id)
{
    return GetTranslation(static_cast<unsigned long>(id), 0);
}

// Placings count from 0, so 0, 1 and 2 earn a crown or medal. The -1 used when there is no game
// data fails the test, as does 3 or more. Callers rely on this range before using a placing as a
// picture or array index.
bool TopTenPlaced(int placing)
{
    return placing >= 0 && placing <= 2;
}

// Calls SetEnable only on a real change of state, and tolerates a control the layout does not
// have.
void TopTenEnable(NPGUIControl* c, bool enable)
{
    if (c != nullptr && c->m_bEnable != enable)
        c->SetEnable(enable);
}

void TopTenIndex(NPGUIPictureCondition* picture, int index)
{
    if (picture != nullptr)
        picture->SetIndex(static_cast<unsigned long>(index));
}

void TopTenEmpty(NPGUIListBoxCol* list)
{
    if (list != nullptr)
        list->DelItemAll();
}

// A one-button box with an empty title on the page.
void TopTenBox(NPGUIControl* page, int text, MessageBoxUI::Callback callback = nullptr)
{
    // The page is passed as the callback's user data, so a callback has to check that the page is
    // still the open one before using it.
    MessageBoxUI::ShowMessageBox(page, page, std::string(), TopTenText(text), page, callback, -1.0f, false,
                                 MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr, false);
}

} // namespace

// ---- TopTenVisual ----

NPOwned<NPGUIListBoxAdvItem> TopTenVisual::CreateItem()
{
    return NPOwned<NPGUIListBoxAdvItem>(new TopTenVisual());
}

// Rows carry two sets of controls, one for friends and one for the player. Flush shows one of the
// two panels and fills only that set.
void TopTenVisual::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnLoadChildren(args);
    m_pBG_PictureCondition = BindControl<NPGUIPictureCondition>(this, "BG_PictureCondition");
    m_pMedal_PictureCondition = BindControl<NPGUIPictureCondition>(this, "Medal_PictureCondition");
    m_pRank_Label = BindControl<NPGUILabel>(this, "Rank_Label");
    m_pIn_Friend_Panel = BindControl<NPGUIControl>(this, "In_Friend_Panel");
    m_pIcon_Friend_RemotePicture = BindControl<NPGUIRemotePicture>(this, "Icon_Friend_RemotePicture");
    m_pName_Friend_Label = BindControl<NPGUILabel>(this, "Name_Friend_Label");
    m_pScore_Friend_Label = BindControl<NPGUILabel>(this, "Score_Friend_Label");
    m_pIn_Self_Panel = BindControl<NPGUIControl>(this, "In_Self_Panel");
    m_pIcon_Self_RemotePicture = BindControl<NPGUIRemotePicture>(this, "Icon_Self_RemotePicture");
    m_pName_Self_Label = BindControl<NPGUILabel>(this, "Name_Self_Label");
    m_pScore_Self_Label = BindControl<NPGUILabel>(this, "Score_Self_Label");
    m_pReward_Panel = BindControl<NPGUIControl>(this, "Reward_Panel");
    m_pCoin_Label = BindControl<NPGUIControl>(this, "Coin_Label");
}

// Fits the name to the label's width before setting it. The label is shown first and its text area
// measured afterwards, and the text is set only when the shortened name differs from what the
// label already holds.
void TopTenVisual::SetName(NPGUILabel* label, const std::string& name)
{
    if (label == nullptr)
        return;
    PageSteps::ShowAtOnce(label, true);
    const NPRect area = label->GetRenderTextRTAbs();
    const std::wstring shortName = AddDotStringSet(*label, name, area.right - area.left, kTopTenNameDots);
    if (shortName != label->m_strText)
        label->SetTextA(NPStringUtil::UnicodeToUTF8(shortName));
}

// Redraws the whole row from m_iIndex and m_iMode, which OnEventListBoxItemShow must set
// beforehand. Row objects are reused for other entries, so both the medal and the number, and both
// panels, are switched explicitly each time. Without an entry the row is left as it was.
void TopTenVisual::Flush()
{
    const TopTenData* entry = GameData::self != nullptr ? GameData::self->GetTopTenDataByIndex(m_iIndex, m_iMode)
                                                        : nullptr;
    if (entry == nullptr) {
        Debug::Assert(false, "TopTenVisual::Flush null topten data");
        return;
    }
    // The first three rows show a medal instead of a number. Index 2 gives the medal picture 2,
    // while index 3 hides the medal and shows the text "4".
    const bool medal = m_iIndex >= 0 && m_iIndex <= 2;
    PageSteps::ShowAtOnce(m_pMedal_PictureCondition, medal);
    if (medal)
        TopTenIndex(m_pMedal_PictureCondition, m_iIndex);
    PageSteps::ShowAtOnce(m_pRank_Label, !medal);
    PageSteps::SetText(m_pRank_Label, std::to_string(m_iIndex + 1));

    const PlayerData* me = PlayerData::self;
    const std::string ownId = me != nullptr ? me->GetPlayerID() : std::string();
    const bool own = entry->playerId == ownId;
    TopTenIndex(m_pBG_PictureCondition, int(own ? kTopTenRowOwn : kTopTenRowOther));
    PageSteps::ShowAtOnce(m_pIn_Friend_Panel, !own);
    PageSteps::ShowAtOnce(m_pIn_Self_Panel, own);
    NPGUIRemotePicture* icon = own ? m_pIcon_Self_RemotePicture : m_pIcon_Friend_RemotePicture;
    // A reused row may still hold the previous entry's avatar, so the texture is dropped and the
    // icon hidden before the new one is requested.
    if (icon != nullptr) {
        PageSteps::ShowAtOnce(icon, false); // shows again when the avatar arrives
        icon->DeleteTexture();
    }
    NPGUILabel* score = own ? m_pScore_Self_Label : m_pScore_Friend_Label;
    PageSteps::ShowAtOnce(score, true);
    PageSteps::SetText(score, NumberFormat(entry->score));
    if (own)
        PageSteps::ShowAtOnce(m_pReward_Panel, false);
    // For the own row the avatar and name come from PlayerData, while the score above still comes
    // from the list entry.
    const std::string url = own ? (me != nullptr ? me->GetPlayerIconUrl() : std::string()) : entry->iconUrl;
    const std::string id = own ? ownId : entry->playerId;
    // The request carries only the player id, not the row, because the row may show another entry
    // by the time the avatar arrives. PlayerIconCall then looks for the matching row by id.
    if (UserImageMgr::self != nullptr && !id.empty())
        UserImageMgr::self->SetContent(&TopTenUIImp::PlayerIconCall, id, GetUrl(url, false, false));
    SetName(own ? m_pName_Self_Label : m_pName_Friend_Label,
            own ? (me != nullptr ? me->GetPlayerName() : std::string()) : entry->name);
}

// Called on pooled rows with the id of an avatar that has arrived. The entry is looked up again by
// the row's current index, so a row that has been reused for someone else since the request
// ignores the call.
void TopTenVisual::ShowPlayerIcon(const std::string& id)
{
    const TopTenData* entry = GameData::self != nullptr ? GameData::self->GetTopTenDataByIndex(m_iIndex, m_iMode)
                                                        : nullptr;
    if (entry == nullptr || id.empty() || entry->playerId != id)
        return;
    const bool own = PlayerData::self != nullptr && PlayerData::self->GetPlayerID() == id;
    NPGUIRemotePicture* icon = own ? m_pIcon_Self_RemotePicture : m_pIcon_Friend_RemotePicture;
    if (icon == nullptr)
        return;
    if (!icon->m_bVisible)
        icon->Show(true);
    UIFunction::SetIcon(icon, id.c_str());
}

// ---- TopTenUIImp ----

NPGUIWindow* TopTenUIImp::CreateInstance()
{
    // PanelCenter gets Create as the factory for this page type, so the page is owned there and
    // removed with DelPanel, not deleted directly.
    return PanelCenter::LoadPage(PT_TOP_TEN, &TopTenUIImp::Create);
}

NPOwned<NPGUIWindow> TopTenUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new TopTenUIImp());
}

// Static callbacks use this to reach the open page, since the pointer they were given may be
// outdated. The result is null without a PanelCenter or when the panel is of another type, so it
// has to be tested.
TopTenUIImp* TopTenUIImp::Find(bool create)
{
    return PanelCenter::self != nullptr ? dynamic_cast<TopTenUIImp*>(PanelCenter::self->GetPanel(PT_TOP_TEN, create))
                                        : nullptr;
}

TopTenUIImp::TopTenUIImp() = default;

// The share's reply slots are bound to the page: a reply after it went must
// not reach it.
TopTenUIImp::~TopTenUIImp()
{
    // Zero means no share request is waiting for a reply. Both reply handlers reset the number, so
    // only an unanswered request is removed here.
    if (m_uShareRequest != 0)
        if (GameSocketService* service = GameSocketService::GetExisting())
            service->RemoveRequest(m_uShareRequest);
    m_uShareRequest = 0;
    // Boxes opened by this page hold its pointer as their callback argument, so they are closed
    // along with it.
    MessageBoxUI::CloseBoxesIn(this);
}

void TopTenUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    // Runs first because the control members used below are not set in this class.
    TopTenUIDesign::OnLoadChildren(args);
    if (m_pUIActive_Panel != nullptr)
        m_pBackground = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    for (NPGUIListBoxCol* list : {m_pTop1_ListBoxCol, m_pTop2_ListBoxCol})
        if (list != nullptr) {
            // The factory makes the list build TopTenVisual rows. With another row type the cast
            // in OnEventListBoxItemShow would give null and the rows would stay unfilled.
            list->DelItemAll();
            list->SetItemFactory(&TopTenVisual::CreateItem);
        }
    m_Cat.Init(RecChildByName("Cat_Panel"));
    using P = TopTenUIImp;
    // Maps the share panel's buttons to their handlers for DispatchButton. The map holds raw
    // control pointers, so it can only be built once the controls exist. The Arbor button leads to
    // OnTouchMivoMomentShareBtn.
    m_EventMap = {{m_pTesselShareButton, &P::OnTouchTesselFndShareBtn},
                  {m_pTesselMomentShareButton, &P::OnTouchTesselMomentShareBtn},
                  {m_pMivoShareButton, &P::OnTouchMivoFndShareBtn},
                  {m_pArborShareButton, &P::OnTouchMivoMomentShareBtn},
                  {m_pClose_Button, &P::OnTouchShareSelectCloseBtn}};
}

void TopTenUIImp::Update(float dt)
{
    TopTenUIDesign::Update(dt);
    if (m_pBackground != nullptr)
        m_pBackground->Update(dt);
    // The screenshot is taken after a frame was drawn: the panel opens on
    // the second update after the request.
    if (m_iShareState == SHARE_SHOT_REQUESTED) {
        // A click sets SHARE_SHOT_REQUESTED, the next update moves to SHARE_SHOT_FRAME_PASSED, and
        // the one after opens the panel and returns to SHARE_IDLE. Opening it sooner could put the
        // share panel itself into the picture.
        m_iShareState = SHARE_SHOT_FRAME_PASSED;
    } else if (m_iShareState == SHARE_SHOT_FRAME_PASSED) {
        ShowShareSelectPanel(SignInPlatform(), true);
        m_iShareState = SHARE_IDLE;
    }
}

// ---- crowns ----

void TopTenUIImp::ShowTopTen()
{
    // Clears medal mode, which changes how Quit leaves the page and whether arriving avatars are
    // passed to the rows.
    m_bMedalMode = false;
    GameData* data = GameData::self;
    const int q = data != nullptr ? data->GetSelfTopTenMedalTypeByMode(1) : -1;
    const int e = data != nullptr ? data->GetSelfTopTenMedalTypeByMode(2) : -1;
    m_iQuickPlacing = q;
    m_iEndlessPlacing = e;
    // The better placing comes first, and on a tie the quick mode does. Quick 2 with endless 1
    // starts on the endless crown, quick 1 with endless 1 on the quick one. Two golds share a
    // single double crown screen, and without a placing in either mode the page is given up.
    if (q == 0 && e == 0) {
        ShowDoubleCrown(0);
    } else if (TopTenPlaced(q)) {
        if (TopTenPlaced(e) && e < q)
            ShowEndlessCrown(e);
        else
            ShowQuickCrown(q);
    } else if (TopTenPlaced(e)) {
        ShowEndlessCrown(e);
    } else {
        // No crown to show: the page goes (its deletion waits for the
        // desktop) and the main menu follows; nothing more runs on it.
        if (PanelCenter::self != nullptr)
            PanelCenter::self->DelPanel(PT_TOP_TEN);
        ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_MAIN_MENU);
        return;
    }
    // Reached only when a crown screen is up. Quit makes the matching AchieveStop call.
    if (AchieveManager::self != nullptr)
        AchieveManager::self->AchieveShow();
    if (TextureManager::self != nullptr)
        TextureManager::self->Login();
}

// Sets every control of the crown screen from the process and placing, so one crown can directly
// replace another. Quick with placing 1 shows the congratulation label, medal picture 1, the quick
// silver text and OK4. Endless with placing 0 shows the endless label, the gold text and the OK
// and share buttons. The stored process later decides the next step and the mode name in share
// texts.
void TopTenUIImp::ShowCrownScreen(int process, int placing)
{
    m_iMedalProcess = process;
    const bool gold = placing == 0;
    const bool isDouble = process == PROCESS_DOUBLE;
    const bool quick = process == PROCESS_QUICK;
    const bool endless = process == PROCESS_ENDLESS;
    PageSteps::ShowAtOnce(m_pMedal_Panel, true);
    PageSteps::ShowAtOnce(m_pRichtext1_Panel, true);
    PageSteps::ShowAtOnce(m_pTop10_Panel, false);
    PageSteps::ShowAtOnce(m_pRichtext2_Panel, false);

    PageSteps::ShowAtOnce(m_pDouble_Label, isDouble);
    PageSteps::ShowAtOnce(m_pQuick_Label, quick && gold);
    PageSteps::ShowAtOnce(m_pEndless_Label, endless && gold);
    PageSteps::ShowAtOnce(m_pCongra_Label, !isDouble && !gold);
    PageSteps::ShowAtOnce(m_pDoubleGold_Picture, isDouble);
    PageSteps::ShowAtOnce(m_pMedal_PictureCondition, !isDouble);
    if (!isDouble)
        TopTenIndex(m_pMedal_PictureCondition, placing);
    PageSteps::ShowAtOnce(m_pdoubleGold1_RichText, isDouble);
    PageSteps::ShowAtOnce(m_pGold1_RichText, !isDouble && gold);
    PageSteps::ShowAtOnce(m_pSilver1_RichText, quick && placing == 1);
    PageSteps::ShowAtOnce(m_pBro1_RichText, quick && placing == 2);
    // The double crown leaves these two as they are.
    if (!isDouble) {
        PageSteps::ShowAtOnce(m_pSilver11_RichText, endless && placing == 1);
        PageSteps::ShowAtOnce(m_pBro11_RichText, endless && placing == 2);
    }
    // Sharing is offered on gold and double-crown screens only.
    const bool share = isDouble || gold;
    PageSteps::ShowAtOnce(m_pOK_Button, share);
    PageSteps::ShowAtOnce(m_pShow_Button, share);
    PageSteps::ShowAtOnce(m_pOK4_Button, !share);
    // OK buttons are enabled together, but the share button stays disabled while ShareGate reports
    // it unavailable.
    SetButtonsEnable(true);
    BringToFront();
    Show(true);
}

void TopTenUIImp::ShowDoubleCrown(int placing)
{
    ShowCrownScreen(PROCESS_DOUBLE, placing);
}

void TopTenUIImp::ShowQuickCrown(int placing)
{
    ShowCrownScreen(PROCESS_QUICK, placing);
}

void TopTenUIImp::ShowEndlessCrown(int placing)
{
    ShowCrownScreen(PROCESS_ENDLESS, placing);
}

// Decides what follows a crown, using the placings ShowTopTen stored. It has to mirror the order
// chosen there, or a crown would be skipped or shown twice. With quick 2 and endless 1, the
// endless crown leads to the quick one because 1 < 2. Pressed again, 1 >= 2 fails and the lists
// open. A gold never comes second: it is either shown first or part of the double crown.
void TopTenUIImp::PressMedalToNextProcess()
{
    const int q = m_iQuickPlacing;
    const int e = m_iEndlessPlacing;
    bool list = true;
    if (m_iMedalProcess == PROCESS_QUICK && (e == 1 || e == 2) && e >= q) {
        ShowEndlessCrown(e);
        list = false;
    } else if (m_iMedalProcess == PROCESS_ENDLESS && (q == 1 || q == 2) && e < q) {
        ShowQuickCrown(q);
        list = false;
    }
    if (list)
        EnterTopTenRankList(true);
    if (TextureManager::self != nullptr)
        TextureManager::self->Login();
}

// ---- medal after a game ----

void TopTenUIImp::ShowMedal(int medalType, int mode, Vezaz::Entity* entity, void* argument, MedalCallback callback)
{
    // The callback and its argument are kept until Quit, which runs the callback once and then
    // removes the page.
    m_bMedalMode = true;
    m_pCallbackArgument = argument;
    m_pEntity = entity;
    m_pCallback = callback;
    InitMedalByMode(medalType, mode);
    m_Cat.SetNotShowWhenInit();
    BringToFront();
    Show(true);
    if (TextureManager::self != nullptr)
        TextureManager::self->LeaveMedalProc();
    if (SoundManager::self != nullptr)
        SoundManager::self->PlaySoundEffect(m_pEntity, SOUND_MEDAL, false);
}

void TopTenUIImp::InitMedalByMode(int medalType, int mode)
{
    // The list mixes control classes, and a braced list in a range-for needs one element type,
    // hence the casts to NPGUIControl*.
    for (NPGUIControl* c : {m_pTop10_Panel, m_pEndless_Label, m_pDouble_Label, m_pQuick_Label,
                            static_cast<NPGUIControl*>(m_pDoubleGold_Picture), m_pRichtext1_Panel, m_pGold2_RichText,
                            m_pSilver2_RichText, m_pBro2_RichText, static_cast<NPGUIControl*>(m_pOK_Button),
                            static_cast<NPGUIControl*>(m_pShow_Button)})
        PageSteps::ShowAtOnce(c, false);
    for (NPGUIControl* c : {m_pMedal_Panel, static_cast<NPGUIControl*>(m_pMedal_PictureCondition), m_pCongra_Label,
                            m_pRichtext2_Panel, static_cast<NPGUIControl*>(m_pOK4_Button)})
        PageSteps::ShowAtOnce(c, true);
    TopTenEnable(m_pOK4_Button, true);
    // Mode 1 is quick and 2 is endless. Another value trips the assertion and leaves the tab
    // choice unchanged.
    if (mode == 1 || mode == 2)
        m_bQuickTab = mode == 1;
    else
        Debug::Assert(false, "TopTenUIImp::InitMedalByMode mode invalid");
    NPGUIControl* texts[] = {m_pGold2_RichText, m_pSilver2_RichText, m_pBro2_RichText};
    // The range check guards the array index. With an invalid medal type the three texts stay
    // hidden, as set above, and the rest of the screen still opens.
    if (TopTenPlaced(medalType)) {
        TopTenIndex(m_pMedal_PictureCondition, medalType);
        PageSteps::ShowAtOnce(texts[medalType], true);
    } else {
        Debug::Assert(false, "TopTenUIImp::InitMedalByMode medalType invalid");
    }
}

// ---- lists ----

void TopTenUIImp::EnterTopTenRankList(bool quickTab)
{
    // Must be set before InitTopTen, which reads it to choose the tab to open.
    m_bQuickTab = quickTab;
    InitTopTen();
    BringToFront();
    Show(true);
    if (TextureManager::self != nullptr)
        TextureManager::self->LeaveMedalProc();
}

void TopTenUIImp::InitTopTen()
{
    PageSteps::ShowAtOnce(m_pTop10_Panel, true);
    PageSteps::ShowAtOnce(m_pMedal_Panel, false);
    // The end of this animation is what enables the OK buttons again, in OnEventAnimStop.
    PageSteps::PlayShowAnim(m_pTop_Panel);
    TopTenEmpty(m_pTop1_ListBoxCol);
    TopTenEmpty(m_pTop2_ListBoxCol);
    // OnEventShow fills the list when a tab is shown. Hiding the tab first makes the show a real
    // change even if the tab was already visible.
    if (NPGUITabPage* tab = m_bQuickTab ? m_pNPGUITabPage1 : m_pNPGUITabPage2) {
        tab->Hide(false);
        tab->Show(true);
    }
    GameData* data = GameData::self;
    const int q = data != nullptr ? data->GetSelfTopTenMedalTypeByMode(1) : -1;
    const int e = data != nullptr ? data->GetSelfTopTenMedalTypeByMode(2) : -1;
    m_bQuickPlaced = TopTenPlaced(q);
    // Both variants of the placing picture, for the selected and the unselected tab, get the index
    // now. Switching tabs then only has to change which one is visible.
    if (m_bQuickPlaced) {
        TopTenIndex(m_pPlaceQM_PictureCondition, q);
        TopTenIndex(m_pPlaceQM2_PictureCondition, q);
    }
    m_bEndlessPlaced = TopTenPlaced(e);
    if (m_bEndlessPlaced) {
        TopTenIndex(m_pPlaceEM_PictureCondition, e);
        TopTenIndex(m_pPlaceEM2_PictureCondition, e);
    }
    PageSteps::ShowAtOnce(m_pOK2_Button, true);
    PageSteps::ShowAtOnce(m_pOK3_Button, false);
    // Disabled until the panel's show animation has ended, so the page cannot be left halfway
    // through it.
    TopTenEnable(m_pOK2_Button, false);
    TopTenEnable(m_pOK3_Button, false);
    // Comes last because it reads the two placed flags set above.
    SetTopTenToggleSelect();
}

// Draws the tab headers from the current tab and the placed flags. With the quick tab open and
// both modes placed, PlaceQM2 and PlaceEM are visible; on the endless tab PlaceQM and PlaceEM2
// are. A mode without a placing shows no placing picture in either state.
void TopTenUIImp::SetTopTenToggleSelect()
{
    const bool q = m_bQuickTab;
    for (NPGUIControl* c : {m_pQuickselected_Picture, m_pQuickselect_Label, m_pendless_Picture, m_pendless_Label})
        PageSteps::ShowAtOnce(c, q);
    for (NPGUIControl* c : {m_pquick_Picture, m_pquick_Label, m_pEndlessselected_Picture, m_pEndlessselect_Label})
        PageSteps::ShowAtOnce(c, !q);
    PageSteps::ShowAtOnce(m_pSelected1_Picture, q && m_bQuickPlaced);
    PageSteps::ShowAtOnce(m_pPlaceQM2_PictureCondition, q && m_bQuickPlaced);
    PageSteps::ShowAtOnce(m_pPlaceQM_Picture, !q && m_bQuickPlaced);
    PageSteps::ShowAtOnce(m_pPlaceQM_PictureCondition, !q && m_bQuickPlaced);
    PageSteps::ShowAtOnce(m_pSelected2_Picture, !q && m_bEndlessPlaced);
    PageSteps::ShowAtOnce(m_pPlaceEM2_PictureCondition, !q && m_bEndlessPlaced);
    PageSteps::ShowAtOnce(m_pPlaceEM_Picture, q && m_bEndlessPlaced);
    PageSteps::ShowAtOnce(m_pPlaceEM_PictureCondition, q && m_bEndlessPlaced);
}

NPGUIListBoxCol* TopTenUIImp::SelectedList() const
{
    return m_bQuickTab ? m_pTop1_ListBoxCol : m_pTop2_ListBoxCol;
}

// Runs for shows of other controls too, so only the two tab pages pass. This is where a tab switch
// takes effect: it updates m_bQuickTab, the headers and the "no score" label, and refills the list
// of the newly shown tab.
void TopTenUIImp::OnEventShow(NPGUIEventArgs& args)
{
    TopTenUIDesign::OnEventShow(args);
    if (args.sender == nullptr || (args.sender != m_pNPGUITabPage1 && args.sender != m_pNPGUITabPage2))
        return;
    m_bQuickTab = args.sender == m_pNPGUITabPage1;
    SetTopTenToggleSelect();
    const int mode = m_bQuickTab ? 1 : 2;
    const int n = GameData::self != nullptr ? GameData::self->GetTopTenCountByMode(mode) : 0;
    PageSteps::ShowAtOnce(m_pNoScore_Label, n < 1);
    NPGUIListBoxCol* list = SelectedList();
    TopTenEmpty(list);
    // Adds only the number of rows. Their content follows row by row through
    // OnEventListBoxItemShow.
    if (list != nullptr && n >= 1)
        list->AddItem(0, uint32_t(n));
}

void TopTenUIImp::OnEventListBoxItemShow(NPGUIEventArgs& args)
{
    TopTenUIDesign::OnEventListBoxItemShow(args);
    auto* row = dynamic_cast<TopTenVisual*>(args.other);
    if (row == nullptr)
        return;
    // The mode comes from the current tab, so m_bQuickTab has to be right before rows are shown.
    // OnEventShow sets it before adding them.
    row->m_iIndex = int(args.param1);
    row->m_iMode = m_bQuickTab ? 1 : 2;
    row->Flush();
}

std::string TopTenUIImp::GetMedalModeString(int process)
{
    switch (process) {
    case PROCESS_DOUBLE:
        return TopTenText(TEXT_DOUBLE);
    case PROCESS_QUICK:
        return TopTenText(TEXT_QUICK);
    case PROCESS_ENDLESS:
        return TopTenText(TEXT_ENDLESS);
    default:
        return std::string();
    }
}

void TopTenUIImp::ShowInviteError()
{
    TopTenBox(this, TEXT_INVITE_ERROR);
}

// The avatar callback carries only a player id, so the page is looked up again. If it has gone by
// then, the avatar is ignored here.
void TopTenUIImp::PlayerIconCall(const char* id, int result)
{
    (void)result;
    if (id == nullptr)
        return;
    if (TopTenUIImp* page = Find(false))
        page->PlayerIconShow(id);
}

// Only the selected list is searched. An avatar arriving for the other tab is not lost for good,
// since showing that tab refills its rows and each asks for its avatar again.
void TopTenUIImp::PlayerIconShow(const std::string& id)
{
    NPGUIListBoxCol* list = SelectedList();
    if (m_bMedalMode || list == nullptr)
        return;
    for (NPGUIListBoxAdvItem* item : list->GetItemPool())
        if (auto* row = dynamic_cast<TopTenVisual*>(item))
            row->ShowPlayerIcon(id);
}

// ---- leaving ----

void TopTenUIImp::SetButtonsEnable(bool enable)
{
    for (NPGUIButton* b : {m_pOK_Button, m_pOK4_Button})
        TopTenEnable(b, enable);
    TopTenEnable(m_pShow_Button, enable && !ShareGate::ButtonsUnavailable());
}

// Leaves in two ways. From the lists it only starts the hide animation, and OnEventAnimStop enters
// the main menu when that ends. In medal mode it runs the stored callback and removes the page at
// once, so callers must not touch the page afterwards.
void TopTenUIImp::Quit()
{
    if (AchieveManager::self != nullptr)
        AchieveManager::self->AchieveStop();
    if (!m_bMedalMode) {
        PageSteps::PlayHideAnim(m_pTop_Panel);
        m_Cat.SetShow(false);
        return;
    }
    // The callback is copied and the member cleared before the call, so calling Quit again from
    // inside it would not run it a second time.
    MedalCallback callback = m_pCallback;
    void* argument = m_pCallbackArgument;
    m_pCallback = nullptr;
    if (callback != nullptr)
        callback(argument);
    if (PanelCenter::self != nullptr)
        PanelCenter::self->DelPanel(PT_TOP_TEN);
    if (TextureManager::self != nullptr)
        TextureManager::self->LeaveMedalProc();
}

void TopTenUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    m_Cat.OnEventAnimStop(args);
    if (m_pBackground != nullptr)
        m_pBackground->OnEventAnimStop(args);
    TopTenUIDesign::OnEventAnimStop(args);
    // The cat and the background see every animation end, but the steps below belong to the top
    // panel alone.
    if (args.sender == nullptr || args.sender != m_pTop_Panel)
        return;
    if (args.fireEvent == NPGUIEvent::Show) {
        m_Cat.SetShow(true);
        TopTenEnable(m_pOK2_Button, true);
        TopTenEnable(m_pOK3_Button, true);
    } else if (args.fireEvent == NPGUIEvent::Hide) {
        // Second half of leaving the lists, started by Quit.
        TopTenEmpty(m_pTop1_ListBoxCol);
        TopTenEmpty(m_pTop2_ListBoxCol);
        ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_MAIN_MENU);
    }
}

namespace {
void TopTenLeaveBoxAnswered(void* userData, int result, void* owner)
{
    (void)result;
    (void)owner;
    // The pointer is compared with the open page before it is used, so an answer that comes after
    // the page has gone does nothing. Whatever the result is, the page is left.
    auto* page = static_cast<TopTenUIImp*>(userData);
    if (page != nullptr && TopTenUIImp::Find(false) == page)
        page->Quit();
}
} // namespace

void TopTenUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    TopTenUIDesign::OnEventButtonClick(args);
    NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return;
    if (sender == m_pOK2_Button) {
        Quit();
        return; // the hide animation carries the step out
    }
    if (sender == m_pOK3_Button)
        TopTenBox(this, TEXT_LEAVE, &TopTenLeaveBoxAnswered);
    else if (sender == m_pOK_Button)
        PressMedalToNextProcess();
    else if (sender == m_pOK4_Button) {
        // OK4 serves two screens: it closes the medal after a game, and on silver and bronze
        // crowns it steps on like OK.
        if (m_bMedalMode) {
            Quit(); // removes the page: nothing of it may follow
            return;
        }
        PressMedalToNextProcess();
    } else if (sender == m_pShow_Button)
        OnTouchShowBtn();
    // Handles the share panel's buttons through the map. It uses members of the page, which is why
    // the medal branch above returns first.
    DispatchButton(*this, m_EventMap, sender);
}

// ---- sharing ----

int TopTenUIImp::SignInPlatform()
{
    return KestrelPlatformUtil::GetIns()->GetPlatform();
}

// Selects the buttons by platform even when hiding the panel, so exactly one pair is switched on
// for the next opening.
void TopTenUIImp::ShowShareSelectPanel(int platform, bool show)
{
    PageSteps::ShowAtOnce(m_pShare_Panel, show);
    const bool tessel = platform == PLATFORM_TESSEL;
    PageSteps::ShowAtOnce(m_pTesselShareButton, tessel);
    PageSteps::ShowAtOnce(m_pTesselMomentShareButton, tessel);
    PageSteps::ShowAtOnce(m_pMivoShareButton, !tessel);
    PageSteps::ShowAtOnce(m_pArborShareButton, !tessel);
}

void TopTenUIImp::OnTouchShowBtn()
{
    // A refusal also disables the button, which stays so until SetButtonsEnable runs for the next
    // crown screen.
    if (ShareGate::RefuseIfClosed(this)) {
        TopTenEnable(m_pShow_Button, false);
        return;
    }
    const int platform = SignInPlatform();
    if (platform == PLATFORM_TESSEL) {
        // Registers the picture panel's area for a screenshot, along with its width and height
        // after conversion by GetScreenShotRect. The share panel is not opened here; Update does
        // it once a frame has passed.
        NPRect gui(0, 0, 0, 0);
        if (m_pPicture_Panel != nullptr) {
            const NPRect r = m_pPicture_Panel->GetRenderRealRTAbs();
            gui = NPRect(r.left, r.top, r.right, r.bottom);
        }
        NPRect screen(0, 0, 0, 0);
        GetScreenShotRect(gui, screen);
        ScreenShotUtil::GetIns()->RegisterShot(gui, screen.right - screen.left, screen.bottom - screen.top);
        m_iShareState = SHARE_SHOT_REQUESTED;
        return;
    }
    if (m_iShareState == SHARE_IDLE)
        ShowShareSelectPanel(platform, true);
}

void TopTenUIImp::OnTouchTesselFndShareBtn()
{
    ShowShareSelectPanel(SignInPlatform(), false);
    // Sends the last screenshot taken, the one registered when the share button was pressed.
    const ScrnImageData& shot = ScreenShotUtil::GetIns()->GetLastScrnData();
    KestrelPlatformUtil::GetIns()->SendPhoto2Tessel(0, MEDIA_TAG_FRIEND, shot.GetData(), shot.GetLength());
    if (LogReporter::self != nullptr)
        LogReporter::self->SetCurShareKey(MEDIA_TAG_FRIEND);
}

void TopTenUIImp::OnTouchTesselMomentShareBtn()
{
    ShowShareSelectPanel(SignInPlatform(), false);
    const ScrnImageData& shot = ScreenShotUtil::GetIns()->GetLastScrnData();
    KestrelPlatformUtil::GetIns()->SendPhoto2Tessel(1, MEDIA_TAG_MOMENT, shot.GetData(), shot.GetLength());
    if (LogReporter::self != nullptr)
        LogReporter::self->SetCurShareKey(MEDIA_TAG_MOMENT);
}

void TopTenUIImp::OnTouchMivoFndShareBtn()
{
    ShowShareSelectPanel(SignInPlatform(), false);
    const ShareMsg message = ConfigCenter::self != nullptr ? ConfigCenter::self->GetShareMsg(SHARE_MSG_CROWN)
                                                           : ShareMsg();
    // The buffer has a fixed capacity, and LoadImgSrcData reports the bytes actually used in
    // length. Only that many are sent.
    std::vector<char> image(SHARE_IMAGE_CAPACITY, '\0');
    int length = 0;
    if (!LoadImgSrcData(message.picture, image.data(), SHARE_IMAGE_CAPACITY, length))
        return; // without the picture nothing is sent
    const std::string desc = ArborShareText(TopTenText(TEXT_SHARE), GetMedalModeString(m_iMedalProcess));
    KestrelPlatformUtil::GetIns()->SendMsg2Mivo(TopTenText(TEXT_SHARE_TITLE), desc, message.link,
                                                reinterpret_cast<const unsigned char*>(image.data()), length);
    if (LogReporter::self != nullptr)
        LogReporter::self->SetCurShareKey(MEDIA_TAG_FRIEND);
}

void TopTenUIImp::OnTouchMivoMomentShareBtn()
{
    ShowShareSelectPanel(SignInPlatform(), false);
    // Checked before asking for confirmation, so the player is not offered a share that the
    // remaining count does not allow. The count itself goes down only after a successful reply.
    if (PlayerData::self == nullptr || PlayerData::self->GetArborShareCount() < 1) {
        TopTenBox(this, TEXT_NO_SHARE_LEFT);
        return;
    }
    MessageBoxUI::ShowMessageBoxMedalShareConfirm(this, GetMedalModeString(m_iMedalProcess), this,
                                                  &TopTenUIImp::MedalShareCallback);
}

void TopTenUIImp::OnTouchShareSelectCloseBtn()
{
    ShowShareSelectPanel(SignInPlatform(), false);
}

void TopTenUIImp::MedalShareCallback(void* target, int code, void* context)
{
    (void)context;
    auto* page = static_cast<TopTenUIImp*>(target);
    // Goes on only for the confirm button, and only if the page that opened the box is still the
    // open one.
    if (code != MessageBoxUI::RESULT_CONFIRM || page == nullptr || Find(false) != page)
        return;
    page->SendArborShare();
}

std::string TopTenUIImp::ArborShareText(const std::string& format, const std::string& modeName)
{
    return FormatText(format, {modeName}, SHARE_TEXT_MAX);
}

void TopTenUIImp::SendArborShare()
{
    // Value-initialised so that fields not set below go out as zero. The text is copied with the
    // field's size as its limit.
    CSProto::ArborShareReq request{};
    request.wValue = ARBOR_SHARE_TYPE_MEDAL;
    CopyUtf8Field(request.szText, sizeof(request.szText),
                  ArborShareText(TopTenText(TEXT_SHARE), GetMedalModeString(m_iMedalProcess)));
    // The number is kept so that the destructor can withdraw the request if the page goes before
    // the reply.
    m_uShareRequest = SendStoreRequest(CMD_ARBOR_SHARE, request, this, &TopTenUIImp::HandleArborShareSucess,
                                       &TopTenUIImp::HandleArborShareFailure);
}

void TopTenUIImp::HandleArborShareSucess(const CSProto::ArborShareRes& reply, unsigned int sequenceId)
{
    (void)sequenceId;
    m_uShareRequest = 0;
    // A reply can arrive and still report failure: only value 0 counts as shared. The share is
    // deducted and logged just in that case, so a failed attempt leaves the count as it was.
    if (reply.value != 0) {
        TopTenBox(this, TEXT_SHARE_FAILED);
        return;
    }
    if (PlayerData::self != nullptr)
        PlayerData::self->UseArborShare();
    TopTenBox(this, TEXT_SHARE_DONE);
    if (LogReporter::self != nullptr)
        LogReporter::self->SendShareLog(1, 0);
}

void TopTenUIImp::HandleArborShareFailure(int code, unsigned int sequenceId)
{
    (void)code;
    (void)sequenceId;
    // Cleared here as well, or the destructor would try to remove a request that has already
    // ended.
    m_uShareRequest = 0;
    TopTenBox(this, TEXT_SHARE_FAILED);
}

} // namespace Lumora
