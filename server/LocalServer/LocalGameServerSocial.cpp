// The social answers of the local game server: friends and their weekly
// rankings, the followed group, hearts, mails and papers, notices, nearby
// players and shares. Friends are every other player of this server and
// the settings' non-player characters.

#include "LocalGameServer.h"

#include "LocalServerExchange.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

using namespace CSProto;

namespace {

constexpr int64_t kSecondsPerWeek = 7 * 86400;
// The epoch fell on a Thursday: weeks turn on Monday 00:00 of the server's clock.
constexpr int64_t kWeekOffset = 4 * 86400;

constexpr size_t kRankPageSize = 30;
constexpr size_t kFollowedRows = 50;
constexpr size_t kTopRows = 10;
constexpr size_t kCrowns = 3; // the places of a top ten that crown (gold, silver, bronze)
constexpr size_t kMostNearby = 100;     // rows of the nearby list
constexpr size_t kMostNearbyRead = 1000; // players it reads, the nearest cells' first
constexpr size_t kMostNearbyScores = 50;

// GetRankListReq's first two bytes.
constexpr uint8_t kKindFollowed = 2;
constexpr uint8_t kFollowedQuick = 3;
constexpr uint8_t kListAchieveHolders = 2;
constexpr size_t kAchieveHolders = 12;
constexpr uint8_t kFollowExists = 1;

// Results the client reads.
constexpr uint16_t kHeartGone = 26;
constexpr uint16_t kHeartCooling = 13;
constexpr int32_t kAcceptAll = -1;

// The heart on a player's card (219): what the card shows of it, by
// transition and status.
constexpr uint8_t kHeartCardLocked = 0;  // transition: nothing to show
constexpr uint8_t kHeartCardShown = 2;   // transition: shown by its status
constexpr uint8_t kHeartCardCooling = 1; // status: back in dwValue2 seconds
constexpr uint8_t kHeartCardReady = 2;   // status: ready for dwValue2 seconds
// How long a ready heart stays ready before the card asks again; nothing
// here breaks a heart, so the next answer is ready again.
constexpr uint32_t kHeartCardReadySeconds = 86400;

// AttachmentInfo::bType of what a mail can carry.
constexpr uint8_t kAttachCoins = 1;
constexpr uint8_t kAttachHearts = 2;

// Location fields of 176 and 180: millionths of a degree, offset so that
// they fit unsigned.
constexpr int64_t kDegreeOffset = 1000000000;

int64_t WeekOf(int64_t now)
{
    int64_t shifted = now - kWeekOffset;
    return shifted >= 0 ? shifted / kSecondsPerWeek : 0;
}

int64_t WeekStart(int64_t week)
{
    return week * kSecondsPerWeek + kWeekOffset;
}

} // namespace

// One friend as the rankings show him.
struct LocalGameServer::Friend
{
    std::string id;
    std::string name;
    bool self = false;
    uint16_t level = 1;
    uint32_t toggles = 0;
    uint32_t score[2] = {0, 0};
    uint32_t prevScore[2] = {0, 0};
    uint32_t plays[2] = {0, 0};
    uint32_t bestCombo[2] = {0, 0};
    // Each mode as it stands this week, with the friend's honours.
    std::array<PlayerRecord::Mode, 2> modes;
};

void LocalGameServer::GainHearts(PlayerRecord& record, uint64_t count, int64_t now) const
{
    // Past the recovered maximum: recovery waits until they are spent.
    if (record.hearts >= m_settings.maxHearts)
        record.heartTime = now;
    record.hearts = uint32_t(std::min<uint64_t>(uint64_t(record.hearts) + count, m_settings.heartCeiling));
}

void LocalGameServer::RollWeek(PlayerRecord& record, int64_t now)
{
    const int64_t week = WeekOf(now);
    for (PlayerRecord::Mode& mode : record.modes)
        mode.RollTo(week);
}

size_t LocalGameServer::PlaceHeld(PlayerIndex& index, const std::string& id, int mode, int64_t week)
{
    const PlayerIndex::Entry* entry = index.Find(id);
    if (!entry || PlayerIndex::ModeIn(*entry, mode, week).weekScore == 0)
        return kNoPlace;
    return index.PlaceOf(id, mode, week);
}

const std::string& LocalGameServer::NameShown(const PlayerIndex::Entry* entry) const
{
    if (!entry)
        return m_settings.playerName;
    return entry->character ? entry->name : PlayerName(entry->name);
}

bool LocalGameServer::GreetNewCrowns(PlayerRecord& record, int64_t now)
{
    PlayerIndex& index = m_store.Index();
    const int64_t week = WeekOf(now);
    if (record.greetedWeek != week) {
        record.greetedWeek = week;
        record.greeted = {PlayerRecord::kNoCrown, PlayerRecord::kNoCrown};
    }
    bool greet = false;
    for (int m = 0; m < 2; ++m) {
        const size_t place = PlaceHeld(index, record.openId, m, week);
        int32_t& greeted = record.greeted[size_t(m)];
        if (place < kCrowns && (greeted == PlayerRecord::kNoCrown || int32_t(place) < greeted)) {
            greeted = int32_t(place);
            greet = true;
        }
    }
    return greet;
}

