#include "LocalGameServer.h"

#include "GsBody.h"
#include "GsHead.h"
#include "LinuxPaths.h"

#include <openssl/sha.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

using namespace CSProto;

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr size_t kOutCapacity = 0x10000; // the total length is 16 bits
constexpr int kDaysOfReward = 7;

// The requests answered with more than a zeroed body.
enum : uint16_t
{
    GsCmdEnterGame = 100,
    GsCmdLoginToken = 120,
    GsCmdResult = 124,
    GsCmdCoinInfo = 128,
    GsCmdSpend = 130,
    GsCmdToggle = 134,
    GsCmdAcceptHeart = 136,
    GsCmdActivityList = 196,
    GsCmdRankList = 206,
    GsCmdLanguage = 210,
};

// GoldCostEvent::wCostType
enum : uint16_t
{
    CostHearts = 0,
    CostItemCoins = 1,
    CostOwnedItem = 2,
};

// GetRankListReq's first byte: ranking pages and fetches, or the followed list.
constexpr uint8_t kRankKindFollowed = 2;
// The followed list's mode byte of the endless mode (3 is the quick mode's).
constexpr uint8_t kFollowedEndless = 4;
// The second byte of the achievement page's request, and its rows.
constexpr uint8_t kListAchieveHolders = 2;
constexpr size_t kAchieveHolderRows = 12;
// Follow state of a followed-list reply: the group exists.
constexpr uint8_t kFollowGroupExists = 1;

// Sets the first integer of a reply, its result, and stops: every refusing
// reply of the catalogue starts with its result code.
class ResultSetter : public FieldVisitor<ResultSetter>
{
public:
    explicit ResultSetter(int64_t value) : m_value(value) {}
    template <class T>
    void onNum(T& x)
    {
        x = T(m_value);
        fail(1);
    }
    void onStr(char*, size_t) { fail(1); }
    void onRaw(uint8_t*, uint32_t) { fail(1); }
    template <class C>
    bool onCount(C&, size_t)
    {
        fail(1);
        return false;
    }

private:
    int64_t m_value;
};

// Requests we answer with a refusal rather than an empty success: they ask
// for what this server does not have (premium currency, mail attachments,
// stolen hearts, the GM console, the store).
constexpr uint16_t kRefusedRequests[] = {154, 160, 166, 174, 194, 220};

template <size_t N>
void CopyText(char (&out)[N], const std::string& text)
{
    size_t n = std::min(text.size(), N - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

std::string TokenHash(const GSOpenToken& token)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    size_t length = size_t(std::clamp<int32_t>(token.iTokenLen, 0, int32_t(sizeof(token.abToken))));
    SHA256(token.abToken, length, digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof(digest));
}

int64_t RealClock()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

uint32_t Saturate(uint64_t value)
{
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(value);
}

} // namespace

LocalGameServer::LocalGameServer(LocalServerSettings settings, Clock clock)
    : m_settings(std::move(settings)), m_clock(clock ? std::move(clock) : Clock(RealClock)),
      m_request(std::make_unique<GsBody>()), m_reply(std::make_unique<GsBody>()), m_out(kOutCapacity), m_loop(*this)
{
    m_log = [](const std::string& line) { std::fprintf(stderr, "local server: %s\n", line.c_str()); };
}

LocalGameServer::~LocalGameServer()
{
    Stop();
}

void LocalGameServer::SetLog(Log log)
{
    if (log)
        m_log = std::move(log);
}

std::string LocalGameServer::DefaultStatePath()
{
    std::string dir = LinuxPaths::Join(LinuxPaths::UserDir(), "LocalServer");
    LinuxPaths::MakeDirs(dir, 0700);
    return LinuxPaths::Join(dir, "state.db");
}

bool LocalGameServer::Start(const std::string& statePath, uint16_t port, std::string* error)
{
    std::string ignored;
    if (!error)
        error = &ignored;
    if (!m_store.Open(statePath, error))
        return false;
    if (!m_loop.Start(port)) {
        *error = "cannot listen on 127.0.0.1:" + std::to_string(port);
        m_store.Close();
        return false;
    }
    return true;
}

void LocalGameServer::Stop()
{
    m_loop.Stop();
    std::lock_guard<std::recursive_mutex> lock(m_loop.Mutex());
    m_sessions.clear();
    m_store.Close();
}

