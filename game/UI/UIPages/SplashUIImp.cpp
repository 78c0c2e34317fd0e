/*
 * Runs the main menu page: the quick (1) and endless (2) rankings on two tabs, the player and
 * banner panels, a foldable button list, and the ways out to other pages and the game. Leave
 * records an action, disables the buttons and plays the main panel's hide animation; the end of
 * that animation runs the action, and a later Update brings the menu back. Starting a game spends
 * a heart, plays the heart effect and starts the game when the effect ends. List visuals are
 * handed pointers into the ranking's row vector, so SetRankData empties the list before it
 * replaces the rows.
 */
#include "SplashUIImp.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "DesignBind.h"
#include "Entity.h"
#include "Event.h"
#include "EventDefs.h"
#include "GameEvents.h"
#include "FocusEditUIImp.h"
#include "FocusListData.h"
#include "FriendListData.h"
#include "GUIManager.h"
#include "GameData.h"
#include "GameHelper.h"
#include "GameSave.h"
#include "InformationUIImp.h"
#include "ItemData.h"
#include "KestrelPlatformUtil.h"
#include "LoginNM.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIMsg.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIPictureCondition.h"
#include "NPGUITabPage.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "PlayerInfoPanelUITemplate.h"
#include "RankItemVisual.h"
#include "RateManager.h"
#include "RollingInfoPanelUITemplate.h"
#include "ScreenMetrics.h"
#include "ShareGate.h"
#include "ShellNavigation.h"
#include "TextFormat.h"
#include "TextureManager.h"
#include "TutorialManager.h"
#include "TutorialUIImp.h"
#include "UIBackgroundAnime.h"
#include "UIFunction.h"

namespace Lumora {

NP_IMPLEMENT_RTTI(SplashUIImp, SplashUIDesign)

namespace {

// Longest text a page label takes from a format.
constexpr size_t kSplashTextBytes = 256;
constexpr int kSplashPlatformTessel = 1;
// Save key that becomes 1 once the player has confirmed the location question. Until then the
// location button asks again on each click.
constexpr const char* kSplashLbsKey = "LBS";

// Acts only when the visibility really changes, so repeated calls with the same state do not start
// the animation again. A control the page lacks is passed as null and skipped.
void SplashShowIf(NPGUIControl* control, bool visible, bool anim)
{
    if (control == nullptr || control->m_bVisible == visible)
        return;
    if (visible)
        control->Show(anim);
    else
        control->Hide(anim);
}

// Touches the control only when its state differs, as SplashShowIf does for visibility; null is
// skipped.
void SplashEnable(NPGUIControl* control, bool enable)
{
    if (control != nullptr && control->m_bEnable != enable)
        control->SetEnable(enable);
}

void SplashText(NPGUILabel* label, const std::string& text)
{
    // The text is compared first, so a label that already shows it is left alone.
    if (label != nullptr && label->GetTextA() != text)
        label->SetTextA(text);
}

} // namespace

// Brings a ranking back to its state before any data: no rows, scroll at the top, mode "fetching".
// The list box itself stays bound, so SetRankData can fill it again at once.
void SplashUIImp::RankInfo::Reset()
{
    m_nScrollPos = 0;
    // -1 means the player's own row is not among the rows; SetRankData clamps it to 0 before
    // scrolling.
    m_nSelfScrollPos = -1;
    m_eRankMode = RANK_MODE_FETCHING;
    // The list goes first: its visuals were given pointers to the elements of m_Items, which the
    // clear below destroys.
    if (m_pListBox != nullptr)
        m_pListBox->DelItemAll();
    m_Items.clear();
}

NPGUIWindow* SplashUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_SPLASH, &SplashUIImp::Create);
}

NPOwned<NPGUIWindow> SplashUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new SplashUIImp());
}

SplashUIImp::SplashUIImp() = default;

SplashUIImp::~SplashUIImp()
{
    // Boxes opened from here carry this page as a raw pointer, which MsgBoxCall and
    // MessageBoxAddFriendNodify cast back. Closing them first keeps a late answer from reaching a
    // destroyed page.
    MessageBoxUI::CloseBoxesIn(this);
    // The lists go with the page's children; emptying them here would
    // reach their item templates, which the GUI may have released already
    // at shutdown. Dropping the rows drops their pending requests.
    m_QuickRank.m_Items.clear();
    m_EndlessRank.m_Items.clear();
}

void SplashUIImp::SetComponent(SplashUI* component)
{
    // The rows belong to the component: a page that outlives it (the
    // registry keeps the page while a game runs) must not keep drawing them.
    if (component == nullptr)
        for (RankInfo* rank : {&m_QuickRank, &m_EndlessRank})
            rank->Reset();
    m_pComponent = component;
    // Both panels are created in OnLoadChildren, so they are still null when a component is set
    // before the page has loaded.
    if (m_pPlayerInfoPanel)
        m_pPlayerInfoPanel->SetComponent(component);
    if (m_pRollingInfoPanel)
        m_pRollingInfoPanel->SetComponent(component);
}

// The owner of the component, or null while no component is set. DoBeforeEnterGame hands it to the
// heart effect.
Vezaz::Entity* SplashUIImp::GetEntity() const
{
    return m_pComponent != nullptr ? m_pComponent->GetOwner() : nullptr;
}

void SplashUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    // The design class loads first, because the templates and lists set up below are built on its
    // control members.
    SplashUIDesign::OnLoadChildren(args);
    m_pPlayerInfoPanel = std::make_unique<PlayerInfoPanelUITemplate>(m_pPInfo_Panel, true);
    // The panel reports a shop click through this static callback and hands the page back as user
    // data; ClickShopCall then leaves for the shop.
    m_pPlayerInfoPanel->SetClickShopCallbackFunc(this, &SplashUIImp::ClickShopCall);
    m_pPlayerInfoPanel->RefreshUI();
    m_pRollingInfoPanel = std::make_unique<RollingInfoPanelUITemplate>(m_ptopTips_Panel, true);
    m_pRollingInfoPanel->RefreshData();
    m_pBackgroundAnime = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);

    // From here on the two RankInfo structs know their lists. Before that the pointers are null,
    // and the methods that walk both rankings skip them.
    m_QuickRank.m_pListBox = m_pRankBox1_ListBoxCol;
    m_EndlessRank.m_pListBox = m_pRankBox2_ListBoxCol;
    for (RankInfo* rank : {&m_QuickRank, &m_EndlessRank})
        if (rank->m_pListBox != nullptr) {
            rank->m_pListBox->DelItemAll();
            // Rows added later by SetRankData are built by this factory, which is why
            // OnEventListBoxItemShow can expect a RankItemVisual.
            rank->m_pListBox->SetItemFactory(&RankItemVisual::CreateItem);
        }

    // The page starts with the button list folded: the button that unfolds it is visible, while
    // the list, the mail panel, the achievement button and the folding button are hidden. No
    // animation is played for this first state.
    for (NPGUIControl* shown : {static_cast<NPGUIControl*>(m_pShowBtnList_Button), static_cast<NPGUIControl*>(m_pHalfup_Picture),
                                static_cast<NPGUIControl*>(m_pHalfdown_Picture), static_cast<NPGUIControl*>(m_pOption_Panel),
                                static_cast<NPGUIControl*>(m_pFriend_Button)})
        SplashShowIf(shown, true, false);
    for (NPGUIControl* hidden : {static_cast<NPGUIControl*>(m_pHideBtnList_Button), static_cast<NPGUIControl*>(m_pBtnList_Picture),
                                 static_cast<NPGUIControl*>(m_pMail_Panel), static_cast<NPGUIControl*>(m_pAchive_Button)})
        SplashShowIf(hidden, false, false);

    m_HeartPayEffect.Init(this);
    m_CatBG.Init(BindControl<NPGUIControl>(this, "Cat_Panel"));
    m_pInviteList_Button = BindControl<NPGUIButton>(this, "InviteList_Button");
    UpdateAddFrndBtnByInviteCount();
}

// Prepares the menu each time it is entered: selects the mode, shows its tab, refreshes the panels
// and counters, and slides the two main panels in. A mode other than 1 or 2 is stored too, but
// leaves the tabs as they are.
void SplashUIImp::InitSplashUI(int mode)
{
    if (GameData::self != nullptr)
        GameData::self->SetGameMode(mode);
    NPGUIControl* tab = mode == 1 ? static_cast<NPGUIControl*>(m_pRankTabPage1)
                                  : mode == 2 ? static_cast<NPGUIControl*>(m_pRankTabPage2) : nullptr;
    if (tab != nullptr) {
        // Hiding first makes the following Show a real change even when the tab is already
        // visible. Its show event reaches OnEventShow, and through it ShowModeTab sets up the tab
        // for the mode.
        tab->Hide(false);
        tab->Show(true);
    }
    if (m_pPlayerInfoPanel) {
        m_pPlayerInfoPanel->SetFake(false);
        m_pPlayerInfoPanel->RefreshUI();
    }
    // The paying panel was shown by DoBeforeEnterGame when the last game started; it has to go
    // before the menu can be used again.
    SplashShowIf(m_pPaying_Panel, false, false);
    SplashShowIf(m_ppan_Concern, false, false);
    if (m_pRollingInfoPanel)
        m_pRollingInfoPanel->RefreshData();
    RefreshMailNum();
    RefreshPaperNum();
    if (RateManager::self != nullptr)
        RateManager::self->StartRate(RATE_POS_MAIN);
    // Both panels slide in from just beyond the right edge.
    const float edge = g_LANDSCAPE ? g_SCREEN_W : g_SCREEN_H;
    for (NPGUIControl* panel : {static_cast<NPGUIControl*>(m_pNPanel), static_cast<NPGUIControl*>(m_pActive_Panel)}) {
        if (panel == nullptr)
            continue;
        // The panel is moved off screen before its show animation is posted, so it is not seen at
        // its old place in between.
        panel->SetRenderRealX(edge);
        if (NPGUIDesktop::sInstance != nullptr)
            NPGUIDesktop::sInstance->PostGUIMsg(NPGUIMsg(panel, NPGUIMsg::kShowAnim));
    }
}

// Shows the time left for the ranking, in days from one day on and in hours and minutes below
// that.
void SplashUIImp::SetRankTime(float seconds)
{
    // Negative times count as 0 and a started second as a whole one: 5399.2 becomes 5400, which
    // shows as 1 hour 30 minutes.
    const long long s = static_cast<long long>(std::ceil(double(std::max(seconds, 0.0f))));
    const long long days = s / 86400;
    const long long hours = (s % 86400) / 3600;
    const long long minutes = (s % 3600) / 60;
    // A started day counts as a whole one: 1 day 5 hours shows as 2 days.
    if (days >= 1)
        SplashText(m_pTime_Label, FormatText(GetTranslation(TEXT_DAYS_LEFT), {static_cast<int>(days + 1)}, kSplashTextBytes));
    else
        SplashText(m_pTime_Label, FormatText(GetTranslation(TEXT_HOURS_LEFT), {static_cast<int>(hours), static_cast<int>(minutes)}, kSplashTextBytes));
}

