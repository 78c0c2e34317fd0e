/*
 * Runs a player's card: level, name, scores, medals and achievements, with a heart panel driven by
 * server replies. Opening the card picks a data source, a friend record first and an achievement
 * top entry otherwise, and FillCard draws from it; with neither, the player is added to the friend
 * data and FriendStaticDataCall fills the card later. Each status reply is mapped by
 * ShowDetailStatus to a heart panel, with m_LastAction telling which button led to it. Update runs
 * the countdowns, which ask the server again when they end. The friend observer and the reply
 * slots point at this object, so the destructor withdraws them.
 */
#include "InformationUIImp.h"

#include <cstring>

#include "AchieveManager.h"
#include "AchieveRankUIImp.h"
#include "CSReplySlot.h"
#include "FocusListData.h"
#include "GameData.h"
#include "GameHelper.h"
#include "GameSocketService.h"
#include "InformationManager.h"
#include "InformationUI.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUIListBoxRow.h"
#include "NPGUIMsg.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIProgressBar.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIToggle.h"
#include "NPMemberSlot2.h"
#include "NPStringUtil.h"
#include "PageSteps.h"
#include "PairlinkModeConfig.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "PlayerInfoPanelUITemplate.h"
#include "ShellNavigation.h"
#include "SplashUIImp.h"
#include "StringHelper.h"
#include "TextFit.h"
#include "TextFormat.h"
#include "TutorialManager.h"
#include "UIBackgroundAnime.h"
#include "UIFunction.h"

NP_IMPLEMENT_RTTI(Lumora::InformationUIImp, InformationUIDesign)

namespace Lumora {

namespace {

// Each command number goes with one request struct in SendCrsMsg, so a number and its struct have
// to change together.
constexpr uint16_t kInfoCmdHeartStatus = 218;
constexpr uint16_t kInfoCmdStealHeart = 220;
constexpr uint16_t kInfoCmdSetToggle = 134;
constexpr int kInfoTextLevel = 5;
constexpr int kInfoTextMedals = 6;
constexpr int kInfoTextSeasonRank = 59;
constexpr int kInfoTextNoReplyTitle = 174;
constexpr int kInfoTextNoReply = 175;
constexpr int kInfoTextOtherTitle = 283;
constexpr int kInfoTextOwnTitle = 284;
constexpr int kInfoTextBestScore = 545;
constexpr int kInfoTextLockedLevel = 547;
constexpr int kInfoTextStealLevel = 552;
constexpr int kInfoTextStealRefusedTitle = 555;
constexpr int kInfoTextStealRefused = 556;
constexpr int kInfoTextPaoPaoTime = 561;
constexpr int kInfoTextPaoPaoOwn = 562;
constexpr int kInfoTextPaoPaoOther = 564;
constexpr int kInfoTextStealLimit = 567;
// The caption under the medals, naming the mode they were won in.
constexpr const char* kInfoMedalModeLabel = "MedalMode_Label";
constexpr const char* kInfoTextMedalMode = "card_medals_mode"; // %s: the mode's name
constexpr int kInfoTextQuickName = 9;
constexpr int kInfoTextEndlessName = 8;
// The steal panel's hint, and what it says once the heart was refused.
constexpr const char* kInfoStealHintLabel = "StealHint_Label";
constexpr const char* kInfoTextStealHint = "heart_steal_hint";
constexpr const char* kInfoTextTakeRefused = "heart_take_failed";
constexpr int kInfoTextStealLimitTitle = 568;
// Achievement texts.
constexpr int kInfoTextPlainQuick = 265;
// These are base ids to which a slot from 0 to 5 is added. The plain texts use slots 0 to 2, the
// need and next texts slots 3 to 5, so two equal bases do not clash: the plain endless texts are
// 268 to 270 and the quick need texts 271 to 273.
constexpr int kInfoTextPlainEndless = 268;
constexpr int kInfoTextNeedQuick = 268;
constexpr int kInfoTextNeedEndless = 271;
constexpr int kInfoTextNextQuick = 274;
constexpr int kInfoTextNextEndless = 277;
constexpr int kInfoTextAllDone = 294;
constexpr int kInfoTextLocked = 295;
constexpr int kInfoTextHiddenDetail = 296;
constexpr int kInfoTextPlainTitle = 298;
// The level is subtracted from this id: level 0 reads text 303 and level 4 text 299.
constexpr int kInfoTextLevelTitle = 303;
constexpr size_t kInfoTextMax = 256;
constexpr int kInfoNameDots = 3;
constexpr int kInfoGenderCount = 3;
constexpr int kInfoLevelPictures = 5; // indices 0..4, 4 minus a level 0..4
constexpr int kInfoBoxFlags = 2;
constexpr int kInfoTutorialStealBit = 21;
// Toggle constants are bit numbers, not masks: they are used as shift counts and sent as the
// request's bBit.
constexpr int kInfoQuickToggleBit = 1;
constexpr int kInfoEndlessToggleBit = 2;
constexpr int kInfoModeChosenLater = 3;

// Picture on the plain detail panel for slots 0 to 2. The modes differ in slot 1 alone, with
// picture 1 for quick and 2 for endless.
const int kInfoDetQuick[3] = {0, 1, 3};
const int kInfoDetEndless[3] = {0, 2, 3};
// Indexed by slot minus 3; adding 1 gives the detail panel, as panel 0 is the plain one. Slot 3
// opens panel 1 in quick mode and panel 2 in endless mode, while slots 4 and 5 open panels 3 and 4
// in both.
const int kInfoAddQuick[3] = {0, 2, 3};
const int kInfoAddEndless[3] = {1, 2, 3};

std::string InfoText(int id)
{
    return GetTranslation(static_cast<unsigned long>(id));
}

std::string InfoFormat(int id, std::initializer_list<TextArg> args)
{
    return FormatText(InfoText(id), args, kInfoTextMax);
}

void InfoEnable(NPGUIControl* control, bool enable)
{
    // SetEnable runs just on a real change, so callers may ask for the same state again and again.
    if (control != nullptr && control->m_bEnable != enable)
        control->SetEnable(enable);
}

void InfoPlayShow(NPGUIControl* control)
{
    PageSteps::PlayShowAnim(control);
}

void InfoHideAndPlay(NPGUIControl* control)
{
    if (control == nullptr)
        return;
    // Hidden first, so that the animation starts from a hidden control even when it is on screen
    // already.
    control->Hide(false);
    control->SetShowAnimPlay();
}

const FriendListData::FriendModeData& InfoModeOf(const FriendListData::FriendInfo& info, int mode)
{
    return info.Mode(mode);
}

} // namespace

// ---- construction and binding

NPGUIWindow* InformationUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_INFORMATION, &InformationUIImp::Create);
}

NPOwned<NPGUIWindow> InformationUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new InformationUIImp());
}

InformationUIImp::InformationUIImp()
{
    if (PlayerData::self != nullptr) {
        // These copies start from the stored settings; RequestPlay later changes the copy and the
        // setting together.
        m_ShowQuickData = PlayerData::self->GetToggleSetting(kInfoQuickToggleBit);
        m_ShowEndlessData = PlayerData::self->GetToggleSetting(kInfoEndlessToggleBit);
    }
    // The handler keeps a pointer to this page, which is why the destructor unregisters it.
    if (FriendListData::self != nullptr)
        FriendListData::self->RegisterObserver(std::make_unique<FriendListDataObserverHandler<InformationUIImp>>(
            this, &InformationUIImp::FriendStaticDataCall));
}

InformationUIImp::~InformationUIImp()
{
    if (FriendListData::self != nullptr)
        FriendListData::self->UnregisterObserver(this);
    // The reply slots hold this object's address, so pending requests must be gone before the
    // object is.
    WithdrawRequests();
    SetComponent(nullptr);
}

void InformationUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    InformationUIDesign::OnLoadChildren(args);
    // The template is built once and kept if the children load again.
    if (m_pPlayerInfoPanel == nullptr) {
        if (NPGUIControl* panel = RecChildByName("PInfo_Panel"))
            m_pPlayerInfoPanel = std::make_unique<PlayerInfoPanelUITemplate>(panel, true);
    }
    if (m_pUIActive_Panel != nullptr)
        m_pBackgroundAnime = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    m_AchieveInfo.m_pListBox = m_pNPGUIListBoxRow;
    if (m_pNPGUIListBoxRow != nullptr) {
        // Rows that came with the layout are removed before the factory is set, so that the rows
        // added later are AchieveItemVisual objects, which ItemOfRow and OnEventListBoxItemShow
        // cast to.
        m_pNPGUIListBoxRow->DelItemAll();
        m_pNPGUIListBoxRow->SetItemFactory(&AchieveItemVisual::CreateItem);
    }
    m_AnimalBG.Init(RecChildByName("Animal_Panel"));
}