void LocalGameServer::RecoverHearts(PlayerRecord& r, int64_t now, const LocalServerSettings& s)
{
    if (r.hearts >= s.maxHearts || now < r.heartTime) {
        // Full, or the clock went back: recovery counts from now.
        r.heartTime = now;
        return;
    }
    int64_t gained = (now - r.heartTime) / int64_t(s.heartRecoverSeconds);
    if (gained <= 0)
        return;
    if (uint64_t(r.hearts) + uint64_t(gained) >= s.maxHearts) {
        r.hearts = s.maxHearts;
        r.heartTime = now;
    } else {
        r.hearts += uint32_t(gained);
        r.heartTime += gained * int64_t(s.heartRecoverSeconds);
    }
}

void LocalGameServer::FillHeartInfo(const PlayerRecord& record, int64_t now, const LocalServerSettings& s,
                                    HeartInfo& out)
{
    PlayerRecord r = record;
    RecoverHearts(r, now, s);
    out.ullHeartTime = r.lastTicket;
    out.dwHeartValue = 0;
    out.dwHeartNum = r.hearts;
    out.dwRecoverTime = r.hearts >= s.maxHearts ? 0 : uint32_t(int64_t(s.heartRecoverSeconds) - (now - r.heartTime));
}

// --- the loop's side ---------------------------------------------------------------

void LocalGameServer::OnStreamError(int connection, int code)
{
    m_log("connection " + std::to_string(connection) + " closed: the length field cannot hold a header (" +
          std::to_string(code) + ")");
}

void LocalGameServer::OnClose(int connection)
{
    m_sessions.erase(connection);
}

void LocalGameServer::Reject(int connection, const std::string& why)
{
    m_log("connection " + std::to_string(connection) + " closed: " + why);
}

bool LocalGameServer::OnPacket(int connection, const uint8_t* data, uint32_t size)
{
    GsHead head{};
    uint32_t used = 0;
    int rc = head.unpack(data, size, &used, 0);
    if (rc != 0) {
        Reject(connection, "undecodable header (" + std::to_string(rc) + ")");
        return false;
    }
    const MsgInfo* info = MsgCatalogue::Find(head.wCmd);
    if (!info || info->eDirection != MsgDirection::Request) {
        Reject(connection, "command " + std::to_string(head.wCmd) + " is not a request");
        return false;
    }
    m_request->construct(head.wCmd);
    rc = m_request->unpack(head.wCmd, data + used, size - used, nullptr, 0);
    if (rc != 0) {
        Reject(connection, "undecodable body of " + std::to_string(head.wCmd) + " (" + std::to_string(rc) + ")");
        return false;
    }
    Session& session = m_sessions[connection];
    if (head.wCmd != GsCmdLoginToken && session.openId.empty()) {
        Reject(connection, "request " + std::to_string(head.wCmd) + " before an accepted login");
        return false;
    }
    uint16_t replyCmd = uint16_t(head.wCmd + 1);
    m_reply->construct(replyCmd);
    if (!Answer(session, head))
        return false;
    // A refused login is answered under the open id it asked for.
    std::string openId =
        session.openId.empty() ? std::string(head.szOpenID, strnlen(head.szOpenID, kOpenIdSize)) : session.openId;
    return Send(connection, replyCmd, head.dwRequestID, openId);
}

bool LocalGameServer::Send(int connection, uint16_t cmd, uint32_t requestId, const std::string& openId)
{
    GsHead head;
    head.construct();
    head.wMagic = kGsMagic;
    head.wCmd = cmd;
    head.dwRequestID = requestId;
    CopyText(head.szOpenID, openId);
    SkarnWriteBuf buf(m_out.data(), uint32_t(m_out.size()));
    int rc = head.pack(buf, kProtoVersion);
    if (rc == 0)
        rc = m_reply->pack(cmd, buf, kProtoVersion);
    uint32_t total = buf.position();
    if (rc == 0 && total <= 0xFFFF)
        rc = buf.writeUInt16(uint16_t(kProtoVersion), kHeadVersionOffset);
    if (rc == 0 && total <= 0xFFFF)
        rc = buf.writeUInt16(uint16_t(total), kHeadPkgLenOffset);
    if (rc != 0 || total > 0xFFFF) {
        Reject(connection, "reply " + std::to_string(cmd) + " does not pack (" + std::to_string(rc) + ")");
        return false;
    }
    m_loop.Send(connection, std::vector<uint8_t>(m_out.begin(), m_out.begin() + total));
    return true;
}