// Replaces the rows of one mode's ranking, then picks the scroll position and the loading mark
// that fit the way the rows were fetched. The rows stay owned by the component; only pointers to
// them are kept here. SetComponent(nullptr) drops them for that reason.
void SplashUIImp::SetRankData(int mode, int rankMode, const std::vector<SplashUI::RankData*>& rows)
{
    RankInfo& rank = Rank(mode);
    NPGUIControl* firstMark = mode == 1 ? m_pLoading1_Panel : m_pLoading3_Panel;
    NPGUIControl* secondMark = mode == 1 ? m_pLoading2_Panel : m_pLoading4_Panel;
    rank.Reset();
    rank.m_eRankMode = rankMode;
    NPGUIListBoxBase* list = rank.m_pListBox;
    // One row's pitch: the row template's height and the gap below it (the
    // list's GetItemPixel is the extent of all its rows).
    const NPGUIControl* row = list != nullptr ? list->GetItemTemplate() : nullptr;
    const int pitch = row != nullptr ? int(row->m_RenderSZ.ToReal(row->m_bAcceptSZLS).y) + list->m_iVertGrap : 0;
    // Room for all rows is taken up front, so adding them does not move the items already built.
    rank.m_Items.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        rank.m_Items.emplace_back(rows[i]);
        // The position leaves one row visible above the player's own. The first two rows need no
        // scrolling. With a top padding of 4 and a pitch of 110, row 5 gives 4 + 4 * 110 = 444,
        // the top of row 4.
        if (rows[i] != nullptr && rows[i]->type == SplashUI::ROW_SELF)
            rank.m_nSelfScrollPos = i <= 1 ? 0 : (list != nullptr ? list->m_ClientPD.top : 0) + int(i - 1) * pitch;
    }
    SplashShowIf(firstMark, false, false);
    SplashShowIf(secondMark, false, false);
    // Stops a countdown left from an earlier mark, since all marks of this mode are hidden now. A
    // mark shown below starts it again when its show animation ends.
    m_fLoadingHideTime = 0.0f;
    if (list == nullptr)
        return;
    // The items are added only after m_Items is filled, because OnEventListBoxItemShow looks each
    // shown row up there by index.
    list->AddItem(0, uint32_t(rows.size()));

    NPGUIControl* mark = nullptr;
    int scroll = 0;
    // The second mark goes with a jump to the end of the list and the first mark with its top. The
    // player's own page scrolls to the own row, and a plain step back to the end; neither shows a
    // mark. Unlisted modes stay at the top without a mark.
    switch (rankMode) {
    case RANK_MODE_SELF: scroll = std::max(rank.m_nSelfScrollPos, 0); break;
    case RANK_MODE_BACK: scroll = list->GetVScrollMax(); break;
    case RANK_MODE_BACK_CACHED:
    case RANK_MODE_FORWARD_OTHER:
        scroll = list->GetVScrollMax();
        mark = secondMark;
        break;
    case RANK_MODE_BACK_OTHER:
    case RANK_MODE_FORWARD_CACHED: mark = firstMark; break;
    default: break;
    }
    rank.m_nScrollPos = scroll;
    if (mark != nullptr)
        mark->SetShowAnimPlay();
    list->SetVScrollValue(rank.m_nScrollPos);
    // Read back from the list, so that the stored position is the one it really took. ShowModeTab
    // restores this value when the tab is shown again.
    rank.m_nScrollPos = int(list->GetVScrollValue());
    UpdateAddFrndBtnByInviteCount();
}

// Offers the changed row to the items of both rankings, not just the visible one, since the same
// player may stand in either.
void SplashUIImp::SyncRankData(const SplashUI::RankData* row)
{
    for (RankInfo* rank : {&m_QuickRank, &m_EndlessRank})
        for (RankItem& item : rank->m_Items)
            item.SyncItem(row);
}

// Looks only in the ranking of the selected mode, where any mode but 2 counts as 1. A row that
// matches but has no visual bound, for example because it is scrolled out of view, does not end
// the search; null comes back if no match has one.
RankItemVisual* SplashUIImp::FindRankItemVisualByPlayerId(const std::string& playerId)
{
    const int mode = GameData::self != nullptr && GameData::self->GetGameMode() == 2 ? 2 : 1;
    for (RankItem& item : Rank(mode).m_Items)
        if (item.m_pRankData != nullptr && item.m_pRankData->playerId == playerId)
            if (RankItemVisual* visual = item.BoundVisual())
                return visual;
    return nullptr;
}

// Static callback for a player's icon. It looks the page up again instead of keeping a pointer, so
// an answer that arrives after the page has gone is dropped. The second argument is not used.
void SplashUIImp::PlayerIconCall(const char* playerId, int)
{
    if (playerId == nullptr || PanelCenter::self == nullptr)
        return;
    if (SplashUIImp* page = dynamic_cast<SplashUIImp*>(PanelCenter::self->GetPanel(PT_SPLASH, false)))
        page->PlayerIconShow(playerId);
}

void SplashUIImp::PlayerIconShow(const std::string& playerId)
{
    for (RankInfo* rank : {&m_QuickRank, &m_EndlessRank})
        for (RankItem& item : rank->m_Items)
            item.ShowPlayerIcon(playerId);
}

// The design class renews its own texts; the ranking rows are filled from data and have to be
// redrawn one by one.
void SplashUIImp::Retext()
{
    SplashUIDesign::Retext();
    for (RankInfo* rank : {&m_QuickRank, &m_EndlessRank})
        for (RankItem& item : rank->m_Items)
            item.Redraw();
}

// Binds a ranking row to the visual the list is about to show. args.other is the visual and param1
// the row's index; an index beyond the rows is ignored.
void SplashUIImp::OnEventListBoxItemShow(NPGUIEventArgs& args)
{
    SplashUIDesign::OnEventListBoxItemShow(args);
    for (RankInfo* rank : {&m_QuickRank, &m_EndlessRank}) {
        if (rank->m_pListBox == nullptr || args.sender != rank->m_pListBox)
            continue;
        RankItemVisual* visual = NPObjectRef::DynamicCast<RankItemVisual>(static_cast<NPGUIControl*>(args.other));
        const size_t index = size_t(args.param1);
        if (visual == nullptr || index >= rank->m_Items.size())
            return;
        RankItem& item = rank->m_Items[index];
        // The item learns its list and index before InitVisual, which receives a pointer to it.
        // That pointer stays good only as long as m_Items is not refilled.
        item.m_pListBox = rank->m_pListBox;
        item.m_nIndex = int(index);
        visual->InitVisual(&item);
        return;
    }
}

// Keeps each list's position up to date as it scrolls, so that ShowModeTab can return to it after
// a change of tab.
void SplashUIImp::OnEventVScrollChanged(NPGUIEventArgs& args)
{
    SplashUIDesign::OnEventVScrollChanged(args);
    for (RankInfo* rank : {&m_QuickRank, &m_EndlessRank})
        if (rank->m_pListBox != nullptr && args.sender == rank->m_pListBox)
            rank->m_nScrollPos = int(rank->m_pListBox->GetVScrollValue());
}