void InformationUIImp::SetComponent(InformationUI* component)
{
    m_pComponent = component;
    // The panel template keeps the component too, so both change together, also when the
    // destructor passes null.
    if (m_pPlayerInfoPanel != nullptr)
        m_pPlayerInfoPanel->SetComponent(component);
}

bool InformationUIImp::IsOwnCard() const
{
    // True implies that PlayerData exists. Code that runs just for the own card relies on this and
    // uses PlayerData::self without a check.
    return PlayerData::self != nullptr && m_ShowPlayerID == PlayerData::self->GetPlayerID();
}

int InformationUIImp::CurrentMode() const
{
    // The result is one of two values whatever the game holds, so callers test for endless and
    // treat the rest as quick.
    const int mode = GameData::self != nullptr ? GameData::self->GetGameMode() : 1;
    // No mode chosen yet counts as the quick mode, the first one offered.
    return mode == AchieveManager::MODE_ENDLESS ? AchieveManager::MODE_ENDLESS : AchieveManager::MODE_QUICK;
}

void InformationUIImp::SetPictureIndex(NPGUIPictureCondition* picture, int index, int count)
{
    if (picture == nullptr)
        return;
    // An index outside the set shows no picture. With a count of 5, index 4 is accepted, while 5
    // and -1 become kNoIndex.
    picture->SetIndex(index >= 0 && index < count ? static_cast<unsigned long>(index)
                                                  : static_cast<unsigned long>(NPGUIPictureCondition::kNoIndex));
}

// ---- the card

void InformationUIImp::InitInformationUI(const std::string& playerId)
{
    // Stored before anything else, since IsOwnCard and the later heart requests read it.
    m_ShowPlayerID = playerId;
    // A card opened again offers its heart again.
    if (m_bTakeRefused) {
        // A refused steal sets this flag, and it outlives further status replies until the card is
        // opened again.
        m_bTakeRefused = false;
        InfoEnable(m_pGet_Button, true);
        InfoEnable(m_pStole__Button, true);
    }
    if (InformationManager::self != nullptr)
        InformationManager::self->Push(playerId);
    const bool own = IsOwnCard();
    FriendListData* friends = FriendListData::self;
    const FriendListData::FriendInfo* info = nullptr;
    // A card that leads back to the achievement rank has no heart panel and sends no heart
    // request. Another player's friend record is not looked up on this path, so such a card is
    // drawn from the top data.
    if (m_NextState == NEXT_ACHIEVE_RANK) {
        PageSteps::ShowAtOnce(m_pAchivement_Button, false);
        PageSteps::ShowAtOnce(m_pHeart_Panel, false);
        if (own && friends != nullptr)
            info = friends->GetFriendInfo(playerId);
    } else {
        // This call hides the single heart panels and plays the loading sign. The parent panel is
        // shown below, so the sign is seen until the reply comes.
        RequestHeartStatus(playerId, 0);
        PageSteps::ShowAtOnce(m_pAchivement_Button, true);
        PageSteps::ShowAtOnce(m_pHeart_Panel, true);
        if (friends != nullptr)
            info = friends->GetFriendInfo(playerId);
    }
    const AchieveTopData* top = nullptr;
    // The top entry is looked up just when no friend record was found, so at most one of info and
    // top is set.
    if (info == nullptr && AchieveManager::self != nullptr)
        top = AchieveManager::self->GetTopDataByID(playerId);
    if (m_pInformation1_Panel != nullptr)
        m_pInformation1_Panel->Show(true);
    PageSteps::ShowAtOnce(m_pButton_Panel, false);
    if (own) {
        PageSteps::SetText(m_pAchieveTitle_Label, InfoText(kInfoTextOwnTitle));
        const PlayerData::ModeRecord& record = CurrentMode() == AchieveManager::MODE_ENDLESS
                                                   ? PlayerData::self->GetEndlessRecord()
                                                   : PlayerData::self->GetQuickRecord();
        // The record holds hundredths: 1250 becomes 12.5 and is shown as 12. A rank of 0 hides the
        // line.
        const float rank = record.seasonRank * 0.01f;
        if (rank > 0.0f) {
            PageSteps::SetText(m_pbestscore_Label, InfoFormat(kInfoTextSeasonRank, {static_cast<int>(rank)}));
            PageSteps::ShowAtOnce(m_pbestscore_Label, true);
        } else {
            PageSteps::ShowAtOnce(m_pbestscore_Label, false);
        }
    } else {
        InfoEnable(m_pCarrot_Button, false);
        PageSteps::SetText(m_pAchieveTitle_Label, InfoText(kInfoTextOtherTitle));
        PageSteps::ShowAtOnce(m_pbestscore_Label, false);
    }
    // Both pointers refer to data owned by the stores. SlotValue and ModeDataVisible read them
    // later, so they are replaced on each opening, even by null.
    m_pFriendInfo = info;
    m_pTopData = top;
    // Without data the card is not filled yet; it is drawn once FriendStaticDataCall finds the
    // record of this player.
    if (info != nullptr || top != nullptr)
        FillCard(info, top, own, own ? 0 : 1);
    else if (friends != nullptr)
        friends->AddFriend(playerId);
    // FillCard hides the level bar and its background, so this has to come after it. Other
    // players' cards keep them hidden.
    if (own && (info != nullptr || top != nullptr)) {
        if (m_pLv_ProgressBar != nullptr) {
            m_pLv_ProgressBar->Show(true);
            const float need = static_cast<float>(PlayerData::self->GetLevelUpExp());
            // A need of 0 gives an empty bar instead of a division by zero.
            m_pLv_ProgressBar->SetProgress(need > 0.0f ? static_cast<float>(PlayerData::self->GetLevelCurrentExp()) / need
                                                       : 0.0f);
        }
        if (m_pLvBack_Picture != nullptr)
            m_pLvBack_Picture->Show(true);
    }
    if (m_pPlayerInfoPanel != nullptr)
        m_pPlayerInfoPanel->RefreshUI();
    if (NPGUIDesktop::sInstance != nullptr && m_pCancel_Panel != nullptr)
        NPGUIDesktop::sInstance->PostGUIMsg(NPGUIMsg(m_pCancel_Panel, NPGUIMsg::kShowAnim));
    m_AnimalBG.SetShow(false);
    PageSteps::ShowAtOnce(m_pConcern_Button, false);
    PageSteps::ShowAtOnce(m_pConcerned_Label, false);
}

void InformationUIImp::FillCard(const FriendListData::FriendInfo* info, const AchieveTopData* top, bool own,
                                int scoreIndex)
{
    // At least one of info and top must be set: with info null, top is read without a check. With
    // both set, info wins.
    const int mode = CurrentMode();
    const std::string id = info != nullptr ? info->id : top->playerId;
    UIFunction::SetIcon(m_pPlayer_RemotePicture, id.c_str());
    const int level = info != nullptr ? static_cast<int>(info->level) : top->common.wLevel;
    PageSteps::SetText(m_pLevel_Label, InfoFormat(kInfoTextLevel, {level}));
    if (m_pName_Label != nullptr) {
        const std::string name = info != nullptr ? info->base.name : top->name;
        // The width of the label's own text area is the room for the name; a longer name is cut
        // and gets dots.
        const NPRect r = m_pName_Label->GetRenderTextRTAbs();
        const std::wstring shortened = AddDotStringSet(*m_pName_Label, name, r.right - r.left, kInfoNameDots);
        // The text is set again just when the shortened name differs from the shown one.
        if (shortened != m_pName_Label->m_strText)
            m_pName_Label->SetTextA(NPStringUtil::UnicodeToUTF8(shortened));
    }
    // Hidden for any player; InitInformationUI shows the bar again for the own card.
    if (m_pLv_ProgressBar != nullptr)
        m_pLv_ProgressBar->Hide(true);
    if (m_pLvBack_Picture != nullptr)
        m_pLvBack_Picture->Hide(true);
    if (m_pScore_Label != nullptr)
        m_pScore_Label->Hide(true);
    int best = 0;
    int gold = 0;
    int silver = 0;
    int bronze = 0;
    if (info != nullptr) {
        // A friend record is read by mode number, while a top entry has separate quick and endless
        // parts, hence the three branches that fill the same four values.
        const FriendListData::FriendModeData& record = InfoModeOf(*info, mode);
        best = record.bestScore;
        gold = record.goldMedals;
        silver = record.silverMedals;
        bronze = record.bronzeMedals;
    } else if (mode == AchieveManager::MODE_ENDLESS) {
        best = static_cast<int>(top->endless.dwBestScore);
        gold = top->endless.wGoldMedal;
        silver = top->endless.wSilverMedal;
        bronze = top->endless.wBronzeMedal;
    } else {
        best = static_cast<int>(top->quick.dwBestScore);
        gold = top->quick.wGoldMedal;
        silver = top->quick.wSilverMedal;
        bronze = top->quick.wBronzeMedal;
    }
    // A best score below 1 counts as no score, and the score line gives way to the other label.
    if (best < 1) {
        if (m_pLastWeekScore_LabelCondition != nullptr)
            m_pLastWeekScore_LabelCondition->Hide(true);
        if (m_pNoscore_Label != nullptr)
            m_pNoscore_Label->Show(true);
    } else {
        if (NPGUILabelCondition* line = m_pLastWeekScore_LabelCondition) {
            line->Show(true);
            // The same index picks the visible version of the line and the one that gets the text,
            // so the two must stay equal.
            line->SetIndex(static_cast<unsigned long>(scoreIndex));
            NPGUILabelCondition::RenderText text;
            text.m_strText = NPStringUtil::UTF8ToUnicode(InfoFormat(kInfoTextBestScore, {NumberFormat(best)}));
            line->SetRenderText(static_cast<unsigned long>(scoreIndex), text);
        }
        if (m_pNoscore_Label != nullptr)
            m_pNoscore_Label->Hide(true);
    }
    PageSteps::SetText(m_pGold_Label, InfoFormat(kInfoTextMedals, {gold}));
    PageSteps::SetText(m_pSilver_Label, InfoFormat(kInfoTextMedals, {silver}));
    PageSteps::SetText(m_pCooper_Label, InfoFormat(kInfoTextMedals, {bronze}));
    // The medals are the card's mode's: the card says which.
    if (auto* caption = dynamic_cast<NPGUILabel*>(RecChildByName(kInfoMedalModeLabel)))
        PageSteps::SetText(caption,
                           FormatText(GetTranslation(kInfoTextMedalMode),
                                      {InfoText(mode == AchieveManager::MODE_ENDLESS ? kInfoTextEndlessName
                                                                                    : kInfoTextQuickName)},
                                      kInfoTextMax));
    (void)own;
}