// --- answers ----------------------------------------------------------------------

bool LocalGameServer::Answer(Session& session, const GsHead& head)
{
    uint16_t cmd = head.wCmd;
    switch (cmd) {
    case GsCmdLoginToken: return AnswerLoginToken(session, head);
    case GsCmdEnterGame: return AnswerEnterGame(session);
    case GsCmdSpend: return AnswerSpend(session);
    case GsCmdResult: return AnswerResult(session);
    case GsCmdRankList: return AnswerRankList(session);
    case GsCmdToggle: return AnswerToggle(session);
    case GsCmdLanguage: return AnswerLanguage(session);
    case GsCmdCoinInfo:
    case GsCmdAcceptHeart: {
        HeartInfo& info =
            cmd == GsCmdCoinInfo ? m_reply->stQueryGoldInfoRes.stHeartInfo : m_reply->stAcceptHeartRes.stHeartInfo;
        PlayerRecord record;
        if (!LoadPlayer(session, &record)) {
            Refuse(uint16_t(cmd + 1));
            return true;
        }
        FillHeartInfo(record, m_clock(), m_settings, info);
        return true;
    }
    case GsCmdActivityList: m_reply->stGetActivityListRes.ullServerTime = uint64_t(m_clock()); return true;
    default: break;
    }
    if (std::find(std::begin(kRefusedRequests), std::end(kRefusedRequests), cmd) != std::end(kRefusedRequests))
        Refuse(uint16_t(cmd + 1));
    return true;
}

void LocalGameServer::Refuse(uint16_t replyCmd)
{
    ResultSetter setter(kRefused);
    m_reply->visit(replyCmd, setter, 0);
}

bool LocalGameServer::LoadPlayer(const Session& session, PlayerRecord* record)
{
    if (m_store.Load(session.openId, record))
        return true;
    m_log("player record not readable: " + m_store.LastError());
    return false;
}

bool LocalGameServer::Commit(const PlayerRecord& record)
{
    if (m_store.Save(record))
        return true;
    m_log("player record not written: " + m_store.LastError());
    return false;
}

bool LocalGameServer::AnswerLoginToken(Session& session, const GsHead& head)
{
    const AccountLoginReq& request = m_request->stAccountLoginReq;
    AccountLoginRes& reply = m_reply->stAccountLoginRes;
    std::string openId(head.szOpenID, strnlen(head.szOpenID, sizeof(head.szOpenID)));
    if (openId.empty() || request.stOpenAuth.stToken1.iTokenLen <= 0) {
        reply.nResult = kRefused;
        CopyText(reply.szMessage, "This server needs an open id and an access token.");
        return true;
    }
    PlayerRecord fresh;
    fresh.openId = openId;
    fresh.coins = m_settings.startCoins;
    fresh.hearts = m_settings.maxHearts;
    fresh.heartTime = m_clock();
    fresh.language = request.wLanguage;
    switch (m_store.CheckToken(fresh, TokenHash(request.stOpenAuth.stToken1))) {
    case PlayerStore::TokenCheck::Registered:
    case PlayerStore::TokenCheck::Accepted: break;
    case PlayerStore::TokenCheck::Mismatch:
        reply.nResult = kTokenMismatch;
        CopyText(reply.szMessage, "This account signed in here with another token.");
        return true;
    case PlayerStore::TokenCheck::Failed:
        m_log("login not checked: " + m_store.LastError());
        reply.nResult = kRefused;
        CopyText(reply.szMessage, "The server cannot read its players now.");
        return true;
    }
    session.openId = openId;
    reply.nResult = GsResult_Success;
    reply.stOpenAuth = request.stOpenAuth;
    reply.bAwardCount = uint8_t(std::min<size_t>(m_settings.ratingAwards.size(), std::size(reply.astAward)));
    for (size_t i = 0; i < reply.bAwardCount; ++i) {
        reply.astAward[i].dwItemID = m_settings.ratingAwards[i].item;
        reply.astAward[i].dwCount = m_settings.ratingAwards[i].count;
    }
    return true;
}