// Drives the page each frame: brings the menu back after an action, updates panels and shown rows,
// polls the counters and runs the loading marks' countdown.
void SplashUIImp::Update(float dt)
{
    SplashUIDesign::Update(dt);
    // Set once an action has run. Besides showing the panel, the action has to be cleared, because
    // MainMenuToInformation refuses to work while one is pending, and the buttons Leave disabled
    // must be enabled again.
    if (m_bReshow) {
        if (m_pNPanel != nullptr)
            m_pNPanel->SetShowAnimPlay();
        m_bReshow = false;
        m_nPendingAction = ACTION_NONE;
        SetButtonEnable(true);
    }
    if (m_pPlayerInfoPanel)
        m_pPlayerInfoPanel->Update(dt);
    if (m_pRollingInfoPanel) {
        // The signal is a static of the banner template. GotoItemSelect raises it on the way out,
        // so the banner reloads its data on a later frame of the menu.
        if (RollingInfoPanelUITemplate::GetRefreshSignal())
            m_pRollingInfoPanel->RefreshData();
        m_pRollingInfoPanel->Update(dt);
    }
    if (m_pBackgroundAnime)
        m_pBackgroundAnime->Update(dt);
    // Only a row shown in a list item has anything to update (its heart
    // clock's label), so the rows are reached through the list's live
    // items: a frame costs the rows in view, not the whole ranking.
    for (RankInfo* rank : {&m_QuickRank, &m_EndlessRank}) {
        if (rank->m_pListBox == nullptr)
            continue;
        // The indices are copied before any row is updated and checked again before use. A row's
        // update may then change the pool or shorten the rows without leaving this loop on a stale
        // iterator or index.
        std::vector<uint32_t> shown;
        for (const NPGUIListBoxAdvItem* item : rank->m_pListBox->GetItemPool())
            if (item->IsLive() && item->m_uIndex < rank->m_Items.size())
                shown.push_back(item->m_uIndex);
        for (uint32_t index : shown)
            if (index < rank->m_Items.size())
                rank->m_Items[index].Update(dt);
    }
    // The mail count is renewed only when the data says it changed, the paper mark on every
    // visible frame. Changes that arrive while the page is hidden wait until it is visible.
    if (m_bVisible) {
        if (GameData::self != nullptr && (GameData::self->IsHeartDataChanged() || GameData::self->IsMailInfoChanged()))
            RefreshMailNum();
        RefreshPaperNum();
    }
    // One countdown serves all four marks. OnEventAnimStop starts it when a mark has finished
    // appearing; when it runs out, each mark still visible plays its hide animation.
    if (m_fLoadingHideTime > 0.0f) {
        m_fLoadingHideTime -= dt;
        if (m_fLoadingHideTime <= 0.0f) {
            m_fLoadingHideTime = 0.0f;
            for (NPGUIControl* mark : {static_cast<NPGUIControl*>(m_pLoading1_Panel), static_cast<NPGUIControl*>(m_pLoading2_Panel),
                                       static_cast<NPGUIControl*>(m_pLoading3_Panel), static_cast<NPGUIControl*>(m_pLoading4_Panel)})
                if (mark != nullptr && mark->m_bVisible)
                    mark->SetHideAnimPlay();
        }
    }
    m_HeartPayEffect.Update(dt);
}

// Shows the number of new system and activity mails: 2 and 3 give "5" on both labels. With none,
// both labels are hidden.
void SplashUIImp::RefreshMailNum()
{
    if (GameData::self == nullptr)
        return;
    // The change marks are reset before the numbers are read, as Update calls this method whenever
    // it finds the data changed.
    GameData::self->SetHeartDataUnchanged();
    GameData::self->SetRewardMailInfoUnchanged();
    const int n = GameData::self->GetNewSystemMailNum() + GameData::self->GetNewActivityMailNum();
    if (n > 0) {
        SplashShowIf(m_pMail_Label, true, true);
        SplashText(m_pMail_Label, std::to_string(n));
        SplashText(m_pButton_Label, std::to_string(n));
        // The folded list hides the mail panel, so the number also goes on the button that unfolds
        // it, but only while that button is visible.
        SplashShowIf(m_pButton_Label, m_pShowBtnList_Button != nullptr && m_pShowBtnList_Button->m_bVisible, true);
    } else {
        SplashShowIf(m_pMail_Label, false, true);
        SplashShowIf(m_pButton_Label, false, true);
    }
}

void SplashUIImp::RefreshPaperNum()
{
    const bool show = GameData::self != nullptr && GameData::self->IsPaperInMainMenuShow() &&
                      GameData::self->GetNotReadPaperCount() > 0;
    // Called on every visible frame, so the control is touched only when the state changes.
    if (m_pRedPoint_Label != nullptr && m_pRedPoint_Label->m_bVisible != show)
        m_pRedPoint_Label->SetVisible(show);
}

void SplashUIImp::OnEventShow(NPGUIEventArgs& args)
{
    SplashUIDesign::OnEventShow(args);
    // The null check keeps an event without a sender from matching a tab page that was not bound.
    if (args.sender == m_pRankTabPage1 && m_pRankTabPage1 != nullptr)
        ShowModeTab(1);
    else if (args.sender == m_pRankTabPage2 && m_pRankTabPage2 != nullptr)
        ShowModeTab(2);
}

// Makes a mode the current one when its tab page is shown: stores it, switches the tab's look,
// requests its ranking page if needed and restores its scroll position.
void SplashUIImp::ShowModeTab(int mode)
{
    const bool quick = mode == 1;
    if (GameData::self != nullptr)
        GameData::self->SetGameMode(mode);
    SplashShowIf(m_pQuickselected_Label, quick, true);
    SplashShowIf(m_pQuickselected_Picture, quick, true);
    SplashShowIf(m_pEndlessselected_Label, !quick, true);
    SplashShowIf(m_pEndlessselected_Picture, !quick, true);
    // Opening the endless tab fulfils the first tutorial hint, so the hint moves on to the second
    // picture.
    if (!quick && m_pTutorial1_Picture != nullptr && m_pTutorial1_Picture->m_bVisible) {
        m_pTutorial1_Picture->Hide(true);
        SplashShowIf(m_pTutorial2_Picture, true, true);
    }
    // The two pictures mirror each other: index 0 is the selected look and 1 the other, so quick
    // gets 0 when endless gets 1.
    if (m_pQuick_PictureCondition != nullptr)
        m_pQuick_PictureCondition->SetIndex(quick ? 0 : 1);
    if (m_pEndless_PictureCondition != nullptr)
        m_pEndless_PictureCondition->SetIndex(quick ? 1 : 0);
    // Only the page this mode currently stands on is requested, and only if the friend list
    // reports that it needs it. Changing tabs back and forth therefore does not ask again each
    // time.
    if (m_pComponent != nullptr && FriendListData::self != nullptr) {
        const int page = quick ? m_pComponent->GetQuickCurPage() : m_pComponent->GetEndlessCurPage();
        const bool need = quick ? FriendListData::self->NeedReqQuickPage(page) : FriendListData::self->NeedReqEndlessPage(page);
        if (need)
            m_pComponent->RequestFriendPageData(mode, page);
    }
    RankInfo& rank = Rank(mode);
    if (rank.m_pListBox != nullptr)
        rank.m_pListBox->SetVScrollValue(rank.m_nScrollPos);
}

