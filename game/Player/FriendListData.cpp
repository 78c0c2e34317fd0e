/*
 * Rows from the server arrive through two request paths, both using CMD_RANK_LIST, and end up in
 * m_Friends. RequestFriendData asks for one ranking page; OnPage merges its rows, records which
 * modes each id is ranked in, drops removed ids and then tells the asker through DeliverPage.
 * AddFriend queues unknown ids, Update sends them in batches one request at a time, and OnFetch
 * caches the rows and informs the observers. Sequence ids tie each answer to its page or fetch.
 * Sorting happens on demand over the cached records, and SyncSelfData carries the player's own
 * record to or from PlayerData.
 */
#include "FriendListData.h"

#include <algorithm>
#include <cstring>

#include "AchieveManager.h"
#include "Debug.h"
#include "Event.h"
#include "EventDefs.h"
#include "FocusListData.h"
#include "GameEvents.h"
#include "GUIManager.h"
#include "LoginNM.h"
#include "MenuPages.h"
#include "StoreRequest.h"
#include "StringHelper.h"

namespace Lumora {

namespace {

std::string FriendText(const char* field, size_t size)
{
    // strnlen stops at the field's end, so a field filled to its last byte with no terminator
    // still gives a string of at most size characters.
    return std::string(field, strnlen(field, size));
}

// Takes the size from the array type itself, so it accepts real char arrays but not plain
// pointers, whose size would be lost.
template <size_t N>
std::string FriendText(const char (&field)[N])
{
    return FriendText(field, N);
}

bool IsNpcId(const std::string& id)
{
    return id == FriendListData::NPC_ID_1 || id == FriendListData::NPC_ID_2;
}

// Empty when there is no PlayerData, so a caller must not treat a match with an empty id as the
// player.
std::string OwnPlayerId()
{
    return PlayerData::self != nullptr ? PlayerData::self->GetPlayerID() : std::string();
}

// Higher score first; among zero scores, those with a last score first; then the player's own
// record, then the smaller id. Ids are unique map keys, so no two records tie and the order is the
// same on every sort.
bool CompareByMode(const FriendListData::FriendInfo* a, const FriendListData::FriendInfo* b, int mode)
{
    // Answering false for null both ways makes the two count as equal instead of each ranking
    // before the other.
    if (a == nullptr || b == nullptr) {
        Debug::Assert(false, "error FriendInfo Compare");
        return false;
    }
    const int32_t scoreA = a->Mode(mode).score;
    const int32_t scoreB = b->Mode(mode).score;
    if (scoreA != scoreB)
        return scoreA > scoreB;
    // Scores of 0 are common after SetRankTime has zeroed them, and lastScore survives that. With
    // both scores 0, a record with lastScore 500 ranks before one with lastScore 0; the size of
    // lastScore does not matter.
    if (scoreA == 0) {
        const bool playedA = a->Mode(mode).lastScore != 0;
        const bool playedB = b->Mode(mode).lastScore != 0;
        if (playedA != playedB)
            return playedA;
    }
    if (a->isSelf != b->isSelf)
        return a->isSelf;
    return a->id < b->id;
}

} // namespace

// --- FriendInfo ------------------------------------------------------------

void FriendListData::FriendInfo::SyncData(const CSProto::CltFriendEntry& row)
{
    // The base record's first string carries the name; the entry's own
    // name member, when present, has the last word.
    if (row.bHasBase == 1) {
        base.name = FriendText(row.stBase.szPlayerID);
        base.iconUrl = FriendText(row.stBase.szIconUrl);
        base.attribute = row.stBase.bGender;
    }
    if (row.bHasName == 1)
        base.name = FriendText(row.szName);
    // Parts the row lacks keep their cached values, so a row that carries one mode does not wipe
    // the other mode's record.
    if (row.bHasComm == 1) {
        level = row.stComm.wLevel;
        heartCoolDown = float(row.stComm.wHeartCoolDown);
        toggleSetting = row.stComm.dwToggleSetting;
        followed = row.stComm.wValue3 != 0;
    }
    if (row.bHasQuick == 1)
        SetQuikeData(row.stQuick);
    if (row.bHasEndless == 1)
        SetEndlessData(row.stEndless);
}

bool FriendListData::FriendInfo::IsHeartOn() const
{
    // The XOR makes the switch relative to TOGGLE_SETTING: it is on when bit 0 of the stored value
    // differs from bit 0 of that constant. The other bits are masked away.
    return ((toggleSetting ^ TOGGLE_SETTING) & 1u) != 0;
}

bool FriendListData::FriendInfo::CompareQuick(const FriendInfo* a, const FriendInfo* b)
{
    return CompareByMode(a, b, 1);
}

bool FriendListData::FriendInfo::CompareEndless(const FriendInfo* a, const FriendInfo* b)
{
    return CompareByMode(a, b, 2);
}

// --- the list --------------------------------------------------------------

FriendListData::FriendListData()
{
    Init();
}

FriendListData::~FriendListData()
{
    // Requests were sent with this object as their receiver, so they are withdrawn before it is
    // gone.
    if (GameSocketService* service = GameSocketService::GetExisting())
        service->RemoveRequest(this);
}

void FriendListData::Init()
{
    m_Friends.clear();
    m_Observers.clear();
    m_QuickPages.fill(PageState());
    m_EndlessPages.fill(PageState());
    m_bFetchPending = false;
    m_uFetchRequestID = 0;
    m_FetchQueue.clear();
    m_QuickIds.clear();
    m_EndlessIds.clear();
    m_RemovedIds.clear();
    m_ShareStatus.clear();
    m_iSharesLeft = 0;
    m_iMyPage[0] = m_iMyPage[1] = 0;
    m_iTotalCount = 0;
    m_iPageCount = 0;
    // Without this, an answer to a request sent before the reset could refill the emptied list.
    if (GameSocketService* service = GameSocketService::GetExisting())
        service->RemoveRequest(this);
}

void FriendListData::Update(float seconds)
{
    // One fetch is outstanding at a time; ids queued meanwhile wait until OnFetch or OnFetchFailed
    // clears the flag.
    if (!m_bFetchPending && !m_FetchQueue.empty())
        RequestFetch();
    for (auto& entry : m_Friends) {
        FriendInfo& info = entry.second;
        // A record whose heart is off keeps its remaining time frozen until the switch is on
        // again.
        if (!info.IsHeartOn() || info.heartCoolDown <= 0.0f)
            continue;
        info.heartCoolDown -= seconds;
        // A step may overshoot: 0.5 seconds left and a step of 0.8 ends at 0, not at -0.3.
        if (info.heartCoolDown <= 0.0f)
            info.heartCoolDown = 0.0f;
    }
}

const FriendListData::PageState& FriendListData::GetPageState(int mode, int page) const
{
    // Shared blank state for pages out of range. Its zero sequence id makes the NeedReq methods
    // answer false for such pages.
    static const PageState s_None;
    if (page < 0 || page >= FRIEND_PAGE_COUNT)
        return s_None;
    return Pages(mode)[size_t(page)];
}

bool FriendListData::HasRankedId(int mode, const std::string& id) const
{
    const std::map<std::string, int>& ids = mode == 1 ? m_QuickIds : m_EndlessIds;
    return ids.count(id) != 0;
}

// Sends back the ids the latest successful reply listed as removed. They are not cleared here, so
// they go out with each request until TakeRemoved replaces them.
void FriendListData::FillRemoved(CSProto::GetRankListReq& request) const
{
    const size_t count = std::min<size_t>(m_RemovedIds.size(), std::size(request.aszPlayerID2));
    request.bIDCount2 = uint8_t(count);
    for (size_t i = 0; i < count; ++i)
        CopyUtf8Field(request.aszPlayerID2[i], sizeof(request.aszPlayerID2[i]), m_RemovedIds[i]);
}

// Call it after the reply's rows are merged, so that an id both listed as a row and removed ends
// up deleted.
void FriendListData::TakeRemoved(const CSProto::GetRankListRes& reply)
{
    m_RemovedIds.clear();
    const size_t count = std::min<size_t>(reply.bIDCount, std::size(reply.aszPlayerID));
    for (size_t i = 0; i < count; ++i)
        m_RemovedIds.push_back(FriendText(reply.aszPlayerID[i]));
    // DelFriend leaves m_RemovedIds alone, so the loop and the reference it passes stay valid
    // while records are erased.
    for (const std::string& id : m_RemovedIds)
        DelFriend(id);
}

void FriendListData::RequestFriendData(int mode, int page, int notify)
{
    if (page < 0 || page >= FRIEND_PAGE_COUNT) {
        Debug::Assert(false, "RequestFriendData FRIEND_PAGE_COUNT error!!");
        return;
    }
    // A page's state is read from two members: a sequence id with requested 1 means an answer is
    // awaited, a sequence id with requested 0 means the last try failed, and a zero sequence id
    // means never asked or already answered.
    PageState& state = Pages(mode)[size_t(page)];
    auto request = std::make_unique<CSProto::GetRankListReq>();
    request->bValue1 = KIND_RANKING;
    request->bValue2 = mode == 1 ? 0 : 1;
    // OnPage zeroes the sequence id and OnPageFailed keeps it, so a nonzero one here marks a
    // repeated attempt.
    request->bMode = state.sequenceId == 0 ? ATTEMPT_FIRST : ATTEMPT_AGAIN;
    request->bPageSize = PAGE_SIZE;
    // Fits the byte because the check above limits page to 0 to 255.
    request->bPage = uint8_t(page);
    FillRemoved(*request);
    state.requested = 1;
    state.notify = uint8_t(notify);
    state.sequenceId =
        SendStoreRequest(CMD_RANK_LIST, *request, this, &FriendListData::OnPage, &FriendListData::OnPageFailed);
}

// True just for a page whose last request failed. A page that was never asked for has no sequence
// id and answers false, so the first request must come from elsewhere.
bool FriendListData::NeedReqQuickPage(int page) const
{
    const PageState& state = GetPageState(1, page);
    return state.sequenceId != 0 && state.requested == 0;
}

bool FriendListData::NeedReqEndlessPage(int page) const
{
    const PageState& state = GetPageState(2, page);
    return state.sequenceId != 0 && state.requested == 0;
}

void FriendListData::SetTotalCount(int total)
{
    // Integer division truncates toward zero, so a total of 0 gives -1 / 30 + 1 = 1 page. A total
    // of 30 gives 1 page and 31 gives 2.
    m_iTotalCount = total;
    // Rounded up, and never below one page: an empty ranking still has the
    // page that holds the player's own row.
    m_iPageCount = (m_iTotalCount - 1) / PAGE_SIZE + 1;
}

// Used by the fetch path and must run before the rows are merged, because SetRankTime may zero the
// cached scores.
void FriendListData::ApplyReplyHeader(const CSProto::GetRankListRes& reply)
{
    SetTotalCount(reply.wTotalCount);
    SetRankTime(reply.dwValue5);
}

void FriendListData::OnPage(const CSProto::GetRankListRes& reply, unsigned int sequenceId)
{
    if (reply.nResult != 0) {
        OnPageFailed(reply.nResult, sequenceId);
        return;
    }
    if (FocusListData::self != nullptr)
        FocusListData::self->SetFocusData(reply);
    if (PlayerData::self != nullptr)
        PlayerData::self->SetCurrentInviteInfo(reply.wValue6);
    // Has to come before the rows are merged and the own page is noted below: a turned period
    // zeroes cached scores and m_iMyPage, and would otherwise wipe what this reply brings.
    SetRankTime(reply.dwValue5);
    if (LoginNM::self != nullptr)
        LoginNM::self->SetAddFriendNotify(reply.bValue7);

    // Mirrors bValue2 of the request, where 0 stood for quick and 1 for endless.
    const int mode = reply.bValue1 != 0 ? 2 : 1;
    PageArray& pages = Pages(mode);
    const int requested = reply.bValue4;
    const int answered = reply.bValue3;
    // The page's sequence id is that of its latest request, so an answer to an earlier one is
    // dropped before its rows are merged.
    if (pages[size_t(requested)].sequenceId != sequenceId) {
        Debug::Trace("FriendListData: page %d answer %u dropped", requested, sequenceId);
        return;
    }
    pages[size_t(requested)].sequenceId = 0;
    pages[size_t(requested)].requested = 0;
    // The server may answer with another page than the one asked for. If page 0 was asked and page
    // 4 comes back, page 4 inherits the notify kind and is marked received, and m_iMyPage
    // remembers 4 as the page holding the player.
    if (answered != requested) {
        pages[size_t(answered)].notify = pages[size_t(requested)].notify;
        if (requested == 0)
            m_iMyPage[mode - 1] = answered;
    }
    PageState& state = pages[size_t(answered)];
    state.received = 1;

    // Must precede the LastPage call below, which compares with the page count derived here.
    SetTotalCount(reply.wTotalCount);

    const size_t rows = std::min<size_t>(reply.bCount, std::size(reply.astFriend));
    for (size_t i = 0; i < rows; ++i) {
        const CSProto::CltFriendEntry& row = reply.astFriend[i];
        FriendInfo* info = SyncFriend(row);
        if (info == nullptr)
            continue;
        // A row joins the ranking of each mode it carries data for, whichever mode was asked. Only
        // the key counts; the stored 0 is not read.
        if (row.bHasQuick == 1)
            m_QuickIds[info->id] = 0;
        if (row.bHasEndless == 1)
            m_EndlessIds[info->id] = 0;
    }
    TakeRemoved(reply);
    Debug::Trace("[FriendListData] %s page %d: rows %zu, friends %zu, total %d", mode == 1 ? "quick" : "endless",
                 answered, rows, m_Friends.size(), m_iTotalCount);

    // Told last, when rows are merged and removed ids are gone, so that a receiver that sorts the
    // page at once sees the final list.
    if (state.notify != NOTIFY_NONE) {
        FriendPageResult result;
        result.page = answered;
        result.mode = uint32_t(mode);
        result.received = state.received != 0;
        result.lastPage = LastPage(answered);
        result.success = true;
        DeliverPage(result, state.notify);
    }
}

// Finds the page by sequence id, since a failure carries no page or mode. Also reached from OnPage
// when the server answers with an error code.
void FriendListData::OnPageFailed(int code, unsigned int sequenceId)
{
    for (int page = 0; page < FRIEND_PAGE_COUNT; ++page) {
        for (int mode = 1; mode <= 2; ++mode) {
            PageState& state = Pages(mode)[size_t(page)];
            if (state.sequenceId != sequenceId)
                continue;
            Debug::Trace("FriendListData: page %d of mode %d failed (%d)", page, mode, code);
            // The sequence id stays: the page asks again with attempt 2.
            state.requested = 0;
            if (state.notify == NOTIFY_NONE)
                return;
            FriendPageResult result;
            result.mode = uint32_t(mode);
            result.success = false;
            const int myPage = m_iMyPage[mode - 1];
            // A failed page 0 is reported as the player's known page, if there is one. With
            // m_iMyPage at 4 the result names page 4 and tells whether that page was received
            // earlier.
            const int reported = page == 0 && myPage != 0 ? myPage : page;
            result.page = reported;
            result.received = Pages(mode)[size_t(reported)].received != 0;
            result.lastPage = LastPage(reported);
            DeliverPage(result, state.notify);
            return;
        }
    }
}

void FriendListData::DeliverPage(const FriendPageResult& result, uint8_t notify)
{
    if (notify == NOTIFY_FOCUS) {
        if (FocusListData::self != nullptr)
            FocusListData::self->GenerateList(result);
    } else if (notify == NOTIFY_MAIN_MENU) {
        // A failed request is told as such: the main menu then keeps the
        // page it shows instead of taking an unreceived one for it.
        if (Vezaz::GUIManager::self != nullptr) {
            // The event gets a pointer to this local copy, so it is valid only while OnEvent runs
            // and must not be kept.
            FriendPageResult data = result;
            Vezaz::Event event(Vezaz::EVENT_CATEGORY_PAGE, result.success ? EVENT_PAGE_ARRIVED : EVENT_PAGE_FAILED,
                               &data);
            Vezaz::GUIManager::self->OnEvent(&event);
        }
    }
}

FriendListData::FriendInfo* FriendListData::GetFriendInfo(const std::string& id)
{
    auto found = m_Friends.find(id);
    if (found == m_Friends.end())
        return nullptr;
    // The player's own record is refreshed from PlayerData before it is handed out. The iterator
    // stays valid even if that adds a record, as std::map insertion invalidates none.
    if (found->second.isSelf)
        SyncSelfData(true);
    return &found->second;
}

std::vector<const FriendListData::FriendInfo*> FriendListData::GetFriendList() const
{
    std::vector<const FriendInfo*> list;
    list.reserve(m_Friends.size());
    for (const auto& entry : m_Friends)
        list.push_back(&entry.second);
    return list;
}

FriendListData::FriendInfo* FriendListData::AddFriend(const std::string& id)
{
    auto found = m_Friends.find(id);
    if (found != m_Friends.end())
        return &found->second;
    // The id goes out with a later Update; the caller learns of its arrival through an observer or
    // by asking again.
    m_FetchQueue.push_back(id);
    return nullptr;
}

FriendListData::FriendInfo* FriendListData::AddFriendIntoList(const std::string& id)
{
    auto inserted = m_Friends.try_emplace(id);
    FriendInfo& info = inserted.first->second;
    if (inserted.second) {
        info.id = id;
        // Decided once, when the record is created. The empty check keeps a blank id from matching
        // the blank OwnPlayerId gives when there is no player.
        info.isSelf = !id.empty() && id == OwnPlayerId();
    }
    return &info;
}

FriendListData::FriendInfo* FriendListData::SyncFriend(const CSProto::CltFriendEntry& row)
{
    const std::string id = FriendText(row.szPlayerID);
    FriendInfo* info = AddFriendIntoList(id);
    info->SyncData(row);
    info->isNPC = IsNpcId(id);
    // The row is newer than what PlayerData holds, so here the copy goes from the list to the
    // player.
    if (info->isSelf)
        SyncSelfData(false);
    return info;
}

// Also takes the id out of the fetch queue and both rankings; otherwise a queued fetch could bring
// the friend straight back.
void FriendListData::DelFriend(const std::string& id)
{
    m_Friends.erase(id);
    m_FetchQueue.erase(std::remove(m_FetchQueue.begin(), m_FetchQueue.end(), id), m_FetchQueue.end());
    m_QuickIds.erase(id);
    m_EndlessIds.erase(id);
}

// With toList true, PlayerData overwrites the own record, creating it if needed. With false, the
// cached record overwrites PlayerData, and nothing happens if there is no such record.
void FriendListData::SyncSelfData(bool toList)
{
    PlayerData* player = PlayerData::self;
    if (player == nullptr)
        return;
    const std::string& id = player->GetPlayerID();
    if (toList) {
        FriendInfo& info = *AddFriendIntoList(id);
        info.isNPC = false;
        info.isSelf = true;
        // The gender the player told, or the byte of none told: the card's
        // default picture is chosen by it.
        info.base.attribute = player->GetGender();
        info.base.name = player->GetPlayerName();
        info.base.iconUrl = player->GetPlayerIconUrl();
        info.level = uint32_t(player->GetLevel());
        info.toggleSetting = player->GetToggleSetting();
        info.heartCoolDown = 0.0f;
        info.quick = player->GetQuickRecord();
        info.quick.maxClear = 0;
        info.endless = player->GetEndlessRecord();
        for (int i = 0; i < AchieveManager::ACHIEVE_COUNT; ++i)
            info.achievements[i] =
                uint8_t(AchieveManager::self != nullptr ? AchieveManager::self->GetMyselfAchieveAdditionByInex(i) : 0);
        return;
    }
    auto found = m_Friends.find(id);
    if (found == m_Friends.end())
        return;
    const FriendInfo& info = found->second;
    player->SetPlayerName(info.base.name);
    player->SetPlayerIconUrl(info.base.iconUrl);
    player->SetLevel(int(info.level));
    player->SetToggleSetting(info.toggleSetting, true);
    player->SetModeRecord(1, info.quick);
    player->SetModeRecord(2, info.endless);
    if (AchieveManager::self != nullptr)
        AchieveManager::self->DealAchieveAddition(info.achievements);
}

// Pages count from 1 here. The cache may have gaps between pages, so a page's place among the
// sorted records is worked out from the pages received before it, not from its number alone.
bool FriendListData::SortFriendInfo(std::vector<FriendInfo*>& rows, int mode, int page)
{
    rows.clear();
    std::vector<FriendInfo*> all;
    for (const auto& entry : RankedIds(mode)) {
        auto found = m_Friends.find(entry.first);
        if (found != m_Friends.end())
            all.push_back(&found->second);
    }
    if (all.empty())
        return false;
    const int count = int(all.size());
    int received = 0;
    const PageArray& pages = Pages(mode);
    for (int p = 1; p < page && p < FRIEND_PAGE_COUNT; ++p)
        received += pages[size_t(p)].received != 0;
    const int c = PAGE_SIZE * received;
    int start = 0;
    // The last page is taken from the end of the list, which works even when middle pages are
    // missing. With a total of 65, page 3 holds 5 rows: with 65 cached it starts at 60, with 40
    // cached at 35.
    if (LastPage(page)) {
        const int rest = m_iTotalCount % PAGE_SIZE;
        start = count - (rest != 0 ? rest : PAGE_SIZE);
    } else {
        // Suppose page 4 is not the last and only page 1 of those before it has arrived: c is 30,
        // and with 60 cached the rows are 30 to 59. With just 50 cached, the start moves back to
        // 20 to fill the page.
        start = count < c + PAGE_SIZE ? count - PAGE_SIZE : c;
    }
    // Fewer cached records than a page give a negative start, such as 20 - 30 = -10, which becomes
    // 0.
    start = std::clamp(start, 0, count - 1);
    std::sort(all.begin(), all.end(), mode == 1 ? &FriendInfo::CompareQuick : &FriendInfo::CompareEndless);
    const int end = std::min(count, start + PAGE_SIZE);
    // The pointers lead into m_Friends and hold until the record is deleted or Init runs.
    rows.assign(all.begin() + start, all.begin() + end);
    return true;
}

void FriendListData::SortFriendInfoFocusGroup(std::vector<std::string>& ids, int mode,
                                              const std::vector<std::string>& focusIds)
{
    // Focus ids are kept even when they are not cached or ranked. With focus B, X and ranked
    // scores A 50, B 70, C 90 the result is B, X, C, A.
    ids = focusIds;
    std::vector<FriendInfo*> others;
    for (const auto& entry : RankedIds(mode)) {
        if (std::find(focusIds.begin(), focusIds.end(), entry.first) != focusIds.end())
            continue;
        auto found = m_Friends.find(entry.first);
        if (found != m_Friends.end())
            others.push_back(&found->second);
    }
    std::sort(others.begin(), others.end(), mode == 1 ? &FriendInfo::CompareQuick : &FriendInfo::CompareEndless);
    for (const FriendInfo* info : others)
        ids.push_back(info->id);
}

void FriendListData::SetRankTime(uint32_t seconds)
{
    // Compared in double: server seconds are far beyond a float's whole
    // numbers, and one second decides.
    if (double(seconds) - m_dLastRankTime > double(RANK_PERIOD)) {
        for (auto& entry : m_Friends) {
            for (FriendModeData* data : {&entry.second.quick, &entry.second.endless}) {
                data->score = 0;
                data->maxCombo = 0;
            }
        }
        m_iMyPage[0] = m_iMyPage[1] = 0;
    }
    m_dLastRankTime = double(seconds);
    if (LoginNM::self != nullptr)
        LoginNM::self->SetRankTime(float(seconds));
    MenuPages::Get().RefreshPauseTime();
}

// Handlers are keyed by the object they are bound to, so registering the same object again
// replaces and destroys its former handler. The object must unregister before it dies, as the
// handler does not own it.
void FriendListData::RegisterObserver(std::unique_ptr<FriendListDataObserverHandlerBase> handler)
{
    if (handler == nullptr)
        return;
    void* object = handler->GetThis();
    m_Observers[object] = std::move(handler);
}

void FriendListData::UnregisterObserver(void* object)
{
    m_Observers.erase(object);
}

void FriendListData::RequestFetch()
{
    auto request = std::make_unique<CSProto::GetRankListReq>();
    size_t count = 0;
    // Takes at most FETCH_BATCH ids off the front: 25 queued ids go out as 10, 10 and 5 over three
    // requests.
    while (!m_FetchQueue.empty() && count < size_t(FETCH_BATCH)) {
        CopyUtf8Field(request->aszPlayerID[count], sizeof(request->aszPlayerID[count]), m_FetchQueue.front());
        m_FetchQueue.pop_front();
        ++count;
    }
    request->bIDCount = uint8_t(count);
    FillRemoved(*request);
    m_bFetchPending = true;
    m_uFetchRequestID =
        SendStoreRequest(CMD_RANK_LIST, *request, this, &FriendListData::OnFetch, &FriendListData::OnFetchFailed);
    // A zero id is taken as nothing sent; clearing the flag lets the next Update go on with the
    // rest of the queue.
    if (m_uFetchRequestID == 0)
        m_bFetchPending = false;
}

void FriendListData::OnFetch(const CSProto::GetRankListRes& reply, unsigned int sequenceId)
{
    // An answer that does not belong to the current fetch must not clear the pending flag of the
    // one still running.
    if (sequenceId != m_uFetchRequestID)
        return;
    m_bFetchPending = false;
    m_uFetchRequestID = 0;
    if (reply.nResult != 0)
        return;
    if (FocusListData::self != nullptr)
        FocusListData::self->SetFocusData(reply);
    ApplyReplyHeader(reply);
    std::vector<std::string> ids;
    const size_t rows = std::min<size_t>(reply.bCount, std::size(reply.astFriend));
    for (size_t i = 0; i < rows; ++i) {
        const CSProto::CltFriendEntry& row = reply.astFriend[i];
        // Fetched friends are cached but not added to m_QuickIds or m_EndlessIds, so they do not
        // show up in a ranking page until a page reply ranks them.
        FriendInfo* info = AddFriendIntoList(FriendText(row.szPlayerID));
        info->SyncData(row);
        if (info->isSelf)
            SyncSelfData(false);
        ids.push_back(info->id);
    }
    TakeRemoved(reply);
    // A copy: an observer may unregister itself.
    std::vector<FriendListDataObserverHandlerBase*> observers;
    for (const auto& entry : m_Observers)
        observers.push_back(entry.second.get());
    for (FriendListDataObserverHandlerBase* observer : observers)
        observer->Invoke(ids);
}

// The ids of the failed batch have already left the queue; they are asked for again once AddFriend
// is called for them.
void FriendListData::OnFetchFailed(int, unsigned int sequenceId)
{
    if (sequenceId != m_uFetchRequestID)
        return;
    m_bFetchPending = false;
    m_uFetchRequestID = 0;
}

void FriendListData::RequestShareStatusList()
{
    CSProto::GetShareStatusReq request{};
    request.value = 0;
    // The cast gives the null failure handler a member function type, which a bare nullptr lacks.
    // With no handler here, a failure leaves the previous statuses as they are.
    SendStoreRequest(CMD_SHARE_STATUS, request, this, &FriendListData::OnShareStatus,
                     static_cast<void (FriendListData::*)(int, unsigned int)>(nullptr));
}

void FriendListData::OnShareStatus(const CSProto::GetShareStatusRes& reply, unsigned int)
{
    if (reply.iResult != 0)
        return;
    // The count comes from the server, so it is held within the array before it is used as a loop
    // bound.
    const int count = std::clamp<int>(reply.stList.iCount, 0, int(std::size(reply.stList.astStatus)));
    // Converted to int before subtracting, so more entries than dwValue give a negative number
    // instead of a huge one, and ShareAvailable answers false. A value of 5 with 3 entries leaves
    // 2.
    m_iSharesLeft = int(reply.dwValue) - count;
    m_ShareStatus.clear();
    for (int i = 0; i < count; ++i)
        m_ShareStatus[FriendText(reply.stList.astStatus[i].szPlayerID)] = int(reply.stList.astStatus[i].dwValue);
}

// The return value tells a stored action of 0 from an id with no entry, as action is 0 in both
// cases.
bool FriendListData::GetShareAction(const std::string& id, int& action) const
{
    auto found = m_ShareStatus.find(id);
    action = found != m_ShareStatus.end() ? found->second : 0;
    return found != m_ShareStatus.end();
}

// Records a share locally without asking the server; the next successful OnShareStatus replaces
// both the entries and the count.
void FriendListData::UpdateShareStatus(const std::string& id, int action)
{
    m_ShareStatus[id] = action;
    --m_iSharesLeft;
}

} // namespace Lumora