void InformationUIImp::FriendStaticDataCall(const std::vector<std::string>&)
{
    if (FriendListData::self == nullptr)
        return;
    // The list of changed ids is not used: the shown player is looked up again, so news about
    // others just redraws the same card.
    const FriendListData::FriendInfo* info = FriendListData::self->GetFriendInfo(m_ShowPlayerID);
    if (info == nullptr)
        return;
    // An older m_pTopData may stay set, but the friend record is checked first where both are
    // read, so it wins from here on.
    m_pFriendInfo = info;
    FillCard(info, nullptr, IsOwnCard(), 1);
    // Needs m_pFriendInfo from above, as the slot values are read through it.
    RefreshAchievement();
}

void InformationUIImp::SetAddFocusGroupRes(bool added)
{
    // Success swaps the button for the label. Failure turns on again the button that the click had
    // turned off.
    if (added) {
        PageSteps::ShowAtOnce(m_pConcern_Button, false);
        PageSteps::ShowAtOnce(m_pConcerned_Label, true);
    } else {
        InfoEnable(m_pConcern_Button, true);
    }
}

// ---- buttons, zoom, animations

void InformationUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    // The base class and the player panel see each click first. What is not matched here goes on
    // to OnHeartButton, which ignores senders it does not know.
    NPGUIWindow::OnEventButtonClick(args);
    if (m_pPlayerInfoPanel != nullptr)
        m_pPlayerInfoPanel->OnEventButtonClick(args);
    NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return;
    if (sender == m_pConcern_Button) {
        // The button goes off just when the request returned 1, so a request that was not accepted
        // can be tried again. SetAddFocusGroupRes brings the answer.
        if (FocusListData::self != nullptr && FocusListData::self->ReqAddFocusData(m_ShowPlayerID) == 1)
            InfoEnable(m_pConcern_Button, false);
    } else if (sender == m_pback1_Button) {
        // This starts the hide animation and nothing more; the page changes in OnEventAnimStop
        // when the animation has ended.
        if (m_pCancel_Panel != nullptr)
            m_pCancel_Panel->SetHideAnimPlay();
        m_AnimalBG.SetShow(false);
        if (GameData::self != nullptr)
            GameData::self->SetGameMode(kInfoModeChosenLater);
    } else if (sender == m_pCancel_Button) {
        // A detail box reached from the achievement rank leads straight back there. The state is
        // changed first, because ProcessNextState does nothing for NEXT_ACHIEVEMENT. Otherwise
        // just the box closes and the card stays.
        if (m_NextState == NEXT_ACHIEVEMENT) {
            m_NextState = NEXT_ACHIEVE_RANK;
            ProcessNextState();
        } else {
            CloseDetailPanel();
        }
    } else if (sender == m_pAchivement_Button) {
        if (m_pComponent != nullptr)
            m_pComponent->Back(true);
        ShellNavigation::Get().EnterAchieveRank(nullptr);
    } else if (sender == m_pPlayerPicture_Button) {
        if (m_pZoomPanel != nullptr)
            m_pZoomPanel->SetShowAnimPlay();
        const FriendListData::FriendInfo* info =
            FriendListData::self != nullptr ? FriendListData::self->GetFriendInfo(m_ShowPlayerID) : nullptr;
        if (info == nullptr)
            return;
        // The gender byte comes from the server: one outside the three
        // pictures shows none.
        PageSteps::ShowAtOnce(m_pMoRen_PictureCondition, true);
        SetPictureIndex(m_pMoRen_PictureCondition, static_cast<int>(info->base.attribute), kInfoGenderCount);
        // The loading sign plays just for a player with an icon address, and m_ZoomWaitID notes
        // whose icon is awaited.
        if (!info->base.iconUrl.empty()) {
            m_ZoomWaitID = m_ShowPlayerID;
            InfoPlayShow(m_pLoading_JuHua_Picture);
        }
    } else {
        OnHeartButton(sender);
    }
}

void InformationUIImp::OnEventMouseClick(NPGUIEventArgs& args)
{
    NPGUIWindow::OnEventMouseClick(args);
    if (m_pZoomPanel == nullptr || args.sender == nullptr)
        return;
    // The sender may be a control deep inside the zoom panel, so its parents are walked up until
    // the panel is met. A click elsewhere runs out of parents and does nothing.
    for (NPGUIControl* c = args.sender; c != nullptr; c = c->GetParent()) {
        if (c == m_pZoomPanel) {
            m_pZoomPanel->SetHideAnimPlay();
            return;
        }
    }
}

void InformationUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    // Leaving waits for the closing animations. The page changes here when the animal background
    // reports its end, or below when the card's own hide ends and the background has finished
    // already.
    if (m_AnimalBG.OnEventAnimStop(args) && m_NextState != NEXT_NONE)
        ProcessNextState();
    if (m_pPlayerInfoPanel != nullptr)
        m_pPlayerInfoPanel->OnEventAnimStop(args);
    if (m_pBackgroundAnime != nullptr)
        m_pBackgroundAnime->OnEventAnimStop(args);
    if (args.sender == m_pCancel_Panel && args.fireEvent == NPGUIEvent::Hide && m_AnimalBG.IsFinish())
        ProcessNextState();
    // From here on just the ends of show animations count: each heart transition hides itself and
    // then opens the panel it leads to.
    if (args.fireEvent != NPGUIEvent::Show || args.sender == nullptr)
        return;
    NPGUIControl* s = args.sender;
    if (s == m_pCDToGetHeart_anim) {
        s->Hide(false);
        // RunHeartTimers cleared this flag when the cool-down ended; with the animation over, the
        // ready panel may be shown again.
        m_ReadyPanelAllowed = true;
        SetHeartStatusSelfReady(READY_AFTER_COOL_DOWN, true);
    } else if (s == m_pCDToStealHeart_anim) {
        s->Hide(false);
        m_ReadyPanelAllowed = true;
        ShowHeartUIByIndex(1);
        InfoPlayShow(m_pStealOther_anim);
        m_CDTime = 0.0f;
        m_ReadyTime = READY_AFTER_COOL_DOWN;
    } else if (s == m_pGetHeartToCd_anim || s == m_pStolenToCD_anim) {
        s->Hide(false);
        // ShowDetailStatus started the countdown with its panel hidden while this animation ran;
        // now the panel appears.
        ShowHeartUIByIndex(3);
    } else if (s == m_pGetHeartToStolenMyself_anim || s == m_pStealOtherToStolen_anim) {
        s->Hide(false);
        ShowHeartUIByIndex(4);
    }
}