// Sends each button to its action. Those that go to another page through Leave only start the hide
// animation here; the page opens later in RunPendingAction. The player panel sees every click
// first.
void SplashUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    SplashUIDesign::OnEventButtonClick(args);
    if (m_pPlayerInfoPanel)
        m_pPlayerInfoPanel->OnEventButtonClick(args);
    NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return;
    if (sender == m_pbtn_Concern) {
        // No mode chosen yet (3, as a closed information card leaves it)
        // counts as the quick mode, as the ranking shown does: the followed
        // players know only modes 1 and 2.
        const int mode = GameData::self != nullptr && GameData::self->GetGameMode() == 2 ? 2 : 1;
        // A result other than 0 brings up the waiting page in front of the menu.
        if (FocusListData::self != nullptr && FocusListData::self->EnterFocus(mode) != 0 && PanelCenter::self != nullptr)
            if (NPGUIWindow* waiting = PanelCenter::self->GetPanel(PT_WAITING, true)) {
                waiting->BringToFront();
                waiting->Show(false);
            }
    } else if (sender == m_pStart_Button)
        StartGameClick();
    else if (sender == m_pFriend_Button)
        Invitation();
    // The invitation list opens over the menu, which stays as it is.
    else if (sender == m_pInviteList_Button)
        ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_FRIEND_INVITATION);
    else if (sender == m_pOption_Button)
        Leave(ACTION_OPTION);
    else if (sender == m_pFeedB_Button)
        Leave(ACTION_FEEDBACK);
    else if (sender == m_pHeartBox_Button) {
        Leave(ACTION_MAIL);
        if (GameData::self != nullptr)
            GameData::self->RequestGetHeartDataList();
    } else if (sender == m_pLBS_Button) {
        // Without stored consent the question comes first, and MsgBoxCall leaves for the page once
        // it is confirmed.
        if (GameSave::self != nullptr && GameSave::self->GetInt(kSplashLbsKey, 0) == 1)
            Leave(ACTION_LBS);
        else
            MessageBoxUI::ShowMessageBoxGetLocationConfirm(this, nullptr, this, &SplashUIImp::MsgBoxCall);
    } else if (sender == m_pAchive_Button)
        Leave(ACTION_ACHIEVE_RANK);
    else if (sender == m_pShowBtnList_Button) {
        // Unfolding swaps the two buttons and plays the list's parts in. OnEventAnimStop sets the
        // half pictures again when the list picture has finished.
        m_pShowBtnList_Button->SetHideAnimPlay();
        for (NPGUIControl* c : {static_cast<NPGUIControl*>(m_pHideBtnList_Button), static_cast<NPGUIControl*>(m_pBtnList_Picture),
                                static_cast<NPGUIControl*>(m_pMail_Panel), static_cast<NPGUIControl*>(m_pAchive_Button)})
            if (c != nullptr)
                c->SetShowAnimPlay();
        SplashShowIf(m_pHalfup_Picture, false, false);
        SplashShowIf(m_pHalfdown_Picture, true, false);
        SplashShowIf(m_pButton_Label, false, false);
    } else if (sender == m_pHideBtnList_Button) {
        SplashShowIf(m_pButton_Label, true, false);
        if (m_pShowBtnList_Button != nullptr)
            m_pShowBtnList_Button->SetShowAnimPlay();
        for (NPGUIControl* c : {static_cast<NPGUIControl*>(m_pHideBtnList_Button), static_cast<NPGUIControl*>(m_pBtnList_Picture),
                                static_cast<NPGUIControl*>(m_pMail_Panel), static_cast<NPGUIControl*>(m_pAchive_Button)})
            if (c != nullptr)
                c->SetHideAnimPlay();
        SplashShowIf(m_pHalfup_Picture, false, false);
        SplashShowIf(m_pHalfdown_Picture, true, false);
        // Has the last word on the number label: without new mail it hides the label that was
        // shown above.
        RefreshMailNum();
    }
}

// Starts the way out of the menu. The buttons are disabled so that a second click cannot replace
// the action while the panel is hiding; the action runs when OnEventAnimStop sees the hide
// animation of m_pNPanel end.
void SplashUIImp::Leave(int action)
{
    m_nPendingAction = action;
    SetButtonEnable(false);
    if (m_pNPanel != nullptr)
        m_pNPanel->SetHideAnimPlay();
    m_CatBG.SetShow(false);
}

// The answer to the location question, with the page as user data. Confirming is saved, so the
// next click on the button leaves without asking; any other answer changes nothing.
void SplashUIImp::MsgBoxCall(void* page, int button, void*)
{
    SplashUIImp* self = static_cast<SplashUIImp*>(page);
    if (self == nullptr || button != MessageBoxUI::RESULT_CONFIRM)
        return;
    if (GameSave::self != nullptr)
        GameSave::self->SetInt(kSplashLbsKey, 1);
    self->Leave(ACTION_LBS);
}

// The wanted item type does not come along here; RunPendingAction reads it from GameData when the
// shop is opened.
void SplashUIImp::ClickShopCall(void* page)
{
    if (SplashUIImp* self = static_cast<SplashUIImp*>(page))
        self->Leave(ACTION_SHOP);
}

void SplashUIImp::EnterFocusEdit()
{
    Leave(ACTION_FOCUS_EDIT);
}

