/*
 * Drives a card about one player: the one behind a score entry, the sender of a paper, or the own
 * player. InitUI settles the subject and its id, then Flush shows what is at hand and requests the
 * rest, which arrives through callbacks that rerun RefreshFriendDataUI. A three-row list is filled
 * afterwards; its rows ask the card for values by kind (0 to 5) and mode. Papers switch the card
 * between SetPaperInitState and SetPaperSendState. Picture callbacks look the card up again
 * through Find and match the player id, because the card may be gone or show someone else by then.
 */
#include "LBSInformationUIImp.h"
#include "LBSUIImp.h"

#include <algorithm>
#include <cstdio>

#include "AchieveItemVisual.h"
#include "AchieveManager.h"
#include "Debug.h"
#include "GameData.h"
#include "GameHelper.h"
#include "GameSocketService.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUIEditBox.h"
#include "NPGUIEvent.h"
#include "NPGUIImeManager.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxRow.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIToggle.h"
#include "NPStringUtil.h"
#include "PanelCenter.h"
#include "PaperRecordData.h"
#include "PlayerData.h"
#include "RabbitBearBG.h"
#include "RandomGenerator.h"
#include "PageSteps.h"
#include "AboutUIImp.h"
#include "NPGUIDesktop.h"
#include "ShellNavigation.h"
#include "StringHelper.h"
#include "TextFit.h"
#include "TextFormat.h"
#include "TimerManager.h"
#include "UIBackgroundAnime.h"
#include "UIFunction.h"
#include "UserImageMgr.h"
#include "gs_client_proto.h"

NP_IMPLEMENT_RTTI(Lumora::LBSAchieveItemVisual, NPGUIListBoxAdvItem)
NP_IMPLEMENT_RTTI(Lumora::LBSInformationUIImp, LBSInformationUIDesign)

namespace Lumora {

namespace {

constexpr unsigned int kCardCmdSetToggle = 134;
constexpr int kCardNameDots = 3;
constexpr size_t kCardFormatBytes = 256;
// Bit positions, not masks: CardCounterOn shifts 1 by them, so the quick counter has mask 2 and
// the endless one mask 4.
constexpr int kCardToggleQuick = 1;
constexpr int kCardToggleEndless = 2;
constexpr int kCardTextComplete = 265;    // + k, quick kinds 0-2
// Both uses fit on one base because their kinds do not overlap: kinds 0 to 2 give 268 to 270,
// kinds 3 to 5 give 271 to 273.
constexpr int kCardTextCompleteEnd = 268; // + k: endless kinds 0-2, and kinds 3-5 (a format)
constexpr int kCardTextUnlock = 274;      // + k for kinds 3-5 (a format)
constexpr int kCardTextCounterTitle = 298;
// Titles run backwards: level 0 takes text 303 and level 2 takes text 301.
constexpr int kCardTextLevelTitle = 303; // - level
constexpr int kCardTextLevel = 5;         // "Lv.%d", as the friend's card writes it
constexpr int kCardTemplateText[] = {404, 405, 406, 407, 408};
// Scores count in ten-thousands against their thresholds, kind 5 in percent.
constexpr int kCardScoreUnit = 10000;
constexpr int kCardPercentUnit = 100;
// Picture index of kinds 0-2 and detail panel (+ 2) of kinds 3-5, per mode.
constexpr int kCardQuickDet[] = {0, 1, 3};
// Differs from the quick table in kind 1 alone, the kind that CardFriendValue also reads from a
// different field in each mode.
constexpr int kCardEndlessDet[] = {0, 2, 3};
constexpr int kCardQuickAdd[] = {0, 2, 3};
// Indexed by kind - 3. OpenDetailAchievePanel adds 1 to get the zero-based panel, as panel 0
// belongs to kinds 0-2: kind 3 lands on panel 1 in quick mode and 2 in endless, while kinds 4 and
// 5 land on 3 and 4 in both.
constexpr int kCardEndlessAdd[] = {1, 2, 3};

// Accepts null, so a control absent from the layout is simply skipped, and calls SetVisible just
// on a real change, so repeated refreshes do not set the same state again.
void CardSetVisible(NPGUIControl* c, bool visible)
{
    if (c != nullptr && c->m_bVisible != visible)
        c->SetVisible(visible);
}

void CardSetEnable(NPGUIControl* c, bool enable)
{
    if (c != nullptr && c->m_bEnable != enable)
        c->SetEnable(enable);
}

void CardSetText(NPGUILabel* label, const std::string& text)
{
    if (label != nullptr && label->GetTextA() != text)
        label->SetTextA(text);
}

// Unlike the helpers above, this sets the index on each call without comparing it to the current
// one.
void CardSetIndex(NPGUIPictureCondition* picture, unsigned long index)
{
    if (picture != nullptr)
        picture->SetIndex(index);
}

// A null control counts as hidden. The control's own flag is read and its parents are not asked,
// so true does not prove that the control can be seen on screen.
bool CardVisible(const NPGUIControl* c)
{
    return c != nullptr && c->m_bVisible;
}

// The word a sent paper leaves, and how long it stays (seconds).
constexpr const char* kCardKeyPaperOnItsWay = "paper_on_its_way";
constexpr float kCardNoticeSeconds = 3.0f;

std::string CardText(int id)
{
    return GetTranslation(static_cast<unsigned long>(id), 0);
}

std::string CardFormat(int id, const TextArg& value)
{
    return FormatText(CardText(id), {value}, kCardFormatBytes);
}

std::string CardLevel(int level)
{
    return CardFormat(kCardTextLevel, level);
}

std::string CardMedal(int count)
{
    return CountText(count);
}

// Whether the kind-0 counter of the mode is public in a record's toggle
// bits: the stored bits mark changes from the default.
bool CardCounterOn(uint32_t bits, int mode)
{
    // The counter is public when the stored bit differs from the default bit. If TOGGLE_SETTING
    // has the bit set, a stored 0 means on and a stored 1 means off; if it is clear, the stored
    // bit is the answer itself. RequestPlay encodes with the same rule, so the two must change
    // together.
    const uint32_t bit = 1u << (mode == 1 ? kCardToggleQuick : kCardToggleEndless);
    return (bits & bit) != (TOGGLE_SETTING & bit);
}

// Reads one achievement number out of a friend record. Kind 1 depends on the mode, kind 4 is the
// sum of the three medal counts, and a kind outside 0-5 gives 0.
int CardFriendValue(const FriendListData::FriendInfo& f, int mode, int kind)
{
    const FriendListData::FriendModeData& m = f.Mode(mode);
    switch (kind) {
    case 0: return m.bestPlay;
    case 1: return mode == 1 ? m.bestStageOrFever : m.maxClear;
    case 2: return m.bestCombo;
    case 3: return m.bestScore;
    case 4: return m.goldMedals + m.silverMedals + m.bronzeMedals;
    case 5: return int(m.bestRank);
    default: return 0;
    }
}

// The counterpart of CardFriendValue for a nearby player's record. Kind 5 is read straight from
// the record, the other kinds go through AchieveManager; a mode other than 1 reads the endless
// half.
int CardNearbyValue(const LBSFriendListData::LBSPlayerInfo& n, int mode, int kind)
{
    if (kind == 5)
        return mode == 1 ? int(n.quick.wBestRank) : int(n.endless.wBestRank);
    return mode == 1 ? AchieveManager::QuickAchieveValue(n.quick, kind)
                     : AchieveManager::EndlessAchieveValue(n.endless, kind);
}

} // namespace

// ---- achievement rows ------------------------------------------------------

NPOwned<NPGUIListBoxAdvItem> LBSAchieveItemVisual::CreateItem()
{
    // Installed as the list's item factory by the card, so that the rows it shows can be cast back
    // to this class in OnEventListBoxItemShow.
    return NPOwned<NPGUIListBoxAdvItem>(new LBSAchieveItemVisual());
}

void LBSAchieveItemVisual::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnLoadChildren(args);
    auto find = [this](const char* name) { return RecChildByName(name); };
    // A control of another class leaves its typed pointer null, which the CardSet helpers accept,
    // so a changed layout loses that control's display without a crash there.
    auto cond = [&](const char* name) { return NPObjectRef::DynamicCast<NPGUIPictureCondition>(find(name)); };
    m_pAchive1_Panel = find("Achive1_Panel");
    m_pAchive2_Panel = find("Achive2_Panel");
    m_pAchive1_Button = NPObjectRef::DynamicCast<NPGUIButton>(find("Achive1_Button"));
    m_pAchive2_Button = NPObjectRef::DynamicCast<NPGUIButton>(find("Achive2_Button"));
    m_pNumber1_Label = NPObjectRef::DynamicCast<NPGUILabel>(find("Number1_Label"));
    m_pNumber2_Label = NPObjectRef::DynamicCast<NPGUILabel>(find("Number2_Label"));
    m_pCaption1_Label = NPObjectRef::DynamicCast<NPGUILabel>(find("Caption1_Label"));
    m_pCaption2_Label = NPObjectRef::DynamicCast<NPGUILabel>(find("Caption2_Label"));
    for (int i = 0; i < 6; ++i) {
        char name[32];
        // Names count from 1 and the array from 0. The array index is the achievement kind, so
        // kind 0 is AchieveItem1_Panel.
        std::snprintf(name, sizeof(name), "AchieveItem%d_Panel", i + 1);
        m_pAchieveItem_Panel[i] = find(name);
    }
    m_pAchive2_1_Picture = find("Achive2_1_Picture");
    m_pAchive2_11_Picture = find("Achive2_11_Picture");
    m_pAchive2_2_Picture = find("Achive2_2_Picture");
    m_pAchive2_21_Picture = find("Achive2_21_Picture");
    m_pAchive4_1_PictureCondition = cond("Achive4_1_PictureCondition");
    m_pAchive4_11_PictureCondition = cond("Achive4_11_PictureCondition");
    m_pAchive4_2_PictureCondition = cond("Achive4_2_PictureCondition");
    m_pAchive4_21_PictureCondition = cond("Achive4_21_PictureCondition");
    m_pAchive5_PictureCondition = cond("Achive5_PictureCondition");
    m_pAchive51_PictureCondition = cond("Achive51_PictureCondition");
    m_pAchive6_PictureCondition = cond("Achive6_PictureCondition");
    m_pAchive61_PictureCondition = cond("Achive61_PictureCondition");
}