LocalGameServer::Friend LocalGameServer::FriendOf(PlayerIndex& index, const PlayerIndex::Entry& entry,
                                                  const std::string& self, int64_t now) const
{
    Friend f;
    f.id = entry.id;
    f.name = NameShown(&entry);
    f.self = entry.id == self;
    // A player's level as his record is read (a damaged row held to the curve).
    const uint32_t level = entry.character ? entry.level : std::clamp<uint32_t>(entry.level, 1, m_settings.TopLevel());
    f.level = uint16_t(std::min<uint32_t>(level, 0xFFFF));
    f.toggles = entry.toggles;
    for (int m = 0; m < 2; ++m) {
        const PlayerRecord::Mode mode = PlayerIndex::ModeIn(entry, m, WeekOf(now));
        f.score[m] = mode.weekScore;
        f.prevScore[m] = mode.prevWeekScore;
        f.plays[m] = mode.plays;
        f.bestCombo[m] = mode.bestCombo;
        f.modes[size_t(m)] = mode;
        // A character plays no game: it holds the medal of the place its
        // settled score gives it, as the ranking shows it.
        if (entry.character) {
            const size_t place = PlaceHeld(index, entry.id, m, WeekOf(now));
            if (place < f.modes[size_t(m)].medals.size())
                ++f.modes[size_t(m)].medals[place];
        }
    }
    return f;
}

bool LocalGameServer::FriendAt(PlayerIndex& index, const std::string& self, int mode, int64_t now, size_t place,
                               Friend* out) const
{
    const PlayerIndex::Entry* entry = index.At(self, mode, WeekOf(now), place);
    if (!entry)
        return false;
    *out = FriendOf(index, *entry, self, now);
    return true;
}

void LocalGameServer::SortFriends(std::vector<Friend>& friends, int mode)
{
    // Score first; among equal scores one who scored last week, then the
    // player himself, then the ids' bytes.
    std::sort(friends.begin(), friends.end(), [mode](const Friend& a, const Friend& b) {
        if (a.score[mode] != b.score[mode])
            return a.score[mode] > b.score[mode];
        bool aLast = a.prevScore[mode] != 0, bLast = b.prevScore[mode] != 0;
        if (aLast != bLast)
            return aLast;
        if (a.self != b.self)
            return a.self;
        return a.id < b.id;
    });
}

void LocalGameServer::FillFriendEntry(Exchange& x, const PlayerRecord& self, const Friend& f,
                                      CltFriendEntry& entry)
{
    CopyCut(entry.szPlayerID, f.id);
    entry.bHasBase = entry.bHasComm = entry.bHasQuick = entry.bHasEndless = entry.bHasName = 1;
    CopyCut(entry.stBase.szPlayerID, f.name);
    CopyCut(entry.stBase.szIconUrl, m_settings.AvatarUrl(f.id));
    entry.stBase.bGender = kGenderNotTold;
    CopyCut(entry.szName, f.name);
    entry.stComm.wLevel = f.level;
    entry.stComm.dwToggleSetting = f.toggles;
    int64_t given = -1;
    if (!f.self && m_store.LastGift(self.openId, f.id, &given) && given >= 0 &&
        x.now < given + int64_t(m_settings.heartGiftCoolDown))
        entry.stComm.wHeartCoolDown = uint16_t(given + int64_t(m_settings.heartGiftCoolDown) - x.now);
    entry.stComm.wValue3 =
        std::find(self.followed.begin(), self.followed.end(), f.id) != self.followed.end() ? 1 : 0;
    auto fill = [&](auto& info, int m) {
        info.dwScore = f.score[m];
        info.dwLastScore = f.prevScore[m];
        info.dwBestScore = f.score[m];
        info.wMaxCombo = info.wBestCombo = uint16_t(std::min<uint32_t>(f.bestCombo[m], 0xFFFF));
        FillHonours(f.modes[size_t(m)], info);
    };
    fill(entry.stQuick, PlayerRecord::kQuick);
    fill(entry.stEndless, PlayerRecord::kEndless);
}

void LocalGameServer::FillRankTrailer(const PlayerRecord& self, GetRankListRes& reply) const
{
    reply.wValue6 = 0; // invitations: this server has none
    reply.bValue7 = 0; // no add-friend notice
    reply.bValue8 = uint8_t(std::min<size_t>(self.followed.size(), 0xFF));
    reply.bValue9 = self.followState;
}

LocalGameServer::RankMove LocalGameServer::RankMoveOf(const PlayerRecord& self, int mode, int64_t now,
                                                      uint32_t weekScoreBefore)
{
    RankMove move;
    PlayerIndex& index = m_store.Index();
    if (!index.Find(self.openId))
        return move;
    const int64_t week = WeekOf(now);
    const uint32_t weekScore = self.modes[size_t(mode)].weekScore;
    if (weekScoreBefore != 0)
        move.before = index.PlaceWith(self.openId, mode, week, weekScoreBefore) + 1;
    if (weekScore != 0)
        move.after = index.PlaceWith(self.openId, mode, week, weekScore) + 1;
    move.entry = index.PlaceWith(self.openId, mode, week, 1) + 1;
    return move;
}