void LocalGameServer::FillModes(const PlayerRecord& r, QuickPlayInfo& quick, EndlessInfo& endless)
{
    const PlayerRecord::Mode& q = r.modes[PlayerRecord::kQuick];
    quick.dwLastScore = q.lastScore;
    quick.dwScore = q.bestScore;
    quick.dwBestScore = q.bestScore;
    quick.wMaxCombo = uint16_t(std::min<uint32_t>(q.bestCombo, 0xFFFF));
    quick.wBestCombo = quick.wMaxCombo;
    quick.wSeasonRank = quick.wBestRank = q.plays > 0 ? 1 : 0;
    const PlayerRecord::Mode& e = r.modes[PlayerRecord::kEndless];
    endless.dwLastScore = e.lastScore;
    endless.dwScore = e.bestScore;
    endless.dwBestScore = e.bestScore;
    endless.wMaxCombo = uint16_t(std::min<uint32_t>(e.bestCombo, 0xFFFF));
    endless.wBestCombo = endless.wMaxCombo;
    endless.wSeasonRank = endless.wBestRank = e.plays > 0 ? 1 : 0;
}

void LocalGameServer::FillItems(const PlayerRecord& r, ItemInfo& out)
{
    out.shCount = 0;
    for (const auto& [type, count] : r.items) {
        if (count == 0 || size_t(out.shCount) >= std::size(out.astItem))
            continue;
        out.astItem[out.shCount].wItemType = uint16_t(type);
        out.astItem[out.shCount].wCount = uint16_t(std::min<uint32_t>(count, 0xFFFF));
        ++out.shCount;
    }
}

void LocalGameServer::FillPlayer(const PlayerRecord& r, int64_t now, CltPlayer& out) const
{
    out.wLevel = uint16_t(std::min<uint32_t>(r.level, 0xFFFF));
    out.dwExp = r.exp;
    out.dwLevelUpExp = m_settings.LevelUpExp(r.level);
    out.dwToggleSetting = r.toggles;
    out.dwCoin = r.coins;
    FillHeartInfo(r, now, m_settings, out.stHeartInfo);
    FillModes(r, out.stQuickPlayInfo, out.stEndlessInfo);
    FillItems(r, out.stItemInfo);
}

void LocalGameServer::FillConfig(CltConfig& c) const
{
    const LocalServerSettings& s = m_settings;
    c.bQuickTimeLimit = s.quickTimeLimit;
    c.bEndlessTimeLimit = s.endlessTimeLimit;
    c.bBombKillCount = s.bombKillCount;
    c.wHeartRecoverTime = uint16_t(s.heartRecoverSeconds);
    c.bMaxHeart = uint8_t(s.maxHearts);
    c.bVipAdd = s.vipAdd;
    c.stItemConfig.wCount = uint16_t(std::min(s.items.size(), std::size(c.stItemConfig.astItem)));
    for (size_t i = 0; i < c.stItemConfig.wCount; ++i) {
        ItemConfig& item = c.stItemConfig.astItem[i];
        item.wItemType = s.items[i].type;
        item.wUnlockLevel = s.items[i].unlockLevel;
        item.wGoldPrice = s.items[i].price;
        CopyText(item.szEffectIndex, s.items[i].effect);
    }
    for (size_t i = 0; i < s.loginReward.size() && i < std::size(c.stLoginReward.awDayReward); ++i)
        c.stLoginReward.awDayReward[i] = s.loginReward[i];
    c.stComboConfig.wCount = uint16_t(std::min(s.combo.size(), std::size(c.stComboConfig.astPair)));
    for (size_t i = 0; i < c.stComboConfig.wCount; ++i) {
        c.stComboConfig.astPair[i].bComboCount = s.combo[i].first;
        c.stComboConfig.astPair[i].bComboTime = s.combo[i].second;
    }
    c.bHeartBeatTime = s.heartBeatSeconds;
    c.bHeartBeatTime2 = s.heartBeatSeconds;
}

