/*
 * Runs the main menu: it keeps one list of ranking rows for each of two modes, fetches friend
 * pages and fills the rows from them. A fetch first shows placeholder rows; its result returns as
 * a page event and goes through ShowRankData, which rebuilds the rows and hands them to the page.
 * The requested and the current page number of each mode are kept apart, and their difference
 * selects how the page presents the change. OnUpdate carries out page turns and counts down the
 * friends' heart waits.
 */
#include "SplashUI.h"

#include "Entity.h"
#include "Event.h"
#include "EventDefs.h"
#include "FriendListData.h"
#include "GameData.h"
#include "KestrelPlatformObserver.h"
#include "LoginNM.h"
#include "MailFeedbackUIImp.h"
#include "LumoraPlatformObserver.h"
#include "NoticeManager.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "ShellNavigation.h"
#include "SoundManager.h"
#include "SplashUIImp.h"
#include "TimerManager.h"
#include "TutorialManager.h"
#include "v3oTimer.h"

namespace Lumora {

const Vezaz::RTTI SplashUI::sRTTI("SplashUI", &GameUIComponent::sRTTI);
uint64_t SplashUI::ms_iPauseTime = 0;

namespace {

float SplashRankCountdown()
{
    return LoginNM::self != nullptr ? LoginNM::self->GetRankTime() : 0.0f;
}

int SplashCurrentMode()
{
    return GameData::self != nullptr ? GameData::self->GetGameMode() : 1;
}

} // namespace

// Each row has its own allocation, so the returned reference and the pointers given to the page
// stay valid while further rows are added.
SplashUI::RankData& SplashUI::RankDataPack::Add(int mode, int type)
{
    m_Rows.push_back(std::make_unique<RankData>());
    m_Rows.back()->mode = mode;
    m_Rows.back()->type = type;
    return *m_Rows.back();
}

// The pointers are borrowed: the pack keeps ownership, and they die with its rows.
std::vector<SplashUI::RankData*> SplashUI::RankDataPack::Rows() const
{
    std::vector<RankData*> rows;
    rows.reserve(m_Rows.size());
    for (const std::unique_ptr<RankData>& row : m_Rows)
        rows.push_back(row.get());
    return rows;
}

SplashUI::~SplashUI()
{
    // Cancels the delayed PlayBGM call in case the menu goes before it has fired.
    if (TimerManager::self != nullptr)
        TimerManager::self->RemoveTimerForObject(this);
    if (m_pPage != nullptr)
        m_pPage->SetComponent(nullptr);
}

void SplashUI::OnFinalize()
{
    GameUIComponent::OnFinalize();
    NPGUIWindow* window = PanelCenter::self != nullptr ? PanelCenter::self->GetPanel(PT_SPLASH, true) : nullptr;
    m_pPage = dynamic_cast<SplashUIImp*>(window);
    if (m_pPage != nullptr) {
        m_pPage->SetComponent(this);
        m_pPage->BringToFront();
        m_pPage->SetRankTime(SplashRankCountdown());
    }

    // The list of the mode on show is asked for first.
    const int first = SplashCurrentMode() == 1 ? 1 : 2;
    // The other mode is 3 minus the first, so 1 is followed by 2 and 2 by 1.
    for (int mode : {first, 3 - first}) {
        // Page 0 stands for the player's own row. It is recorded before the request because
        // SetRankData compares it with the result.
        ReqPage(mode) = 0;
        InitRankData(mode);
        if (FriendListData::self != nullptr)
            FriendListData::self->RequestFriendData(mode, 0, FriendListData::NOTIFY_MAIN_MENU);
    }

    if (TimerManager::self != nullptr)
        TimerManager::self->ScheduleNewTimer(PLAY_BGM_DELAY, this, &SplashUI::PlayBGM);
    if (TutorialManager::self != nullptr) {
        TutorialManager::self->TutorialInSplashStartBtnProc();
        TutorialManager::self->TutorialInSplashEndlessToggle();
    }
    if (NoticeManager::self != nullptr)
        NoticeManager::self->OnMainMenuBuilt();
}

void SplashUI::InitSplashUI(int mode)
{
    if (m_pPage != nullptr)
        m_pPage->InitSplashUI(mode);
}

void SplashUI::InitRankData(int mode)
{
    RankDataPack& rows = Rows(mode);
    rows.Clear();
    for (int type : {ROW_LOADING_TOP, ROW_LOADING, ROW_EMPTY, ROW_EMPTY})
        rows.Add(mode, type);
    // The rows the page was given before have just been cleared, so it must get the new pointers
    // at once.
    if (m_pPage != nullptr)
        m_pPage->SetRankData(mode, SplashUIImp::RANK_MODE_FETCHING, rows.Rows());
}

void SplashUI::RequestFriendPageData(int mode, int page)
{
    // Only the requested page changes here. The current one keeps the old number until the result
    // is shown, which lets SetRankData tell forward from back.
    ReqPage(mode) = page;
    InitRankData(mode);
    if (FriendListData::self != nullptr)
        FriendListData::self->RequestFriendData(mode, page, FriendListData::NOTIFY_MAIN_MENU);
}

void SplashUI::OnUpdate(float dt)
{
    if (m_pPage != nullptr)
        m_pPage->SetRankTime(SplashRankCountdown());

    // Turns are carried out here and not inside their event, because the request clears the rows
    // and the event's data is itself a row.
    for (PendingTurn* turn : {&m_QuickTurn, &m_OtherTurn}) {
        if (!turn->pending)
            continue;
        // Reset before the request, so a turn recorded while it runs is kept for the next update.
        turn->pending = false;
        RequestFriendPageData(turn->mode, turn->page);
    }

    for (RankDataPack* pack : {&m_QuickRows, &m_EndlessRows})
        for (size_t i = 0; i < pack->Size(); ++i) {
            RankData* row = pack->At(i);
            if (!row->IsCoolingFriend())
                continue;
            row->heartTime -= dt;
            // A row that is still waiting is not sent to the page; it is sent when the wait runs
            // out. With 0.01 left and a step of 0.016 the value falls to -0.006 and is set to 0.
            if (row->heartTime <= 0.0f) {
                row->heartTime = 0.0f;
                SyncRow(row);
            }
        }

    if (NoticeManager::self != nullptr)
        NoticeManager::self->OnMainMenuUpdate(dt);
}

void SplashUI::SyncRow(RankData* row)
{
    if (m_pPage != nullptr && row != nullptr)
        m_pPage->SyncRankData(row);
}

void SplashUI::OnEvent(Vezaz::Event* event)
{
    if (event == nullptr) {
        GameUIComponent::OnEvent(event);
        return;
    }
    // Events of this category go on to the base class whether or not they were handled here.
    if (event->category == Vezaz::EVENT_CATEGORY_ENTITY) {
        if (event->type == Vezaz::EVENT_ENTITY_APP_PAUSED)
            ms_iPauseTime = v3oTimerGetUST();
        else if (event->type == Vezaz::EVENT_ENTITY_APP_RESUMED)
            OnResume();
        else if (event->type == EVENT_SHARE_FAILED && event->data != nullptr) {
            event->Heard();
            const ShareRet& ret = *static_cast<const ShareRet*>(event->data);
            // Other share failures are marked as heard but show no message.
            if ((ret.flag == SHARE_NOT_INSTALLED || ret.flag == SHARE_NOT_SUPPORTED) && m_pPage != nullptr)
                m_pPage->ShowInviteError();
        }
        GameUIComponent::OnEvent(event);
        return;
    }
    if (event->category == Vezaz::EVENT_CATEGORY_PAGE)
        OnPageEvent(*event);
    else
        GameUIComponent::OnEvent(event);
}

void SplashUI::OnResume()
{
    if (ms_iPauseTime == 0)
        return;
    const uint64_t now = v3oTimerGetUST();
    // The subtraction is done in whole milliseconds before the conversion, so 2500 ms gives 2.5
    // seconds. A clock that reads earlier than the pause counts as no time passed.
    const float elapsed = now > ms_iPauseTime ? float(double(now - ms_iPauseTime) * 0.001) : 0.0f;
    // Cleared so that a second resume without a new pause takes nothing more off the waits.
    ms_iPauseTime = 0;
    for (RankDataPack* pack : {&m_QuickRows, &m_EndlessRows})
        for (size_t i = 0; i < pack->Size(); ++i) {
            RankData* row = pack->At(i);
            if (!row->IsCoolingFriend())
                continue;
            // With 30 seconds left and a pause of 45 seconds the result is -15, which is replaced
            // by RESUME_COOL_DOWN.
            row->heartTime -= elapsed;
            // Finished by the next updates, so the rows redraw as usual.
            if (row->heartTime <= 0.0f)
                row->heartTime = RESUME_COOL_DOWN;
        }
}

void SplashUI::OnPageEvent(Vezaz::Event& event)
{
    // A case that breaks ends in Heard below, even when its data or the page was absent. Types not
    // listed return early and are left to the base class.
    switch (event.type) {
    case EVENT_ROW_CHANGED: SyncRow(static_cast<RankData*>(event.data)); break;
    case EVENT_SELF_HEART_CHANGED: {
        if (PlayerData::self == nullptr)
            break;
        // A temporary row with just the id, name and heart setting. It is gone when this case
        // ends, so the page may use it only during the call.
        RankData self;
        self.playerId = PlayerData::self->GetPlayerID();
        self.name = PlayerData::self->GetPlayerName();
        self.canSendHeart = PlayerData::self->GetToggleSetting(0);
        SyncRow(&self);
        break;
    }
    case EVENT_OPEN_INFORMATION:
        if (m_pPage != nullptr && event.data != nullptr)
            m_pPage->MainMenuToInformation(*static_cast<const std::string*>(event.data));
        break;
    case EVENT_PAGE_ARRIVED: {
        if (event.data == nullptr)
            break;
        ShowRankData(*static_cast<const FriendPageResult*>(event.data));
        // The steal-heart lesson needs its tutorial bit unset and a high enough level. It takes
        // the place of the add-friend hint, so one arrival never triggers both.
        const bool stealStep = TutorialManager::self != nullptr &&
                               !TutorialManager::self->GetTutorialSingleBit(TutorialManager::TSB_StealHeart) &&
                               PlayerData::self != nullptr && PlayerData::self->GetLevel() >= STEAL_HEART_LEVEL;
        if (stealStep)
            TutorialManager::self->TutorialInSplashStealHeart();
        else if (m_pPage != nullptr)
            m_pPage->ShowAddFriendNodify();
        break;
    }
    case EVENT_PAGE_FAILED: {
        if (event.data == nullptr)
            break;
        // Copied because the event's data is read-only here and the fields are rewritten below.
        FriendPageResult result = *static_cast<const FriendPageResult*>(event.data);
        if (!result.received) {
            // The last page shown stays; with none, the player's own row.
            const int current = CurPage(result.mode == 1 ? 1 : 2);
            // If page 3 fails while page 2 is on show, the result is turned into page 2. The
            // requested page stays 3, so SetRankData sees a forward turn that did not arrive. With
            // no page shown yet, page 0 is used and counts as the last.
            result.page = current;
            result.received = current != 0;
            result.lastPage = current != 0 && FriendListData::self != nullptr
                                  ? FriendListData::self->LastPage(current)
                                  : true;
        }
        ShowRankData(result);
        break;
    }
    case EVENT_PREV_PAGE: TurnPage(static_cast<const RankData*>(event.data), -1); break;
    case EVENT_NEXT_PAGE: TurnPage(static_cast<const RankData*>(event.data), 1); break;
    case EVENT_CURRENCY_CHANGED:
        if (m_pPage != nullptr)
            m_pPage->UpdatePlayerInfoUI();
        break;
    default: GameUIComponent::OnEvent(&event); return;
    }
    event.Heard();
}

void SplashUI::TurnPage(const RankData* row, int step)
{
    if (row == nullptr)
        return;
    PendingTurn& turn = row->mode == 1 ? m_QuickTurn : m_OtherTurn;
    // Each mode has one slot, so further presses are dropped until OnUpdate has taken the first.
    if (turn.pending)
        return;
    turn.pending = true;
    turn.mode = row->mode;
    // The number stays in range through the rows themselves: a previous-page row is built only
    // above page 1, and a next-page row only when the result is not the last page.
    turn.page = CurPage(row->mode == 1 ? 1 : 2) + step;
}

void SplashUI::ShowRankData(const FriendPageResult& result)
{
    const int mode = result.mode == 1 ? 1 : 2;
    // The order matters: the rows must be rebuilt before SetRankData hands them over, and
    // SetRankData still needs the old current page. Updating that number earlier would make a turn
    // from 2 to 3 look like 3 to 3, which counts as going back.
    CalculateRankData(result);
    SetRankData(result);
    CurPage(mode) = result.page;
}

void SplashUI::CalculateRankData(const FriendPageResult& result)
{
    const int mode = result.mode == 1 ? 1 : 2;
    RankDataPack& rows = Rows(mode);
    rows.Clear();
    if (result.page > 1)
        rows.Add(mode, ROW_PREV_PAGE);

    auto fill = [mode](RankData& row, const FriendListData::FriendInfo& info) {
        const FriendListData::FriendModeData& record = info.Mode(mode);
        row.score = record.score;
        row.lastWeekScore = record.lastScore;
        row.combo = record.maxCombo;
        row.level = int(info.level);
        row.heartTime = info.heartCoolDown;
        // The exclusive or with TOGGLE_SETTING and the mask leave bit 0 alone, so sending is
        // allowed when that bit differs between the friend's setting and the constant.
        row.canSendHeart = ((info.toggleSetting ^ TOGGLE_SETTING) & 1u) != 0;
        row.isNpc = info.isNPC;
        row.playerId = info.id;
        row.name = info.base.name;
        row.iconUrl = info.base.iconUrl;
    };

    FriendListData* friends = FriendListData::self;
    if (result.page != 0 && friends != nullptr) {
        std::vector<FriendListData::FriendInfo*> ranked;
        friends->SortFriendInfo(ranked, mode, result.page);
        for (size_t i = 0; i < ranked.size(); ++i) {
            if (ranked[i] == nullptr)
                continue;
            // The id is compared as well, so the player's entry becomes the own row even when
            // isSelf is not set.
            const bool self = ranked[i]->isSelf ||
                              (PlayerData::self != nullptr && ranked[i]->id == PlayerData::self->GetPlayerID());
            RankData& row = rows.Add(mode, self ? ROW_SELF : ROW_FRIEND);
            // Ranks run on across pages and start at 1. With 10 friends to a page, the entry at
            // index 3 on page 2 would get 20 - 9 + 3 = 14. A skipped null entry still uses up its
            // rank.
            row.rank = result.page * FRIENDS_PER_PAGE - (FRIENDS_PER_PAGE - 1) + int(i);
            fill(row, *ranked[i]);
        }
    } else if (result.page == 0 && friends != nullptr && PlayerData::self != nullptr) {
        // Without the player's own entry there is nothing to show on its
        // row, so the list then holds only the invitation.
        if (const FriendListData::FriendInfo* own = friends->GetFriendInfo(PlayerData::self->GetPlayerID())) {
            RankData& row = rows.Add(mode, ROW_SELF);
            // The only ranked row of page 0, so its rank is fixed at 1 and not worked out from a
            // page position.
            row.rank = 1;
            fill(row, *own);
        }
    }
    // Added for every result, so the list is never empty, even without friend data.
    rows.Add(mode, ROW_INVITE);
    if (!result.lastPage)
        rows.Add(mode, ROW_NEXT_PAGE);
}

void SplashUI::SetRankData(const FriendPageResult& result)
{
    const int mode = result.mode == 1 ? 1 : 2;
    if (m_pPage == nullptr)
        return;
    const int requested = ReqPage(mode);
    const int current = CurPage(mode);
    // False when a failed request was replaced by the page already on show, which selects the
    // OTHER modes. A page that did arrive but without success selects the CACHED ones.
    const bool arrived = requested == result.page;
    int rankMode = SplashUIImp::RANK_MODE_TOP;
    // Page 0 is tested first, as it has a presentation of its own. After that a higher number than
    // the current page means forward, and an equal or lower one means back.
    if (requested == 0)
        rankMode = SplashUIImp::RANK_MODE_SELF;
    else if (requested > current)
        rankMode = !arrived ? SplashUIImp::RANK_MODE_FORWARD_OTHER
                            : (result.success ? SplashUIImp::RANK_MODE_FORWARD : SplashUIImp::RANK_MODE_FORWARD_CACHED);
    else
        rankMode = !arrived ? SplashUIImp::RANK_MODE_BACK_OTHER
                            : (result.success ? SplashUIImp::RANK_MODE_BACK : SplashUIImp::RANK_MODE_BACK_CACHED);
    m_pPage->SetRankData(mode, rankMode, Rows(mode).Rows());
}

void SplashUI::StartGame()
{
    if (GameData::self != nullptr)
        GameData::self->SetStartGameByte(0);
    const int mode = SplashCurrentMode();
    // Modes other than 1 and 2 enter no screen. Without game data the mode falls back to 1, so the
    // quick game starts.
    if (mode == 2)
        ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_GAME_ENDLESS);
    else if (mode == 1)
        ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_GAME_QUICK);
}