bool LocalGameServer::Overtaken(Exchange& x, const PlayerRecord& self, int mode, const RankMove& move,
                                CltFriendEntry& overtaken)
{
    // Only the player's score moved, so the others keep their order: the
    // one right below his new place is the best-placed of those he passed.
    Friend below;
    if (!move.Rose() || !FriendAt(m_store.Index(), self.openId, mode, x.now, move.after, &below) ||
        below.score[mode] == 0)
        return false;
    FillFriendEntry(x, self, below, overtaken);
    return true;
}

bool LocalGameServer::AnswerRankList(Exchange& x)
{
    const GetRankListReq& request = x.request->stGetRankListReq;
    GetRankListRes& reply = x.reply->stGetRankListRes;
    // The player's record takes several reads and each row one more (his last
    // heart to that friend): one read transaction takes the file's lock once
    // for them all.
    PlayerStore::Reading reading(m_store);
    PlayerRecord self;
    if (!LoadPlayer(*x.session, &self)) {
        reply.nResult = kRefused;
        return true;
    }
    PlayerIndex& index = m_store.Index();
    reply.nResult = GsResult_Success;
    // The rank time is what the client counts down and shows as the time
    // left: seconds until this week's ranking resets (next Monday 00:00).
    reply.dwValue5 = uint32_t(std::clamp<int64_t>(WeekStart(WeekOf(x.now) + 1) - x.now, 0, kSecondsPerWeek));
    FillRankTrailer(self, reply);
    const uint8_t kind = request.bValue1;
    const uint8_t second = request.bValue2;

    if (kind == kKindFollowed) {
        reply.bValue1 = second == kFollowedQuick ? 0 : 1;
        reply.bValue3 = reply.bValue4 = request.bPage;
        std::vector<Friend> followed;
        for (const std::string& id : self.followed)
            if (const PlayerIndex::Entry* entry = index.Find(id))
                followed.push_back(FriendOf(m_store.Index(), *entry, self.openId, x.now));
        SortFriends(followed, second == kFollowedQuick ? PlayerRecord::kQuick : PlayerRecord::kEndless);
        for (const Friend& f : followed) {
            if (reply.bCount >= kFollowedRows)
                break;
            FillFriendEntry(x, self, f, reply.astFriend[reply.bCount++]);
        }
        reply.wTotalCount = reply.bCount;
        return true;
    }
    if (second == kListAchieveHolders) {
        // Six achievements of each mode, quick first: each held by the
        // friend of the best weekly score of that mode.
        for (int m = 0; m < 2; ++m) {
            Friend best;
            for (size_t i = 0; i < kAchieveHolders / 2 && FriendAt(index, self.openId, m, x.now, 0, &best); ++i)
                FillFriendEntry(x, self, best, reply.astFriend[reply.bCount++]);
        }
        reply.wTotalCount = reply.bCount;
        return true;
    }
    const int mode = second != 0 ? PlayerRecord::kEndless : PlayerRecord::kQuick;
    reply.bValue1 = uint8_t(mode);
    reply.wTotalCount = uint16_t(std::min<size_t>(index.Size(), 0xFFFF));
    if (request.bIDCount > 0 || (request.bPage == 0 && request.bPageSize == 0)) {
        // A fetch of the listed ids.
        reply.bValue3 = reply.bValue4 = request.bPage;
        for (size_t i = 0; i < request.bIDCount && i < std::size(request.aszPlayerID); ++i) {
            const PlayerIndex::Entry* entry = index.Find(FieldText(request.aszPlayerID[i]));
            if (entry && reply.bCount < kMaxRankFriends)
                FillFriendEntry(x, self, FriendOf(m_store.Index(), *entry, self.openId, x.now),
                                reply.astFriend[reply.bCount++]);
        }
        return true;
    }
    size_t page = request.bPage;
    reply.bValue4 = request.bPage;
    if (page == 0) {
        // The page that holds the player's own row.
        page = index.PlaceOf(self.openId, mode, WeekOf(x.now)) / kRankPageSize + 1;
    }
    reply.bValue3 = uint8_t(std::min<size_t>(page, 0xFF));
    Friend row;
    for (size_t i = (page - 1) * kRankPageSize;
         reply.bCount < kRankPageSize && FriendAt(index, self.openId, mode, x.now, i, &row); ++i)
        FillFriendEntry(x, self, row, reply.astFriend[reply.bCount++]);
    return true;
}

bool LocalGameServer::AnswerTopTen(Exchange& x)
{
    GetFriendTopListRes& reply = x.reply->stGetFriendTopListRes;
    PlayerRecord self;
    if (!LoadPlayer(*x.session, &self)) {
        reply.nResult = kRefused;
        return true;
    }
    reply.nResult = GsResult_Success;
    PlayerIndex& index = m_store.Index();
    for (int m = 0; m < 2; ++m) {
        TopRankEntry* rows = m == 0 ? reply.astTop1 : reply.astTop2;
        uint16_t& count = m == 0 ? reply.wCount1 : reply.wCount2;
        Friend f;
        // Scores come first in the order: the list ends at the first
        // player without one, who is not ranked.
        while (count < kTopRows && FriendAt(index, self.openId, m, x.now, count, &f) && f.score[m] != 0) {
            TopRankEntry& row = rows[count++];
            CopyCut(row.szPlayerID, f.id);
            CopyCut(row.szName, f.name);
            CopyCut(row.szIconUrl, m_settings.AvatarUrl(f.id));
            row.dwScore = f.score[m];
        }
    }
    return true;
}