void InformationUIImp::ProcessNextState()
{
    NPGUIWindow* page = nullptr;
    switch (m_NextState) {
    case NEXT_SPLASH:
        if (m_pComponent != nullptr)
            m_pComponent->Back(true);
        page = PanelCenter::self != nullptr ? PanelCenter::self->GetPanel(PT_SPLASH, true) : nullptr;
        if (SplashUIImp* splash = dynamic_cast<SplashUIImp*>(page))
            splash->SetShow();
        break;
    case NEXT_ACHIEVE_RANK:
        if (m_pComponent != nullptr)
            m_pComponent->Back(true);
        page = PanelCenter::self != nullptr ? PanelCenter::self->GetPanel(PT_ACHIEVE_RANK, true) : nullptr;
        if (AchieveRankUIImp* rank = dynamic_cast<AchieveRankUIImp*>(page))
            rank->SetShow();
        break;
    case NEXT_SELF_INFO:
        if (m_pComponent != nullptr)
            m_pComponent->Back(true);
        // The cards pushed so far are forgotten, so the own card opened next starts a new trail.
        if (InformationManager::self != nullptr)
            InformationManager::self->Clear();
        if (ShellNavigation::Get().IsGameRunning() && PlayerData::self != nullptr) {
            ShellNavigation::Get().EnterInformation(PlayerData::self->GetPlayerID());
            page = PanelCenter::self != nullptr ? PanelCenter::self->GetPanel(PT_INFORMATION, true) : nullptr;
            // The newly opened own card gets the main menu as its next page, so closing it leads
            // there.
            if (InformationUIImp* card = dynamic_cast<InformationUIImp*>(page))
                card->SetNextState(NEXT_SPLASH);
        }
        break;
    // NEXT_NONE and NEXT_ACHIEVEMENT change no page.
    default:
        break;
    }
}

void InformationUIImp::Update(float dt)
{
    InformationUIDesign::Update(dt);
    // The list is put back to the left edge on each update, so it cannot stay scrolled sideways.
    if (m_pNPGUIListBoxRow != nullptr)
        m_pNPGUIListBoxRow->SetHScrollValue(0);
    if (m_pPlayerInfoPanel != nullptr)
        m_pPlayerInfoPanel->Update(dt);
    if (m_pBackgroundAnime != nullptr)
        m_pBackgroundAnime->Update(dt);
    RunHeartTimers(dt);
}

// ---- hearts

unsigned int InformationUIImp::RequestHeartStatus(const std::string& id, int option)
{
    // The sign and the hidden panels come before the check for a service, so without one the card
    // still shows no outdated heart state.
    InfoPlayShow(m_pheartloading_Picture);
    HideAllHeartUI();
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr)
        return 0;
    // A new status request replaces the pending one, so at most one is open.
    if (m_HeartStatusReqID != 0)
        service->RemoveRequest(m_HeartStatusReqID);
    CSProto::GetHeartStatusReq request{};
    // The struct is zeroed and the copy stops one byte short, so the id stays terminated; a longer
    // id is cut.
    std::strncpy(request.szPlayerID, id.c_str(), sizeof(request.szPlayerID) - 1);
    request.bValue = static_cast<uint8_t>(option);
    // The returned id is what both reply handlers compare with, so an answer to a replaced request
    // is ignored.
    m_HeartStatusReqID = service->SendCrsMsg(
        kInfoCmdHeartStatus, reinterpret_cast<unsigned char*>(&request), int(sizeof(request)),
        CSProto::MakeReplySlot(this, &InformationUIImp::ResponseHeartStatusSuccess),
        std::make_unique<NPMemberSlot2<InformationUIImp, int, unsigned int>>(
            this, &InformationUIImp::ResponseHeartStatusFailure));
    return m_HeartStatusReqID;
}

void InformationUIImp::RequestStealHeart(const std::string& id)
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr)
        return;
    // As with the status, a second steal replaces the one still pending; the two kinds of request
    // do not disturb each other.
    if (m_StealHeartReqID != 0)
        service->RemoveRequest(m_StealHeartReqID);
    CSProto::StealHeartReq request{};
    std::strncpy(request.szPlayerID, id.c_str(), sizeof(request.szPlayerID) - 1);
    m_StealHeartReqID = service->SendCrsMsg(
        kInfoCmdStealHeart, reinterpret_cast<unsigned char*>(&request), int(sizeof(request)),
        CSProto::MakeReplySlot(this, &InformationUIImp::ResponseStealHeartSuccess),
        std::make_unique<NPMemberSlot2<InformationUIImp, int, unsigned int>>(
            this, &InformationUIImp::ResponseStealHeartFailure));
}

void InformationUIImp::WithdrawRequests()
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service != nullptr) {
        if (m_HeartStatusReqID != 0)
            service->RemoveRequest(m_HeartStatusReqID);
        if (m_StealHeartReqID != 0)
            service->RemoveRequest(m_StealHeartReqID);
    }
    // Zero stands for no pending request, so the ids are cleared even when there is no service.
    m_HeartStatusReqID = 0;
    m_StealHeartReqID = 0;
}

void InformationUIImp::ResponseHeartStatusSuccess(const CSProto::GetHeartStatusRes& reply, unsigned int sequenceId)
{
    if (sequenceId != m_HeartStatusReqID)
        return;
    PageSteps::ShowAtOnce(m_pheartloading_Picture, false);
    m_Waiting = false;
    m_WaitTime = 0.0f;
    // ResetButton and ShowDetailStatus both read m_LastAction, the first to turn its button on and
    // the second to choose an animation. It must not be cleared before both have run.
    ResetButton();
    m_HeartStatusReqID = 0;
    // Kept for OnHeartButton: 1 is the first-time stage and 2 the normal one, the stage in which
    // another player's heart can be asked for.
    m_StatusTrans = reply.bValue3;
    m_HeartStatus = reply.bValue1;
    ShowDetailStatus(reply);
    m_LastAction = ACTION_NONE;
    // A heart just refused is not offered again as if it could be taken:
    // its button stays off and the steal hint says what happened.
    if (m_bTakeRefused) {
        // This has to follow ResetButton above, which may just have turned the same button on.
        InfoEnable(m_pGet_Button, false);
        InfoEnable(m_pStole__Button, false);
    }
    if (auto* hint = dynamic_cast<NPGUILabel*>(RecChildByName(kInfoStealHintLabel)))
        PageSteps::SetText(hint, GetTranslation(m_bTakeRefused ? kInfoTextTakeRefused : kInfoTextStealHint));
}

void InformationUIImp::ResponseHeartStatusFailure(int, unsigned int sequenceId)
{
    if (sequenceId != m_HeartStatusReqID)
        return;
    // No box is shown for a failed status request. The loading sign goes, the pressed button comes
    // back and the heart panels stay hidden.
    m_HeartStatusReqID = 0;
    PageSteps::ShowAtOnce(m_pheartloading_Picture, false);
    m_Waiting = false;
    m_WaitTime = 0.0f;
    ResetButton();
    m_LastAction = ACTION_NONE;
}