void SplashUI::ExitToLBS()
{
    // Done before the screen change so that the menu's music goes on after this entity is
    // destroyed.
    if (SoundManager::self != nullptr)
        SoundManager::self->SetEnableStopBGMWhenDestroyEntity(GetOwner(), false);
    ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_NEARBY);
}

void SplashUI::StartOption(NPGUIWindow* window)
{
    ShellNavigation::Get().EnterOptions(window);
}

void SplashUI::GoToItemSelect(NPGUIWindow* window)
{
    ShellNavigation::Get().EnterItemSelect(window);
}

void SplashUI::ShowFeedback()
{
    if (PanelCenter::self == nullptr)
        return;
    // The page is made on demand by the registry. A failed cast leaves the menu as it is.
    if (auto* page = dynamic_cast<MailFeedbackUIImp*>(PanelCenter::self->GetPanel(PT_MAIL_FEEDBACK, true))) {
        page->Show(false);
        page->BringToFront();
        page->InitFeedbackUI();
    }
}

// Runs from the timer set in OnFinalize, by which time the sound manager may be absent.
void SplashUI::PlayBGM()
{
    if (SoundManager::self != nullptr)
        SoundManager::self->PlayBGM(GetOwner(), MAIN_MENU_BGM);
}

} // namespace Lumora