bool LocalGameServer::AnswerEnterGame(Session& session)
{
    EnterGameRes& reply = m_reply->stEnterGameRes;
    PlayerRecord record;
    if (!LoadPlayer(session, &record)) {
        reply.nResult = kRefused;
        return true;
    }
    int64_t now = m_clock();
    // The first entry of a day gives that day's login reward: the days run
    // 1 to 7 while the player comes back each day, else start again at 1.
    int64_t today = now / kSecondsPerDay;
    bool rewarded = record.lastLoginDay != today;
    if (rewarded) {
        record.rewardDay = record.lastLoginDay == today - 1 ? record.rewardDay % kDaysOfReward + 1 : 1;
        record.lastLoginDay = today;
        if (record.rewardDay <= m_settings.loginReward.size())
            record.coins = Saturate(uint64_t(record.coins) + m_settings.loginReward[record.rewardDay - 1]);
        if (!Commit(record)) {
            reply.nResult = kRefused;
            return true;
        }
    }
    reply.nResult = GsResult_Success;
    reply.chHasData = 1;
    CopyText(reply.stStaticPlayer.szPlayerID, record.openId);
    CopyText(reply.stStaticPlayer.szName, m_settings.playerName);
    FillPlayer(record, now, reply.stPlayer);
    // Read as a present flag, then the day.
    reply.stLoginReward.wRewardDay = rewarded ? 1 : 0;
    reply.stLoginReward.wValue = uint16_t(rewarded ? record.rewardDay : 0);
    FillConfig(reply.stConfig);
    return true;
}

bool LocalGameServer::AnswerSpend(Session& session)
{
    const GoldCostOrder& order = m_request->stGoldCostOrder;
    CostGoldOrderRes& reply = m_reply->stCostGoldOrderRes;
    PlayerRecord record;
    if (!LoadPlayer(session, &record)) {
        reply.nResult = kRefused;
        return true;
    }
    int64_t now = m_clock();
    RecoverHearts(record, now, m_settings);
    PlayerRecord after = record;
    bool payable = true;
    for (size_t i = 0; i < order.bCount && payable; ++i) {
        const GoldCostEvent& event = order.astEvent[i];
        switch (event.wCostType) {
        case CostHearts:
            payable = after.hearts >= event.wValue;
            if (payable) {
                if (after.hearts >= m_settings.maxHearts)
                    after.heartTime = now;
                after.hearts -= event.wValue;
            }
            break;
        case CostItemCoins: {
            // Our price, whatever the client believes it to be.
            uint32_t price = 0;
            payable = m_settings.PriceOf(event.dwTime, &price) && after.coins >= price;
            if (payable)
                after.coins -= price;
            break;
        }
        case CostOwnedItem: {
            auto item = after.items.find(event.dwTime);
            payable = item != after.items.end() && item->second > 0;
            if (payable)
                --item->second;
            break;
        }
        default: payable = false; break;
        }
    }
    if (payable) {
        after.lastTicket = order.ullTime;
        payable = Commit(after);
    }
    const PlayerRecord& shown = payable ? after : record;
    reply.nResult = payable ? GsResult_Success : kRefused;
    FillHeartInfo(shown, now, m_settings, reply.stHeartInfo);
    reply.dwCoin = shown.coins;
    FillItems(shown, reply.stItemInfo);
    return true;
}

bool LocalGameServer::AnswerResult(Session& session)
{
    const SeasonScoreReq& request = m_request->stSeasonScoreReq;
    SeasonScoreRes& reply = m_reply->stSeasonScoreRes;
    PlayerRecord record;
    if (!LoadPlayer(session, &record) || request.bMode > 1) {
        reply.nResult = kRefused;
        return true;
    }
    int64_t now = m_clock();
    uint32_t score = request.dwValue4;
    PlayerRecord::Mode& mode = record.modes[request.bMode];
    mode.lastScore = score;
    mode.bestScore = std::max(mode.bestScore, score);
    mode.bestCombo = std::max<uint32_t>(mode.bestCombo, request.wValue2);
    mode.plays = Saturate(uint64_t(mode.plays) + 1);
    uint64_t exp = uint64_t(record.exp) + score / m_settings.scorePerExp;
    while (exp >= m_settings.LevelUpExp(record.level) && record.level < 0xFFFF) {
        exp -= m_settings.LevelUpExp(record.level);
        ++record.level;
    }
    record.exp = Saturate(exp);
    record.coins = Saturate(uint64_t(record.coins) + score / m_settings.scorePerCoin);
    RecoverHearts(record, now, m_settings);
    if (!Commit(record)) {
        reply.nResult = kRefused;
        return true;
    }
    // By wire position (field numbers of the reply as the client reads it):
    // 2 level, 8 valid, 9 has diamonds, 12 experience, 13 level-up
    // experience, 14 diamonds, 15 coins.
    reply.nResult = GsResult_Success;
    reply.wLevel = uint16_t(record.level);
    reply.bValue4 = 1;
    reply.bValue5 = 0;
    reply.dwValue8 = record.exp;
    reply.dwValue9 = m_settings.LevelUpExp(record.level);
    reply.dwValue10 = 0;
    reply.dwValue11 = record.coins;
    FillHeartInfo(record, now, m_settings, reply.stHeartInfo);
    FillModes(record, reply.stQuickPlayInfo, reply.stEndlessInfo);
    FillItems(record, reply.stItemInfo);
    reply.wRank = 1; // the only player of its ranking
    reply.bHasFriend = 0;
    return true;
}