void LBSAchieveItemVisual::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnEventButtonClick(args);
    // m_pItem is filled in when the list shows the row; a click before that has no row number and
    // is ignored.
    if (m_pItem == nullptr || args.sender == nullptr)
        return;
    int kind = -1;
    // Each row carries two kinds, the even one in its first cell and the odd one in its second:
    // row 1 opens kind 2 or kind 3.
    if (args.sender == m_pAchive1_Button)
        kind = 2 * m_pItem->index;
    else if (args.sender == m_pAchive2_Button)
        kind = 2 * m_pItem->index + 1;
    if (kind < 0)
        return;
    if (LBSInformationUIImp* card = LBSInformationUIImp::Find(true))
        card->OpenDetailAchievePanel(kind);
}

void LBSAchiveItem::FlushAchieveItems(AchieveData rowKind)
{
    // The row kind runs from 0 to 2 and covers kinds 2n and 2n + 1, so row 2 fills kinds 4 and 5.
    // Without a visual there is nothing to draw on.
    if (visual == nullptr || rowKind < 0 || rowKind > 2)
        return;
    SetAchieveItemUI(visual, 2 * rowKind);
    SetAchieveItemUI(visual, 2 * rowKind + 1);
}

// Fills one cell in stages: panel and pictures first, then the caption, then the number and level
// picture. A later stage may be skipped, which leaves that part of the cell as it was.
void LBSAchiveItem::SetAchieveItemUI(LBSAchieveItemVisual* v, int kind)
{
    LBSInformationUIImp* card = LBSInformationUIImp::Find(false);
    if (v == nullptr || card == nullptr || kind < 0 || kind > 5)
        return;
    // The cell's item panel, the other two of the cell hidden.
    const int cell = kind % 2;
    // Cells differ by parity, hence the step of 2: for kind 3 the loop visits panels 1, 3 and 5
    // and leaves just 3 visible, without touching the other cell's panels.
    for (int k = cell; k < 6; k += 2)
        CardSetVisible(v->m_pAchieveItem_Panel[k], k == kind);
    const int mode = card->GetMode();
    const bool quick = mode == 1;
    // Kinds 1 and 3 show the quick or the endless pair of their pictures.
    auto showPairs = [quick](NPGUIControl* q1, NPGUIControl* q2, NPGUIControl* e1, NPGUIControl* e2) {
        for (NPGUIControl* c : {q1, q2})
            CardSetVisible(c, quick);
        for (NPGUIControl* c : {e1, e2})
            CardSetVisible(c, !quick);
    };
    if (kind == 1)
        showPairs(v->m_pAchive2_1_Picture, v->m_pAchive2_11_Picture, v->m_pAchive2_2_Picture, v->m_pAchive2_21_Picture);
    else if (kind == 3)
        showPairs(v->m_pAchive4_1_PictureCondition, v->m_pAchive4_11_PictureCondition, v->m_pAchive4_2_PictureCondition,
                  v->m_pAchive4_21_PictureCondition);
    // Captions and values exist for modes 1 and 2. In another mode the cell keeps its old caption
    // and number.
    if (mode != 1 && mode != 2)
        return;
    SetAchieveCellCaption(cell == 0 ? v->m_pCaption1_Label : v->m_pCaption2_Label, kind, mode);
    NPGUILabel* label = cell == 0 ? v->m_pNumber1_Label : v->m_pNumber2_Label;
    int value = 0;
    int level = -1;
    const bool known = card->AchieveValue(kind, mode, value, level);
    if (!known) {
        // Kinds 2 and 4 show 0 without a record; the rest stay as they are.
        if (kind == 2 || kind == 4)
            CardSetText(label, "0");
        return;
    }
    // Tested before the number is written, so a counter its owner hides does not reach the label.
    // The rule covers kind 0 alone.
    if (kind == 0 && !card->CounterVisible(mode)) {
        CardSetText(label, CardText(LBSInformationUIImp::TEXT_HIDDEN_CELL));
        return;
    }
    // Kinds 0 to 2 are plain counts without a level, so they end here and leave no level picture
    // to set.
    if (kind <= 2) {
        CardSetText(label, NumberFormat(value));
        return;
    }
    const unsigned long picture = LBSInformationUIImp::LevelPictureIndex(level);
    // Kind 3 has separate pictures per mode, and the pair set here must be the pair that showPairs
    // made visible above. Kinds 4 and 5 share one pair between the modes.
    if (kind == 3) {
        CardSetIndex(quick ? v->m_pAchive4_1_PictureCondition : v->m_pAchive4_2_PictureCondition, picture);
        CardSetIndex(quick ? v->m_pAchive4_11_PictureCondition : v->m_pAchive4_21_PictureCondition, picture);
        CardSetText(label, NumberFormat(value));
    } else if (kind == 4) {
        CardSetIndex(v->m_pAchive5_PictureCondition, picture);
        CardSetIndex(v->m_pAchive51_PictureCondition, picture);
        CardSetText(label, NumberFormat(value));
    } else {
        CardSetIndex(v->m_pAchive6_PictureCondition, picture);
        CardSetIndex(v->m_pAchive61_PictureCondition, picture);
        CardSetText(label, LBSInformationUIImp::PercentText(value));
    }
}

// ---- the card ---------------------------------------------------------------

NPGUIWindow* LBSInformationUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_LBS_INFORMATION, &LBSInformationUIImp::Create);
}

NPOwned<NPGUIWindow> LBSInformationUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new LBSInformationUIImp());
}

// Asks PanelCenter each time instead of keeping a pointer, so a static callback that arrives after
// the card was deleted does not use a stale one. Gives null without a PanelCenter or when the
// panel is of another class, so callers have to test the result.
LBSInformationUIImp* LBSInformationUIImp::Find(bool create)
{
    if (PanelCenter::self == nullptr)
        return nullptr;
    return dynamic_cast<LBSInformationUIImp*>(PanelCenter::self->GetPanel(PT_LBS_INFORMATION, create));
}

LBSInformationUIImp::LBSInformationUIImp() : m_pDecoration(std::make_unique<RabbitBearBG>())
{
    if (PlayerData::self != nullptr) {
        // The toggles start from the player's own setting; RequestPlay keeps them in step
        // afterwards, and the detail panel shows its toggle from them.
        m_bQuickToggle = PlayerData::self->GetToggleSetting(kCardToggleQuick);
        m_bEndlessToggle = PlayerData::self->GetToggleSetting(kCardToggleEndless);
    }
    // Both lists are given this card's address here. The destructor has to unregister from both,
    // or a later report would call into a deleted card.
    if (FriendListData::self != nullptr)
        FriendListData::self->RegisterObserver(std::make_unique<FriendListDataObserverHandler<LBSInformationUIImp>>(
            this, &LBSInformationUIImp::FriendStaticDataCall));
    if (LBSFriendListData::self != nullptr)
        LBSFriendListData::self->RegisterPlayerInfoCallback(this, &LBSInformationUIImp::LBSFriendStaticDataCall);
}

LBSInformationUIImp::~LBSInformationUIImp()
{
    // RefreshFriendDataUI may have left a RefreshAchievement timer pending, which must not fire on
    // a destroyed card.
    if (TimerManager::self != nullptr)
        TimerManager::self->RemoveTimerForObject(this);
    if (LBSFriendListData::self != nullptr)
        LBSFriendListData::self->UnregisterPlayerInfoCallback(this);
    if (FriendListData::self != nullptr)
        FriendListData::self->UnregisterObserver(this);
    m_pFriend = nullptr;
    m_pScoreEntry = nullptr;
}

void LBSInformationUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    LBSInformationUIDesign::OnLoadChildren(args);
    if (m_pUIActive_Panel != nullptr)
        m_pBackground = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    m_Achieve.list = m_pNPGUIListBoxRow;
    m_Achieve.items.clear();
    if (m_pNPGUIListBoxRow != nullptr) {
        // Rows already in the list are dropped before the factory is set, so the rows
        // SetAchieveData adds later are built by CreateItem.
        m_pNPGUIListBoxRow->DelItemAll();
        m_pNPGUIListBoxRow->SetItemFactory(&LBSAchieveItemVisual::CreateItem);
    }
    m_pDecoration->Init(RecChildByName("Animal_Panel"));
}

void LBSInformationUIImp::Update(float dt)
{
    LBSInformationUIDesign::Update(dt);
    // The keyboard flag falls here and not in the mouse release that asked for it. A button click
    // handled before this update therefore still finds m_bKeyboardOpen set, so the tap that leaves
    // the edit box does not also close the card or cancel the paper.
    if (m_bCloseKeyboard) {
        m_bKeyboardOpen = false;
        m_bCloseKeyboard = false;
    }
    if (m_pBackground != nullptr)
        m_pBackground->Update(dt);
    // Put back to 0 on each update, which holds the list against sideways scrolling.
    if (m_pNPGUIListBoxRow != nullptr)
        m_pNPGUIListBoxRow->SetHScrollValue(0);
}

// Opens the card for a score entry, or for the own player when the entry is null, has no player or
// names the own id. Entry, paper and return page are kept as plain pointers, so they must stay
// valid while the card is open.
void LBSInformationUIImp::InitUI(const LBSFriendListData::LBSScoreData* entry, int mode, const PaperInfo* paper,
                                 NPGUIWindow* returnPage, bool writing)
{
    m_pPaper = paper;
    m_iMode = mode;
    m_pReturnPage = returnPage;
    // The page underneath is hidden here and shown again by Back.
    if (returnPage != nullptr)
        returnPage->Hide(true);
    const std::string ownId = PlayerData::self != nullptr ? PlayerData::self->GetPlayerID() : std::string();
    FriendListData* friends = FriendListData::self;
    // An entry naming the own player is treated as no entry. Without a paper, Flush then reads
    // PlayerData and takes the paper controls away.
    if (entry != nullptr && entry->player != nullptr && entry->player->id != ownId) {
        m_pScoreEntry = entry;
        m_strPlayerId = entry->player->id;
        CardSetText(m_pAchieveTitle_Label, CardText(TEXT_OTHER_TITLE));
    } else {
        m_pScoreEntry = nullptr;
        m_strPlayerId = ownId;
        CardSetText(m_pAchieveTitle_Label, CardText(TEXT_OWN_TITLE));
    }
    // Both lookups need the id settled above and must precede Flush, whose paper states choose
    // their buttons by m_pExchange. m_pFriend stays null for a player who is not in the friend
    // list.
    m_pFriend = friends != nullptr ? friends->GetFriendInfo(m_strPlayerId) : nullptr;
    m_pExchange =
        LBSFriendListData::self != nullptr ? LBSFriendListData::self->GetPaperRecordByID(m_strPlayerId, false) : nullptr;
    Flush(writing);
    if (m_pLBSinformation_Panel != nullptr && NPGUIDesktop::sInstance != nullptr)
        NPGUIDesktop::sInstance->PostGUIMsg(NPGUIMsg(m_pLBSinformation_Panel, NPGUIMsg::kShowAnim));
    m_pDecoration->SetShow(true);
    // Comes after Flush because the rows read the mode, id and friend record from the card while
    // they are drawn.
    PushAchieveDataVec();
}

// Opens the card from a paper and tries the richest source first: the sender's score entry for the
// mode, then the own player, then the paper alone. The last case cannot go through the other
// overload, which would take its null entry to mean the own player and replace the sender's id.
void LBSInformationUIImp::InitUI(const PaperInfo* paper, int mode, NPGUIWindow* returnPage)
{
    if (paper == nullptr) {
        InitUI(nullptr, mode, nullptr, returnPage, true);
        return;
    }
    const LBSFriendListData::LBSScoreData* entry =
        LBSFriendListData::self != nullptr ? LBSFriendListData::self->GetDataByID(paper->senderId, mode) : nullptr;
    if (entry != nullptr) {
        InitUI(entry, mode, paper, returnPage, true);
        return;
    }
    if (PlayerData::self != nullptr && paper->senderId == PlayerData::self->GetPlayerID()) {
        InitUI(nullptr, mode, paper, returnPage, true);
        return;
    }
    m_pPaper = paper;
    m_pScoreEntry = nullptr;
    m_iMode = mode;
    m_pReturnPage = returnPage;
    if (returnPage != nullptr)
        returnPage->Hide(true);
    m_strPlayerId = paper->senderId;
    m_pExchange =
        LBSFriendListData::self != nullptr ? LBSFriendListData::self->GetPaperRecordByID(m_strPlayerId, false) : nullptr;
    m_pFriend = FriendListData::self != nullptr ? FriendListData::self->GetFriendInfo(m_strPlayerId) : nullptr;
    CardSetText(m_pAchieveTitle_Label, CardText(TEXT_OTHER_TITLE));
    Flush(true);
    if (m_pLBSinformation_Panel != nullptr) {
        // The panel is placed one GUI width along x before its show animation starts.
        m_pLBSinformation_Panel->SetRenderRealX(PageSteps::GuiWidth());
        m_pLBSinformation_Panel->SetShowAnimPlay();
    }
    m_pDecoration->SetShow(true);
    PushAchieveDataVec();
}

void LBSInformationUIImp::SetName(const std::string& name, int gender)
{
    int width = 0;
    if (m_pName_Label != nullptr) {
        const NPRect area = m_pName_Label->GetRenderTextRTAbs();
        const std::wstring shortName = AddDotStringSet(*m_pName_Label, name, area.right - area.left, kCardNameDots);
        if (shortName != m_pName_Label->m_strText)
            m_pName_Label->SetTextA(NPStringUtil::UnicodeToUTF8(shortName));
        // Measured after the text is set, since the gender mark is placed behind the name as
        // shown, which may be the shortened one.
        width = AboutUIImp::GetRealWidth(m_pName_Label);
    }
    if (m_pgender_PictureCondition != nullptr) {
        // Only a gender the player told has a mark: "not told" (and a byte
        // outside the marks) shows none.
        const bool known = gender >= 0 && gender < GENDER_COUNT && gender != GENDER_NOT_TOLD;
        CardSetVisible(m_pgender_PictureCondition, known);
        if (known)
            m_pgender_PictureCondition->SetIndex(static_cast<unsigned long>(gender));
        // The label's position is absolute and the mark's is relative to its parent, so the
        // parent's x is taken off: a label at 300 in a parent at 200 with 80 of text puts the mark
        // at 180. This works because both share one parent; otherwise the mark is left where it
        // is.
        if (m_pName_Label != nullptr && m_pName_Label->GetParent() == m_pgender_PictureCondition->GetParent()) {
            const float parentX =
                m_pName_Label->GetParent() != nullptr ? m_pName_Label->GetParent()->GetRenderRealPTAbs().x : 0.0f;
            m_pgender_PictureCondition->SetRenderRealX(m_pName_Label->GetRenderRealPTAbs().x - parentX + float(width));
        }
    }
}

void LBSInformationUIImp::RequestIcon(const std::string& url)
{
    // The old picture goes before the request, so a slow or failed load does not leave another
    // player's face on this card.
    if (m_pPlayer_RemotePicture != nullptr)
        m_pPlayer_RemotePicture->DeleteTexture();
    if (UserImageMgr::self != nullptr && !m_strPlayerId.empty())
        UserImageMgr::self->SetContent(&LBSInformationUIImp::PlayerIconCall, m_strPlayerId, GetUrl(url, false, false));
}

void LBSInformationUIImp::ShowScore(int score, bool zeroMeansNone)
{
    // The two tests differ for negative scores: with zeroMeansNone a score of -1 is printed,
    // without it -1 counts as no score. Zero shows the no-score label either way.
    const bool none = zeroMeansNone ? score == 0 : score < 1;
    if (none) {
        CardSetVisible(m_pScore_Label, false);
        CardSetVisible(m_pNoscore_Label, true);
        return;
    }
    CardSetText(m_pScore_Label, FormatText(CardText(TEXT_BEST_SCORE), {NumberFormat(score)}, kCardFormatBytes));
    CardSetVisible(m_pScore_Label, true);
    CardSetVisible(m_pNoscore_Label, false);
}