bool LocalGameServer::AnswerFocusGroup(Exchange& x)
{
    const SetFocusGroupMemberReq& request = x.request->stSetFocusGroupMemberReq;
    uint32_t& result = x.reply->stSetFocusGroupMemberRes.value;
    PlayerRecord self;
    if (!LoadPlayer(*x.session, &self)) {
        result = kRefused;
        return true;
    }
    std::vector<std::string> group = self.followed;
    for (size_t i = 0; i < request.bDelCount && i < std::size(request.aszDelID); ++i) {
        std::string id = FieldText(request.aszDelID[i]);
        group.erase(std::remove(group.begin(), group.end(), id), group.end());
    }
    for (size_t i = 0; i < request.bAddCount && i < std::size(request.aszAddID); ++i) {
        std::string id = FieldText(request.aszAddID[i]);
        bool known = id != self.openId && m_store.Index().Find(id) != nullptr;
        if (!known) {
            result = kRefused; // only friends are followed
            return true;
        }
        if (std::find(group.begin(), group.end(), id) == group.end())
            group.push_back(id);
    }
    if (group.size() > m_settings.focusMaxNum || group.size() < m_settings.focusMinNum) {
        result = kRefused;
        return true;
    }
    self.followed = std::move(group);
    self.followState = kFollowExists;
    if (!Commit(self)) {
        result = kRefused;
        return true;
    }
    x.applied = true;
    result = GsResult_Success;
    return true;
}

// --- hearts ---------------------------------------------------------------------

bool LocalGameServer::AnswerGiveHeart(Exchange& x)
{
    const GiveHeartReq& request = x.request->stGiveHeartReq;
    GiveHeartRes& reply = x.reply->stGiveHeartRes;
    std::memcpy(reply.szPlayerID, request.szPlayerID, sizeof(reply.szPlayerID));
    const std::string& giver = x.session->openId;
    std::string receiver = FieldText(request.szPlayerID);
    PlayerRecord other;
    bool npc = std::any_of(m_settings.npcs.begin(), m_settings.npcs.end(),
                           [&](const LocalServerSettings::Npc& n) { return n.id == receiver; });
    if (receiver == giver || (!npc && !m_store.Load(receiver, &other))) {
        reply.wValue1 = kRefused;
        return true;
    }
    int64_t given = -1;
    if (!m_store.LastGift(giver, receiver, &given)) {
        reply.wValue1 = kRefused;
        return true;
    }
    const int64_t coolDown = m_settings.heartGiftCoolDown;
    if (given >= 0 && x.now < given + coolDown) {
        reply.wValue1 = kHeartCooling;
        reply.wValue2 = uint16_t(given + coolDown - x.now);
        return true;
    }
    uint32_t heartId = 0;
    if (!m_store.GiveHeart(giver, receiver, x.now, m_settings.heartKeep, &heartId)) {
        m_log("heart not given: " + m_store.LastError());
        reply.wValue1 = kRefused;
        return true;
    }
    x.applied = true;
    reply.wValue1 = GsResult_Success;
    reply.wValue2 = uint16_t(coolDown);
    if (!npc) {
        auto push = std::make_unique<GsBody>();
        push->construct(kCmdHeartNotice);
        push->stHeartRec.dwHeartID = heartId;
        CopyCut(push->stHeartRec.szSenderID, giver);
        push->stHeartRec.ullTime = uint64_t(x.now);
        Push(receiver, kCmdHeartNotice, *push);
    }
    return true;
}

bool LocalGameServer::AnswerHeartList(Exchange& x)
{
    GetHeartListRes& reply = x.reply->stGetHeartListRes;
    std::vector<HeartRecord> hearts;
    if (!m_store.ListHearts(x.session->openId, std::size(reply.astHeart), &hearts)) {
        reply.nResult = kRefused;
        return true;
    }
    reply.nResult = GsResult_Success;
    for (const HeartRecord& heart : hearts) {
        HeartRec& row = reply.astHeart[reply.wCount++];
        row.dwHeartID = heart.id;
        CopyCut(row.szSenderID, heart.sender);
        row.ullTime = uint64_t(heart.time);
    }
    return true;
}