// Carries the page's sequences on when an animation ends: the heart effect leads to the game, a
// hidden main panel to the pending action, a shown loading mark to its countdown.
void SplashUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    SplashUIDesign::OnEventAnimStop(args);
    if (m_pBackgroundAnime)
        m_pBackgroundAnime->OnEventAnimStop(args);
    if (m_pPlayerInfoPanel)
        m_pPlayerInfoPanel->OnEventAnimStop(args);
    m_CatBG.OnEventAnimStop(args);
    // The end of the heart effect is the moment the game really starts. The effect's own controls
    // need no further handling, hence the return.
    if (m_HeartPayEffect.IsFinish(args, false)) {
        DealCoinPayAfterShow();
        return;
    }
    const bool showEnd = args.fireEvent == NPGUIEvent::Show;
    const bool hideEnd = args.fireEvent == NPGUIEvent::Hide;
    NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return;
    // The upper half picture belongs to the folded list, so it comes back only once the list
    // picture has finished hiding.
    if (sender == m_pBtnList_Picture && (showEnd || hideEnd)) {
        SplashShowIf(m_pHalfup_Picture, hideEnd, false);
        SplashShowIf(m_pHalfdown_Picture, true, false);
    } else if (showEnd && (sender == m_pLoading1_Panel || sender == m_pLoading2_Panel || sender == m_pLoading3_Panel ||
                           sender == m_pLoading4_Panel))
        m_fLoadingHideTime = LOADING_HIDE_TIME;
    else if (sender == m_pNPanel && showEnd) {
        m_CatBG.SetShow(true);
        if (TextureManager::self != nullptr)
            TextureManager::self->EnterMainMenu();
    } else if (sender == m_pNPanel && hideEnd)
        RunPendingAction();
}

// Hides the banner before another page takes over, and then has it update its rolling state.
void SplashUIImp::HideBanner()
{
    if (m_pRollingInfoPanel) {
        m_pRollingInfoPanel->SetUIVisible(false);
        m_pRollingInfoPanel->SetCurrRollingState();
    }
}

// Runs the action Leave or MainMenuToInformation recorded, once the main panel is hidden. The
// action is not cleared here: m_bReshow tells Update to do that together with showing the panel
// and enabling the buttons.
void SplashUIImp::RunPendingAction()
{
    ShellNavigation& services = ShellNavigation::Get();
    switch (m_nPendingAction) {
    case ACTION_FEEDBACK:
    case ACTION_OPTION:
        if (m_pComponent == nullptr)
            break;
        HideBanner();
        if (m_nPendingAction == ACTION_FEEDBACK)
            m_pComponent->ShowFeedback();
        else
            m_pComponent->StartOption(this);
        m_bReshow = true;
        break;
    case ACTION_MAIL:
        HideBanner();
        Hide(true);
        services.EnterScreen(ShellNavigation::SCREEN_HEART_MAIL);
        m_bReshow = true;
        break;
    case ACTION_INFORMATION:
        HideBanner();
        services.EnterInformation(m_strInfoPlayerId);
        m_bReshow = true;
        break;
    case ACTION_ITEM_SELECT: GotoItemSelect(); break;
    case ACTION_LBS:
        if (m_pComponent != nullptr) {
            m_pComponent->ExitToLBS();
            m_bReshow = true;
        }
        break;
    case ACTION_SHOP:
        // Without game data the shop opens on item type 0.
        services.EnterShop(GameData::self != nullptr ? GameData::self->GetClickShopItemType() : 0, this);
        m_bReshow = true;
        break;
    case ACTION_ACHIEVE_RANK:
        services.EnterAchieveRank(this);
        m_bReshow = true;
        break;
    case ACTION_FOCUS_EDIT:
        // The followed-players editor comes with its own page.
        Hide(true);
        if (PanelCenter::self != nullptr)
            if (auto* editor = dynamic_cast<FocusEditUIImp*>(PanelCenter::self->GetPanel(PT_FOCUS_EDIT, true))) {
                editor->BringToFront();
                editor->Show(true);
                editor->Init();
            }
        // The editor hands the menu back without a frame of its own: like
        // the other pages opened over it, the menu is usable again then.
        m_bReshow = true;
        break;
    default: break;
    }
}

// Opens the item selection before a game. The banner is hidden and told to reload for the time the
// menu returns.
void SplashUIImp::GotoItemSelect()
{
    if (GameData::self != nullptr)
        GameData::self->SetStartGameByte(0);
    if (m_pComponent == nullptr)
        return;
    if (TutorialManager::self != nullptr)
        TutorialManager::self->AnnounceNewItemsOnItemSelect();
    RollingInfoPanelUITemplate::SetRefreshSignal(true);
    if (m_pRollingInfoPanel)
        m_pRollingInfoPanel->SetUIVisible(false);
    // The flag tells whether the item selection has been entered before. If so, this page hides
    // and an event reopens the selection; otherwise the component opens it and the flag is set for
    // the next time.
    if (GameData::self != nullptr && GameData::self->IsItemSelect()) {
        Hide(true);
        if (Vezaz::GUIManager::self != nullptr) {
            Vezaz::Event event(Vezaz::EVENT_CATEGORY_PAGE, EVENT_REOPEN_ITEM_SELECT, nullptr);
            Vezaz::GUIManager::self->OnEvent(&event);
        }
    } else {
        m_pComponent->GoToItemSelect(this);
        if (GameData::self != nullptr)
            GameData::self->SetItemSelect(true);
    }
    m_bReshow = true;
}

// Opens a player's information card by the same steps as Leave. A call while another action is
// pending is ignored, so neither that action nor the stored player id is overwritten.
void SplashUIImp::MainMenuToInformation(const std::string& playerId)
{
    if (m_nPendingAction != ACTION_NONE)
        return;
    m_strInfoPlayerId = playerId;
    if (m_pNPanel != nullptr)
        m_pNPanel->SetHideAnimPlay();
    m_CatBG.SetShow(false);
    m_nPendingAction = ACTION_INFORMATION;
    SetButtonEnable(false);
    // Closed by its back button, the card comes back to this menu.
    NPGUIWindow* card = PanelCenter::self != nullptr ? PanelCenter::self->GetPanel(PT_INFORMATION, true) : nullptr;
    // The way back is set now, before the hide animation ends and RunPendingAction enters the
    // card.
    if (auto* information = dynamic_cast<InformationUIImp*>(card))
        information->SetNextState(InformationUIImp::NEXT_SPLASH);
}