void LBSInformationUIImp::SetMedals(int gold, int silver, int bronze)
{
    CardSetText(m_pGold_Label, CardMedal(gold));
    CardSetText(m_pSilver_Label, CardMedal(silver));
    CardSetText(m_pCooper_Label, CardMedal(bronze));
}

// Fills the card from the first subject present: score entry, then paper, then own player. The
// writing flag chooses whether the paper part opens in its editor or in its first state; the own
// player's card has no paper part and ignores it.
void LBSInformationUIImp::Flush(bool writing)
{
    // -1 marks that no template was shown yet, which lets SetPaperInitState draw from the whole
    // set.
    m_iTemplateIndex = -1;
    // This limit counts characters. The byte limit of the request is kept separately by
    // EnforcePaperLimits.
    if (m_pMessage_EditBox != nullptr && LBSFriendListData::self != nullptr)
        m_pMessage_EditBox->m_uMaxLength = unsigned(LBSFriendListData::self->GetPaperMaxSize());
    if (m_pScoreEntry != nullptr && m_pScoreEntry->player != nullptr) {
        const LBSFriendListData::LBSPlayerData& d = *m_pScoreEntry->player;
        SetName(d.name, d.gender);
        CardSetVisible(m_pLevel_Label, true);
        CardSetText(m_pLevel_Label, CardLevel(d.value2));
        ShowScore(int(m_pScoreEntry->bestScore), true);
        RequestIcon(d.iconUrl);
        // Which list is asked depends on value1. Both lists report back through the handlers
        // registered in the constructor, and those run RefreshFriendDataUI again once the data
        // names this player.
        if (d.value1 != 0) {
            if (FriendListData::self != nullptr)
                FriendListData::self->AddFriend(m_strPlayerId);
        } else if (LBSFriendListData::self != nullptr) {
            LBSFriendListData::self->AddPlayerInfoByID(m_strPlayerId);
        }
        RefreshFriendDataUI();
        writing ? SetPaperSendState() : SetPaperInitState();
    } else if (m_pPaper != nullptr) {
        SetName(m_pPaper->senderName, m_pPaper->gender);
        // A paper brings neither level nor score. Hiding both labels also tells
        // RefreshFriendDataUI that they are still missing, so it fills them when a record arrives.
        CardSetVisible(m_pLevel_Label, false);
        CardSetVisible(m_pScore_Label, false);
        RequestIcon(m_pPaper->senderIconUrl);
        if (LBSFriendListData::self != nullptr)
            LBSFriendListData::self->AddPlayerInfoByID(m_strPlayerId);
        RefreshFriendDataUI();
        writing ? SetPaperSendState() : SetPaperInitState();
    } else {
        const PlayerData* own = PlayerData::self;
        SetName(own != nullptr ? own->GetPlayerName() : std::string(), own != nullptr ? own->GetGender() : 0);
        CardSetVisible(m_pLevel_Label, true);
        CardSetText(m_pLevel_Label, CardLevel(own != nullptr ? own->GetLevel() : 0));
        ShowScore(own != nullptr ? own->GetScoreBestByMode(m_iMode) : 0, false);
        RequestIcon(own != nullptr ? own->GetPlayerIconUrl() : std::string());
        RefreshFriendDataUI();
        SetNonePaper();
    }
}

// Runs from Flush and again for each report that names this player, so it has to cope with data
// still on its way. It takes the own record, else the nearby record, else the friend record; with
// none of them the loading panel stays up over empty medal labels.
void LBSInformationUIImp::RefreshFriendDataUI()
{
    const bool quick = m_iMode == 1;
    if (m_pScoreEntry == nullptr && m_pPaper == nullptr) {
        CardSetVisible(m_pLoading_Panel, false);
        if (const PlayerData* own = PlayerData::self) {
            const PlayerData::ModeRecord& r = quick ? own->GetQuickRecord() : own->GetEndlessRecord();
            SetMedals(r.goldMedals, r.silverMedals, r.bronzeMedals);
        }
        return;
    }
    if (const LBSFriendListData::LBSPlayerInfo* n = GetNearbyRecord()) {
        CardSetVisible(m_pLoading_Panel, false);
        // A label that is already visible was filled from the score entry and is kept; just a
        // hidden one takes the value of the record.
        if (!CardVisible(m_pLevel_Label)) {
            CardSetVisible(m_pLevel_Label, true);
            CardSetText(m_pLevel_Label, CardLevel(int(n->level)));
        }
        if (!CardVisible(m_pScore_Label))
            ShowScore(int(quick ? n->quick.dwBestScore : n->endless.dwBestScore), true);
        if (quick)
            SetMedals(n->quick.wGoldMedal, n->quick.wSilverMedal, n->quick.wBronzeMedal);
        else
            SetMedals(n->endless.wGoldMedal, n->endless.wSilverMedal, n->endless.wBronzeMedal);
        // The rows are refreshed by timer because Flush runs before PushAchieveDataVec, so on
        // opening the new rows are not there yet. RefreshAchievement also takes down the waiting
        // page shown here.
        if (TimerManager::self != nullptr)
            TimerManager::self->ScheduleNewTimer(ACHIEVE_REFRESH_DELAY, this, &LBSInformationUIImp::RefreshAchievement);
        ShowWaiting(true);
        return;
    }
    const FriendListData::FriendInfo* f =
        FriendListData::self != nullptr ? FriendListData::self->GetFriendInfo(m_strPlayerId) : nullptr;
    // No record in either list yet. The medals are blanked so that no older counts stand behind
    // the loading panel, and a later report tries again.
    if (f == nullptr) {
        CardSetVisible(m_pLoading_Panel, true);
        CardSetText(m_pGold_Label, "");
        CardSetText(m_pSilver_Label, "");
        CardSetText(m_pCooper_Label, "");
        return;
    }
    CardSetVisible(m_pLoading_Panel, false);
    if (!CardVisible(m_pLevel_Label)) {
        CardSetVisible(m_pLevel_Label, true);
        CardSetText(m_pLevel_Label, CardLevel(int(f->level)));
    }
    const FriendListData::FriendModeData& m = f->Mode(m_iMode);
    // The friend record's score is judged with the stricter test, where anything below 1 counts as
    // no score.
    if (!CardVisible(m_pScore_Label))
        ShowScore(m.bestScore, false);
    SetMedals(m.goldMedals, m.silverMedals, m.bronzeMedals);
}

void LBSInformationUIImp::ShowWaiting(bool show)
{
    if (PanelCenter::self == nullptr)
        return;
    if (NPGUIWindow* waiting = PanelCenter::self->GetPanel(PT_WAITING, true)) {
        if (show) {
            waiting->BringToFront();
            waiting->Show(false);
        } else {
            waiting->Hide(false);
        }
    }
}

void LBSInformationUIImp::FriendStaticDataCall(const std::vector<std::string>& ids)
{
    // A report can name several players at once; the card redraws if its own id is among them.
    if (std::find(ids.begin(), ids.end(), m_strPlayerId) != ids.end())
        RefreshFriendDataUI();
}

void LBSInformationUIImp::LBSFriendStaticDataCall(void* card, const std::vector<std::string>& ids)
{
    // The pointer is the one handed to RegisterPlayerInfoCallback, so the cast is right as long as
    // that call passes this.
    if (auto* page = static_cast<LBSInformationUIImp*>(card))
        page->FriendStaticDataCall(ids);
}

void LBSInformationUIImp::PlayerIconCall(const char* id, int)
{
    // The callback brings an id but no object, so the card is looked up, without asking for a new
    // one: a picture that arrives after closing is dropped.
    if (LBSInformationUIImp* card = LBSInformationUIImp::Find(false))
        card->PlayerIconShow(id != nullptr ? id : "");
}

void LBSInformationUIImp::PlayerIconShow(const std::string& id)
{
    // The card may have moved on to another player since the request, so a picture with a
    // different id is not shown.
    if (id == m_strPlayerId && m_pPlayer_RemotePicture != nullptr)
        UIFunction::SetIcon(m_pPlayer_RemotePicture, id.c_str());
}

int LBSInformationUIImp::GetCurPlayerGender() const
{
    // The subject is chosen in the same order as in Flush. GetPlayerHeadURL follows it too, and
    // the three must agree or the zoom would mix two players.
    if (m_pScoreEntry != nullptr && m_pScoreEntry->player != nullptr)
        return m_pScoreEntry->player->gender;
    if (m_pPaper != nullptr)
        return m_pPaper->gender;
    return PlayerData::self != nullptr ? PlayerData::self->GetGender() : 0;
}

std::string LBSInformationUIImp::GetPlayerHeadURL() const
{
    if (m_pScoreEntry != nullptr && m_pScoreEntry->player != nullptr)
        return m_pScoreEntry->player->iconUrl;
    if (m_pPaper != nullptr)
        return m_pPaper->senderIconUrl;
    return PlayerData::self != nullptr ? PlayerData::self->GetPlayerIconUrl() : std::string();
}