void LocalGameServer::FillOwnEntry(const PlayerRecord& record, CltFriendEntry& entry) const
{
    CopyText(entry.szPlayerID, record.openId);
    // The readers take the base record's first string as the name.
    entry.bHasBase = 1;
    CopyText(entry.stBase.szPlayerID, m_settings.playerName);
    entry.bHasComm = 1;
    entry.stComm.wLevel = uint16_t(record.level);
    entry.stComm.dwToggleSetting = record.toggles;
    entry.bHasQuick = 1;
    entry.bHasEndless = 1;
    FillModes(record, entry.stQuick, entry.stEndless);
}

bool LocalGameServer::AnswerRankList(Session& session)
{
    const GetRankListReq& request = m_request->stGetRankListReq;
    GetRankListRes& reply = m_reply->stGetRankListRes;
    PlayerRecord record;
    if (!LoadPlayer(session, &record)) {
        reply.nResult = kRefused;
        return true;
    }
    // The first two bytes as the senders fill them: kind 2 with mode 3 or 4
    // asks for the followed group; kind 0 with list type 2 for the holders
    // of the achievements; kind 0 otherwise for a ranking page of mode 0
    // (quick) or 1 (endless).
    uint8_t kind = request.bValue1;
    uint8_t second = request.bValue2;
    reply.nResult = GsResult_Success;
    reply.bValue3 = request.bPage;
    reply.bValue4 = request.bPage;
    reply.dwValue5 = uint32_t(m_clock());
    if (kind == kRankKindFollowed) {
        reply.bValue1 = second == kFollowedEndless ? 1 : 0;
        reply.bValue8 = 0; // nobody followed
        reply.bValue9 = kFollowGroupExists;
        return true;
    }
    if (second == kListAchieveHolders) {
        // Six achievements of each mode, quick first; the player holds them all.
        reply.bCount = kAchieveHolderRows;
        reply.wTotalCount = kAchieveHolderRows;
        for (size_t i = 0; i < kAchieveHolderRows; ++i)
            FillOwnEntry(record, reply.astFriend[i]);
        return true;
    }
    reply.bValue1 = second != 0 ? 1 : 0;
    reply.wTotalCount = 1;
    if (request.bPage > 1)
        return true;
    reply.bCount = 1;
    FillOwnEntry(record, reply.astFriend[0]);
    return true;
}

bool LocalGameServer::AnswerToggle(Session& session)
{
    const SetToggleBitReq& request = m_request->stSetToggleBitReq;
    SetToggleBitRes& reply = m_reply->stSetToggleBitRes;
    PlayerRecord record;
    if (!LoadPlayer(session, &record) || request.bBit >= 32 || request.bValue > 1) {
        reply.nResult = kRefused;
        return true;
    }
    uint32_t mask = 1u << request.bBit;
    uint32_t toggles = request.bValue ? record.toggles | mask : record.toggles & ~mask;
    if (toggles != record.toggles) {
        record.toggles = toggles;
        if (!Commit(record)) {
            reply.nResult = kRefused;
            reply.dwToggleSetting = toggles ^ mask;
            return true;
        }
    }
    reply.nResult = GsResult_Success;
    reply.dwToggleSetting = record.toggles;
    return true;
}

bool LocalGameServer::AnswerLanguage(Session& session)
{
    PlayerRecord record;
    if (!LoadPlayer(session, &record)) {
        m_reply->stChangeLanguageRes.iResult = kRefused;
        return true;
    }
    record.language = m_request->stChangeLanguageReq.wLanguage;
    m_reply->stChangeLanguageRes.iResult = Commit(record) ? 0 : kRefused;
    return true;
}