// Switches the menu's buttons together, off while it leaves and on when it returns.
void SplashUIImp::SetButtonEnable(bool enable)
{
    if (m_pPlayerInfoPanel)
        m_pPlayerInfoPanel->SetButtonEnable(enable);
    for (NPGUIControl* c :
         {static_cast<NPGUIControl*>(m_pStart_Button), static_cast<NPGUIControl*>(m_pMail_Panel),
          static_cast<NPGUIControl*>(m_pOption_Panel), static_cast<NPGUIControl*>(m_pLBS_Button),
          static_cast<NPGUIControl*>(m_pAchive_Button), static_cast<NPGUIControl*>(m_pShowBtnList_Button),
          static_cast<NPGUIControl*>(m_pHideBtnList_Button), static_cast<NPGUIControl*>(m_pButton_Label),
          static_cast<NPGUIControl*>(m_pInviteList_Button)})
        SplashEnable(c, enable);
    // The friend button follows a further condition: it stays disabled while sharing is
    // unavailable, even when the others are enabled.
    SplashEnable(m_pFriend_Button, enable && !ShareGate::ButtonsUnavailable());
}

// The friend button needs valid invitation data and open sharing. Called after loading and after
// each new ranking, since the data may have arrived in between.
void SplashUIImp::UpdateAddFrndBtnByInviteCount()
{
    SplashEnable(m_pFriend_Button, PlayerData::self != nullptr && PlayerData::self->IsInviteInfoValid() &&
                                       !ShareGate::ButtonsUnavailable());
}

void SplashUIImp::UpdatePlayerInfoUI()
{
    if (m_pPlayerInfoPanel)
        m_pPlayerInfoPanel->RefreshUI();
}

void SplashUIImp::SplashStartBtnAnim(bool on)
{
    if (m_pTutorial2_Picture == nullptr)
        return;
    if (on) {
        // The hint lies over the page as decoration only; it must not take clicks itself.
        m_pTutorial2_Picture->m_bAcceptHits = false;
        SplashShowIf(m_pTutorial2_Picture, true, true);
    } else
        SplashShowIf(m_pTutorial2_Picture, false, true);
}

void SplashUIImp::SplashEndlessTogAnim(bool on)
{
    if (m_pTutorial1_Picture == nullptr)
        return;
    if (on) {
        m_pTutorial1_Picture->m_bAcceptHits = false;
        SplashShowIf(m_pTutorial1_Picture, true, true);
    } else
        SplashShowIf(m_pTutorial1_Picture, false, true);
}

void SplashUIImp::EnterFocusMode()
{
    // SplashShowIf ignores a control that is already visible, so the menu button is hidden first
    // to make its show animation play in any case.
    SplashShowIf(m_pbtn_Concern, false, false);
    SplashShowIf(m_pbtn_MainMenu, false, false);
    SplashShowIf(m_pbtn_MainMenu, true, true);
}

void SplashUIImp::ShowFocusGroupDismissTip()
{
    MessageBoxUI::ShowMessageBox(this, nullptr, "", "", nullptr, nullptr, 0.0f, false, MessageBoxUI::FLAG_BUTTON1,
                                 nullptr, nullptr, false);
}

void SplashUIImp::SetShow() {}

// ---------------------------------------------------------------- game start

void SplashUIImp::StartGameClick()
{
    TutorialManager* tutorial = TutorialManager::self;
    if (tutorial == nullptr || tutorial->GetTutorialSingleBit(TUTORIAL_BIT_START_BUTTON)) {
        DealStartGameClick();
        return;
    }
    SplashShowIf(m_pTutorial2_Picture, false, true);
    if (PanelCenter::self != nullptr)
        if (auto* overlay = dynamic_cast<TutorialUIImp*>(PanelCenter::self->GetPanel(PT_TUTORIAL, true))) {
            overlay->TutorialInSplashStartBtn(false);
            overlay->BringToFront();
        }
    tutorial->SetBitToServer(SETTING_START_BUTTON, TUTORIAL_BIT_START_BUTTON, true);
    tutorial->SetTutorialClickCond(TutorialManager::TCC_None);
    tutorial->TutorialInSplashCarrotHintProc();
    SplashEnable(m_pStart_Button, false);
    m_CatBG.SetShow(false);
}

// Decides between starting at once and choosing items first. If the lowest unlock level is 5, a
// player of level 4 starts directly and one of level 5 goes to the item selection. Missing player
// data counts as level 0.
bool SplashUIImp::DealStartGameClick()
{
    const int level = PlayerData::self != nullptr ? PlayerData::self->GetLevel() : 0;
    // Without an item catalogue no item is unlocked: the game starts at once.
    if (ItemData::self == nullptr || ItemData::self->GetItems().empty() ||
        level < ItemData::self->GetMinUnlockItemLevel()) {
        DirectStartGame();
        return true;
    }
    Leave(ACTION_ITEM_SELECT);
    return true;
}

// Pays one heart and starts the game, or shows what is lacking when the payment is refused.
// Without player data nothing happens.
void SplashUIImp::DirectStartGame()
{
    PlayerData* player = PlayerData::self;
    if (player == nullptr)
        return;
    const int mode = GameData::self != nullptr ? GameData::self->GetGameMode() : 1;
    // Hearts of the endless mode are spent in category 1, others in 0.
    const uint8_t category = mode == 2 ? 1 : 0;
    // The component is tested before UseCoin, so no heart is spent when there is nothing that
    // could start the game. The effect's path must be set by DoBeforeEnterGame before
    // EnterGameAfterUseCoin plays it.
    if (m_pComponent != nullptr && player->UseCoin(1, category, 0, true, 0, 0)) {
        DoBeforeEnterGame();
        EnterGameAfterUseCoin();
        return;
    }
    // Hearts that are still there although the payment failed lead to the LACK_COIN box, an empty
    // stock to the LACK_HEART box.
    if (m_pPlayerInfoPanel)
        m_pPlayerInfoPanel->ShowLackMsgBox(player->GetDisplayTotalHeartNumber() > 0 ? PlayerInfoPanelUITemplate::LACK_COIN
                                                                                    : PlayerInfoPanelUITemplate::LACK_HEART);
}