// Opens the enlarged picture in three steps: the default picture for the gender at once, the small
// picture when SmallImageCallBack reports it, and then the large one through BigImageCallBack.
void LBSInformationUIImp::OpenZoom()
{
    if (m_pZoomPanel != nullptr)
        m_pZoomPanel->SetShowAnimPlay();
    const int gender = GetCurPlayerGender();
    Debug::Assert(gender < GENDER_COUNT, "Error!Player gender index overflow.");
    // A gender byte outside the pictures shows no default picture.
    const bool known = gender >= 0 && gender < GENDER_COUNT;
    CardSetVisible(m_pMoRen_PictureCondition, known);
    if (known && m_pMoRen_PictureCondition != nullptr)
        m_pMoRen_PictureCondition->SetIndex(static_cast<unsigned long>(gender));
    // Without a picture address there is nothing to load, and the default picture stays.
    const std::string url = GetPlayerHeadURL();
    if (url.empty())
        return;
    // The panel remembers whose picture it waits for; both picture callbacks compare their id with
    // this text before they draw.
    if (m_pZoomPanel != nullptr)
        m_pZoomPanel->m_strUserText = m_strPlayerId;
    if (m_pLoading_JuHua_Picture != nullptr)
        m_pLoading_JuHua_Picture->SetShowAnimPlay();
    if (UserImageMgr::self != nullptr)
        UserImageMgr::self->SetContent(&LBSInformationUIImp::SmallImageCallBack, m_strPlayerId,
                                       GetUrl(url, false, false));
}

void LBSInformationUIImp::SmallImageCallBack(const char* id, int result)
{
    LBSInformationUIImp* card = LBSInformationUIImp::Find(false);
    if (card == nullptr)
        return;
    // The busy picture goes on success and failure alike. A result other than 0 is a failure and
    // returns below, so the default picture stays up and the large picture is not requested.
    CardSetVisible(card->m_pLoading_JuHua_Picture, false);
    if (result != 0)
        return;
    CardSetVisible(card->m_pMoRen_PictureCondition, false);
    card->SetSmallImageContent(id != nullptr ? id : "");
}

void LBSInformationUIImp::SetSmallImageContent(const std::string& id)
{
    if (m_pZoomPanel != nullptr && m_pZoomPanel->m_strUserText == id && UserImageMgr::self != nullptr)
        UserImageMgr::self->SetPictureContent(m_pZoomRemotePicture, id);
    // The large picture is requested after the small one has arrived, so there is something to see
    // in the meantime.
    if (UserImageMgr::self != nullptr)
        UserImageMgr::self->SetHDContent(&LBSInformationUIImp::BigImageCallBack, m_strPlayerId, 0,
                                         GetUrl(GetPlayerHeadURL(), true, false));
}

void LBSInformationUIImp::BigImageCallBack(const char* id, int result)
{
    if (LBSInformationUIImp* card = LBSInformationUIImp::Find(false))
        card->SetBigImageContent(id != nullptr ? id : "", result);
}

void LBSInformationUIImp::SetBigImageContent(const std::string& id, int result)
{
    // On failure, or for another id, the small picture simply remains.
    if (result == 0 && m_pZoomPanel != nullptr && m_pZoomPanel->m_strUserText == id && UserImageMgr::self != nullptr)
        UserImageMgr::self->setHDPic(id, 0, m_pZoomRemotePicture);
}

void LBSInformationUIImp::OnEventMouseDown(NPGUIEventArgs& args)
{
    LBSInformationUIDesign::OnEventMouseDown(args);
    if (args.sender != nullptr && args.sender == m_pMessage_EditBox) {
        // A press on the edit box also cancels a close still waiting for the next Update, so going
        // straight back to the text keeps the keyboard state.
        m_bKeyboardOpen = true;
        m_bFocusLost = false;
        m_bCloseKeyboard = false;
    }
}

void LBSInformationUIImp::OnEventLostFocus(NPGUIEventArgs& args)
{
    LBSInformationUIDesign::OnEventLostFocus(args);
    // Losing focus is just noted here. The next mouse release turns it into a close request and
    // the Update after that clears the keyboard flag.
    if (args.sender != nullptr && args.sender == m_pMessage_EditBox)
        m_bFocusLost = true;
}

void LBSInformationUIImp::OnEventMouseRise(NPGUIEventArgs& args)
{
    LBSInformationUIDesign::OnEventMouseRise(args);
    if (m_bFocusLost) {
        m_bFocusLost = false;
        m_bCloseKeyboard = true;
    }
}

void LBSInformationUIImp::OnEventMouseClick(NPGUIEventArgs& args)
{
    LBSInformationUIDesign::OnEventMouseClick(args);
    if (m_pZoomPanel == nullptr || args.sender == nullptr || !m_pZoomPanel->m_bVisible)
        return;
    // Climbs from the clicked control through its parents, so a tap on anything inside the zoom
    // panel closes it.
    for (NPGUIControl* c = args.sender; c != nullptr; c = c->GetParent())
        if (c == m_pZoomPanel) {
            // While the panel is still moving the tap is swallowed, so the hide animation is not
            // started over a running one.
            if (!m_pZoomPanel->GetMoveCtrl().IsPlaying())
                m_pZoomPanel->SetHideAnimPlay();
            return;
        }
}

void LBSInformationUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    LBSInformationUIDesign::OnEventAnimStop(args);
    if (m_pBackground != nullptr)
        m_pBackground->OnEventAnimStop(args);
    // The decoration gets the event before IsFinish is asked below, so its answer can already take
    // this event into account.
    m_pDecoration->OnEventAnimStop(args);
    // The card leaves when its own panel has finished hiding and the decoration is finished as
    // well; the end of the show animation or of another control's animation does not count.
    if (args.sender != nullptr && args.sender == m_pLBSinformation_Panel && args.fireEvent == NPGUIEvent::Hide &&
        m_pDecoration->IsFinish())
        Back();
}

// Only starts the two closing animations. The card still exists when this returns; OnEventAnimStop
// calls Back, which deletes it.
void LBSInformationUIImp::CloseCard()
{
    if (m_pLBSinformation_Panel != nullptr)
        m_pLBSinformation_Panel->SetHideAnimPlay();
    m_pDecoration->SetShow(false);
}

void LBSInformationUIImp::Back()
{
    CardSetVisible(this, false);
    // Copied out of the card now, because the members must not be read once DelPanel has removed
    // it.
    NPGUIWindow* returnPage = m_pReturnPage;
    if (PanelCenter::self != nullptr) {
        NPGUIWindow* nearby = PanelCenter::self->GetPanel(PT_LBS, false);
        // From here on this object may be destroyed, so the rest works on locals alone.
        PanelCenter::self->DelPanel(PT_LBS_INFORMATION);
        if (returnPage != nullptr)
            returnPage->Show(true);
        // The nearby page needs its extra SetShow just when it is the page being returned to;
        // another return page gets Show and nothing more.
        if (auto* nearbyPage = dynamic_cast<LBSUIImp*>(nearby); nearbyPage != nullptr && nearby == returnPage)
            nearbyPage->SetShow();
    }
}

void LBSInformationUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    LBSInformationUIDesign::OnEventButtonClick(args);
    NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return;
    if (sender == m_pback_Button) {
        // With the keyboard open the tap ends the typing and does no more; the button works again
        // after Update has cleared the flag.
        if (m_bKeyboardOpen)
            return;
        // The visible cancel button tells that a paper is being written. Back then leaves the
        // editor first, and a second press closes the card.
        if (CardVisible(m_pcancelPaper1_Button))
            SetPaperInitState();
        else
            CloseCard();
    } else if (sender == m_pAchivement_Button) {
        CloseCard();
        ShellNavigation::Get().EnterAchieveRank(nullptr);
    } else if (sender == m_pPlayerPicture_Button) {
        OpenZoom();
    } else if (sender == m_ppaperthrow_Button || sender == m_pReply_Button) {
        SetPaperSendState();
    } else if (sender == m_pSend_Button || sender == m_pRecieve_Button) {
        // Both buttons send. SetPaperSendState shows one or the other depending on whose turn the
        // exchange is at.
        RequestSendPaper();
    } else if (sender == m_pcancelPaper1_Button || sender == m_pcancelPaper2_Button) {
        if (!m_bKeyboardOpen)
            SetPaperInitState();
    } else if (sender == m_pCancel_Button) {
        CardSetVisible(m_pAchive_Panel, false);
        CardSetVisible(m_pAchiveBG_Picture, false);
        // Disarms the toggle, so RequestPlay does nothing until the own play counter's detail is
        // opened again.
        m_bToggleEnabled = false;
    }
}

// ---- papers -------------------------------------------------------------------