void InformationUIImp::ShowDetailStatus(const CSProto::GetHeartStatusRes& reply)
{
    // bValue3 is the stage: 0 shows a lock, 1 the first-time heart and 2 the normal cycle, where
    // bValue1 gives the state. In that cycle 1 is cooling down, 2 ready, 3 broken, and 4 and 5
    // stolen. Values outside these change nothing.
    const bool own = IsOwnCard();
    const float t = static_cast<float>(reply.dwValue2);
    // The id field may fill its whole array without a terminator, so the length is bounded by the
    // array's size.
    const std::string thief(reply.szPlayerID, strnlen(reply.szPlayerID, sizeof(reply.szPlayerID)));
    const int status = reply.bValue1;
    switch (reply.bValue3) {
    case 0:
        if (own) {
            SetHeartSelfLock();
        } else {
            ShowHeartUIByIndex(6);
            m_CDTime = 0.0f;
            m_ReadyTime = 0.0f;
        }
        return;
    case 1:
        // In the first-time stage just status 0 is shown; with another status the heart panels
        // stay hidden.
        if (status != 0)
            return;
        if (own) {
            TutorialManager* tutorial = TutorialManager::self;
            // While the tutorial bit is unset, the tutorial runs this step. With the bit set or
            // without a tutorial manager, the first-time panel is shown directly.
            if (tutorial != nullptr && !tutorial->GetTutorialSingleBit(kInfoTutorialStealBit))
                tutorial->TutorialInInformationStealHeart();
            else
                ShowStealHeartFirstTime();
        } else {
            ShowHeartUIByIndex(6);
            m_CDTime = 0.0f;
            m_ReadyTime = 0.0f;
        }
        return;
    case 2:
        break;
    default:
        return;
    }
    switch (status) {
    case 1:
        // The first-time state is kept so that its bubble text stays; any other state becomes
        // cooling. Both restart the bubble's time.
        if (own)
            SetPaoPao(m_PaoPaoState == PAOPAO_FIRST ? PAOPAO_FIRST : PAOPAO_COOLING, PAOPAO_SECONDS);
        // After the player's own action a transition plays and the countdown starts with its panel
        // hidden; OnEventAnimStop opens panel 3 when the transition ends. Without such an action
        // the panel is shown at once.
        if (m_LastAction == ACTION_GROW) {
            InfoPlayShow(m_pStolenToCD_anim);
            SetHeartStatusCD(t, false);
        } else if (m_LastAction == ACTION_GET) {
            InfoPlayShow(m_pGetHeartToCd_anim);
            SetHeartStatusCD(t, false);
        } else {
            InfoHideAndPlay(m_pBrokenBang_anim);
            SetHeartStatusCD(t, true);
        }
        break;
    case 2:
        if (own) {
            // While the animation at the end of a cool-down still plays, the flag is false: the
            // time is taken over, but the panel waits for the animation.
            SetHeartStatusSelfReady(t, m_ReadyPanelAllowed);
        } else {
            ShowHeartUIByIndex(1);
            InfoPlayShow(m_pStealOther_anim);
            m_CDTime = 0.0f;
            m_ReadyTime = t;
        }
        break;
    case 3:
        SetHeartStatusBroken();
        break;
    case 4:
        // After a steal or a get, the transition leads to the stolen panel, so that panel is
        // passed as hidden. With no own action there is nothing to wait for.
        if (m_LastAction == ACTION_STEAL) {
            InfoPlayShow(m_pStealOtherToStolen_anim);
            SetHeartStatusStolen(true, thief, reply.stFriend, false);
        } else if (m_LastAction == ACTION_GET) {
            InfoPlayShow(m_pGetHeartToStolenMyself_anim);
            SetHeartStatusStolen(true, thief, reply.stFriend, false);
        } else {
            SetHeartStatusStolen(true, thief, reply.stFriend, true);
        }
        break;
    case 5:
        // In this state the thief's id is not used, except after a steal made from this card.
        if (m_LastAction == ACTION_STEAL) {
            InfoPlayShow(m_pStealOtherToStolen_anim);
            SetHeartStatusStolen(true, thief, reply.stFriend, false);
        } else {
            SetHeartStatusStolen(false, thief, reply.stFriend, true);
        }
        break;
    default:
        break;
    }
}

void InformationUIImp::ShowHeartUIByIndex(int index)
{
    // The order of this array defines the panel numbers used by the callers: 0 ready on the own
    // card, 1 ready on another's, 2 broken, 3 cooling down, 4 stolen, 5 locked on the own card, 6
    // locked on another's. Showing one hides the rest, and an index that matches none, such as -1,
    // hides them all.
    NPGUIPanel* panels[HEART_PANEL_COUNT] = {m_pGetHeart_Panel,   m_pStealOther_Panel, m_pBrokenHeart_Panel,
                                             m_pCountDown_Panel,  m_pStolen_Panel,     m_pCannotOwn_Panel,
                                             m_pCannotOther_Panel};
    for (int i = 0; i < HEART_PANEL_COUNT; ++i)
        PageSteps::ShowAtOnce(panels[i], i == index);
}

void InformationUIImp::HideAllHeartUI()
{
    ShowHeartUIByIndex(-1);
}

void InformationUIImp::SetHeartStatusSelfReady(float seconds, bool show)
{
    ShowHeartUIByIndex(show ? 0 : -1);
    InfoPlayShow(m_pGetHeart_anim);
    PageSteps::ShowAtOnce(m_pCounttime_Label, false);
    // A heart is either cooling down or ready, so at most one of the two times is positive. Each
    // method that sets one clears the other, or both end steps would run in RunHeartTimers.
    m_CDTime = 0.0f;
    m_ReadyTime = seconds;
}

void InformationUIImp::SetHeartStatusCD(float seconds, bool show)
{
    ShowHeartUIByIndex(show ? 3 : -1);
    InfoPlayShow(m_pCounttime_anim);
    // The time starts now even when the panel is still hidden, so a transition animation does not
    // lengthen the cool-down.
    m_CDTime = seconds;
    m_ReadyTime = 0.0f;
}

void InformationUIImp::SetHeartStatusBroken()
{
    ShowHeartUIByIndex(2);
    InfoHideAndPlay(m_pBrokenBang_anim);
    InfoPlayShow(m_pBrokenHeart_anim);
    PageSteps::ShowAtOnce(m_pCounttime_Label, false);
    m_CDTime = 0.0f;
    m_ReadyTime = 0.0f;
}

void InformationUIImp::SetHeartStatusStolen(bool known, const std::string& thief, const CSProto::CltBaseFriend& record,
                                            bool show)
{
    (void)record;
    ShowHeartUIByIndex(show ? 4 : -1);
    if (IsOwnCard()) {
        // Just the owner can go to the thief or grow a new heart; on another player's card both
        // buttons are hidden.
        PageSteps::ShowAtOnce(m_pGoToThief__Button, true);
        PageSteps::ShowAtOnce(m_pGrow__Button, true);
        InfoPlayShow(m_pSelfStolen_anim);
        PageSteps::ShowAtOnce(m_pOtherStolen_anim, false);
    } else {
        PageSteps::ShowAtOnce(m_pGoToThief__Button, false);
        PageSteps::ShowAtOnce(m_pGrow__Button, false);
        PageSteps::ShowAtOnce(m_pSelfStolen_anim, false);
        InfoPlayShow(m_pOtherStolen_anim);
    }
    // The picture for an unknown thief is shown first and goes away just when an avatar could be
    // set.
    PageSteps::ShowAtOnce(m_pThiefNotRecognize_Picture, true);
    if (known) {
        // Kept for the button that leads to the thief's card.
        m_ThiefID = thief;
        // The thief's avatar, when the cache holds it.
        if (m_pStolenRemotePicture != nullptr && UIFunction::SetIcon(m_pStolenRemotePicture, thief.c_str())) {
            m_pStolenRemotePicture->Show(true);
            PageSteps::ShowAtOnce(m_pThiefNotRecognize_Picture, false);
        }
    } else {
        PageSteps::ShowAtOnce(m_pStolenRemotePicture, false);
    }
    m_CDTime = 0.0f;
    m_ReadyTime = 0.0f;
}

void InformationUIImp::SetHeartSelfLock()
{
    ShowHeartUIByIndex(5);
    PageSteps::SetText(m_pCannotOwn_Limit_Label,
                       InfoFormat(kInfoTextLockedLevel, {PairlinkModeConfig::s_DynamicGameplayData.heartStealLevel}));
    m_CDTime = 0.0f;
    m_ReadyTime = 0.0f;
}

void InformationUIImp::ShowStealHeartFirstTime()
{
    // This state is remembered when the cool-down follows, so that the bubble then shows its
    // first-time text.
    m_PaoPaoState = PAOPAO_FIRST;
    InfoPlayShow(m_pFingerPicture);
    PageSteps::ShowAtOnce(m_pStealBgPicture, true);
    // A time of 0 starts no countdown, so the first heart does not break while the player looks at
    // it.
    SetHeartStatusSelfReady(0.0f, true);
}

void InformationUIImp::ResetButton()
{
    // The last action is used as the index, so this order must match the ACTION_ values. An action
    // outside 0 to 3 turns no button on.
    NPGUIButton* buttons[] = {m_pGet_Button, m_pGrow__Button, m_pStole__Button, m_pFeed_Button};
    if (m_LastAction >= 0 && m_LastAction < 4)
        InfoEnable(buttons[m_LastAction], true);
}

void InformationUIImp::SetPaoPao(int state, float seconds)
{
    m_PaoPaoState = state;
    m_PaoPaoTime = seconds;
    // The button that opens the bubble is off while the bubble is up; a time of 0 closes the
    // bubble and frees the button.
    InfoEnable(m_pGet2_Button, !(seconds > 0.0f));
    PageSteps::ShowAtOnce(m_pPaoPaoPanel, seconds > 0.0f);
}

void InformationUIImp::ShowLoadingSign()
{
    // Starts the wait that RunHeartTimers ends after WAIT_LIMIT. The time is not reset here,
    // because each place that ends a wait sets it back to 0.
    m_Waiting = true;
    InfoHideAndPlay(m_pheartloading_Picture);
}

void InformationUIImp::ShowBox(int title, const std::string& text)
{
    MessageBoxUI::ShowMessageBox(this, nullptr, InfoText(title), text, nullptr, nullptr, -1.0f, false, kInfoBoxFlags,
                                 nullptr, nullptr, false);
}

