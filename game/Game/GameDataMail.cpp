// The mailbox part of the game data store: mails, papers, gifted hearts and
// the friends' top ten, their orders, caps and tab counters.

#include "GameData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "Debug.h"
#include "GameHelper.h"
#include "LBSFriendListData.h"
#include "NearbyCardPage.h"
#include "PlayerData.h"
#include "SocialPages.h"
#include "StoreRequest.h"
#include "StringHelper.h"
#include "TextFormat.h"
#include "TimeWraper.h"

namespace Lumora {

namespace {

// Bit 0 of the flag byte of a mail or paper, the bit HasRead tests. It is ORed in, so the other
// bits survive: a flag of 4 becomes 5.
constexpr uint8_t kMailRead = 1;
constexpr uint8_t kAttachCollect = 1;
// Text ids of the mailbox's boxes.
constexpr int kTextHeartTitle = 77;
constexpr int kTextHeartText = 78;
constexpr int kTextMailErrorTitle = 174;
constexpr int kTextMailErrorText = 175;
// The longest text a mail box shows, in bytes.
constexpr size_t kMailBoxTextBytes = 512;

// The mailbox's one-button box over the mail page.
void ShowMailBox(const std::string& title, const std::string& text)
{
    SocialPages::Get().ShowGameBox(PT_MAIL_HEART, false, title, text, nullptr, nullptr,
                                   SocialPages::BOX_ONE_BUTTON);
}

// Turns a fixed-size text field into a string. The length search stops at N, so a field filled to
// its last byte without a zero gives N characters and is not read past its end.
template <size_t N>
std::string MailText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

int YearDay(uint64_t seconds)
{
    return TimeWraper::GetTimeYearDay(time_t(seconds));
}

// Withdraws an outstanding request and marks it as gone. The id becomes 0 even when there is no
// socket service, because 0 is what the Request methods take as "nothing pending".
void Withdraw(unsigned int& requestId)
{
    if (requestId != 0) {
        if (GameSocketService* service = GameSocketService::GetExisting())
            service->RemoveRequest(requestId);
    }
    requestId = 0;
}

} // namespace

// Brings the mailbox back to empty. The four tracked requests are withdrawn first and their ids
// zeroed, so that an answer to an old request is not taken into the emptied lists. Requests for
// attachments and accepted hearts keep no id and are not withdrawn here.
void GameData::ResetMailbox()
{
    Withdraw(m_uMailListRequestID);
    Withdraw(m_uPaperRequestID);
    Withdraw(m_uHeartListRequestID);
    Withdraw(m_uTopTenRequestID);
    // A late attachment reply may still find this 0; AttachReplyArrived checks for that before
    // counting down.
    m_uAttachPending = 0;
    m_bMailListReceived = false;
    m_bHeartListReceived = false;
    m_bPapersChanged = false;
    m_bPaperInMainMenu = false;
    m_bLBSPaperRemind = false;
    m_bRewardMailsChanged = false;
    m_bMailsChanged = false;
    m_bMailFlagChanged = false;
    m_bHeartsChanged = false;
    m_bTopTenWaiterArmed = false;
    m_MailMap.clear();
    m_MailOrder.clear();
    m_RewardMailOrder.clear();
    m_Papers.clear();
    m_strPaperReceiver.clear();
    m_strPaperText.clear();
    m_HeartMap.clear();
    m_HeartOrder.clear();
    m_pTopTenContext = nullptr;
    m_TopTenWaiter = nullptr;
    m_QuickTopTen.clear();
    m_EndlessTopTen.clear();
}

void GameData::LogMailbox() const
{
    Debug::Trace("[MailBox] mails %zu (rewards %zu), papers %zu, hearts %zu, top ten %zu/%zu", m_MailMap.size(),
                 m_RewardMailOrder.size(), m_Papers.size(), m_HeartOrder.size(), m_QuickTopTen.size(),
                 m_EndlessTopTen.size());
}

// --- mails -----------------------------------------------------------------

void GameData::RequestGetMailInfoList()
{
    // One mail list request at a time: the id stays set until OnMailList, OnMailListFailed or
    // ResetMailbox clears it.
    if (m_uMailListRequestID != 0)
        return;
    CSProto::GetMailListReq request{};
    request.value = 0;
    m_uMailListRequestID =
        SendStoreRequest(CMD_MAIL_LIST, request, this, &GameData::OnMailList, &GameData::OnMailListFailed);
}

// Merges the server's list into the held mails and papers rather than replacing them. An id
// already in the mail map is skipped by AddMail, so its local read bit is kept.
void GameData::OnMailList(const CSProto::GetMailListRes& reply, unsigned int sequenceId)
{
    if (sequenceId != m_uMailListRequestID)
        return;
    // A refused list is a failure: what the player has stays.
    if (reply.nResult != 0) {
        Debug::Trace("GameData: mail list refused (%d)", int(reply.nResult));
        // The id must still be set here, since the failure handler compares it again before it
        // clears it. The received flag stays false, so opening a mail layout asks again.
        OnMailListFailed(reply.nResult, sequenceId);
        return;
    }
    SocialPages::Get().HideWaitingPage();
    m_bMailListReceived = true;
    m_uMailListRequestID = 0;
    bool paperAdded = false;
    // The count is cut to the size of the array, so a larger number in the reply cannot lead the
    // loop past its end.
    const size_t count = std::min<size_t>(reply.wCount, std::size(reply.astMail));
    for (size_t i = 0; i < count; ++i) {
        const CSProto::MailEntry& entry = reply.astMail[i];
        // AddPaper stands to the left of the || on purpose: the other way round, the first stored
        // paper would keep the later ones from being added.
        if (entry.bMailType == CSProto::kMailTypePaper)
            paperAdded = AddPaper(&entry) || paperAdded;
        else
            AddMail(&entry);
    }
    // AddPaper only adds the records; they are saved once here, after the loop, and only if a
    // paper was stored.
    if (paperAdded && LBSFriendListData::self != nullptr)
        LBSFriendListData::self->SavePaperRecord();
    LogMailbox();
}

void GameData::OnMailListFailed(int, unsigned int sequenceId)
{
    if (sequenceId != m_uMailListRequestID)
        return;
    SocialPages::Get().HideWaitingPage();
    m_uMailListRequestID = 0;
}

// Stores one mail that is not a paper and files its id in one of two orders. Attachments decide
// which: mails with them go to the reward order, the others to the ordinary one, and the matching
// change flag is raised. A null entry or a known id changes nothing.
void GameData::AddMail(const CSProto::MailEntry* entry)
{
    if (entry == nullptr || m_MailMap.count(entry->ullMailID) != 0)
        return;
    MailInfo mail;
    mail.id = entry->ullMailID;
    mail.time = entry->ullTime;
    mail.type = entry->bMailType;
    mail.flag = entry->bHasRead;
    mail.value4 = entry->bValue4;
    mail.senderId = MailText(entry->szSenderID);
    mail.senderName = MailText(entry->szSenderName);
    mail.text = MailText(entry->szText3);
    mail.content = MailText(entry->szContent);
    const size_t attachments = std::min<size_t>(entry->bAttachCount, std::size(entry->astAttach));
    // Holds the number actually copied, after the cut to the array's size, so it agrees with the
    // attachments vector.
    mail.attachCount = uint8_t(attachments);
    for (size_t i = 0; i < attachments; ++i)
        mail.attachments.push_back({entry->astAttach[i].bType, entry->astAttach[i].bValue, entry->astAttach[i].wCount});
    if (mail.attachments.empty())
        m_bMailsChanged = true;
    else
        m_bRewardMailsChanged = true;
    // The local mail has been moved from by now, so its attachments can no longer tell which order
    // it belongs to. The stored copy is passed on instead; a reference to a map element stays
    // valid when others are added.
    const MailInfo& stored = m_MailMap.emplace(mail.id, std::move(mail)).first->second;
    ReorderMail(stored);
}

// Inserts the id before the first strictly older mail, or at the end if there is none, which keeps
// the order newest first. With times 300, 200, 100, a new mail of time 200 lands at index 2,
// behind the one with the same time. The orders have no cap; the tab counters limit what they
// report.
void GameData::ReorderMail(const MailInfo& mail)
{
    std::vector<uint64_t>& order = mail.attachments.empty() ? m_MailOrder : m_RewardMailOrder;
    auto at = std::find_if(order.begin(), order.end(), [this, &mail](uint64_t id) {
        auto found = m_MailMap.find(id);
        return found != m_MailMap.end() && found->second.time < mail.time;
    });
    order.insert(at, mail.id);
}

// Removes a mail from the map and from the order that holds its id. An id the map doesn't know is
// still looked for in the ordinary order.
void GameData::DelMailInfoByID(uint64_t id)
{
    auto removeFirst = [id](std::vector<uint64_t>& order) {
        auto at = std::find(order.begin(), order.end(), id);
        if (at != order.end())
            order.erase(at);
    };
    auto found = m_MailMap.find(id);
    if (found != m_MailMap.end()) {
        // Read before the erase, because afterwards nothing tells which order the id is in.
        const bool reward = !found->second.attachments.empty();
        m_MailMap.erase(found);
        if (reward) {
            removeFirst(m_RewardMailOrder);
            return;
        }
    }
    removeFirst(m_MailOrder);
}

// The pointer leads into the map: it stays valid while other mails come and go, but not after this
// mail is deleted or the mailbox is reset.
const MailInfo* GameData::GetMailInfoByID(uint64_t id) const
{
    auto found = m_MailMap.find(id);
    return found != m_MailMap.end() ? &found->second : nullptr;
}

const MailInfo* GameData::GetMailInfoByIndex(int index) const
{
    if (index < 0 || size_t(index) >= m_MailOrder.size())
        return nullptr;
    return GetMailInfoByID(m_MailOrder[size_t(index)]);
}

const MailInfo* GameData::GetRewardMailInfoByIndex(int index) const
{
    if (index < 0 || size_t(index) >= m_RewardMailOrder.size())
        return nullptr;
    return GetMailInfoByID(m_RewardMailOrder[size_t(index)]);
}

// Searches the ordinary order only, so a reward mail gives -1 just like an unknown id.
int GameData::GetMailOrderIndexByID(uint64_t id) const
{
    auto at = std::find(m_MailOrder.begin(), m_MailOrder.end(), id);
    return at != m_MailOrder.end() ? int(at - m_MailOrder.begin()) : -1;
}

// Returns 0 for an index outside the reward order, so callers must take 0 as "no mail".
uint64_t GameData::GetRewardMailIDByOrderIndex(int index) const
{
    if (index < 0 || size_t(index) >= m_RewardMailOrder.size())
        return 0;
    return m_RewardMailOrder[size_t(index)];
}

// Marks a mail as read here and tells the server with a notice that has no reply handler. A mail
// already read sends nothing, so repeated calls cost no traffic. None of the change flags is
// raised.
void GameData::RequestFlagMail(uint64_t id)
{
    auto found = m_MailMap.find(id);
    if (found == m_MailMap.end() || found->second.HasRead())
        return;
    // The mail reads as read at once, whatever the reply.
    found->second.flag |= kMailRead;
    CSProto::SetMailFlagReq request{};
    request.ullMailID = id;
    request.bFlag = found->second.flag;
    SendStoreNotice(CMD_MAIL_FLAG, request);
}

// The index counts in the ordinary order; reward mails are flagged through their id instead.
void GameData::RequestFlagMailByIndex(int index)
{
    if (index < 0 || size_t(index) >= m_MailOrder.size())
        return;
    const uint64_t id = m_MailOrder[size_t(index)];
    if (id != 0)
        RequestFlagMail(id);
}

void GameData::RequestGetMailAttach(uint64_t id)
{
    CSProto::RecvMailAttachReq request{};
    request.ullMailID = id;
    request.bValue = kAttachCollect;
    // The count rises only for a request that got an id. Both reply handlers lower it through
    // AttachReplyArrived, which uses it to decide when the waiting page goes.
    if (SendStoreRequest(CMD_MAIL_ATTACH, request, this, &GameData::OnMailAttach, &GameData::OnMailAttachFailed) != 0)
        ++m_uAttachPending;
    SocialPages::Get().ShowWaitingPage();
}

// Asks for the attachments of every mail in the reward order, not just the five that the tab
// counts. With eight reward mails, eight requests go out, each with its own reply.
void GameData::RequestAcceptRewardMail()
{
    if (m_RewardMailOrder.empty())
        return;
    // A copy: replies may change the order while the requests go out.
    const std::vector<uint64_t> ids = m_RewardMailOrder;
    for (uint64_t id : ids)
        RequestGetMailAttach(id);
}

// Called once for each attachment reply, good or failed. The waiting page stays up until the last:
// with three pending, the replies find 3, 2 and 1, and the third hides it.
void GameData::AttachReplyArrived()
{
    if (m_uAttachPending <= 1)
        SocialPages::Get().HideWaitingPage();
    // The count is an unsigned byte, so lowering it from 0, as after a reset, would make it 255
    // and keep the waiting page up for later requests.
    if (m_uAttachPending > 0)
        --m_uAttachPending;
}

void GameData::OnMailAttach(const CSProto::RecvMailAttachRes& reply, unsigned int)
{
    AttachReplyArrived();
    if (reply.nResult != 0) {
        ShowErrorCode(PT_MAIL_HEART, reply.nResult);
        return;
    }
    // A nonzero second value removes the mail altogether. Otherwise the mail stays and takes over
    // the flag byte from the reply, which replaces all its bits, the read bit included.
    if (reply.bValue2 != 0) {
        DelMailInfoByID(reply.ullMailID);
        m_bRewardMailsChanged = true;
        return;
    }
    auto found = m_MailMap.find(reply.ullMailID);
    if (found != m_MailMap.end()) {
        found->second.flag = reply.bValue1;
        m_bMailFlagChanged = true;
    }
}

void GameData::OnMailAttachFailed(int, unsigned int)
{
    AttachReplyArrived();
    ShowMailBox(GetTranslation(kTextMailErrorTitle), GetTranslation(kTextMailErrorText));
}

// Opening the layout counts all notices held now as read, so they drop out of
// GetNewActivityMailNum until more arrive. The list is requested only while none has been
// received, which also makes reopening the way to retry after a failure. Closing does nothing.
void GameData::SetInMailLayout(bool open)
{
    if (!open)
        return;
    m_iReadNoticeCount = int(m_NoticeMails.size());
    if (!m_bMailListReceived)
        RequestGetMailInfoList();
}

// This tab counts reward mails together with hearts, so both lists are needed. Unlike
// SetInMailLayout, it leaves the count of read notices alone.
void GameData::SetInHeartLayout(bool open)
{
    if (!open)
        return;
    if (!m_bHeartListReceived)
        RequestGetHeartDataList();
    if (!m_bMailListReceived)
        RequestGetMailInfoList();
}

int GameData::GetSystemMailProNum() const
{
    return std::min(int(m_RewardMailOrder.size()), REWARD_MAILS_SHOWN);
}

// The shown reward mails plus the hearts, capped for the tab: 7 reward mails and 48 hearts give
// min(5 + 48, 50) = 50.
int GameData::GetSystemMailNum() const
{
    return std::min(GetSystemMailProNum() + GetHeartCount(), MAIL_TAB_MAX);
}

// Hearts have no read state, so whatever the tab counts beyond the reward mails is new. With a
// total of 50, 5 shown mails and 2 of them unread, the result is 50 - 5 + 2 = 47.
int GameData::GetNewSystemMailNum() const
{
    const int shown = GetSystemMailProNum();
    int unread = 0;
    for (int i = 0; i < shown; ++i)
        if (const MailInfo* mail = GetRewardMailInfoByIndex(i))
            unread += !mail->HasRead();
    return GetSystemMailNum() - shown + unread;
}

int GameData::GetActivityMailProNum() const
{
    return std::min(int(m_MailOrder.size()), ORDINARY_MAILS_SHOWN);
}

// The paper reminder takes one entry of its own: with it set, 3 notices and 12 ordinary mails give
// 1 + 3 + 10 = 14.
int GameData::GetActivityMailNum() const
{
    return std::min((m_bLBSPaperRemind ? 1 : 0) + int(m_NoticeMails.size()) + GetActivityMailProNum(), MAIL_TAB_MAX);
}

int GameData::GetNewActivityMailNum() const
{
    int unread = 0;
    for (int i = 0; i < GetActivityMailProNum(); ++i)
        if (const MailInfo* mail = GetMailInfoByIndex(i))
            unread += !mail->HasRead();
    // The read count can exceed the length of the notice list; 2 notices against 5 read ones count
    // as 0, not -3, and so take nothing off the unread mails. The paper reminder is not part of
    // this number.
    return std::max(int(m_NoticeMails.size()) - m_iReadNoticeCount, 0) + unread;
}

// --- papers ----------------------------------------------------------------

bool GameData::AddPaper(const CSProto::MailEntry* entry)
{
    if (entry == nullptr)
        return false;
    PaperInfo paper;
    paper.id = entry->ullMailID;
    paper.time = entry->ullTime;
    paper.value4 = entry->bValue4;
    // The same field that RequestSendPaper fills with the sender's gender.
    paper.gender = entry->bValue3;
    paper.flag = entry->bHasRead;
    paper.senderId = MailText(entry->szSenderID);
    paper.senderName = MailText(entry->szSenderName);
    paper.senderIconUrl = MailText(entry->szSenderIconUrl);
    paper.text = MailText(entry->szContent);

    // The test for a new id has to run before the paper is inserted, or it would find the paper
    // itself. A flag already set is left as it is.
    if (!m_bPaperInMainMenu)
        m_bPaperInMainMenu =
            std::none_of(m_Papers.begin(), m_Papers.end(), [&paper](const PaperInfo& q) { return q.id == paper.id; });
    // At most one paper per sender: the newer one stays.
    for (auto q = m_Papers.begin(); q != m_Papers.end(); ++q) {
        // A paper already held is not stored again; its local read bit stays.
        if (q->id == paper.id)
            return false;
        if (paper.time < q->time && q->senderId == paper.senderId)
            return false;
        if (q->time < paper.time && q->senderId == paper.senderId) {
            m_Papers.erase(q);
            // The erase has invalidated the iterator, so the loop must end here.
            break;
        }
    }
    // The list is newest first, so the place is before the first strictly older paper.
    auto at =
        std::find_if(m_Papers.begin(), m_Papers.end(), [&paper](const PaperInfo& q) { return q.time < paper.time; });
    if (at == m_Papers.end()) {
        // No held paper is older, so with a full list the new one is the oldest and is dropped.
        if (m_Papers.size() >= MAX_PAPERS)
            return false;
        m_Papers.push_back(paper);
    } else {
        m_Papers.insert(at, paper);
        // The insertion may have made 51 papers; the one at index 50, the oldest, goes. The new
        // paper stands before an older one, so it is not the one removed.
        if (m_Papers.size() > MAX_PAPERS)
            m_Papers.erase(m_Papers.begin() + MAX_PAPERS);
    }
    m_bPapersChanged = true;
    // The last argument is false for a received paper; OnSendPaper passes true for one the player
    // sent. Saving is left to the caller.
    if (LBSFriendListData::self != nullptr)
        LBSFriendListData::self->AddPaperRecord(paper.senderId, paper.text, paper.time, false);
    return true;
}

// Sends one paper at a time and returns whether a request went out. While one is pending a second
// is refused, because the receiver and text are kept in members for OnSendPaper, and a second call
// would overwrite them.
bool GameData::RequestSendPaper(const std::string& receiverId, const std::string& text)
{
    if (m_uPaperRequestID != 0)
        return false;
    m_strPaperReceiver = receiverId;
    m_strPaperText = text;
    // make_unique zeroes the request, so without player data the sender fields go out empty.
    auto request = std::make_unique<CSProto::SendMailReq>();
    if (const PlayerData* player = PlayerData::self) {
        CopyUtf8Field(request->szSenderID, sizeof(request->szSenderID), player->GetPlayerID());
        CopyUtf8Field(request->szSenderName, sizeof(request->szSenderName), player->GetPlayerName());
        CopyUtf8Field(request->szSenderIconUrl, sizeof(request->szSenderIconUrl), player->GetPlayerIconUrl());
        request->bValue3 = player->GetGender();
    }
    CopyUtf8Field(request->szReceiverID, sizeof(request->szReceiverID), receiverId);
    CopyUtf8Field(request->szContent, sizeof(request->szContent), text);
    request->bValue1 = CSProto::kMailTypePaper;
    request->bValue2 = 0;
    request->bValue4 = 0;
    m_uPaperRequestID =
        SendStoreRequest(CMD_SEND_MAIL, *request, this, &GameData::OnSendPaper, &GameData::OnSendPaperFailed);
    return m_uPaperRequestID != 0;
}

void GameData::OnSendPaper(const CSProto::SendMailRes& reply, unsigned int sequenceId)
{
    if (sequenceId != m_uPaperRequestID)
        return;
    // Cleared before the page is told, so that the page can already send the next paper from its
    // response.
    m_uPaperRequestID = 0;
    PaperRecordData* record = nullptr;
    if (reply.nResult == 0 && LBSFriendListData::self != nullptr) {
        // Stamped with the clock, so that the paper follows the one it
        // answers in the ring.
        long now = 0;
        TimeWraper::GetCurTime(now);
        record = LBSFriendListData::self->AddPaperRecord(m_strPaperReceiver, m_strPaperText, uint64_t(now), true);
        LBSFriendListData::self->SavePaperRecord();
    }
    // The page hears of refusals as well. The record is null when the server refused the paper or
    // there is no friend list data to hold it.
    NearbyCardPage::Get().ResponseSendPaperSuccess(reply, reply.nResult == 0 ? record : nullptr);
}

void GameData::OnSendPaperFailed(int, unsigned int sequenceId)
{
    if (sequenceId != m_uPaperRequestID)
        return;
    m_uPaperRequestID = 0;
    NearbyCardPage::Get().ResponseSendPaperFailure();
}

// The paper counterpart of RequestFlagMail: an unread paper is marked here at once and the server
// gets a notice. It uses the same command, as papers are mails to the server.
void GameData::RequestFlagPaper(int index)
{
    if (index < 0 || size_t(index) >= m_Papers.size() || m_Papers[size_t(index)].HasRead())
        return;
    PaperInfo& paper = m_Papers[size_t(index)];
    paper.flag |= kMailRead;
    CSProto::SetMailFlagReq request{};
    request.ullMailID = paper.id;
    request.bFlag = paper.flag;
    SendStoreNotice(CMD_MAIL_FLAG, request);
}

// The pointer leads into a vector, so adding or removing a paper can invalidate it; it is not for
// keeping.
const PaperInfo* GameData::GetPaperInfoByIndex(int index) const
{
    if (index < 0 || size_t(index) >= m_Papers.size())
        return nullptr;
    return &m_Papers[size_t(index)];
}

int GameData::GetNotReadPaperCount() const
{
    return int(std::count_if(m_Papers.begin(), m_Papers.end(), [](const PaperInfo& p) { return !p.HasRead(); }));
}

// Counts senders rather than papers: the set takes each sender id once, however many unread papers
// carry it.
int GameData::GetNotReadPaperIDCount() const
{
    std::set<std::string> senders;
    for (const PaperInfo& paper : m_Papers)
        if (!paper.HasRead())
            senders.insert(paper.senderId);
    return int(senders.size());
}

bool GameData::FindPlayerInPaper(const std::string& playerId) const
{
    return std::any_of(m_Papers.begin(), m_Papers.end(),
                       [&playerId](const PaperInfo& paper) { return paper.senderId == playerId; });
}

// Clears the papers held here and sends nothing to the server. The paper records in the friend
// list data are not touched.
void GameData::RequestDelPaperInfoAll()
{
    m_Papers.clear();
    m_bPapersChanged = true;
    m_bPaperInMainMenu = false;
}

// --- hearts ----------------------------------------------------------------

void GameData::RequestGetHeartDataList()
{
    if (m_uHeartListRequestID != 0)
        return;
    m_uHeartListRequestID =
        SendStoreBytes(CMD_HEART_LIST, nullptr, 0, this, &GameData::OnHeartList, &GameData::OnHeartListFailed);
}

void GameData::OnHeartList(const CSProto::GetHeartListRes& reply, unsigned int sequenceId)
{
    if (sequenceId != m_uHeartListRequestID)
        return;
    SocialPages::Get().HideWaitingPage();
    // Set before the result is looked at, so a refused reply also counts as received and
    // SetInHeartLayout does not ask again. After OnHeartListFailed the flag is still false, and it
    // does.
    m_bHeartListReceived = true;
    m_uHeartListRequestID = 0;
    if (reply.nResult != 0)
        return;
    const size_t count = std::min<size_t>(reply.wCount, std::size(reply.astHeart));
    for (size_t i = 0; i < count; ++i)
        AddHeart(&reply.astHeart[i]);
    LogMailbox();
}

void GameData::OnHeartListFailed(int, unsigned int sequenceId)
{
    if (sequenceId != m_uHeartListRequestID)
        return;
    SocialPages::Get().HideWaitingPage();
    m_uHeartListRequestID = 0;
}

// Stores a heart and keeps the newest 50. ReorderHeart comes before the map insertion because it
// may set the day mark in this local heart, which is then copied into the map.
void GameData::AddHeart(const CSProto::HeartRec* record)
{
    if (record == nullptr || m_HeartMap.count(record->dwHeartID) != 0)
        return;
    HeartData heart;
    heart.id = record->dwHeartID;
    heart.time = record->ullTime;
    heart.senderId = MailText(record->szSenderID);
    // With room left, the heart always gets a place, so the result of ReorderHeart doesn't matter
    // here: false then only means that it was appended.
    if (m_HeartMap.size() < MAX_HEARTS) {
        m_bHeartsChanged = true;
        ReorderHeart(heart);
        m_HeartMap.emplace(heart.id, heart);
        return;
    }
    // With a full mailbox, false means that no held heart is older, so the new one found no place
    // and is dropped.
    if (!ReorderHeart(heart))
        return;
    m_bHeartsChanged = true;
    m_HeartMap.emplace(heart.id, heart);
    // The order briefly holds 51 ids. Index 50 is the oldest heart; the new one was put before an
    // older heart, so it is not the one that goes.
    DelHeartDataByID(m_HeartOrder[MAX_HEARTS]);
}

// Places the id before the first strictly older heart and returns true. If there is none, the id
// is appended while there is room, and the result is false whether it was appended or not.
bool GameData::ReorderHeart(HeartData& heart)
{
    HeartData* previous = nullptr;
    for (size_t i = 0; i < m_HeartOrder.size(); ++i) {
        auto found = m_HeartMap.find(m_HeartOrder[i]);
        if (found == m_HeartMap.end())
            continue;
        HeartData& at = found->second;
        if (at.time < heart.time) {
            ReorderHeartDateChange(heart, previous, &at);
            m_HeartOrder.insert(m_HeartOrder.begin() + long(i), heart.id);
            return true;
        }
        previous = &at;
    }
    if (m_HeartOrder.size() < MAX_HEARTS) {
        ReorderHeartDateChange(heart, previous, nullptr);
        m_HeartOrder.push_back(heart.id);
    }
    return false;
}

// Keeps the day mark on the first heart of each day. If the heart above is of the same day, no
// mark changes. Otherwise the new heart takes the mark, and the one below keeps its own only if
// its day differs. With hearts of days 12 and 10, a newer one of day 10 put between them gets 1
// and the old one drops to 0; one of day 11 would leave it at 1.
void GameData::ReorderHeartDateChange(HeartData& heart, HeartData* previous, HeartData* next)
{
    const int day = YearDay(heart.time);
    if (previous != nullptr && YearDay(previous->time) == day)
        return;
    heart.dateChange = 1;
    if (next != nullptr)
        next->dateChange = YearDay(next->time) != day ? 1 : 0;
}

void GameData::DelHeartDataByID(uint32_t id)
{
    bool dateChange = false;
    auto found = m_HeartMap.find(id);
    if (found != m_HeartMap.end()) {
        dateChange = found->second.IsDateChange();
        m_HeartMap.erase(found);
    }
    auto at = std::find(m_HeartOrder.begin(), m_HeartOrder.end(), id);
    if (at == m_HeartOrder.end())
        return;
    // The first heart of a day leaves its mark to the next one.
    if (dateChange && at + 1 != m_HeartOrder.end()) {
        // A next heart of another day already carries the mark, so setting it again changes
        // nothing. This must come before the erase from the order, which invalidates the iterator.
        auto next = m_HeartMap.find(*(at + 1));
        if (next != m_HeartMap.end())
            next->second.dateChange = 1;
    }
    m_HeartOrder.erase(at);
}

void GameData::RequestAcceptHeart(int id)
{
    // Accepting all with no hearts would only bring up the waiting page for nothing.
    if (id == ACCEPT_ALL_HEARTS && m_HeartOrder.empty())
        return;
    CSProto::AcceptHeartReq request{};
    request.value = id;
    SendStoreRequest(CMD_ACCEPT_HEART, request, this, &GameData::OnAcceptHeart, &GameData::OnAcceptHeartFailed);
    SocialPages::Get().ShowWaitingPage();
}

// Takes the accepted hearts out of the mailbox, either all of them or the one with this id.
void GameData::RemoveAcceptedHearts(int id)
{
    m_bHeartsChanged = true;
    if (id == ACCEPT_ALL_HEARTS) {
        m_HeartMap.clear();
        m_HeartOrder.clear();
    } else {
        DelHeartDataByID(uint32_t(id));
    }
}

void GameData::OnAcceptHeart(const CSProto::AcceptHeartRes& reply, unsigned int)
{
    SocialPages::Get().HideWaitingPage();
    // The reply's value is read as signed so that 0xFFFFFFFF becomes -1, which is
    // ACCEPT_ALL_HEARTS.
    const int id = int32_t(reply.dwValue2);
    if (reply.nResult == 0) {
        RemoveAcceptedHearts(id);
        int gained = 1;
        if (PlayerData* player = PlayerData::self) {
            // The gain is measured as the change in the displayed total, so the old total must be
            // read before the reply is applied: 3 before and 8 after give 5. If the display does
            // not rise, or there is no player data, the box says 1.
            const int before = player->GetDisplayTotalHeartNumber();
            player->DealHeartInfo(reply.stHeartInfo);
            gained = std::max(player->GetDisplayTotalHeartNumber() - before, 1);
        }
        ShowMailBox(GetTranslation(kTextHeartTitle), FormatText(GetTranslation(kTextHeartText), {gained}, kMailBoxTextBytes));
        LogMailbox();
        return;
    }
    // Hearts already taken are of no more use here, so they are removed as after a success, but
    // the player still gets the error box.
    if (reply.nResult == RESULT_HEART_GONE)
        RemoveAcceptedHearts(id);
    ShowErrorCode(PT_MAIL_HEART, reply.nResult);
}

void GameData::OnAcceptHeartFailed(int, unsigned int)
{
    SocialPages::Get().HideWaitingPage();
    ShowMailBox(GetTranslation(kTextMailErrorTitle), GetTranslation(kTextMailErrorText));
}

const HeartData* GameData::GetHeartDataByIndex(int index) const
{
    if (index < 0 || size_t(index) >= m_HeartOrder.size())
        return nullptr;
    return GetHeartDataByID(m_HeartOrder[size_t(index)]);
}

const HeartData* GameData::GetHeartDataByID(uint32_t id) const
{
    auto found = m_HeartMap.find(id);
    return found != m_HeartMap.end() ? &found->second : nullptr;
}

uint32_t GameData::GetHeartIDByOrderIndex(int index) const
{
    if (index < 0 || size_t(index) >= m_HeartOrder.size())
        return 0;
    return m_HeartOrder[size_t(index)];
}

// --- top ten ---------------------------------------------------------------

void GameData::RequestTopTenList()
{
    // Asks only when ranking is switched on, no request is pending and both lists are empty. Lists
    // once filled are therefore not refreshed until a reset clears them.
    if (!m_bRankSerial || m_uTopTenRequestID != 0 || !m_QuickTopTen.empty() || !m_EndlessTopTen.empty())
        return;
    m_uTopTenRequestID = SendStoreBytes(CMD_TOP_TEN, nullptr, 0, this, &GameData::OnTopTen, &GameData::OnTopTenFailed);
}

void GameData::OnTopTen(const CSProto::GetFriendTopListRes& reply, unsigned int sequenceId)
{
    if (sequenceId != m_uTopTenRequestID)
        return;
    // Only a successful list replaces the lists; a refusal is a failure.
    if (reply.nResult != 0) {
        Debug::Trace("GameData: top ten refused (%d)", int(reply.nResult));
        OnTopTenFailed(reply.nResult, sequenceId);
        return;
    }
    SocialPages::Get().HideWaitingPage();
    m_uTopTenRequestID = 0;
    m_QuickTopTen.clear();
    m_EndlessTopTen.clear();
    // An entry without a score holds no place: it would give a crown and a
    // medal row to a player who never scored.
    auto take = [](std::vector<TopTenData>& list, const CSProto::TopRankEntry* entries, size_t count) {
        for (size_t i = 0; i < count; ++i)
            if (entries[i].dwScore != 0)
                list.push_back({int32_t(entries[i].dwScore), MailText(entries[i].szPlayerID),
                                MailText(entries[i].szName), MailText(entries[i].szIconUrl)});
    };
    // Each count is cut to the size of its own array. Entries keep the order of the reply, and
    // GetSelfTopTenMedalTypeByMode takes that order as the places.
    take(m_QuickTopTen, reply.astTop1, std::min<size_t>(reply.wCount1, std::size(reply.astTop1)));
    take(m_EndlessTopTen, reply.astTop2, std::min<size_t>(reply.wCount2, std::size(reply.astTop2)));
    LogMailbox();
    CallTopTenWaiter();
}

void GameData::OnTopTenFailed(int, unsigned int sequenceId)
{
    if (sequenceId != m_uTopTenRequestID)
        return;
    SocialPages::Get().HideWaitingPage();
    m_uTopTenRequestID = 0;
    // The waiter is called after a failure too, so it must cope with empty lists.
    CallTopTenWaiter();
}

void GameData::CallTopTenWaiter()
{
    if (!m_bTopTenWaiterArmed)
        return;
    // Everything is taken out of the members before the call. The waiter may then start a new
    // request and arm a new waiter without this method wiping it afterwards.
    m_bTopTenWaiterArmed = false;
    TopTenWaiter waiter = std::move(m_TopTenWaiter);
    void* context = std::exchange(m_pTopTenContext, nullptr);
    // A moved-from std::function has an unspecified content, so it is emptied explicitly.
    m_TopTenWaiter = nullptr;
    if (waiter)
        waiter(context);
}

// Calls the waiter at once if no top ten request is running, even when the lists are empty, so
// RequestTopTenList has to come first. There is room for one waiter: a later call replaces the
// earlier one, which is then not called.
void GameData::WaitUntilTopTenDataOK(void* context, TopTenWaiter waiter)
{
    if (m_uTopTenRequestID == 0) {
        if (waiter)
            waiter(context);
        return;
    }
    m_bTopTenWaiterArmed = true;
    m_pTopTenContext = context;
    m_TopTenWaiter = std::move(waiter);
}

int GameData::GetTopTenCountByMode(int mode) const
{
    return mode == 1 ? int(m_QuickTopTen.size()) : mode == 2 ? int(m_EndlessTopTen.size()) : 0;
}

const TopTenData* GameData::GetTopTenDataByIndex(int index, int mode) const
{
    const std::vector<TopTenData>* list = mode == 1 ? &m_QuickTopTen : mode == 2 ? &m_EndlessTopTen : nullptr;
    if (list == nullptr || index < 0 || size_t(index) >= list->size())
        return nullptr;
    return &(*list)[size_t(index)];
}

// Returns the player's place among the first three as 0, 1 or 2, and -1 when he is not there, the
// mode is unknown or there is no player data.
int GameData::GetSelfTopTenMedalTypeByMode(int mode) const
{
    if (PlayerData::self == nullptr)
        return -1;
    const std::string& self = PlayerData::self->GetPlayerID();
    for (int place = 0; place < 3; ++place) {
        const TopTenData* entry = GetTopTenDataByIndex(place, mode);
        if (entry != nullptr && entry->playerId == self)
            return place;
    }
    return -1;
}

} // namespace Lumora