void LBSInformationUIImp::SetNonePaper()
{
    // The own player cannot be sent a paper, so each paper control is hidden and just the plain
    // panel remains.
    CardSetVisible(m_pOther_Panel, true);
    for (NPGUIControl* c : {static_cast<NPGUIControl*>(m_ppaperthrow_Button), static_cast<NPGUIControl*>(m_pReply_Button),
                            static_cast<NPGUIControl*>(m_ppaperfly2_Picture), m_ppaperfly_Picture, m_ppaperfly1_Picture,
                            m_ppaper_Panel, static_cast<NPGUIControl*>(m_pcancelPaper1_Button),
                            static_cast<NPGUIControl*>(m_pcancelPaper2_Button)})
        CardSetVisible(c, false);
}

int LBSInformationUIImp::GetInitPaperContent(int index)
{
    // An index outside the templates, negative ones included, falls back to the last template
    // instead of reading past the table.
    return index >= 0 && index < PAPER_TEMPLATES - 1 ? kCardTemplateText[index] : kCardTemplateText[PAPER_TEMPLATES - 1];
}

void LBSInformationUIImp::SetPaperInitState()
{
    // A template is put in when there is no exchange yet or the exchange counts the player as a
    // new sender; otherwise the edit box keeps its text. Adding 1 plus a draw from one fewer than
    // the set skips the last index: with five templates and index 3 before, 4 + 0..3 modulo 5
    // gives 4, 0, 1 or 2.
    if (m_pExchange == nullptr || m_pExchange->IsNewSender()) {
        // The next template always differs from the last one shown.
        m_iTemplateIndex = m_iTemplateIndex < 0
                               ? RandomGenerator::Rand(PAPER_TEMPLATES)
                               : (m_iTemplateIndex + 1 + RandomGenerator::Rand(PAPER_TEMPLATES - 1)) % PAPER_TEMPLATES;
        if (m_pMessage_EditBox != nullptr)
            m_pMessage_EditBox->SetTextA(CardText(GetInitPaperContent(m_iTemplateIndex)));
    }
    // Without an exchange there is nothing to answer, so the throw button shows. Reply and throw
    // are alternatives, and both lead to SetPaperSendState.
    const bool answer = m_pExchange != nullptr && m_pExchange->IsYourTurnToReply();
    CardSetVisible(m_pOther_Panel, true);
    CardSetVisible(m_pReply_Button, answer);
    CardSetVisible(m_ppaperthrow_Button, !answer);
    CardSetVisible(m_ppaperfly2_Picture, !answer);
    for (NPGUIControl* c : {m_ppaperfly_Picture, m_ppaperfly1_Picture, m_ppaper_Panel,
                            static_cast<NPGUIControl*>(m_pcancelPaper1_Button),
                            static_cast<NPGUIControl*>(m_pcancelPaper2_Button)})
        CardSetVisible(c, false);
}

// Returns the tighter of two limits, one in characters and one in bytes. If, say, 60 characters
// and 180 bytes are allowed, 50 characters taking 150 bytes leave min(10, 30) = 10. When the byte
// limit is the tighter one the result counts bytes, so one character can lower it by more than 1.
// It does not go below 0.
int LBSInformationUIImp::PaperRoomLeft() const
{
    const int limit = LBSFriendListData::self != nullptr ? LBSFriendListData::self->GetPaperMaxSize() : 1;
    if (m_pMessage_EditBox == nullptr)
        return std::max(0, limit);
    const int characters = int(m_pMessage_EditBox->m_strText.size());
    const int bytes = int(m_pMessage_EditBox->GetTextA().size());
    return std::max(0, std::min(limit - characters, int(PAPER_MAX_BYTES) - bytes));
}

void LBSInformationUIImp::UpdatePaperCounter()
{
    CardSetText(m_pPaperLeftNumber_Label, std::to_string(PaperRoomLeft()));
}

void LBSInformationUIImp::SetPaperSendState()
{
    UpdatePaperCounter();
    const bool empty = m_pMessage_EditBox == nullptr || m_pMessage_EditBox->m_strText.empty();
    // Listed from the third label to the first, so record 0 of the exchange lands in
    // m_pChat3_Label and record 2 in m_pChat1_Label.
    NPGUILabel* chats[] = {m_pChat3_Label, m_pChat2_Label, m_pChat1_Label};
    if (m_pExchange == nullptr) {
        // A first paper opens the keyboard by itself. When it is already open this is skipped, so
        // the caret does not jump while the player is typing.
        if (!m_bKeyboardOpen && m_pMessage_EditBox != nullptr) {
            m_bKeyboardOpen = true;
            m_bFocusLost = false;
            m_bCloseKeyboard = false;
            m_pMessage_EditBox->ReqFocus();
            // With no selection and the caret behind the last character, typing continues the
            // template text instead of replacing it.
            m_pMessage_EditBox->ClearSelection();
            m_pMessage_EditBox->SetCaretIndex(unsigned(m_pMessage_EditBox->m_strText.size()));
            m_pMessage_EditBox->SetCaretRT();
            if (NPGUIImeManager* ime = NPGUIImeManager::sInstance)
                ime->AttachWithIME(m_pMessage_EditBox);
        }
        CardSetVisible(m_pRecieve_Button, false);
        CardSetVisible(m_pSend_Button, true);
        CardSetEnable(m_pSend_Button, !empty);
        for (NPGUILabel* chat : chats)
            CardSetVisible(chat, false);
    } else {
        // In a running exchange the turn decides which of the two sending buttons shows. The other
        // one must be hidden, since OnEventEditBoxTextChanged finds the active button by its
        // visibility.
        const bool answer = m_pExchange->IsYourTurnToReply();
        CardSetVisible(answer ? m_pSend_Button : m_pRecieve_Button, false);
        CardSetVisible(answer ? m_pRecieve_Button : m_pSend_Button, true);
        CardSetEnable(answer ? m_pRecieve_Button : m_pSend_Button, !empty);
        for (int i = 0; i < 3; ++i) {
            CardSetVisible(chats[i], true);
            CardSetText(chats[i], m_pExchange->GetRecordByIndex(i));
        }
    }
    for (NPGUIControl* c : {static_cast<NPGUIControl*>(m_pReply_Button), static_cast<NPGUIControl*>(m_ppaperthrow_Button),
                            static_cast<NPGUIControl*>(m_ppaperfly2_Picture), m_ppaperfly_Picture, m_ppaperfly1_Picture,
                            m_pOther_Panel})
        CardSetVisible(c, false);
    for (NPGUIControl* c : {m_ppaper_Panel, static_cast<NPGUIControl*>(m_pMessage_EditBox),
                            static_cast<NPGUIControl*>(m_pPaperLeftNumber_Label),
                            static_cast<NPGUIControl*>(m_pcancelPaper1_Button),
                            static_cast<NPGUIControl*>(m_pcancelPaper2_Button)})
        CardSetVisible(c, true);
}

// Cuts the text to both limits and returns true if anything was cut. The box is written back just
// in that case, which leaves its caret and input alone during normal typing.
bool LBSInformationUIImp::EnforcePaperLimits()
{
    if (m_pMessage_EditBox == nullptr)
        return false;
    // The keyboard limits characters, the request field bytes: the box
    // keeps no character past either.
    const size_t limit = LBSFriendListData::self != nullptr ? size_t(LBSFriendListData::self->GetPaperMaxSize()) : 1;
    std::wstring text = m_pMessage_EditBox->m_strText;
    const size_t before = text.size();
    if (text.size() > limit)
        text.resize(limit);
    // Whole characters are dropped from the wide text and the UTF-8 size is measured again each
    // time. Cutting the bytes directly could split a multi-byte character.
    while (!text.empty() && NPStringUtil::UnicodeToUTF8(text).size() > PAPER_MAX_BYTES)
        text.pop_back();
    if (text.size() == before)
        return false;
    // The write below changes the text again; with this flag set OnEventEditBoxTextChanged returns
    // early instead of entering the limit check a second time.
    m_bEditing = true;
    m_pMessage_EditBox->SetImeText(text);
    m_pMessage_EditBox->OnTextChanged();
    m_bEditing = false;
    return true;
}

void LBSInformationUIImp::OnEventEditBoxTextChanged(NPGUIEventArgs& args)
{
    LBSInformationUIDesign::OnEventEditBoxTextChanged(args);
    if (args.sender == nullptr || args.sender != m_pMessage_EditBox || m_bEditing)
        return;
    // Trimming comes first, because the counter and the button state below have to describe the
    // text that is left.
    EnforcePaperLimits();
    UpdatePaperCounter();
    const bool filled = !m_pMessage_EditBox->m_strText.empty();
    if (CardVisible(m_pSend_Button))
        CardSetEnable(m_pSend_Button, filled);
    else if (CardVisible(m_pRecieve_Button))
        CardSetEnable(m_pRecieve_Button, filled);
}