void InformationUIImp::OnHeartButton(NPGUIControl* sender)
{
    const std::string own = PlayerData::self != nullptr ? PlayerData::self->GetPlayerID() : std::string();
    const int unlockLevel = PairlinkModeConfig::s_DynamicGameplayData.heartStealLevel;
    if (sender == m_pGet_Button) {
        // In the first-time stage the finger and the dark background point at this button, so they
        // go once it is pressed.
        if (m_StatusTrans == 1) {
            if (m_pFingerPicture != nullptr)
                m_pFingerPicture->Hide(true);
            PageSteps::ShowAtOnce(m_pStealBgPicture, false);
        }
        RequestStealHeart(own);
        // The reply uses the last action to turn this very button on again and to choose the
        // transition.
        m_LastAction = ACTION_GET;
        InfoEnable(m_pGet_Button, false);
        ShowLoadingSign();
    } else if (sender == m_pStole__Button) {
        const int level = PlayerData::self != nullptr ? PlayerData::self->GetLevel() : 0;
        // The steal needs both the unlock level and the normal stage. If either is missing, the
        // tip names the level and nothing is sent.
        if (level < unlockLevel || m_StatusTrans != 2) {
            PageSteps::SetText(m_pStealFailLimit_Label, InfoFormat(kInfoTextStealLevel, {unlockLevel}));
            PageSteps::ShowAtOnce(m_pStealFailTip_Panel, true);
            return;
        }
        RequestStealHeart(m_ShowPlayerID);
        m_LastAction = ACTION_STEAL;
        InfoEnable(m_pStole__Button, false);
        ShowLoadingSign();
    } else if (sender == m_pFeed_Button) {
        // Feeding works on the own heart alone, so the click is ignored on another player's card.
        if (!IsOwnCard())
            return;
        RequestHeartStatus(own, 1);
        m_LastAction = ACTION_FEED;
        InfoEnable(m_pFeed_Button, false);
        ShowLoadingSign();
    } else if (sender == m_pGrow__Button) {
        // Option 2 is sent when the player grows a heart, and option 1 when feeding; a plain
        // status query uses 0.
        RequestHeartStatus(own, 2);
        m_LastAction = ACTION_GROW;
        InfoEnable(m_pGrow__Button, false);
        ShowLoadingSign();
    } else if (sender == m_pGoToThief__Button) {
        RequestHeartStatus(own, 2);
        if (m_pComponent != nullptr) {
            if (InformationManager::self != nullptr)
                InformationManager::self->SetThiefInfo(THIEF_LOOKING, m_ThiefID);
            // Back comes last: the thief's id must be stored in the manager by the time the card
            // is left.
            m_pComponent->Back(false);
        }
    } else if (sender == m_pGet2_Button) {
        SetPaoPao(PAOPAO_ASKED, PAOPAO_SECONDS);
    } else if (sender == m_pGetFailCancel_Button || sender == m_pGetFailOK_Button) {
        PageSteps::ShowAtOnce(m_pGetFailTip_Panel, false);
    } else if (sender == m_pStealFailCancel_Button || sender == m_pStealFailOK_Button) {
        PageSteps::ShowAtOnce(m_pStealFailTip_Panel, false);
    }
}

void InformationUIImp::ResponseStealHeartSuccess(const CSProto::StealHeartRes& reply, unsigned int sequenceId)
{
    if (sequenceId != m_StealHeartReqID)
        return;
    m_StealHeartReqID = 0;
    const std::string own = PlayerData::self != nullptr ? PlayerData::self->GetPlayerID() : std::string();
    // The panels are not changed here, even on success. A new status is asked for, and its reply
    // ends the wait, frees the button and plays the transition that fits the last action.
    if (reply.iResult == 0) {
        if (IsOwnCard())
            RequestHeartStatus(own, 2);
        else
            RequestHeartStatus(m_ShowPlayerID, 0);
        if (PlayerData::self != nullptr)
            PlayerData::self->DealHeartInfo(reply.stHeartInfo);
        return;
    }
    // A refusal asks for the status as well: the shown state may be outdated, and the reply also
    // ends the wait that the click began.
    RequestHeartStatus(m_ShowPlayerID, 0);
    switch (reply.iResult) {
    case 1:
    case 52:
        // The reply to the request above reads this flag, keeps the buttons off and changes the
        // hint.
        m_bTakeRefused = true;
        PageSteps::ShowAtOnce(m_pGetFailTip_Panel, true);
        break;
    case 53:
        ShowBox(kInfoTextStealRefusedTitle, InfoText(kInfoTextStealRefused));
        break;
    case 54:
        ShowBox(kInfoTextStealLimitTitle,
                InfoFormat(kInfoTextStealLimit, {PairlinkModeConfig::s_DynamicGameplayData.value29}));
        break;
    default:
        break;
    }
}

void InformationUIImp::ResponseStealHeartFailure(int, unsigned int sequenceId)
{
    // The wait goes on after a failure, so WAIT_LIMIT still ends it with the box and the button
    // turned on again.
    if (sequenceId == m_StealHeartReqID)
        m_StealHeartReqID = 0;
}

void InformationUIImp::RunHeartTimers(float dt)
{
    if (m_ReadyTime > 0.0f) {
        m_ReadyTime -= dt;
        if (m_ReadyTime <= 0.0f) {
            m_ReadyTime = 0.0f;
            // The request hides the heart panels, so it must come before the broken heart is
            // shown; the other way round the panel would vanish at once.
            RequestHeartStatus(m_ShowPlayerID, 0);
            InfoHideAndPlay(m_pBrokenBang_anim);
            SetHeartStatusBroken();
        }
    }
    if (m_CDTime > 0.0f) {
        m_CDTime -= dt;
        if (m_CDTime <= 0.0f) {
            m_CDTime = 0.0f;
            HideAllHeartUI();
            // The status reply may come while the animation below still plays. Until its end this
            // flag keeps the ready panel back.
            m_ReadyPanelAllowed = false;
            RequestHeartStatus(m_ShowPlayerID, 0);
            InfoPlayShow(IsOwnCard() ? m_pCDToGetHeart_anim : m_pCDToStealHeart_anim);
            // The bubble belongs to the cool-down, so it ends here even if its own time is not
            // over.
            m_PaoPaoTime = 0.0f;
            PageSteps::ShowAtOnce(m_pPaoPaoPanel, false);
            InfoEnable(m_pGet2_Button, true);
        }
    }
    if (m_Waiting) {
        m_WaitTime += dt;
        if (m_WaitTime >= WAIT_LIMIT) {
            // Giving up restores the button and withdraws both requests, so a late reply finds no
            // matching id and cannot change the card behind the box.
            m_Waiting = false;
            m_WaitTime = 0.0f;
            PageSteps::ShowAtOnce(m_pheartloading_Picture, false);
            ResetButton();
            ShowBox(kInfoTextNoReplyTitle, InfoText(kInfoTextNoReply));
            WithdrawRequests();
        }
    }
    if (m_PaoPaoTime > 0.0f) {
        m_PaoPaoTime -= dt;
        if (m_PaoPaoTime <= 0.0f) {
            SetPaoPao(PAOPAO_NONE, 0.0f);
        } else {
            // The bubble's own time decides how long it stays, but it shows the heart's remaining
            // cool-down: 3725 seconds give 1, 2 and 5 for hours, minutes and seconds.
            const int s = static_cast<int>(m_CDTime);
            PageSteps::SetText(m_pPaoPao_Label_1, InfoFormat(kInfoTextPaoPaoTime, {s / 3600, (s % 3600) / 60, s % 60}));
            // The first-time state uses the own text on any card, the asked state just on the own
            // card; the cooling state uses the other text.
            const bool ownText =
                m_PaoPaoState == PAOPAO_FIRST || (m_PaoPaoState == PAOPAO_ASKED && IsOwnCard());
            PageSteps::SetText(m_pPaoPao_Label_2, InfoText(ownText ? kInfoTextPaoPaoOwn : kInfoTextPaoPaoOther));
        }
    }
}

void InformationUIImp::UpdateTimer(int seconds)
{
    // Takes off a span of time in one step. A timer that would run out is left at 1 second, not 0,
    // so that RunHeartTimers still sees it end and asks the server: with 30 left, 45 seconds leave
    // 1. A timer at 0 is off and stays off.
    for (float* time : {&m_ReadyTime, &m_CDTime}) {
        if (*time > 0.0f) {
            *time -= static_cast<float>(seconds);
            if (*time <= 0.0f)
                *time = 1.0f;
        }
    }
}

void InformationUIImp::OnEventToggleClick(NPGUIEventArgs& args)
{
    NPGUIWindow::OnEventToggleClick(args);
    if (args.sender != nullptr && args.sender == m_pShow_Toggle)
        RequestPlay(m_pShow_Toggle->WasPushed());
}