// Prepares the heart's flight from the player panel to the start button and shows the paying
// panel.
void SplashUIImp::DoBeforeEnterGame()
{
    SplashShowIf(m_pPaying_Panel, true, false);
    float x0 = 0.0f, y0 = 0.0f;
    const int hearts = PlayerData::self != nullptr ? PlayerData::self->GetDisplayTotalHeartNumber() : 0;
    // The heart is already spent here, so the count is one lower than before: with 4 left, the
    // flight begins at the place of the fifth.
    if (m_pPlayerInfoPanel)
        m_pPlayerInfoPanel->GetHeartStartPos(x0, y0, hearts + 1);
    float x1 = 0.0f, y1 = 0.0f;
    if (m_pStart_Button != nullptr) {
        const NPRect rect = m_pStart_Button->GetRenderRealRTAbs();
        // The target is the button's centre less half the heart's size, so that the heart's
        // middle, not its corner, lands there.
        x1 = float(rect.left + rect.right) * 0.5f - HeartPayEffect::HEART_HALF_WIDTH;
        y1 = float(rect.top + rect.bottom) * 0.5f - HeartPayEffect::HEART_HALF_HEIGHT;
    }
    m_HeartPayEffect.Start(x0, y0, x1, y1, GetEntity());
}

// Plays the prepared effect and closes the waiting page. The game does not start here but in
// DealCoinPayAfterShow, when the effect ends; until then the start button stays disabled so a
// second heart cannot be paid with it.
void SplashUIImp::EnterGameAfterUseCoin()
{
    if (PanelCenter::self != nullptr)
        if (NPGUIWindow* waiting = PanelCenter::self->GetPanel(PT_WAITING, false))
            waiting->Hide(true);
    SplashEnable(m_pStart_Button, false);
    m_HeartPayEffect.StartAnim();
    if (TutorialManager* tutorial = TutorialManager::self)
        if (tutorial->GetEndlessTutorialState() == TutorialManager::TES_Started) {
            // Moving on by one state makes this step happen once per started endless tutorial. The
            // tab's tutorial bit is recorded only if it is still unset.
            tutorial->SetEndlessTutorialState(TutorialManager::TES_Started + 1);
            if (!tutorial->GetTutorialSingleBit(TUTORIAL_BIT_ENDLESS_TAB)) {
                tutorial->SetBitToServer(SETTING_ENDLESS_TAB, TUTORIAL_BIT_ENDLESS_TAB, true);
                tutorial->SetTutorialClickCond(TutorialManager::TCC_None);
            }
        }
    m_CatBG.SetShow(false);
}

// Last step of starting a game, reached when the heart effect has ended: counts the game for the
// tutorial and hands over to the component.
void SplashUIImp::DealCoinPayAfterShow()
{
    if (TutorialManager::self != nullptr)
        TutorialManager::self->AddGameCnt();
    if (m_pComponent != nullptr)
        m_pComponent->StartGame();
}

// ---------------------------------------------------------------- invitations

void SplashUIImp::Invitation()
{
    PlayerData* player = PlayerData::self;
    if (player == nullptr)
        return;
    if (ShareGate::RefuseIfClosed(this)) {
        // The click showed that sharing is closed, so the button is disabled to match.
        SplashEnable(m_pFriend_Button, false);
        return;
    }
    if (player->GetCurrentInviteInfo() <= 0) {
        UIFunction::ShowInviteLimitAlert(this);
        return;
    }
    TutorialManager* tutorial = TutorialManager::self;
    if (tutorial == nullptr || tutorial->GetTutorialSingleBit(TUTORIAL_BIT_INVITE)) {
        SendInvitation();
        return;
    }
    if (PanelCenter::self != nullptr)
        if (auto* overlay = dynamic_cast<TutorialUIImp*>(PanelCenter::self->GetPanel(PT_TUTORIAL, true))) {
            const int platform = KestrelPlatformUtil::GetIns() != nullptr ? KestrelPlatformUtil::GetIns()->GetPlatform() : 0;
            // The overlay gets 0 on platform 1 and 1 on all others. Without platform data the
            // platform counts as 0, which gives 1.
            overlay->TutorialInviteFriend(platform != kSplashPlatformTessel ? 1 : 0);
            overlay->BringToFront();
        }
    // Recorded as soon as the tutorial is shown; this click sends no invitation, and the next one
    // reaches SendInvitation.
    tutorial->SetBitToServer(SETTING_INVITE, TUTORIAL_BIT_INVITE, true);
}

void SplashUIImp::SendInvitation()
{
    if (LoginNM::self != nullptr)
        LoginNM::self->ShowOnceAddFriendNotify();
    RankItemVisual::SendInvitation();
}

// Offers to add friends, provided the login side still allows its notice and the player has
// invitations left. Confirming the box leads to Invitation with all its checks.
void SplashUIImp::ShowAddFriendNodify()
{
    if (LoginNM::self == nullptr || !LoginNM::self->ShowOnceAddFriendNotify())
        return;
    if (PlayerData::self == nullptr || PlayerData::self->GetCurrentInviteInfo() <= 0)
        return;
    const int platform = KestrelPlatformUtil::GetIns() != nullptr ? KestrelPlatformUtil::GetIns()->GetPlatform() : 0;
    MessageBoxUI::ShowMessageBoxAddFriendNotify(this, platform, this, &SplashUIImp::MessageBoxAddFriendNodify);
}

// The box's user data is the page. Only a confirmed answer goes on to the invitation; closing the
// box any other way does nothing.
void SplashUIImp::MessageBoxAddFriendNodify(void* page, int button, void*)
{
    if (button == MessageBoxUI::RESULT_CONFIRM && page != nullptr)
        static_cast<SplashUIImp*>(page)->Invitation();
}

void SplashUIImp::ShowInviteFriendRewardNodify(int a, int b, int c)
{
    MessageBoxUI::ShowMessageBoxInviteFriendReward(this, false, a, b, c, nullptr, nullptr);
}

void SplashUIImp::ShowInviteError()
{
    MessageBoxUI::ShowMessageBox(this, nullptr, "", GetTranslation(TEXT_INVITE_ERROR), nullptr, nullptr, 0.0f, false,
                                 MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr, false);
}

} // namespace Lumora