void LBSInformationUIImp::RequestSendPaper()
{
    // If every record in the exchange is the player's own, a message asks for patience and no
    // request goes out.
    if (m_pExchange != nullptr && m_pExchange->IsRecordAllMyself()) {
        MessageBoxUI::ShowMessageBox(this, nullptr, CardText(TEXT_PAPER_TITLE), CardText(TEXT_PAPER_UNANSWERED),
                                     nullptr, nullptr, -1.0f, false, MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr,
                                     false);
        return;
    }
    const std::string text = m_pMessage_EditBox != nullptr ? m_pMessage_EditBox->GetTextA() : std::string();
    const bool sent = GameData::self != nullptr && GameData::self->RequestSendPaper(m_strPlayerId, text);
    // The loading panel stays until ResponseSendPaperSuccess or ResponseSendPaperFailure removes
    // it, so each outcome has to reach one of the two. A request that could not be started gets a
    // message at once, and the text stays in the box.
    if (sent) {
        CardSetVisible(m_pLoading_Panel, true);
        return;
    }
    MessageBoxUI::ShowMessageBox(this, nullptr, CardText(TEXT_PAPER_TITLE), CardText(TEXT_PAPER_BUSY), nullptr,
                                 nullptr, -1.0f, false, MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr, false);
}

void LBSInformationUIImp::ResponseSendPaperSuccess(const CSProto::SendMailRes& reply, PaperRecordData* record)
{
    CardSetVisible(m_pLoading_Panel, false);
    // A reply that arrived can still be a refusal: a result other than 0 goes to SendPaperFailed,
    // and the exchange and the typed text stay untouched.
    const int16_t code = int16_t(reply.nResult);
    if (code != 0) {
        SendPaperFailed(code);
        return;
    }
    // The new exchange must be stored and the text cleared before SetPaperInitState, which reads
    // the exchange to choose the button and may write a fresh template into the box.
    m_pExchange = record;
    if (m_pMessage_EditBox != nullptr)
        m_pMessage_EditBox->SetTextA("");
    SetPaperInitState();
    // A word that the paper went, gone by itself after a moment or a tap.
    MessageBoxUI::ShowMessageBox(this, nullptr, std::string(), GetTranslation(kCardKeyPaperOnItsWay), nullptr, nullptr,
                                 kCardNoticeSeconds, true, MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr, false);
}

void LBSInformationUIImp::ResponseSendPaperFailure()
{
    CardSetVisible(m_pLoading_Panel, false);
    // Code 0 stands for no answer at all. It cannot be mistaken for a refusal, because the reply
    // path treats 0 as success and does not pass it on.
    SendPaperFailed(0);
}

void LBSInformationUIImp::SendPaperFailed(int16_t code)
{
    std::string title;
    std::string text;
    // A code without a text of its own gets the general refusal text under an empty title.
    if (code == 50) {
        title = CardText(TEXT_PAPER_TITLE);
        text = CardText(TEXT_PAPER_LIMIT);
    } else if (code == 0) {
        title = CardText(TEXT_LOCATION_FAIL_TITLE);
        text = CardText(TEXT_NO_REPLY);
    } else {
        text = CardText(TEXT_PAPER_REFUSED);
    }
    MessageBoxUI::ShowMessageBox(this, nullptr, title, text, nullptr, nullptr, -1.0f, false,
                                 MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr, false);
}

// ---- achievements -----------------------------------------------------------

const LBSFriendListData::LBSPlayerInfo* LBSInformationUIImp::GetNearbyRecord() const
{
    return LBSFriendListData::self != nullptr ? LBSFriendListData::self->GetPlayerInfoByID(m_strPlayerId) : nullptr;
}

// Works out how many steps of the configured thresholds a value has reached. Kinds 0 to 2 have no
// thresholds and give 0, as does a missing AchieveManager.
int LBSInformationUIImp::AchieveLevel(int kind, int mode, int value)
{
    if (kind < 3 || kind > 5 || AchieveManager::self == nullptr)
        return 0;
    // The configuration holds the quick thresholds at 0-2 and the endless ones at 3-5, so kind 4
    // reads row 1 in quick mode and row 4 in endless.
    const int index = mode == 1 ? kind - 3 : kind;
    // Values are brought to the unit of the thresholds by integer division, which rounds down: a
    // score of 259999 counts as 25, and a kind 5 value of 9550 as 95.
    const int units = kind == 3 ? value / kCardScoreUnit : kind == 5 ? value / kCardPercentUnit : value;
    int level = 0;
    for (int step = 0; step < AchieveManager::ACHIEVE_LEVELS; ++step) {
        // The last step reached wins: with thresholds 10, 20 and 40, a value of 25 gives level 2.
        // A threshold of 0 or less is passed over, so an unset step cannot raise the level.
        const int threshold = AchieveManager::self->GetAchieveConfigData(index, step);
        if (threshold > 0 && units >= threshold)
            level = step + 1;
    }
    return level;
}

unsigned long LBSInformationUIImp::LevelPictureIndex(int level)
{
    // The pictures are ordered from the highest level down: MAX_LEVEL is picture 0 and level 0 is
    // picture MAX_LEVEL. A level outside that range selects no picture.
    return level >= 0 && level <= MAX_LEVEL ? static_cast<unsigned long>(MAX_LEVEL - level)
                                            : static_cast<unsigned long>(NPGUIPictureCondition::kNoIndex);
}

std::string LBSInformationUIImp::PercentText(int hundredths)
{
    return RankingText(float(hundredths));
}

// Gets a value from the friend record, or from the nearby record if there is no friend. It returns
// false without either and then leaves value untouched, so callers set it beforehand. Level stays
// -1 for kinds 0 to 2, which have none.
bool LBSInformationUIImp::AchieveValue(int kind, int mode, int& value, int& level) const
{
    level = -1;
    if (m_pFriend != nullptr)
        value = CardFriendValue(*m_pFriend, mode, kind);
    else if (const LBSFriendListData::LBSPlayerInfo* n = GetNearbyRecord())
        value = CardNearbyValue(*n, mode, kind);
    else
        return false;
    if (kind >= 3)
        level = AchieveLevel(kind, mode, value);
    return true;
}

// The own counter is visible to its owner whatever the toggle says. Without a record the answer is
// true, which does no harm in the cells because AchieveValue has already failed by then.
bool LBSInformationUIImp::CounterVisible(int mode) const
{
    if (m_pFriend != nullptr)
        return m_pFriend->isSelf || CardCounterOn(m_pFriend->toggleSetting, mode);
    if (const LBSFriendListData::LBSPlayerInfo* n = GetNearbyRecord())
        return CardCounterOn(n->value, mode);
    return true;
}

void LBSInformationUIImp::PushAchieveDataVec()
{
    SetAchieveData({0, 1, 2});
}

void LBSInformationUIImp::SetAchieveData(const std::vector<AchieveData>& rows)
{
    if (m_Achieve.list != nullptr) {
        // The shown rows point into m_Achieve.items, so they are removed from the list before the
        // vector behind them is cleared.
        m_Achieve.list->DelItemAll();
        m_Achieve.items.clear();
        for (AchieveData kind : rows)
            m_Achieve.items.push_back(LBSAchiveItem{kind, nullptr, -1, nullptr});
        // Added after the vector is complete: OnEventListBoxItemShow hands out the addresses of
        // its elements, and a push_back after that could move them.
        if (!rows.empty())
            m_Achieve.list->AddItem(0, uint32_t(rows.size()));
    }
    if (m_Achieve.list != nullptr) {
        m_Achieve.list->SetHScrollValue(0);
        m_Achieve.list->Redraw();
    }
}

void LBSInformationUIImp::OnEventListBoxItemShow(NPGUIEventArgs& args)
{
    LBSInformationUIDesign::OnEventListBoxItemShow(args);
    if (args.sender == nullptr || args.sender != m_Achieve.list)
        return;
    auto* visual = NPObjectRef::DynamicCast<LBSAchieveItemVisual>(args.other);
    Debug::Assert(visual != nullptr, "LBSInformationUIImp::OnEventListBoxItemShow: NULL != pItemVisual");
    // A negative row number becomes a very large size_t here and fails the bounds test below.
    const size_t index = size_t(args.param1);
    if (visual == nullptr || index >= m_Achieve.items.size())
        return;
    LBSAchiveItem& item = m_Achieve.items[index];
    // A recycled visual no longer shows the row it showed before.
    for (LBSAchiveItem& other : m_Achieve.items)
        if (other.visual == visual)
            other.visual = nullptr;
    item.list = m_Achieve.list;
    item.index = int(index);
    item.visual = visual;
    // Item and visual now point at each other: a click goes from the visual to its row number, and
    // a refresh goes from the item to its labels.
    visual->m_pItem = &item;
    item.FlushAchieveItems(item.kind);
}