void InformationUIImp::RequestPlay(bool on)
{
    // The toggle counts just while the detail box has made it live, so other changes to it send
    // nothing.
    if (!m_ToggleLive)
        return;
    int bit = kInfoQuickToggleBit;
    if (CurrentMode() == AchieveManager::MODE_ENDLESS) {
        bit = kInfoEndlessToggleBit;
        m_ShowEndlessData = on;
    } else {
        m_ShowQuickData = on;
    }
    if (PlayerData::self != nullptr)
        PlayerData::self->ModifyToggleSetting(bit, on);
    CSProto::SetToggleBitReq request{};
    request.bBit = static_cast<uint8_t>(bit);
    // The value sent is the setting combined by XOR with the same bit of TOGGLE_SETTING: where
    // that bit is 1, on is sent as 0 and off as 1. ModeDataVisible applies the same mask when
    // reading, so both must change together.
    request.bValue = static_cast<uint8_t>((on ? 1u : 0u) ^ ((TOGGLE_SETTING >> bit) & 1u));
    // No reply is awaited: the local setting has been changed already and stays so without an
    // answer.
    if (GameSocketService* service = GameSocketService::GetInstance())
        service->SendCrsMsg(kInfoCmdSetToggle, reinterpret_cast<unsigned char*>(&request), int(sizeof(request)),
                            nullptr, nullptr);
}

// ---- achievements

void InformationUIImp::AchieveInfo::Reset()
{
    if (m_pListBox != nullptr)
        m_pListBox->DelItemAll();
    // The list rows go before the items, because a shown row points at its item.
    m_Items.clear();
}

void InformationUIImp::SetAchieveData(const std::vector<AchieveRowData>& rowTypes)
{
    if (m_pNPGUIListBoxRow != nullptr) {
        m_pNPGUIListBoxRow->DelItemAll();
        m_AchieveInfo.Reset();
        for (const AchieveRowData& type : rowTypes) {
            AchiveItem item;
            // A pointer into the caller's vector is kept and read when the row is shown, so that
            // vector must outlive these items and must not be resized.
            item.m_pRowType = &type.id;
            m_AchieveInfo.m_Items.push_back(item);
        }
        // The rows are added after the items are filled, since OnEventListBoxItemShow looks up the
        // item by row number and skips a row without one.
        m_pNPGUIListBoxRow->AddItem(0, static_cast<uint32_t>(rowTypes.size()));
    }
    if (m_pNPGUIListBoxRow != nullptr) {
        m_pNPGUIListBoxRow->SetHScrollValue(0);
        m_pNPGUIListBoxRow->Refresh();
    }
}

void InformationUIImp::OnEventListBoxItemShow(NPGUIEventArgs& args)
{
    InformationUIDesign::OnEventListBoxItemShow(args);
    if (args.sender == nullptr || args.sender != m_pNPGUIListBoxRow)
        return;
    AchieveItemVisual* visual = NPObjectRef::DynamicCast<AchieveItemVisual>(args.other);
    const size_t row = static_cast<size_t>(args.param1);
    if (visual == nullptr || row >= m_AchieveInfo.m_Items.size())
        return;
    // The row keeps the address of this element, so m_Items must not grow while rows are shown;
    // SetAchieveData deletes the rows before it fills the vector again.
    AchiveItem& item = m_AchieveInfo.m_Items[row];
    item.m_pListBox = m_pNPGUIListBoxRow;
    item.m_Row = static_cast<int>(row);
    visual->m_pAchiveItem = &item;
    if (item.m_pRowType != nullptr)
        item.FlushAchieveItems(*item.m_pRowType);
}

bool InformationUIImp::ModeDataVisible(int mode) const
{
    const int bit = mode == AchieveManager::MODE_ENDLESS ? kInfoEndlessToggleBit : kInfoQuickToggleBit;
    if (m_pFriendInfo != nullptr) {
        // The own data is visible to the player whatever the toggle says.
        if (m_pFriendInfo->isSelf)
            return true;
        // The stored bits are combined by XOR with TOGGLE_SETTING, so a 0 bit means the value in
        // that mask and a 1 bit its opposite.
        return (((m_pFriendInfo->toggleSetting ^ TOGGLE_SETTING) >> bit) & 1u) != 0;
    }
    if (m_pTopData != nullptr)
        return (((m_pTopData->common.dwToggleSetting ^ TOGGLE_SETTING) >> bit) & 1u) != 0;
    return false;
}

bool InformationUIImp::SlotValue(int slot, int& value, int& level) const
{
    const int mode = CurrentMode();
    const bool endless = mode == AchieveManager::MODE_ENDLESS;
    // Slots 0 to 2 are plain numbers without a level and keep this -1; slots 3 to 5 get one from
    // the achievements. Without data the method returns false and leaves value as it was.
    level = -1;
    if (m_pFriendInfo != nullptr) {
        const FriendListData::FriendModeData& r = m_pFriendInfo->Mode(mode);
        switch (slot) {
        case 0: value = r.bestPlay; break;
        case 1: value = endless ? r.maxClear : r.bestStageOrFever; break;
        case 2: value = r.bestCombo; break;
        case 3: value = r.bestScore; break;
        case 4: value = r.goldMedals + r.silverMedals + r.bronzeMedals; break;
        case 5: value = static_cast<int>(r.bestRank); break; // hundredths of a percent
        default: return false;
        }
        // Quick levels lie at 0 to 2 and endless levels at 3 to 5, so slot 4 reads index 1 in
        // quick mode and 4 in endless mode.
        if (slot >= 3)
            level = m_pFriendInfo->achievements[(endless ? 3 : 0) + slot - 3];
        return true;
    }
    if (m_pTopData != nullptr) {
        value = endless ? AchieveManager::EndlessAchieveValue(m_pTopData->endless, slot)
                        : AchieveManager::QuickAchieveValue(m_pTopData->quick, slot);
        // Slots 2 and 5 are read from the record directly and replace what the helper returned.
        if (slot == 2)
            value = endless ? m_pTopData->endless.wValue : m_pTopData->quick.wValue;
        if (slot == 5) // hundredths of a percent, as a friend's record keeps it
            value = endless ? m_pTopData->endless.wBestRank : m_pTopData->quick.wBestRank;
        if (slot >= 3)
            level = m_pTopData->achievements[(endless ? 3 : 0) + slot - 3];
        return slot >= 0 && slot < 6;
    }
    return false;
}

void InformationUIImp::ShowDetailAchievePicCond(int panel, int index)
{
    // An index of panel outside 0 to 4 hides all five and stops below before the picture arrays
    // are used.
    for (int n = 0; n < 5; ++n)
        PageSteps::ShowAtOnce(m_pAchieves_Panel[n], n == panel);
    if (panel < 0 || panel >= 5)
        return;
    SetPictureIndex(m_pAchives_PictureCondition[panel], index, kInfoLevelPictures);
    SetPictureIndex(m_pAchives1_PictureCondition[panel], index, kInfoLevelPictures);
}

void InformationUIImp::SetFriendVisibleData(bool visible)
{
    PageSteps::ShowAtOnce(m_pShow_Toggle, visible);
    PageSteps::ShowAtOnce(m_pInfo_Label, visible);
}