// The heart on a card follows what this server keeps, since it has no
// hearts to steal (220 is refused): on a friend's card it cools down while
// the viewer's heart to that friend does (132) and is ready otherwise; on
// the own card it cools down until the next heart recovers and is ready
// when the hearts are full. Nothing breaks or is stolen here, so feeding
// and growing (options 1 and 2) change nothing and are answered as a
// query. An id that names nobody the viewer knows shows no heart.
bool LocalGameServer::AnswerHeartStatus(Exchange& x)
{
    const std::string target = FieldText(x.request->stGetHeartStatusReq.szPlayerID);
    GetHeartStatusRes& reply = x.reply->stGetHeartStatusRes;
    reply.bValue3 = kHeartCardLocked;
    const std::string& viewer = x.session->openId;
    auto show = [&reply](uint8_t status, uint32_t seconds) {
        reply.iResult = GsResult_Success;
        reply.bValue3 = kHeartCardShown;
        reply.bValue1 = status;
        reply.dwValue2 = seconds;
    };
    if (target == viewer) {
        PlayerRecord self;
        if (!LoadPlayer(*x.session, &self)) {
            reply.iResult = kRefused;
            return true;
        }
        HeartInfo hearts{};
        FillHeartInfo(self, x.now, m_settings, hearts);
        if (hearts.dwRecoverTime > 0)
            show(kHeartCardCooling, hearts.dwRecoverTime);
        else
            show(kHeartCardReady, kHeartCardReadySeconds);
        return true;
    }
    PlayerRecord other;
    const bool npc = std::any_of(m_settings.npcs.begin(), m_settings.npcs.end(),
                                 [&](const LocalServerSettings::Npc& n) { return n.id == target; });
    int64_t given = -1;
    if ((!npc && (target.empty() || !m_store.Load(target, &other))) || !m_store.LastGift(viewer, target, &given)) {
        reply.iResult = kRefused;
        return true;
    }
    const int64_t coolDown = m_settings.heartGiftCoolDown;
    if (given >= 0 && x.now < given + coolDown)
        show(kHeartCardCooling, uint32_t(given + coolDown - x.now));
    else
        show(kHeartCardReady, kHeartCardReadySeconds);
    return true;
}

bool LocalGameServer::AnswerAcceptHeart(Exchange& x)
{
    const int32_t asked = x.request->stAcceptHeartReq.value;
    AcceptHeartRes& reply = x.reply->stAcceptHeartRes;
    reply.dwValue2 = uint32_t(asked);
    PlayerRecord record;
    std::vector<HeartRecord> hearts;
    if (!LoadPlayer(*x.session, &record) || !m_store.ListHearts(record.openId, m_settings.heartKeep, &hearts)) {
        reply.nResult = kRefused;
        return true;
    }
    std::vector<uint32_t> taken;
    for (const HeartRecord& heart : hearts) {
        if (asked == kAcceptAll || heart.id == uint32_t(asked))
            taken.push_back(heart.id);
    }
    RecoverHearts(record, x.now, m_settings);
    if (taken.empty()) {
        reply.nResult = kHeartGone;
        FillHeartInfo(record, x.now, m_settings, reply.stHeartInfo);
        return true;
    }
    GainHearts(record, taken.size(), x.now);
    if (!m_store.AcceptHearts(record, taken)) {
        m_log("hearts not accepted: " + m_store.LastError());
        reply.nResult = kRefused;
        return true;
    }
    x.applied = true;
    reply.nResult = GsResult_Success;
    FillHeartInfo(record, x.now, m_settings, reply.stHeartInfo);
    return true;
}

// --- mails and papers -------------------------------------------------------------

void LocalGameServer::FillMailEntry(const MailRecord& mail, MailEntry& entry)
{
    entry.ullMailID = mail.id;
    CopyCut(entry.szSenderID, mail.senderId);
    if (mail.type == kMailTypePaper) {
        // A player wrote it: he is shown as this server knows him now,
        // whatever a paper stored before said.
        CopyCut(entry.szSenderName, NameShown(m_store.Index().Find(mail.senderId)));
        CopyCut(entry.szSenderIconUrl, m_settings.AvatarUrl(mail.senderId));
    } else {
        CopyCut(entry.szSenderName, mail.senderName);
        CopyCut(entry.szSenderIconUrl, mail.senderIcon);
    }
    entry.ullTime = uint64_t(mail.time);
    entry.bMailType = mail.type;
    entry.bHasRead = mail.flag;
    if (mail.attachType != 0 && mail.attachCount != 0) {
        entry.bAttachCount = 1;
        entry.astAttach[0].bType = mail.attachType;
        entry.astAttach[0].wCount = uint16_t(std::min<uint32_t>(mail.attachCount, 0xFFFF));
    }
    CopyCut(entry.szContent, mail.content);
}

bool LocalGameServer::AnswerMailList(Exchange& x)
{
    GetMailListRes& reply = x.reply->stGetMailListRes;
    std::vector<MailRecord> mails;
    if (!m_store.ListMails(x.session->openId, std::min<size_t>(m_settings.mailKeep, std::size(reply.astMail)),
                           &mails)) {
        reply.nResult = kRefused;
        return true;
    }
    reply.nResult = GsResult_Success;
    for (const MailRecord& mail : mails)
        FillMailEntry(mail, reply.astMail[reply.wCount++]);
    return true;
}

