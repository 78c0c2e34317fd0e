/*
 * Keeps the followed ids of two modes and runs the viewing, editing and saving of the group across
 * asynchronous replies. Each request stores its sequence id, and a reply with another id is
 * dropped. The pending flags record what the player is waiting for, so that OnFocusList can resume
 * EnterFocus, InitEditFocusList or the end of a save once the list arrives. An edit works on
 * m_EditSet, a copy that marks each id as kept, added or removed; only the differences are sent,
 * and a successful change causes the lists to be loaded again.
 */
#include "FocusListData.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Debug.h"
#include "FocusPages.h"
#include "FriendListData.h"
#include "PlayerData.h"
#include "SocialPages.h"
#include "StoreRequest.h"
#include "StringHelper.h"

namespace Lumora {

namespace {
// Request 206 in its followed-list form: kind 2, mode byte 3 or 4.
constexpr uint8_t kFocusModeQuick = 3;
constexpr uint8_t kFocusModeEndless = 4;
constexpr uint8_t kFocusPage = 1;

// The per-mode arrays have two elements indexed by mode - 1, so callers test the mode before
// indexing. MODE_SINGLE_ADD, which is 3, fails this test.
bool ValidFocusMode(int mode)
{
    return mode == 1 || mode == 2;
}
} // namespace

FocusListData::FocusListData()
{
    // The flags, counters and ids have no initialisers in the class; Reset gives them their first
    // values.
    Reset();
}

FocusListData::~FocusListData()
{
    if (GameSocketService* service = GameSocketService::GetExisting())
        service->RemoveRequest(this);
}

void FocusListData::Reset()
{
    if (GameSocketService* service = GameSocketService::GetExisting())
        service->RemoveRequest(this);
    m_bFocusListExists = false;
    m_bInitEditPending = false;
    m_bEnterFocusPending = false;
    m_bFinishEditPending = false;
    m_bAddFromInformation = false;
    m_bNeedUpdate[0] = m_bNeedUpdate[1] = true;
    m_bNotLoaded[0] = m_bNotLoaded[1] = true;
    m_bFocusDataReceived = false;
    m_bFriendDataSynced = false;
    m_bFocusListReceived = false;
    m_iMode = 1;
    m_uChangeRequestID = 0;
    // An id of 0 means that no request is outstanding, which allows the next RequestFocusList to
    // send.
    m_uListRequestID[0] = m_uListRequestID[1] = 0;
    m_iMinNum = 0;
    // With a maximum of 0, AddEditFocusDataToList refuses every id until SetFocusDataMaxNum
    // supplies the real limit.
    m_iMaxNum = 0;
    m_iFollowedCount = 0;
    m_iSelectedCount = 0;
    m_iEditPage = 0;
    m_iEditPagePending = 0;
    m_QuickIds.clear();
    m_EndlessIds.clear();
    m_EditSet.clear();
    m_EditList.clear();
}

// Passing false does not make a list count as loaded: m_bNotLoaded is kept separately and still
// forces a load.
void FocusListData::SetNeedUpdate(bool need)
{
    m_bNeedUpdate[0] = m_bNeedUpdate[1] = need;
}

// The mode must be 1 or 2, as it is used as an index unchecked.
bool FocusListData::NeedsLoad(int mode) const
{
    return m_bNeedUpdate[mode - 1] || m_bNotLoaded[mode - 1];
}

void FocusListData::RequestFocusList(int mode)
{
    if (!ValidFocusMode(mode) || m_uListRequestID[mode - 1] != 0 || !NeedsLoad(mode))
        return;
    // The flags are cleared when sending, not when the reply arrives. A SetNeedUpdate(true) during
    // the wait therefore survives the reply and causes another load.
    m_bNeedUpdate[mode - 1] = false;
    m_bNotLoaded[mode - 1] = false;
    auto request = std::make_unique<CSProto::GetRankListReq>();
    request->bValue1 = FriendListData::KIND_FOCUS;
    request->bValue2 = mode == 1 ? kFocusModeQuick : kFocusModeEndless;
    request->bMode = FriendListData::ATTEMPT_FIRST;
    request->bPageSize = FOCUS_PAGE_SIZE;
    request->bPage = kFocusPage;
    m_uListRequestID[mode - 1] =
        mode == 1 ? SendStoreRequest(FriendListData::CMD_RANK_LIST, *request, this, &FocusListData::OnQuickList,
                                     &FocusListData::OnQuickListFailed)
                  : SendStoreRequest(FriendListData::CMD_RANK_LIST, *request, this, &FocusListData::OnEndlessList,
                                     &FocusListData::OnEndlessListFailed);
    // Not sent (no connection service): the list is still to be loaded.
    if (m_uListRequestID[mode - 1] == 0)
        m_bNotLoaded[mode - 1] = true;
}

// The callback receives only the reply and its sequence id, so each mode has its own method to
// supply the mode.
void FocusListData::OnQuickList(const CSProto::GetRankListRes& reply, unsigned int sequenceId)
{
    OnFocusList(1, reply, sequenceId);
}

void FocusListData::OnEndlessList(const CSProto::GetRankListRes& reply, unsigned int sequenceId)
{
    OnFocusList(2, reply, sequenceId);
}

void FocusListData::OnQuickListFailed(int, unsigned int sequenceId)
{
    FocusListFailed(1, sequenceId);
}

void FocusListData::OnEndlessListFailed(int, unsigned int sequenceId)
{
    FocusListFailed(2, sequenceId);
}

void FocusListData::FocusListFailed(int mode, unsigned int sequenceId)
{
    if (sequenceId != m_uListRequestID[mode - 1])
        return;
    m_uListRequestID[mode - 1] = 0;
    // The lists stay as they were; the next view or edit asks again rather
    // than waiting for a reply that will not come.
    m_bNotLoaded[mode - 1] = true;
    // A player waiting to enter or edit is told of the failure. Both flags are cleared first, so a
    // later reply does not resume an abandoned wait.
    if (m_bInitEditPending || m_bEnterFocusPending) {
        m_bInitEditPending = false;
        m_bEnterFocusPending = false;
        FocusPages::Get().FocusListFailed();
    } else if (m_bFinishEditPending) {
        // The save itself went through: the editor leaves for the followed
        // view, which loads the list again.
        m_bFinishEditPending = false;
        LeaveEdit();
        FocusPages::Get().GotoFocusRank();
    }
}

void FocusListData::OnFocusList(int mode, const CSProto::GetRankListRes& reply, unsigned int sequenceId)
{
    if (sequenceId != m_uListRequestID[mode - 1])
        return;
    if (reply.nResult != 0) {
        // FocusListFailed compares the sequence id again, so this call must come before the stored
        // id is set to 0.
        FocusListFailed(mode, sequenceId);
        return;
    }
    m_uListRequestID[mode - 1] = 0;
    // DelFocusFlag walks the old ids to unmark those friends, so it has to run before the list is
    // cleared.
    DelFocusFlag(mode);
    Ids(mode).clear();
    // The count comes from the server and is limited to the rows the reply record can hold.
    const size_t rows = std::min<size_t>(reply.bCount, std::size(reply.astFriend));
    FriendListData* friends = FriendListData::self;
    for (size_t i = 0; i < rows && friends != nullptr; ++i) {
        // AddOrdered looks scores up in FriendListData, so the row is synchronised there before
        // its id is placed.
        FriendListData::FriendInfo* info = friends->SyncFriend(reply.astFriend[i]);
        info->followed = true;
        AddOrdered(mode, info->id);
    }
    m_bFocusListReceived = true;
    // This must precede the branches below, because EnterFocus and InitEditFocusList decide by the
    // group state and the followed count it stores.
    SetFocusData(reply);
    Debug::Trace("[FocusListData] %s followed %zu of %d", mode == 1 ? "quick" : "endless", Ids(mode).size(),
                 m_iFollowedCount);
    if (m_bInitEditPending) {
        InitEditFocusList(mode);
    } else if (m_bEnterFocusPending) {
        EnterFocus(mode);
    } else if (m_bFinishEditPending) {
        m_bFinishEditPending = false;
        LeaveEdit();
        FocusPages::Get().GotoFocusRank();
    }
}

void FocusListData::SetFocusData(const CSProto::GetRankListRes& reply)
{
    m_bFocusDataReceived = true;
    // A dismissed group also counts as not existing, so EnterFocus then leads to the editor. The
    // followed count is the server's own figure and can differ from the number of ids stored.
    m_bFocusListExists = reply.bValue9 == FOLLOW_EXISTS;
    if (reply.bValue9 == FOLLOW_DISMISSED)
        FocusPages::Get().ShowFocusGroupDismissTip();
    m_iFollowedCount = reply.bValue8;
}

// Without a group, or with fewer members than the minimum, the player goes to the editor;
// otherwise the view opens. With a minimum of 3, a count of 2 opens the editor and 3 opens the
// view. When data is lacking, the flag stays set and OnFocusList calls this method again after the
// reply.
int FocusListData::EnterFocus(int mode)
{
    m_bEnterFocusPending = true;
    m_iMode = mode;
    if (m_bFocusDataReceived && ValidFocusMode(mode)) {
        if (!m_bFocusListExists) {
            m_bEnterFocusPending = false;
            EnterFocusEdit(mode);
            return 0;
        }
        if (m_bFocusListReceived && !NeedsLoad(mode)) {
            m_bEnterFocusPending = false;
            if (m_iFollowedCount < m_iMinNum) {
                EnterFocusEdit(mode);
            } else {
                SocialPages::Get().HideWaitingPage();
                FocusPages::Get().EnterFocusMode();
            }
            return 0;
        }
    }
    RequestFocusList(mode);
    // RequestFocusList also sends nothing when a request for this mode is already under way. The
    // id is then non-zero, and waiting for that reply is right.
    if (!ValidFocusMode(mode) || m_uListRequestID[mode - 1] == 0) {
        // Nothing went out, so no reply would ever end the wait.
        m_bEnterFocusPending = false;
        FocusPages::Get().FocusListFailed();
        return 0;
    }
    return 1;
}

void FocusListData::EnterFocusEdit(int mode)
{
    SocialPages::Get().HideWaitingPage();
    InitEditFocusList(mode);
    FocusPages::Get().EnterFocusEdit();
}

// The pending flag is set before the checks. Where a check returns to wait for a list, the flag
// stays set and OnFocusList runs this method again.
void FocusListData::InitEditFocusList(int mode)
{
    m_iMode = mode;
    m_bInitEditPending = true;
    m_bFriendDataSynced = false;
    if (!ValidFocusMode(mode))
        return;
    if (m_bFocusListExists && (!m_bFocusListReceived || NeedsLoad(mode))) {
        RequestFocusList(mode);
        return;
    }
    // An outstanding change would make the ids outdated. When it succeeds, OnChange loads the list
    // for m_iMode, set above, and the edit starts from that reply.
    if (m_uChangeRequestID != 0 || m_uListRequestID[mode - 1] != 0)
        return;
    // Reached only when no group is known to exist, since the earlier test handles an existing
    // one. Here m_bNeedUpdate alone does not cause a request.
    if (m_bNotLoaded[mode - 1]) {
        RequestFocusList(mode);
        return;
    }
    m_bInitEditPending = false;
    m_EditSet.clear();
    // Current members start as kept, so an untouched edit set yields no changes to send.
    for (const std::string& id : Ids(mode))
        m_EditSet[id] = EDIT_KEPT;
    m_iSelectedCount = int(m_EditSet.size());
    if (m_iSelectedCount != m_iFollowedCount)
        Debug::Trace("FocusListData::InitEditFocusList num invalid");
    m_iEditPage = 0;
    // ReqNextPage refuses while a page is pending, so an earlier edit's mark is cleared; it then
    // asks for page 1.
    m_iEditPagePending = 0;
    ReqNextPage();
}

void FocusListData::LeaveEdit()
{
    m_EditList.clear();
    m_EditSet.clear();
}

int FocusListData::ReqNextPage()
{
    if (m_iEditPagePending != 0)
        return 0;
    FriendListData* friends = FriendListData::self;
    if (friends == nullptr)
        return -1;
    // Before any ranking reply the page count is unknown, not "no pages".
    if (friends->GetPageCount() > 0 && friends->LastPage(m_iEditPage))
        return -1;
    ++m_iEditPage;
    // The mark is set before the call, so that GenerateList can clear it even if the result is
    // delivered during the call.
    m_iEditPagePending = m_iEditPage;
    friends->RequestFriendData(m_iMode == 2 ? 2 : 1, m_iEditPage, FriendListData::NOTIFY_FOCUS);
    return 1;
}

// A failed page also clears the pending mark and refreshes the editor, leaving m_EditList as it
// was, so the player can ask again.
void FocusListData::GenerateList(const FriendPageResult& result)
{
    m_iEditPagePending = 0;
    m_bFriendDataSynced = true;
    if (result.success && FriendListData::self != nullptr) {
        const int mode = result.mode == 2 ? 2 : 1;
        FriendListData::self->SortFriendInfoFocusGroup(m_EditList, mode, Ids(mode));
    }
    FocusPages::Get().RefreshFocusEdit();
}

bool FocusListData::AddEditFocusDataToList(const std::string& id)
{
    // The limit is tested before the lookup, so at a maximum of 5 with 5 selected even an id that
    // is already selected gets false.
    if (m_iSelectedCount >= m_iMaxNum)
        return false;
    auto found = m_EditSet.find(id);
    if (found == m_EditSet.end()) {
        m_EditSet[id] = EDIT_ADDED;
        ++m_iSelectedCount;
    } else if (found->second == EDIT_REMOVED) {
        // The server still has this member, so taking back a removal makes it kept rather than
        // added, and nothing is sent for it.
        found->second = EDIT_KEPT;
        ++m_iSelectedCount;
    }
    return true;
}

// A kept id must stay in the set as removed, so that the save can tell the server. An added id is
// unknown to the server and is simply erased. Starting with 3 kept, removing one and adding it
// back takes the count to 2 and then 3, with no change left to send.
void FocusListData::DelEditFocusDataFromList(const std::string& id)
{
    auto found = m_EditSet.find(id);
    if (found == m_EditSet.end())
        return;
    if (found->second == EDIT_KEPT) {
        found->second = EDIT_REMOVED;
        --m_iSelectedCount;
    } else if (found->second == EDIT_ADDED) {
        m_EditSet.erase(found);
        --m_iSelectedCount;
    }
}

bool FocusListData::IsInEditFocusList(const std::string& id) const
{
    auto found = m_EditSet.find(id);
    return found != m_EditSet.end() && found->second != EDIT_REMOVED;
}

std::string FocusListData::GetEditDataByIndex(int index) const
{
    if (index < 0 || size_t(index) >= m_EditList.size())
        return std::string();
    return m_EditList[size_t(index)];
}

int FocusListData::FinishEditFocusList()
{
    std::vector<std::string> added;
    std::vector<std::string> removed;
    // The map is walked in id order, and at most MAX_CHANGES ids of each kind go into the request.
    for (const auto& entry : m_EditSet) {
        if (entry.second == EDIT_ADDED && added.size() < size_t(MAX_CHANGES))
            added.push_back(entry.first);
        else if (entry.second == EDIT_REMOVED && removed.size() < size_t(MAX_CHANGES))
            removed.push_back(entry.first);
    }
    if (added.empty() && removed.empty())
        return 0;
    // The reply belongs to the editor, not to an earlier single add.
    m_bAddFromInformation = false;
    m_bFinishEditPending = true;
    m_uChangeRequestID = SendChange(added, removed);
    return 1;
}

int FocusListData::ReqAddFocusData(const std::string& id)
{
    if (m_uChangeRequestID != 0)
        return 0;
    m_bAddFromInformation = true;
    // With this mode the RequestFocusList call in OnChange returns at once. Both lists are only
    // marked as not loaded, and the next view or edit fetches them.
    m_iMode = MODE_SINGLE_ADD;
    m_uChangeRequestID = SendChange({id}, {});
    return 1;
}

unsigned int FocusListData::SendChange(const std::vector<std::string>& added, const std::vector<std::string>& removed)
{
    auto request = std::make_unique<CSProto::SetFocusGroupMemberReq>();
    // The counts are limited to the record's arrays before narrowing to a byte, and the loops
    // below use the limited counts, so they stay inside both arrays.
    request->bAddCount = uint8_t(std::min<size_t>(added.size(), std::size(request->aszAddID)));
    request->bDelCount = uint8_t(std::min<size_t>(removed.size(), std::size(request->aszDelID)));
    for (size_t i = 0; i < request->bAddCount; ++i)
        CopyUtf8Field(request->aszAddID[i], sizeof(request->aszAddID[i]), added[i]);
    for (size_t i = 0; i < request->bDelCount; ++i)
        CopyUtf8Field(request->aszDelID[i], sizeof(request->aszDelID[i]), removed[i]);
    return SendStoreRequest(CMD_SET_FOCUS, *request, this, &FocusListData::OnChange, &FocusListData::OnChangeFailed);
}

void FocusListData::OnChange(const CSProto::SetFocusGroupMemberRes& reply, unsigned int sequenceId)
{
    if (sequenceId != m_uChangeRequestID)
        return;
    m_uChangeRequestID = 0;
    const bool success = reply.value == 0;
    if (success) {
        LeaveEdit();
        // The change request carries no mode, so both lists are outdated, not only the one being
        // viewed.
        m_bNotLoaded[0] = m_bNotLoaded[1] = true;
        // After an editor save, m_bFinishEditPending is still set. The reply to this request, or
        // its failure, clears it and leads to the followed view.
        RequestFocusList(m_iMode);
    }
    if (m_bAddFromInformation)
        FocusPages::Get().SetAddFocusGroupRes(success);
    else if (!success)
        FinishEditFailed();
}

void FocusListData::FinishEditFailed()
{
    // The editor keeps its edit set, so the player can save again.
    if (!m_bFinishEditPending)
        return;
    m_bFinishEditPending = false;
    FocusPages::Get().FocusEditSaveFailed();
}

void FocusListData::OnChangeFailed(int, unsigned int sequenceId)
{
    if (sequenceId != m_uChangeRequestID)
        return;
    m_uChangeRequestID = 0;
    if (m_bAddFromInformation)
        FocusPages::Get().SetAddFocusGroupRes(false);
    else
        FinishEditFailed();
}

// Only the stored id goes; the friend's followed mark is not touched. An id that is not listed
// changes nothing.
void FocusListData::DelQuick(const std::string& id)
{
    m_QuickIds.erase(std::remove(m_QuickIds.begin(), m_QuickIds.end(), id), m_QuickIds.end());
}

void FocusListData::DelFocusFlag(int mode)
{
    FriendListData* friends = FriendListData::self;
    if (friends == nullptr)
        return;
    for (const std::string& id : Ids(mode))
        if (FriendListData::FriendInfo* info = friends->GetFriendInfo(id))
            info->followed = false;
}

// The last score counts only while the listed row's score is 0. A listed 500 against a new 600
// puts the new row first; 500 against 500 with last scores 100 and 200 does not. Rows equal in
// both scores keep the listed one first, unless the new row is the player's own.
bool FocusListData::CompareOrder(int32_t eScore, int32_t newScore, int32_t eLastScore, int32_t newLastScore,
                                 const std::string& newId)
{
    if (eScore != 0 && eScore < newScore)
        return true;
    if (eScore == 0 && (newScore > 0 || eLastScore < newLastScore))
        return true;
    const bool equal = eScore == newScore && eLastScore == newLastScore;
    return equal && PlayerData::self != nullptr && !newId.empty() && newId == PlayerData::self->GetPlayerID();
}

void FocusListData::AddOrdered(int mode, const std::string& id)
{
    FriendListData* friends = FriendListData::self;
    auto scores = [friends, mode](const std::string& who, int32_t& score, int32_t& last) {
        // An id without a friend record ranks with both scores 0.
        score = last = 0;
        if (friends == nullptr)
            return;
        if (const FriendListData::FriendInfo* info = friends->GetFriendInfo(who)) {
            score = info->Mode(mode).score;
            last = info->Mode(mode).lastScore;
        }
    };
    std::vector<std::string>& ids = Ids(mode);
    // Removing the id first means that adding it again moves it to its new place instead of
    // listing it twice.
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    int32_t score = 0;
    int32_t last = 0;
    scores(id, score, last);
    // The position is taken after the erase, which would have invalidated an earlier iterator.
    // Into scores 900, 700, 400 a new 700 goes before the 400, or before the listed 700 if it is
    // the player's own row with an equal last score. When no row gives way, the id is appended.
    auto at = ids.begin();
    for (; at != ids.end(); ++at) {
        int32_t eScore = 0;
        int32_t eLast = 0;
        scores(*at, eScore, eLast);
        if (CompareOrder(eScore, score, eLast, last, id))
            break;
    }
    ids.insert(at, id);
}

} // namespace Lumora