void InformationUIImp::OpenDetailAchievePanel(const int* slotPointer)
{
    // A null pointer or a slot outside 0 to 5 leaves the page untouched; the tables below have no
    // entry for it.
    if (slotPointer == nullptr || *slotPointer < 0 || *slotPointer >= 6)
        return;
    const int s = *slotPointer;
    const int mode = CurrentMode();
    const bool endless = mode == AchieveManager::MODE_ENDLESS;
    PageSteps::ShowAtOnce(m_pAchive_Panel, true);
    PageSteps::ShowAtOnce(m_pAchieveBG_Picture, true);
    PageSteps::ShowAtOnce(m_pNumber_Label, true);
    SetFriendVisibleData(false);
    PageSteps::ShowAtOnce(m_pUnlock_Label, s >= 3);
    int value = 0;
    int level = -1;
    const bool has = SlotValue(s, value, level);
    // The plain slots share panel 0 and tell the slot by picture and text: slot 2 in endless mode
    // uses picture 3 and text 270.
    if (s < 3) {
        ShowDetailAchievePicCond(0, endless ? kInfoDetEndless[s] : kInfoDetQuick[s]);
        PageSteps::SetText(m_pComplete_Label, InfoText((endless ? kInfoTextPlainEndless : kInfoTextPlainQuick) + s));
        PageSteps::ShowAtOnce(m_pComplete_Label, true);
        PageSteps::ShowAtOnce(m_pComplete1_Label, false);
        PageSteps::SetText(m_pTittle_Label, InfoText(kInfoTextPlainTitle));
        if (has)
            PageSteps::SetText(m_pNumber_Label, std::to_string(value));
        if (s == 0) {
            // Slot 0 also carries the privacy toggle. The player's own box offers it; for another
            // player who hides the data, the text says so and the number is taken away.
            if (m_pFriendInfo != nullptr && m_pFriendInfo->isSelf) {
                SetFriendVisibleData(true);
                if (m_pShow_Toggle != nullptr)
                    m_pShow_Toggle->SetPushed(endless ? m_ShowEndlessData : m_ShowQuickData, true);
                // Made live after the toggle was preset, so that setting it to the stored value
                // sends no request.
                m_ToggleLive = true;
            } else if (!ModeDataVisible(mode)) {
                PageSteps::SetText(m_pComplete_Label, InfoText(kInfoTextHiddenDetail));
                PageSteps::ShowAtOnce(m_pNumber_Label, false);
            }
        }
        return;
    }
    // The thresholds count quick achievements as 0 to 2 and endless ones as 3 to 5, so slot 4 is 1
    // in quick mode and 4 in endless mode.
    const int c = endless ? s : s - 3;
    const int panel = (endless ? kInfoAddEndless[s - 3] : kInfoAddQuick[s - 3]) + 1;
    // Slot 5 is a rank in hundredths of a percent and needs its own text form; the others are
    // plain counts.
    if (has)
        PageSteps::SetText(m_pNumber_Label, s == 5 ? RankingText(float(value)) : std::to_string(value));
    // The pictures run against the levels: level 4 shows picture 0 and level 0 picture 4. An
    // unknown level of -1 gives 5, which shows no picture.
    ShowDetailAchievePicCond(panel, 4 - level);
    PageSteps::SetText(m_pTittle_Label, InfoText(kInfoTextLevelTitle - level));
    const int need = (endless ? kInfoTextNeedEndless : kInfoTextNeedQuick) + s;
    AchieveManager* achieves = AchieveManager::self;
    auto threshold = [&](int l) { return AchieveManager::ThresholdText(achieves, c, l); };
    // Nothing is reached yet, so the text names the first threshold and the label below says
    // locked.
    if (level == 0) {
        PageSteps::SetText(m_pComplete1_Label, InfoFormat(need, {threshold(0)}));
        PageSteps::ShowAtOnce(m_pComplete1_Label, true);
        PageSteps::ShowAtOnce(m_pComplete_Label, false);
        PageSteps::SetText(m_pUnlock_Label, InfoText(kInfoTextLocked));
        PageSteps::ShowAtOnce(m_pUnlock_Label, true);
    } else if (level >= 1 && level <= 4) {
        // At level n the threshold n - 1 has been passed and n is the next one. Level 2 names
        // threshold 1 as done and threshold 2 as the next goal; level 4 has no next goal.
        PageSteps::SetText(m_pComplete1_Label, InfoFormat(need, {threshold(level - 1)}));
        PageSteps::ShowAtOnce(m_pComplete1_Label, true);
        PageSteps::ShowAtOnce(m_pComplete_Label, false);
        const int next = (endless ? kInfoTextNextEndless : kInfoTextNextQuick) + s;
        PageSteps::SetText(m_pUnlock_Label,
                           level == 4 ? InfoText(kInfoTextAllDone) : InfoFormat(next, {threshold(level)}));
        PageSteps::ShowAtOnce(m_pUnlock_Label, true);
    }
}

void InformationUIImp::InitInformationUI(int k)
{
    // The detail box lies in the card's body: the body stays, without a
    // player's parts, or the box and its close button would be hidden too.
    PageSteps::ShowAtOnce(m_pCancel_Panel, true);
    for (NPGUIControl* part : {static_cast<NPGUIControl*>(m_pInformation1_Panel),
                               static_cast<NPGUIControl*>(m_pNPGUIListBoxRow), static_cast<NPGUIControl*>(m_pHeart_Panel)})
        PageSteps::ShowAtOnce(part, false);
    PageSteps::ShowAtOnce(m_pAchive_Panel, true);
    PageSteps::ShowAtOnce(m_pComplete1_Label, true);
    PageSteps::ShowAtOnce(m_pComplete_Label, false);
    PageSteps::ShowAtOnce(m_pNumber_Label, false);
    AchieveManager* achieves = AchieveManager::self;
    // The box shows the goal of the highest level, which is reached with threshold 3.
    auto threshold = [&](int c) { return AchieveManager::ThresholdText(achieves, c, 3); };
    // Numbers 3 to 5 are the quick achievements and match their slots; for k = 4 the text is 272
    // and the threshold group 1. Picture 4 is the one of level 0.
    if (k >= 3 && k <= 5) {
        PageSteps::SetText(m_pComplete1_Label, InfoFormat(kInfoTextNeedQuick + k, {threshold(k - 3)}));
        PageSteps::SetText(m_pUnlock_Label, InfoText(kInfoTextLocked));
        ShowDetailAchievePicCond(kInfoAddQuick[k - 3] + 1, 4);
    } else if (k >= 9 && k <= 11) {
        // The endless achievements lie 6 higher than their slots: k = 10 is slot 4, with text 275,
        // threshold group 4 and panel 3.
        const int s = k - 6;
        PageSteps::SetText(m_pComplete1_Label, InfoFormat(kInfoTextNeedEndless + s, {threshold(s)}));
        PageSteps::SetText(m_pUnlock_Label, InfoText(kInfoTextLocked));
        ShowDetailAchievePicCond(kInfoAddEndless[s - 3] + 1, 4);
    }
    m_AnimalBG.SetShow(false);
}

void InformationUIImp::CloseDetailPanel()
{
    PageSteps::ShowAtOnce(m_pAchive_Panel, false);
    PageSteps::ShowAtOnce(m_pAchieveBG_Picture, false);
    // With the box closed, the toggle must no longer send changes.
    m_ToggleLive = false;
}

AchieveItemVisual* InformationUIImp::ItemOfRow(int row) const
{
    // The row is checked against the list's current count, so asking before the rows are added
    // gives null.
    if (m_pNPGUIListBoxRow == nullptr || row < 0 || static_cast<uint32_t>(row) >= m_pNPGUIListBoxRow->GetItemCount())
        return nullptr;
    return NPObjectRef::DynamicCast<AchieveItemVisual>(m_pNPGUIListBoxRow->GetItem(static_cast<uint32_t>(row)));
}

void InformationUIImp::RefreshAchievement()
{
    if (m_pFriendInfo == nullptr)
        return;
    const int mode = CurrentMode();
    for (int s = 0; s < 6; ++s) {
        int value = 0;
        int level = -1;
        SlotValue(s, value, level);
        // The plain slots pass -1 on purpose, which makes the row set a number and no pictures.
        RefreshAchieveItemUI(s < 3 ? -1 : level, value, mode, s);
    }
}

void InformationUIImp::RefreshAchieveItemUI(int level, int value, int mode, int slot)
{
    // Two slots share a row: slot 4 is the left half of row 2 and slot 5 the right half. Even
    // slots use the first number label, odd ones the second.
    AchieveItemVisual* item = ItemOfRow(slot / 2);
    if (item == nullptr)
        return;
    if (level == -1) {
        PageSteps::SetText(slot % 2 == 0 ? item->m_pNumber1_Label : item->m_pNumber2_Label, std::to_string(value));
        return;
    }
    // As in the detail box, the highest level has the lowest picture, so level 3 shows picture 1.
    const int index = 4 - level;
    if (slot == 3) {
        const bool endless = mode == AchieveManager::MODE_ENDLESS;
        // Slot 3 has its own pair of pictures for each mode, while slots 4 and 5 use the same pair
        // in both.
        SetPictureIndex(endless ? item->m_pAchive4_2_PictureCondition : item->m_pAchive4_1_PictureCondition, index,
                        kInfoLevelPictures);
        SetPictureIndex(endless ? item->m_pAchive4_21_PictureCondition : item->m_pAchive4_11_PictureCondition, index,
                        kInfoLevelPictures);
        PageSteps::SetText(item->m_pNumber2_Label, std::to_string(value));
    } else if (slot == 4) {
        SetPictureIndex(item->m_pAchive5_PictureCondition, index, kInfoLevelPictures);
        SetPictureIndex(item->m_pAchive51_PictureCondition, index, kInfoLevelPictures);
        PageSteps::SetText(item->m_pNumber1_Label, std::to_string(value));
    } else if (slot == 5) {
        SetPictureIndex(item->m_pAchive6_PictureCondition, index, kInfoLevelPictures);
        SetPictureIndex(item->m_pAchive61_PictureCondition, index, kInfoLevelPictures);
        PageSteps::SetText(item->m_pNumber2_Label, RankingText(float(value)));
    }
}

} // namespace Lumora