bool LocalGameServer::AnswerSendMail(Exchange& x)
{
    const SendMailReq& request = x.request->stSendMailReq;
    SendMailRes& reply = x.reply->stSendMailRes;
    std::memcpy(reply.szReceiverID, request.szReceiverID, sizeof(reply.szReceiverID));
    std::string receiver = FieldText(request.szReceiverID);
    PlayerRecord other;
    // The sender is the login, whatever the request names, and he goes by
    // his name and picture on this server, never by the request's.
    const std::string& sender = x.session->openId;
    const int64_t account = x.session->account;
    size_t unanswered = 0, ofAccount = 0, fromStrangers = 0;
    bool known = false;
    if (receiver == sender || !m_store.Load(receiver, &other) ||
        !m_store.CountUnanswered(receiver, sender, kMailTypePaper, &unanswered) ||
        !m_store.CountUnansweredOfAccount(receiver, account, kMailTypePaper, &ofAccount) ||
        !m_store.Wrote(receiver, sender, &known) ||
        (!known && !m_store.CountFromStrangers(receiver, kMailTypePaper, &fromStrangers))) {
        reply.nResult = kRefused;
        return true;
    }
    // A box takes a few papers of one sender, and of the senders of one
    // system account, until its owner answers; and a few in all from the
    // players its owner never wrote to, so that throw-away senders fill no
    // box.
    if (unanswered >= m_settings.maxNoResponseSend || ofAccount >= m_settings.maxNoResponseSend ||
        (!known && fromStrangers >= m_settings.maxStrangerPapers)) {
        reply.nResult = kRefused;
        return true;
    }
    MailRecord mail;
    mail.owner = receiver;
    mail.senderId = sender;
    mail.senderName = NameShown(m_store.Index().Find(sender));
    mail.senderIcon = m_settings.AvatarUrl(sender);
    char text[sizeof(request.szContent)];
    CopyCut(text, FieldText(request.szContent), m_settings.paperMaxSize);
    mail.content = text;
    mail.time = x.now;
    mail.type = kMailTypePaper;
    bool stored = false;
    if (!m_store.AddPaper(mail, account, m_settings.mailKeep, !known, &stored)) {
        m_log("paper not stored: " + m_store.LastError());
        reply.nResult = kRefused;
        return true;
    }
    // A box full of its friends' papers and waiting gifts takes no stranger's.
    if (!stored) {
        reply.nResult = kRefused;
        return true;
    }
    x.applied = true;
    reply.nResult = GsResult_Success;
    reply.ullMailID = mail.id;
    auto push = std::make_unique<GsBody>();
    push->construct(kCmdMailNotice);
    FillMailEntry(mail, push->stMailEntry);
    Push(receiver, kCmdMailNotice, *push);
    return true;
}

bool LocalGameServer::AnswerMailFlag(Exchange& x)
{
    const SetMailFlagReq& request = x.request->stSetMailFlagReq;
    SetMailFlagRes& reply = x.reply->stSetMailFlagRes;
    reply.ullMailID = request.ullMailID;
    reply.bFlag = request.bFlag;
    MailRecord mail;
    bool found = false;
    if (!m_store.FindMail(x.session->openId, request.ullMailID, &mail, &found) || !found ||
        !m_store.SetMailFlag(x.session->openId, request.ullMailID, request.bFlag)) {
        reply.nResult = kRefused;
        return true;
    }
    x.applied = true;
    reply.nResult = GsResult_Success;
    return true;
}

bool LocalGameServer::AnswerMailAttachment(Exchange& x)
{
    const RecvMailAttachReq& request = x.request->stRecvMailAttachReq;
    RecvMailAttachRes& reply = x.reply->stRecvMailAttachRes;
    reply.ullMailID = request.ullMailID;
    PlayerRecord record;
    MailRecord mail;
    bool found = false;
    if (!LoadPlayer(*x.session, &record) || !m_store.FindMail(record.openId, request.ullMailID, &mail, &found) ||
        !found || mail.flag == MailRecord::kAttachmentTaken) {
        reply.nResult = kRefused;
        return true;
    }
    RecoverHearts(record, x.now, m_settings);
    if (mail.attachType == kAttachCoins) {
        AddCoins(record, mail.attachCount);
    } else if (mail.attachType == kAttachHearts) {
        GainHearts(record, mail.attachCount, x.now);
    }
    // A mail that carried nothing but its attachment leaves the box.
    const bool remove = mail.content.empty();
    if (!m_store.TakeAttachment(record, mail.id, MailRecord::kAttachmentTaken, remove)) {
        m_log("attachment not taken: " + m_store.LastError());
        reply.nResult = kRefused;
        return true;
    }
    x.applied = true;
    reply.nResult = GsResult_Success;
    reply.bValue1 = MailRecord::kAttachmentTaken;
    reply.bValue2 = remove ? 1 : 0;
    return true;
}

bool LocalGameServer::AnswerRemoveMailsOfType(Exchange& x)
{
    const uint8_t type = x.request->stRemoveMailByTypeReq.value;
    RemoveMailByTypeRes& reply = x.reply->stRemoveMailByTypeRes;
    reply.bMailType = type;
    if (!m_store.RemoveMailsOfType(x.session->openId, type)) {
        reply.nResult = kRefused;
        return true;
    }
    x.applied = true;
    reply.nResult = GsResult_Success;
    return true;
}

// --- notices ----------------------------------------------------------------------