// Runs from the timer started in RefreshFriendDataUI and rewrites the six cells from the nearby
// record, now that the rows have had time to appear.
void LBSInformationUIImp::RefreshAchievement()
{
    if (const LBSFriendListData::LBSPlayerInfo* n = GetNearbyRecord()) {
        for (int kind = 0; kind < 6; ++kind) {
            const int value = CardNearbyValue(*n, m_iMode, kind);
            // Kinds 0 to 2 pass -1 as their level, which RefreshAchieveItemUI reads as a plain
            // count with no picture to set.
            RefreshAchieveItemUI(kind < 3 ? -1 : AchieveLevel(kind, m_iMode, value), value, m_iMode, kind);
        }
    }
    // Outside the test above, so the waiting page goes away even if the record is no longer there.
    ShowWaiting(false);
}

void LBSInformationUIImp::RefreshAchieveItemUI(int level, int value, int mode, int kind)
{
    const size_t row = size_t(kind / 2);
    // The kind needs its own test, because -1 / 2 is 0 in C++ and would pass as the first row. A
    // row that has no visual is skipped; it is filled when the list shows it.
    if (kind < 0 || row >= m_Achieve.items.size() || m_Achieve.items[row].visual == nullptr)
        return;
    LBSAchieveItemVisual& v = *m_Achieve.items[row].visual;
    NPGUILabel* label = kind % 2 == 0 ? v.m_pNumber1_Label : v.m_pNumber2_Label;
    if (level == -1) {
        // Another player's hidden counter stays hidden.
        if (kind == 0 && !CounterVisible(mode))
            CardSetText(label, CardText(TEXT_HIDDEN_CELL));
        else
            CardSetText(label, NumberFormat(value));
        return;
    }
    const unsigned long picture = LevelPictureIndex(level);
    if (kind == 5) {
        CardSetIndex(v.m_pAchive6_PictureCondition, picture);
        CardSetIndex(v.m_pAchive61_PictureCondition, picture);
        CardSetText(label, PercentText(value));
    } else if (kind == 4) {
        CardSetIndex(v.m_pAchive5_PictureCondition, picture);
        CardSetIndex(v.m_pAchive51_PictureCondition, picture);
        CardSetText(label, NumberFormat(value));
    } else if (kind == 3) {
        // The mode picks the same pair of pictures that SetAchieveItemUI makes visible, so the
        // index is not set on the hidden pair.
        CardSetIndex(mode == 2 ? v.m_pAchive4_2_PictureCondition : v.m_pAchive4_1_PictureCondition, picture);
        CardSetIndex(mode == 2 ? v.m_pAchive4_21_PictureCondition : v.m_pAchive4_11_PictureCondition, picture);
        CardSetText(label, NumberFormat(value));
    }
}

void LBSInformationUIImp::ShowDetailAchievePicCond(int panel, int picture)
{
    // Shows one of the five panels and hides the rest. An index outside 0-4 hides them all and
    // returns before any picture is set.
    for (int i = 0; i < 5; ++i)
        CardSetVisible(m_pAchieve_Panel[i], i == panel);
    if (panel < 0 || panel >= 5)
        return;
    CardSetIndex(m_pAchive_PictureCondition[panel], static_cast<unsigned long>(picture));
    CardSetIndex(m_pAchive1_PictureCondition[panel], static_cast<unsigned long>(picture));
}

void LBSInformationUIImp::SetFriendVisibleData(bool visible)
{
    CardSetVisible(m_pShow_Toggle, visible);
    CardSetVisible(m_pInfo_Label, visible);
}

// Opens the detail panel for one kind, or does nothing when no record is known. Kinds 0 to 2 show
// a count and return early; kinds 3 to 5 go on to the level title and the threshold texts.
void LBSInformationUIImp::OpenDetailAchievePanel(int kind)
{
    int value = 0;
    int level = -1;
    if (kind < 0 || kind > 5 || !AchieveValue(kind, m_iMode, value, level))
        return;
    CardSetVisible(m_pAchive_Panel, true);
    CardSetVisible(m_pAchiveBG_Picture, true);
    CardSetVisible(m_pNumber_Label, true);
    // Hidden first for each kind, so the toggle does not linger from an earlier opening; just the
    // own play counter brings it back.
    SetFriendVisibleData(false);
    CardSetVisible(m_pUnlock_Label, kind >= 3);
    const bool quick = m_iMode == 1;
    if (kind < 3) {
        ShowDetailAchievePicCond(0, quick ? kCardQuickDet[kind] : kCardEndlessDet[kind]);
        // Kind 1 gives text 266 in quick mode and 269 in endless.
        CardSetText(m_pComplete_Label, CardText((quick ? kCardTextComplete : kCardTextCompleteEnd) + kind));
        CardSetVisible(m_pComplete_Label, true);
        CardSetVisible(m_pComplete1_Label, false);
        CardSetText(m_pTittle_Label, CardText(kCardTextCounterTitle));
        CardSetVisible(m_pTittle_Label, true);
        CardSetText(m_pNumber_Label, std::to_string(value));
        // The toggle belongs to the own counter and needs the own record from the friend list. For
        // another player the hidden counter gets a text in place of its number.
        if (kind == 0 && m_pFriend != nullptr && m_pFriend->isSelf) {
            SetFriendVisibleData(true);
            if (m_pShow_Toggle != nullptr)
                m_pShow_Toggle->SetPushed(quick ? m_bQuickToggle : m_bEndlessToggle, true);
            // Set once the toggle shows the stored state. RequestPlay ignores toggle clicks until
            // then, and the cancel button clears the flag again.
            m_bToggleEnabled = true;
        } else if (kind == 0 && !CounterVisible(m_iMode)) {
            CardSetText(m_pComplete_Label, CardText(TEXT_HIDDEN_DETAIL));
            CardSetVisible(m_pNumber_Label, false);
        }
        return;
    }
    CardSetText(m_pNumber_Label, kind == 5 ? PercentText(value) : std::to_string(value));
    const int add = quick ? kCardQuickAdd[kind - 3] : kCardEndlessAdd[kind - 3];
    ShowDetailAchievePicCond(add + 1, int(LevelPictureIndex(level)));
    // A level past the last has no title and no threshold texts.
    if (level < 0 || level > MAX_LEVEL) {
        CardSetVisible(m_pTittle_Label, false);
        return;
    }
    CardSetText(m_pTittle_Label, CardText(kCardTextLevelTitle - level));
    CardSetVisible(m_pTittle_Label, true);
    const int index = quick ? kind - 3 : kind;
    auto threshold = [&](int step) { return AchieveManager::ThresholdText(AchieveManager::self, index, step); };
    // Levels count from 1 and steps from 0, so level 2 was earned by step 1. Level 0 has earned
    // nothing and shows step 0, the first goal, instead of step -1.
    CardSetText(m_pComplete1_Label, CardFormat(kCardTextCompleteEnd + kind, threshold(level == 0 ? 0 : level - 1)));
    CardSetVisible(m_pComplete1_Label, true);
    CardSetVisible(m_pComplete_Label, false);
    // The next goal is the step with the same number as the level, so level 2 names step 2.
    // MAX_LEVEL has no next step and level 0 is still locked, so both take fixed texts.
    if (level == 0)
        CardSetText(m_pUnlock_Label, CardText(TEXT_LOCKED));
    else if (level == MAX_LEVEL)
        CardSetText(m_pUnlock_Label, CardText(TEXT_MAX_LEVEL));
    else
        CardSetText(m_pUnlock_Label, CardFormat(kCardTextUnlock + kind, threshold(level)));
    CardSetVisible(m_pUnlock_Label, true);
}

void LBSInformationUIImp::OnEventToggleClick(NPGUIEventArgs& args)
{
    LBSInformationUIDesign::OnEventToggleClick(args);
    if (args.sender != nullptr && args.sender == m_pShow_Toggle)
        RequestPlay(m_pShow_Toggle->WasPushed());
}

// Applies a toggle click to the card, to PlayerData and to the server. The local state changes at
// once, without waiting for an answer.
void LBSInformationUIImp::RequestPlay(bool on)
{
    if (!m_bToggleEnabled)
        return;
    // The bit and the member must follow the same mode, so that quick and endless visibility stay
    // independent of each other.
    const int bit = m_iMode == 1 ? kCardToggleQuick : kCardToggleEndless;
    (m_iMode == 1 ? m_bQuickToggle : m_bEndlessToggle) = on;
    if (PlayerData::self != nullptr)
        PlayerData::self->ModifyToggleSetting(bit, on);
    if (GameSocketService* service = GameSocketService::GetInstance()) {
        CSProto::SetToggleBitReq request{};
        request.bBit = uint8_t(bit);
        // The server's bit marks a change from the default, as CardCounterOn reads it. If the
        // default bit is 1, on is sent as 0 and off as 1; if the default is 0, the value goes out
        // unchanged.
        request.bValue = uint8_t((on ? 1u : 0u) ^ ((TOGGLE_SETTING >> bit) & 1u));
        service->SendCrsMsg(kCardCmdSetToggle, reinterpret_cast<unsigned char*>(&request), int(sizeof(request)),
                            nullptr, nullptr);
    }
}

} // namespace Lumora