bool LocalGameServer::AnswerNoticeList(Exchange& x)
{
    const GetNoticeListReq& request = x.request->stGetNoticeListReq;
    GetNoticeListRes& reply = x.reply->stGetNoticeListRes;
    reply.nResult = GsResult_Success;
    // A notice written in one language goes to the players of that
    // language alone (the one the player's game last told).
    PlayerRecord record;
    const bool known = LoadPlayer(*x.session, &record);
    for (const LocalServerSettings::Notice& notice : m_settings.notices) {
        if (reply.wCount >= std::size(reply.astNotice))
            break;
        if (request.wLevel < notice.minLevel)
            continue;
        if (notice.language >= 0 && (!known || record.language != uint32_t(notice.language)))
            continue;
        NoticeEntry& entry = reply.astNotice[reply.wCount++];
        entry.ullNoticeID = notice.id;
        entry.bNoticeType = notice.type;
        entry.bPriority = notice.priority;
        entry.dwValue7 = 1;
        CopyCut(entry.szText1, notice.title);
        CopyCut(entry.szContent, notice.content);
    }
    return true;
}

bool LocalGameServer::AnswerNoticeStatus(Exchange& x)
{
    x.reply->stSetNoticeStatusRes.ullNoticeID = x.request->stSetNoticeStatusReq.value;
    x.reply->stSetNoticeStatusRes.nResult = GsResult_Success;
    return true;
}

// --- nearby players -----------------------------------------------------------------

bool LocalGameServer::AnswerReportLocation(Exchange& x)
{
    const ReportScoreAndLocationReq& request = x.request->stReportScoreAndLocationReq;
    uint16_t& result = x.reply->stReportScoreAndLocationRes.value;
    // The fields are bounded before they are taken as signed numbers: a
    // field past the largest one would overflow the subtraction.
    if (request.ullValue1 > uint64_t(2 * kDegreeOffset) || request.ullValue2 > uint64_t(2 * kDegreeOffset)) {
        result = kRefused;
        return true;
    }
    const int64_t latitude = int64_t(request.ullValue1) - kDegreeOffset;
    const int64_t longitude = int64_t(request.ullValue2) - kDegreeOffset;
    PlayerRecord record;
    if (std::llabs(latitude) > 90000000 || std::llabs(longitude) > 180000000 || !LoadPlayer(*x.session, &record)) {
        result = kRefused;
        return true;
    }
    record.located = true;
    record.latitude = latitude;
    record.longitude = longitude;
    if (!Commit(record)) {
        result = kRefused;
        return true;
    }
    x.applied = true;
    result = GsResult_Success;
    return true;
}

bool LocalGameServer::AnswerClearLocation(Exchange& x)
{
    uint16_t& result = x.reply->stClearLocationRes.value;
    PlayerRecord record;
    if (!LoadPlayer(*x.session, &record)) {
        result = kRefused;
        return true;
    }
    if (record.located) {
        record.located = false;
        if (!Commit(record)) {
            result = kRefused;
            return true;
        }
        x.applied = true;
    }
    result = GsResult_Success;
    return true;
}

bool LocalGameServer::AnswerNearby(Exchange& x)
{
    const GetPlayerListByLocationReq& request = x.request->stGetPlayerListByLocationReq;
    GetPlayerListByLocationRes& reply = x.reply->stGetPlayerListByLocationRes;
    PlayerRecord self;
    if (!LoadPlayer(*x.session, &self))
        return true; // an empty list
    // Where the request says the player stands, else where he last was.
    if (request.ullValue1 != 0 || request.ullValue2 != 0) {
        self.latitude = std::clamp<int64_t>(int64_t(std::min<uint64_t>(request.ullValue1, 4 * kDegreeOffset)) -
                                                kDegreeOffset, -90000000, 90000000);
        self.longitude = std::clamp<int64_t>(int64_t(std::min<uint64_t>(request.ullValue2, 4 * kDegreeOffset)) -
                                                 kDegreeOffset, -180000000, 180000000);
        self.located = true;
    }
    struct Near
    {
        Friend player;
        double distance;
    };
    std::vector<Near> near;
    PlayerIndex& index = m_store.Index();
    const PlayerIndex::Entry* own = index.Find(self.openId);
    if (own)
        near.push_back(Near{FriendOf(index, *own, self.openId, x.now), 0.0});
    // The players around him, nearest first, from the grid of places in
    // memory: a bounded number read, a row built for each of the nearest.
    if (self.located) {
        const NearbyGrid::Place center{self.latitude, self.longitude};
        for (const NearbyGrid::Near& found : index.Located().Around(center, double(m_settings.nearbyRadius),
                                                                    kMostNearbyRead, kMostNearby)) {
            const PlayerIndex::Entry* entry = index.Find(found.id);
            if (!entry || entry->character || found.id == self.openId)
                continue;
            if (near.size() >= kMostNearby)
                break;
            near.push_back(Near{FriendOf(index, *entry, self.openId, x.now), found.distance});
        }
    }
    for (size_t i = 0; i < near.size(); ++i) {
        LBSPlayer& p = reply.astPlayer[reply.bPlayerCount++];
        CopyCut(p.szPlayerID, near[i].player.id);
        CopyCut(p.szName, near[i].player.name);
        CopyCut(p.szIconUrl, m_settings.AvatarUrl(near[i].player.id));
        p.bGender = kGenderNotTold;
        p.wValue2 = near[i].player.level;
        p.dwValue3 = uint32_t(std::min(near[i].distance, 4294967295.0));
    }
    // Each mode's scores of this week, best first, by index into the players.
    for (int m = 0; m < 2; ++m) {
        std::vector<size_t> order(near.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return near[a].player.score[m] > near[b].player.score[m];
        });
        LBSPlayerScore* scores = m == 0 ? reply.astScore1 : reply.astScore2;
        uint8_t& count = m == 0 ? reply.bScoreCount1 : reply.bScoreCount2;
        for (size_t i = 0; i < order.size() && count < kMostNearbyScores; ++i) {
            LBSPlayerScore& s = scores[count++];
            s.bValue1 = uint8_t(order[i]);
            s.bValue2 = uint8_t(m);
            s.dwScore = near[order[i]].player.score[m];
            s.dwValue3 = near[order[i]].player.prevScore[m];
        }
    }
    return true;
}

// --- other players ------------------------------------------------------------------

bool LocalGameServer::AnswerStrangerInfo(Exchange& x)
{
    const GetStrangerInfoReq& request = x.request->stGetStrangerInfoReq;
    GetStrangerInfoRes& reply = x.reply->stGetStrangerInfoRes;
    PlayerRecord self;
    if (!LoadPlayer(*x.session, &self)) {
        reply.nResult = kRefused;
        return true;
    }
    reply.nResult = GsResult_Success;
    for (size_t i = 0; i < request.wCount && i < std::size(request.aszPlayerID); ++i) {
        const PlayerIndex::Entry* entry = m_store.Index().Find(FieldText(request.aszPlayerID[i]));
        if (entry) {
            const Friend f = FriendOf(m_store.Index(), *entry, self.openId, x.now);
            FriendDynamicInfo& info = reply.astInfo[reply.wCount++];
            CopyCut(info.szPlayerID, f.id);
            auto fill = [&](auto& mode, int m) {
                mode.dwScore = f.score[m];
                mode.dwLastScore = f.prevScore[m];
                mode.dwBestScore = f.score[m];
                FillHonours(f.modes[size_t(m)], mode);
            };
            fill(info.stQuickPlayInfo, PlayerRecord::kQuick);
            fill(info.stEndlessInfo, PlayerRecord::kEndless);
            info.bValue1 = uint8_t(std::min<uint16_t>(f.level, 0xFF));
            info.wLevel = f.level;
        }
    }
    return true;
}

bool LocalGameServer::AnswerStrangers(Exchange& x)
{
    const GetStrangerReq& request = x.request->stGetStrangerReq;
    GetStrangerRes& reply = x.reply->stGetStrangerRes;
    PlayerRecord self;
    if (!LoadPlayer(*x.session, &self)) {
        reply.nResult = kRefused;
        return true;
    }
    reply.nResult = GsResult_Success;
    for (size_t i = 0; i < request.wCount && i < std::size(request.aszPlayerID); ++i) {
        const PlayerIndex::Entry* entry = m_store.Index().Find(FieldText(request.aszPlayerID[i]));
        if (entry) {
            const Friend f = FriendOf(m_store.Index(), *entry, self.openId, x.now);
            CltStaticPlayer& p = reply.astPlayer[reply.wCount++];
            CopyCut(p.szPlayerID, f.id);
            CopyCut(p.szName, f.name);
            CopyCut(p.szIconUrl, m_settings.AvatarUrl(f.id));
        }
    }
    return true;
}

// --- shares -------------------------------------------------------------------------

bool LocalGameServer::AnswerShareStatus(Exchange& x)
{
    GetShareStatusRes& reply = x.reply->stGetShareStatusRes;
    PlayerRecord record;
    if (!LoadPlayer(*x.session, &record)) {
        reply.iResult = kRefused;
        return true;
    }
    const int64_t today = x.now / 86400;
    uint32_t used = record.shareDay == today ? record.sharesUsed : 0;
    reply.iResult = GsResult_Success;
    reply.dwValue = m_settings.allowedShares > used ? m_settings.allowedShares - used : 0;
    return true;
}

bool LocalGameServer::AnswerShareLog(Exchange& x)
{
    uint32_t& result = x.reply->stReportShareLogRes.value;
    PlayerRecord record;
    if (!LoadPlayer(*x.session, &record)) {
        result = kRefused;
        return true;
    }
    const int64_t today = x.now / 86400;
    if (record.shareDay != today) {
        record.shareDay = today;
        record.sharesUsed = 0;
    }
    record.sharesUsed = Saturate32(uint64_t(record.sharesUsed) + 1);
    if (!Commit(record)) {
        result = kRefused;
        return true;
    }
    x.applied = true;
    result = GsResult_Success;
    return true;
}

bool LocalGameServer::AnswerGmCommand(Exchange& x)
{
    // Off unless this machine's settings allow game-master commands; even
    // then this server knows no command yet, and says so.
    GMCmdRes& reply = x.reply->stGMCmdRes;
    reply.nResult = kRefused;
    CopyCut(reply.szAnswer, m_settings.gmCommands ? "Unknown command: " + FieldText(x.request->stGMCmdReq.szCmd)
                                                  : std::string("Game-master commands are off on this server."));
    return true;
}
