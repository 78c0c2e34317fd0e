#include "LocalGameServer.h"

#include "GsBody.h"
#include "GsHead.h"
#include "LocalServerExchange.h"
#include "LinuxPaths.h"
#include "SystemAccount.h"

#include <netinet/in.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <memory>
#include <unordered_map>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace CSProto;

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int kDaysOfReward = 7;
// A player's name goes in fields of 64 bytes with their terminator.
constexpr size_t kMaxNameBytes = 63;
// Requests of one connection waiting for the store before the loop stops
// reading it; it reads again once half of them are answered.
constexpr int kMostQueuedPerConnection = 32;
// Replies of state-changing requests a login keeps for re-sends.
constexpr size_t kRemembered = 8;
// Spends a login tells apart by their order ids: far more than a player
// makes in a login (each costs a heart, coins or an item), bounded all the
// same, about 200 KiB a login at most.
constexpr size_t kMostAppliedOrders = 4096;
// Games paid for and not yet started that a login keeps.
constexpr size_t kMostPaidGames = 16;
// How long a system account's name, once read, names its connections, and
// the most names kept so.
constexpr std::chrono::seconds kNameKeptFor{5};
constexpr size_t kMostNamesKept = 1024;

// The requests answered with more than a zeroed body.
enum : uint16_t
{
    GsCmdEnterGame = 100,
    GsCmdLoginToken = 120,
    GsCmdResult = 124,
    GsCmdCoinInfo = 128,
    GsCmdSpend = 130,
    GsCmdGiveHeart = 132,
    GsCmdToggle = 134,
    GsCmdAcceptHeart = 136,
    GsCmdHeartList = 138,
    GsCmdArborShare = 146,
    GsCmdGmCommand = 154,
    GsCmdDiamondToGold = 160,
    GsCmdShopList = 164,
    GsCmdSendMail = 166,
    GsCmdMailList = 168,
    GsCmdMailFlag = 172,
    GsCmdMailAttachment = 174,
    GsCmdReportLocation = 176,
    GsCmdClearLocation = 178,
    GsCmdNearby = 180,
    GsCmdTopTen = 182,
    GsCmdNoticeList = 184,
    GsCmdNoticeStatus = 186,
    GsCmdRemoveMailsOfType = 188,
    GsCmdStrangerInfo = 190,
    GsCmdShareStatus = 198,
    GsCmdShareLog = 202,
    GsCmdStrangers = 214,
    GsCmdFocusGroup = 225,
    GsCmdBalance = 192,
    GsCmdIapRecharge = 194,
    GsCmdActivityList = 196,
    GsCmdRankList = 206,
    GsCmdLanguage = 210,
    GsCmdStartGame = 216,
    GsCmdHeartStatus = 218,
    GsCmdStealHeart = 220,
};

// GoldCostEvent::wCostType
enum : uint16_t
{
    CostHearts = 0,
    CostItemCoins = 1,
    CostOwnedItem = 2,
};
// GoldCostEvent::bValue1, the category of the game a heart pays for.
constexpr uint8_t kCategoryEndless = 1;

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


// Tells a re-sent request from another one under the same sequence id
// (FNV-1a over the command and the body as sent).
uint64_t Digest(uint16_t cmd, const uint8_t* body, uint32_t size)
{
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&](uint8_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
    mix(uint8_t(cmd >> 8));
    mix(uint8_t(cmd));
    for (uint32_t i = 0; i < size; ++i)
        mix(body[i]);
    return hash;
}

uint64_t SpendOrderId(const GsBody& request)
{
    return request.stGoldCostOrder.ullTime;
}

void StampRequestId(std::vector<uint8_t>& packet, uint32_t id)
{
    for (int i = 0; i < 4; ++i)
        packet[8 + size_t(i)] = uint8_t(id >> (24 - 8 * i));
}

} // namespace

// How each request is answered. Requests not listed get their zeroed reply
// on the loop's thread.
struct LocalGameServer::Command
{
    uint16_t cmd;
    bool onStore;      // reads or writes players: on the store's thread, in order
    bool changesState; // applied once per login, its reply kept for re-sends
    Answer answer;
    // What names the request besides its sequence id: the same request
    // applied under another id gets its first reply. Null for nothing.
    uint64_t (*identity)(const GsBody& request);
};

namespace {
constexpr bool kStore = true, kLoop = false;
constexpr bool kChanges = true, kKeeps = false;
} // namespace

const LocalGameServer::Command LocalGameServer::kCommands[] = {
    {GsCmdEnterGame, kStore, kChanges, &LocalGameServer::AnswerEnterGame, nullptr},
    {GsCmdLoginToken, kStore, kKeeps, &LocalGameServer::AnswerLoginToken, nullptr},
    {GsCmdResult, kStore, kChanges, &LocalGameServer::AnswerResult, nullptr},
    {GsCmdCoinInfo, kStore, kKeeps, &LocalGameServer::AnswerHeartInfo, nullptr},
    {GsCmdSpend, kStore, kChanges, &LocalGameServer::AnswerSpend, &SpendOrderId},
    {GsCmdToggle, kStore, kChanges, &LocalGameServer::AnswerToggle, nullptr},
    {GsCmdGiveHeart, kStore, kChanges, &LocalGameServer::AnswerGiveHeart, nullptr},
    {GsCmdAcceptHeart, kStore, kChanges, &LocalGameServer::AnswerAcceptHeart, nullptr},
    {GsCmdHeartList, kStore, kKeeps, &LocalGameServer::AnswerHeartList, nullptr},
    {GsCmdSendMail, kStore, kChanges, &LocalGameServer::AnswerSendMail, nullptr},
    {GsCmdMailList, kStore, kKeeps, &LocalGameServer::AnswerMailList, nullptr},
    {GsCmdMailFlag, kStore, kChanges, &LocalGameServer::AnswerMailFlag, nullptr},
    {GsCmdMailAttachment, kStore, kChanges, &LocalGameServer::AnswerMailAttachment, nullptr},
    {GsCmdRemoveMailsOfType, kStore, kChanges, &LocalGameServer::AnswerRemoveMailsOfType, nullptr},
    {GsCmdReportLocation, kStore, kChanges, &LocalGameServer::AnswerReportLocation, nullptr},
    {GsCmdClearLocation, kStore, kChanges, &LocalGameServer::AnswerClearLocation, nullptr},
    {GsCmdNearby, kStore, kKeeps, &LocalGameServer::AnswerNearby, nullptr},
    {GsCmdTopTen, kStore, kKeeps, &LocalGameServer::AnswerTopTen, nullptr},
    {GsCmdNoticeList, kStore, kKeeps, &LocalGameServer::AnswerNoticeList, nullptr},
    {GsCmdNoticeStatus, kLoop, kKeeps, &LocalGameServer::AnswerNoticeStatus, nullptr},
    {GsCmdStrangerInfo, kStore, kKeeps, &LocalGameServer::AnswerStrangerInfo, nullptr},
    {GsCmdStrangers, kStore, kKeeps, &LocalGameServer::AnswerStrangers, nullptr},
    {GsCmdShareStatus, kStore, kKeeps, &LocalGameServer::AnswerShareStatus, nullptr},
    {GsCmdShareLog, kStore, kChanges, &LocalGameServer::AnswerShareLog, nullptr},
    {GsCmdFocusGroup, kStore, kChanges, &LocalGameServer::AnswerFocusGroup, nullptr},
    {GsCmdActivityList, kLoop, kKeeps, &LocalGameServer::AnswerActivityList, nullptr},
    {GsCmdRankList, kStore, kKeeps, &LocalGameServer::AnswerRankList, nullptr},
    {GsCmdLanguage, kStore, kChanges, &LocalGameServer::AnswerLanguage, nullptr},
    {GsCmdStartGame, kStore, kChanges, &LocalGameServer::AnswerStartGame, nullptr},
    {GsCmdGmCommand, kLoop, kKeeps, &LocalGameServer::AnswerGmCommand, nullptr},
    {GsCmdShopList, kLoop, kKeeps, &LocalGameServer::AnswerShopList, nullptr},
    {GsCmdDiamondToGold, kStore, kChanges, &LocalGameServer::AnswerDiamondToGold, nullptr},
    {GsCmdBalance, kStore, kKeeps, &LocalGameServer::AnswerBalance, nullptr},
    {GsCmdIapRecharge, kStore, kChanges, &LocalGameServer::AnswerIapRecharge, nullptr},
    {GsCmdArborShare, kStore, kChanges, &LocalGameServer::AnswerArborShare, nullptr},
    {GsCmdHeartStatus, kStore, kKeeps, &LocalGameServer::AnswerHeartStatus, nullptr},
    // What this server does not have: stolen hearts.
    {GsCmdStealHeart, kLoop, kKeeps, &LocalGameServer::AnswerRefused, nullptr},
};

const LocalGameServer::Command& LocalGameServer::CommandFor(uint16_t cmd)
{
    static const Command zeroed{0, kLoop, kKeeps, &LocalGameServer::AnswerZeroed, nullptr};
    static const std::array<const Command*, 256> byId = [] {
        std::array<const Command*, 256> table{};
        for (const Command& command : kCommands)
            table[command.cmd] = &command;
        return table;
    }();
    return cmd < byId.size() && byId[cmd] ? *byId[cmd] : zeroed;
}

LocalGameServer::LocalGameServer(LocalServerSettings settings, Clock clock)
    : m_settings(std::move(settings)), m_clock(clock ? std::move(clock) : Clock(RealClock)),
      m_loopExchange(std::make_unique<Exchange>()), m_storeExchange(std::make_unique<Exchange>()),
      m_loop(*this, LimitsOf(m_settings))
{
    m_log = [](const std::string& line) { std::fprintf(stderr, "local server: %s\n", line.c_str()); };
    m_accountNamer = SocketOwnerNamer();
}

LocalGameServer::AccountNamer LocalGameServer::SocketOwnerNamer()
{
    struct Namer
    {
        SystemAccount::SocketOwners owners;
        // Names by user id, as read at a time: a burst of one account's
        // logins reads the system's list of accounts once.
        std::unordered_map<uid_t, std::pair<std::string, std::chrono::steady_clock::time_point>> names;
    };
    auto namer = std::make_shared<Namer>();
    return [namer](const sockaddr_in& local, const sockaddr_in& remote) {
        ConnectionOwner owner;
        // The client's socket is bound at our remote end, connected to ours.
        uid_t uid = 0;
        const SystemAccount::SocketOwners::Answer answer = namer->owners.Ask(remote, local, &uid);
        owner.gone = answer == SystemAccount::SocketOwners::Answer::Gone;
        if (answer != SystemAccount::SocketOwners::Answer::Held)
            return owner;
        const auto now = std::chrono::steady_clock::now();
        auto kept = namer->names.find(uid);
        if (kept == namer->names.end() || now - kept->second.second > kNameKeptFor) {
            // Past the bound the names kept go all at once: a machine of
            // more accounts than that reads them again.
            if (namer->names.size() >= kMostNamesKept)
                namer->names.clear();
            kept = namer->names.insert_or_assign(uid, std::make_pair(SystemAccount::NameOfUser(uid), now)).first;
        }
        owner.known = true;
        owner.uid = uint32_t(uid);
        owner.name = kept->second.first;
        return owner;
    };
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

void LocalGameServer::SetAccountNamer(AccountNamer namer)
{
    if (namer)
        m_accountNamer = std::move(namer);
}

const std::string& LocalGameServer::PlayerName(const std::string& own) const
{
    return own.empty() ? m_settings.playerName : own;
}

std::string LocalGameServer::DefaultStatePath(std::string* error)
{
    std::string dir = LinuxPaths::Join(LinuxPaths::UserDir(), "LocalServer");
    errno = 0;
    if (!LinuxPaths::MakeDirs(dir, 0700)) {
        // The store would only say that its file is missing.
        if (error)
            *error = "cannot create the folder " + dir + ": " + std::strerror(errno != 0 ? errno : ENOTDIR);
        return std::string();
    }
    return LinuxPaths::Join(dir, "state.db");
}

GsServerLoop::Limits LocalGameServer::LimitsOf(const LocalServerSettings& s)
{
    GsServerLoop::Limits limits;
    limits.maxConnections = s.maxConnections;
    limits.maxUncutBytes = s.maxUncutBytes;
    limits.maxUnsentBytes = s.maxUnsentBytes;
    limits.loginTimeout = std::chrono::milliseconds(s.loginTimeoutMs);
    limits.idleTimeout = std::chrono::milliseconds(s.idleTimeoutMs);
    return limits;
}

bool LocalGameServer::Start(const std::string& statePath, uint16_t port, std::string* error)
{
    std::string ignored;
    if (!error)
        error = &ignored;
    if (!m_loop.Listen(port, error))
        return false;
    if (!m_bounds.Load(LinuxPaths::BundleDir(), error)) {
        m_loop.Stop();
        return false;
    }
    // The settings' characters stand among the players in every ranking.
    std::vector<PlayerIndexEntry> characters;
    for (const LocalServerSettings::Npc& npc : m_settings.npcs) {
        PlayerIndexEntry character;
        character.id = npc.id;
        character.name = npc.name;
        character.level = npc.level;
        // A character's scores are this week's and last week's alike, with
        // the games, combos and stages its card shows beside them.
        for (int m : {PlayerRecord::kQuick, PlayerRecord::kEndless}) {
            PlayerRecord::Mode& mode = character.modes[size_t(m)];
            mode.weekScore = mode.prevWeekScore = npc.Score(m);
            mode.plays = npc.Plays(m);
            mode.bestCombo = npc.Combo(m);
        }
        character.modes[PlayerRecord::kQuick].bestStage = npc.Stage();
        characters.push_back(std::move(character));
    }
    m_store.SetCharacters(std::move(characters));
    if (!m_store.Open(statePath, error)) {
        m_loop.Stop();
        return false;
    }
    // A server stopped (or killed) during a free game left it taken.
    if (!m_store.ReturnFreeGamesLeftOpen())
        m_log("free games not given back: " + m_store.LastError());
    {
        std::lock_guard<std::mutex> lock(m_jobsMutex);
        m_stopping = false;
    }
    m_storeThread = std::thread([this] { RunStore(); });
    m_namerThread = std::thread([this] { RunNamer(); });
    if (!m_loop.Start(port, error)) {
        Stop();
        return false;
    }
    return true;
}

void LocalGameServer::Stop()
{
    // No packet comes in after this; what was received is still answered
    // into closed connections, so that nothing half done is left behind.
    m_loop.Stop();
    {
        std::lock_guard<std::mutex> lock(m_jobsMutex);
        m_stopping = true;
    }
    m_jobsReady.notify_all();
    m_namingReady.notify_all();
    // The namer first: what it hands the store after this is still served.
    if (m_namerThread.joinable())
        m_namerThread.join();
    if (m_storeThread.joinable())
        m_storeThread.join();
    std::lock_guard<std::recursive_mutex> lock(m_loop.Mutex());
    m_sessions.clear();
    m_naming.clear();
    m_turns.clear();
    m_readyAccounts.clear();
    m_connectionsOfAccount.clear();
    m_store.Close();
    m_logRate.Flush(m_log);
}

void LocalGameServer::RecoverHearts(PlayerRecord& r, int64_t now, const LocalServerSettings& s)
{
    if (r.hearts >= s.maxHearts || now < r.heartTime) {
        // Full, or the clock went back: recovery counts from now.
        r.heartTime = now;
        return;
    }
    // Unsigned: defined for any two times, and now >= heartTime here.
    uint64_t elapsed = uint64_t(now) - uint64_t(r.heartTime);
    uint64_t gained = elapsed / s.heartRecoverSeconds;
    if (gained == 0)
        return;
    if (gained >= s.maxHearts - r.hearts) {
        r.hearts = s.maxHearts;
        r.heartTime = now;
    } else {
        r.hearts += uint32_t(gained);
        r.heartTime += int64_t(gained * s.heartRecoverSeconds);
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
    // After recovery the next heart is less than one recovery time away.
    out.dwRecoverTime =
        r.hearts >= s.maxHearts ? 0 : uint32_t(s.heartRecoverSeconds - (uint64_t(now) - uint64_t(r.heartTime)));
}

void LocalGameServer::AddExperience(PlayerRecord& r, uint64_t gained, const LocalServerSettings& s)
{
    uint32_t top = s.TopLevel();
    r.level = std::clamp<uint32_t>(r.level, 1, top);
    uint64_t exp = uint64_t(r.exp) + gained;
    while (r.level < top && exp >= s.LevelUpExp(r.level)) {
        exp -= s.LevelUpExp(r.level);
        ++r.level;
    }
    // Below the top exp is now under the level's need; at the top it stops
    // one short of a level that does not exist.
    r.exp = uint32_t(std::min<uint64_t>(exp, s.LevelUpExp(r.level) - 1));
}

void LocalGameServer::AddCoins(PlayerRecord& record, uint64_t coins) const
{
    record.coins = uint32_t(std::min<uint64_t>(uint64_t(record.coins) + coins, m_settings.maxCoins));
}

// --- the loop's side ---------------------------------------------------------------

void LocalGameServer::OnStreamError(int connection, int code)
{
    m_log("connection " + std::to_string(connection) + " closed: the length field cannot hold a header (" +
          std::to_string(code) + ")");
}

void LocalGameServer::OnDrop(int connection, GsServerLoop::Drop why)
{
    const std::string reason = GsServerLoop::DropText(why);
    if (connection == 0)
        LogBounded(reason, "a connection was " + reason);
    else
        LogBounded(reason, "connection " + std::to_string(connection) + " closed: " + reason);
}

void LocalGameServer::LogBounded(const std::string& kind, const std::string& line)
{
    m_logRate.Write(m_log, kind, line);
}

void LocalGameServer::OnClose(int connection)
{
    auto session = m_sessions.find(connection);
    if (session != m_sessions.end()) {
        // After its packets: what it left open is settled in order.
        Queue(session->second, connection, Job{Job::Kind::Closed, {}});
        m_sessions.erase(session);
    }
    std::lock_guard<std::mutex> lock(m_onlineMutex);
    auto found = m_onlineById.find(connection);
    if (found == m_onlineById.end())
        return;
    auto online = m_online.find(found->second);
    if (online != m_online.end() && online->second == connection)
        m_online.erase(online);
    m_onlineById.erase(found);
}

void LocalGameServer::Push(const std::string& openId, uint16_t cmd, const GsBody& body)
{
    int connection = 0;
    {
        std::lock_guard<std::mutex> lock(m_onlineMutex);
        auto found = m_online.find(openId);
        if (found == m_online.end())
            return;
        connection = found->second;
    }
    GsHead head;
    head.construct();
    head.wMagic = kGsMagic;
    head.wCmd = cmd;
    CopyText(head.szOpenID, openId);
    std::vector<uint8_t> out(kLocalServerOutCapacity);
    SkarnWriteBuf buf(out.data(), uint32_t(out.size()));
    int rc = head.pack(buf, kProtoVersion);
    if (rc == 0)
        rc = body.pack(cmd, buf, kProtoVersion);
    uint32_t total = buf.position();
    if (rc == 0 && total <= 0xFFFF)
        rc = buf.writeUInt16(uint16_t(kProtoVersion), kHeadVersionOffset);
    if (rc == 0 && total <= 0xFFFF)
        rc = buf.writeUInt16(uint16_t(total), kHeadPkgLenOffset);
    if (rc != 0 || total > 0xFFFF) {
        m_log("notification " + std::to_string(cmd) + " does not pack (" + std::to_string(rc) + ")");
        return;
    }
    out.resize(total);
    m_loop.Send(connection, std::move(out));
}

void LocalGameServer::Reject(int connection, const std::string& why)
{
    m_log("connection " + std::to_string(connection) + " closed: " + why);
}

bool LocalGameServer::OnPacket(int connection, const uint8_t* data, uint32_t size)
{
    Exchange& x = *m_loopExchange;
    if (!Decode(x, connection, data, size))
        return false;
    // A connection's login begins with its first packet: one that never
    // sends any costs no session and no naming.
    std::shared_ptr<Session>& session = m_sessions[connection];
    if (!session)
        session = std::make_shared<Session>();
    const Command& command = CommandFor(x.head.wCmd);
    bool pause = false;
    {
        std::unique_lock<std::mutex> lock(session->mutex);
        if (!command.onStore && session->pending == 0) {
            lock.unlock();
            return Serve(x, *session, command);
        }
        // Behind the connection's store work, so that its replies keep
        // their order with what it changes.
        ++session->pending;
        if (session->pending >= kMostQueuedPerConnection && !session->paused)
            pause = session->paused = true;
    }
    if (pause)
        m_loop.PauseReading(connection);
    Job job{Job::Kind::Packet, std::vector<uint8_t>(data, data + size)};
    if (x.head.wCmd == GsCmdLoginToken && !session->namingAsked) {
        session->namingAsked = true;
        job.kind = Job::Kind::NamedFirst;
    }
    Queue(session, connection, std::move(job));
    return true;
}

void LocalGameServer::Queue(const std::shared_ptr<Session>& session, int connection, Job job)
{
    bool naming = false;
    {
        std::lock_guard<std::mutex> lock(m_jobsMutex);
        session->connection = connection;
        if (job.kind == Job::Kind::Closed) {
            // Its account holds one connection fewer from now on.
            session->closed = true;
            if (session->accountCounted) {
                session->accountCounted = false;
                auto held = m_connectionsOfAccount.find(session->account);
                if (held != m_connectionsOfAccount.end() && --held->second == 0)
                    m_connectionsOfAccount.erase(held);
            }
        }
        // A login with nothing before it is named at once, while the store
        // serves the others; one behind other packets when its turn comes.
        naming = !session->ready && job.kind == Job::Kind::NamedFirst;
        if (naming)
            job.kind = Job::Kind::Packet;
        session->jobs.push_back(std::move(job));
        if (!session->ready) {
            session->ready = true;
            if (naming)
                m_naming.push_back(session);
            else
                MakeReady(session);
        }
    }
    if (naming)
        m_namingReady.notify_one();
    else
        m_jobsReady.notify_one();
}

void LocalGameServer::MakeReady(const std::shared_ptr<Session>& session)
{
    Turn& turn = m_turns[session->account];
    if (turn.sessions.empty())
        m_readyAccounts.push_back(session->account);
    turn.sessions.push_back(session);
}

// --- the store's side --------------------------------------------------------------

void LocalGameServer::RunStore()
{
    for (;;) {
        std::shared_ptr<Session> session;
        Job job;
        int connection = 0;
        {
            std::unique_lock<std::mutex> lock(m_jobsMutex);
            m_jobsReady.wait(lock, [this] { return m_stopping || !m_readyAccounts.empty(); });
            if (m_readyAccounts.empty())
                return;
            // The account whose turn it is, and its connection whose turn it is.
            const int64_t account = m_readyAccounts.front();
            m_readyAccounts.pop_front();
            auto turn = m_turns.find(account);
            session = std::move(turn->second.sessions.front());
            turn->second.sessions.pop_front();
            if (turn->second.sessions.empty())
                m_turns.erase(turn);
            else
                m_readyAccounts.push_back(account);
            if (session->jobs.front().kind == Job::Kind::NamedFirst) {
                // Out of the round until named: its later packets wait
                // behind the login, the other connections do not.
                session->jobs.front().kind = Job::Kind::Packet;
                m_naming.push_back(std::move(session));
                m_namingReady.notify_one();
                continue;
            }
            job = std::move(session->jobs.front());
            session->jobs.pop_front();
            connection = session->connection;
        }
        ServeJob(*session, connection, job);
        {
            // Its next packet waits for the turn of every account, and of
            // every connection of its own, that came meanwhile.
            std::lock_guard<std::mutex> lock(m_jobsMutex);
            if (session->jobs.empty())
                session->ready = false;
            else
                MakeReady(session);
        }
    }
}

void LocalGameServer::ServeJob(Session& session, int connection, Job& job)
{
    if (job.kind == Job::Kind::Closed) {
        DropGame(session);
        return;
    }
    const std::vector<uint8_t>& packet = job.packet;
    Exchange& x = *m_storeExchange;
    if (!session.rejected && (!Decode(x, connection, packet.data(), uint32_t(packet.size())) ||
                              !Serve(x, session, CommandFor(x.head.wCmd)))) {
        session.rejected = true;
        m_loop.Close(connection);
    }
    bool resume = false;
    {
        std::lock_guard<std::mutex> lock(session.mutex);
        --session.pending;
        if (session.paused && session.pending <= kMostQueuedPerConnection / 2) {
            session.paused = false;
            resume = true;
        }
    }
    if (resume)
        m_loop.ResumeReading(connection);
}

void LocalGameServer::DropGame(Session& session)
{
    if (session.gameStarted && session.gameFree && !m_store.ReturnFreeGame(session.openId))
        m_log("free game not given back: " + m_store.LastError());
    session.gameStarted = session.gameFree = false;
}

// --- the namer's side ---------------------------------------------------------------

void LocalGameServer::RunNamer()
{
    for (;;) {
        std::shared_ptr<Session> session;
        int connection = 0;
        {
            std::unique_lock<std::mutex> lock(m_jobsMutex);
            m_namingReady.wait(lock, [this] { return m_stopping || !m_naming.empty(); });
            if (m_stopping)
                return;
            session = std::move(m_naming.front());
            m_naming.pop_front();
            connection = session->connection;
        }
        // A connection refused here still joins the store's round: its
        // packets are passed over there, in order with its close.
        if (!Name(*session, connection)) {
            session->rejected = true;
            m_loop.Close(connection);
        }
        {
            std::lock_guard<std::mutex> lock(m_jobsMutex);
            MakeReady(session);
        }
        m_jobsReady.notify_one();
    }
}

bool LocalGameServer::Name(Session& session, int connection)
{
    // Only a connection open at both ends is named, and only while it
    // stays so: the socket of a client that closed it belongs to nobody
    // (the kernel reads an orphan or TIME-WAIT as user 0's), and one of
    // the loop's dropped has no ends at all. Checked before the question,
    // by the kernel's answer itself (a socket held open), and again after
    // it: a connection the loop closed meanwhile is gone too.
    sockaddr_in local{}, remote{};
    ConnectionOwner owner;
    const bool open = m_loop.PeerOpen(connection, &local, &remote);
    if (open)
        owner = m_accountNamer(local, remote);
    // As long as a name field of the protocol holds, whole characters.
    session.account = owner.known ? int64_t(owner.uid) : kNoAccount;
    session.accountName = owner.name.substr(0, WholeCharacters(owner.name, kMaxNameBytes));
    bool gone = !open || owner.gone;
    {
        std::lock_guard<std::mutex> lock(m_jobsMutex);
        gone = gone || session.closed;
        uint32_t* held = gone ? nullptr : &m_connectionsOfAccount[session.account];
        if (held && *held < m_settings.maxConnectionsPerSystemAccount) {
            ++*held;
            session.accountCounted = true;
            return true;
        }
    }
    if (gone) {
        LogBounded("gone before its login was named",
                   "connection " + std::to_string(connection) + " closed: gone before its login was named");
        return false;
    }
    LogBounded("its system account holds its most connections",
               "connection " + std::to_string(connection) + " closed: its system account holds its most connections (" +
                   std::to_string(m_settings.maxConnectionsPerSystemAccount) + ")");
    return false;
}

// --- both sides --------------------------------------------------------------------

bool LocalGameServer::Decode(Exchange& x, int connection, const uint8_t* data, uint32_t size)
{
    GsHead& head = x.head;
    uint32_t used = 0;
    int rc = head.unpack(data, size, &used, 0);
    if (rc != 0) {
        Reject(connection, "undecodable header (" + std::to_string(rc) + ")");
        return false;
    }
    // The client writes both on every packet; anything else is no client of ours.
    if (head.wMagic != kGsMagic) {
        Reject(connection, "wrong magic " + std::to_string(head.wMagic));
        return false;
    }
    if (head.wVersion != kProtoVersion) {
        Reject(connection, "wrong protocol version " + std::to_string(head.wVersion));
        return false;
    }
    const MsgInfo* info = MsgCatalogue::Find(head.wCmd);
    if (!info || info->eDirection != MsgDirection::Request) {
        Reject(connection, "command " + std::to_string(head.wCmd) + " is not a request");
        return false;
    }
    x.request->construct(head.wCmd);
    rc = x.request->unpack(head.wCmd, data + used, size - used, nullptr, 0);
    if (rc != 0) {
        Reject(connection, "undecodable body of " + std::to_string(head.wCmd) + " (" + std::to_string(rc) + ")");
        return false;
    }
    x.connection = connection;
    x.body = data + used;
    x.bodySize = size - used;
    return true;
}

bool LocalGameServer::Serve(Exchange& x, Session& session, const Command& command)
{
    // Its connection is closing: the rest of its packets go unanswered.
    if (session.rejected)
        return true;
    uint16_t cmd = x.head.wCmd;
    if (cmd != GsCmdLoginToken && session.openId.empty()) {
        Reject(x.connection, "request " + std::to_string(cmd) + " before an accepted login");
        return false;
    }
    x.session = &session;
    x.replyCmd = uint16_t(cmd + 1);
    x.reply->construct(x.replyCmd);
    x.now = m_clock();
    x.applied = false;
    x.loggedIn = false;
    uint64_t digest = command.changesState ? Digest(cmd, x.body, x.bodySize) : 0;
    if (command.changesState && Recall(x, session, command, digest))
        return true;
    if (!(this->*command.answer)(x))
        return false;
    std::vector<uint8_t> packed = Pack(x);
    if (packed.empty())
        return false;
    if (command.changesState) {
        uint64_t identity = x.applied && command.identity ? command.identity(*x.request) : 0;
        if (identity != 0 && session.appliedOrders.emplace(identity, digest).second) {
            session.appliedOrderAge.push_back(identity);
            if (session.appliedOrderAge.size() > kMostAppliedOrders) {
                session.appliedOrders.erase(session.appliedOrderAge.front());
                session.appliedOrderAge.pop_front();
            }
        }
        session.remembered.push_back(Session::Remembered{x.head.dwRequestID, cmd, digest, identity, packed});
        if (session.remembered.size() > kRemembered) {
            session.forgottenUpTo = std::max(session.forgottenUpTo, session.remembered.front().requestId);
            session.remembered.pop_front();
        }
    }
    // One hold of the loop's lock for the reply and the login's clock.
    m_loop.Send(x.connection, std::move(packed), GsServerLoop::Clock::time_point(), x.loggedIn);
    return true;
}

bool LocalGameServer::Recall(Exchange& x, Session& session, const Command& command, uint64_t digest)
{
    const uint32_t id = x.head.dwRequestID;
    const uint16_t cmd = x.head.wCmd;
    const uint64_t identity = command.identity ? command.identity(*x.request) : 0;
    const Session::Remembered* first = nullptr;
    bool refuse = false;
    for (const Session::Remembered& r : session.remembered) {
        if (r.requestId == id) {
            // The same request again, or another one under a used id.
            first = r.cmd == cmd && r.digest == digest ? &r : nullptr;
            refuse = !first;
            break;
        }
        if (identity != 0 && r.cmd == cmd && r.identity == identity) {
            // A request already applied, sent again under a new id (the
            // client does so after a time-out).
            first = r.digest == digest ? &r : nullptr;
            refuse = !first;
            break;
        }
    }
    if (first) {
        std::vector<uint8_t> again = first->reply;
        StampRequestId(again, id);
        m_loop.Send(x.connection, std::move(again));
        return true;
    }
    if (!refuse && identity != 0) {
        auto applied = session.appliedOrders.find(identity);
        if (applied != session.appliedOrders.end()) {
            // Applied, its reply no longer kept: the same order is answered
            // with what the player has now and charged nothing; other events
            // under its id are refused.
            PlayerRecord record;
            if (applied->second != digest || !LoadPlayer(session, &record)) {
                Refuse(x);
            } else {
                RecoverHearts(record, x.now, m_settings);
                FillSpendReply(x, record, true);
            }
            std::vector<uint8_t> packed = Pack(x);
            if (!packed.empty())
                m_loop.Send(x.connection, std::move(packed));
            return true;
        }
    }
    // An id whose first reply is no longer kept cannot be told from a re-send.
    if (!refuse && !(id != 0 && id <= session.forgottenUpTo))
        return false;
    Refuse(x);
    std::vector<uint8_t> packed = Pack(x);
    if (!packed.empty())
        m_loop.Send(x.connection, std::move(packed));
    return true;
}

std::vector<uint8_t> LocalGameServer::Pack(Exchange& x)
{
    // A refused login is answered under the open id it asked for.
    const std::string& openId = x.session->openId;
    GsHead head;
    head.construct();
    head.wMagic = kGsMagic;
    head.wCmd = x.replyCmd;
    head.dwRequestID = x.head.dwRequestID;
    if (openId.empty())
        std::memcpy(head.szOpenID, x.head.szOpenID, sizeof(head.szOpenID));
    else
        CopyText(head.szOpenID, openId);
    SkarnWriteBuf buf(x.out.data(), uint32_t(x.out.size()));
    int rc = head.pack(buf, kProtoVersion);
    if (rc == 0)
        rc = x.reply->pack(x.replyCmd, buf, kProtoVersion);
    uint32_t total = buf.position();
    if (rc == 0 && total <= 0xFFFF)
        rc = buf.writeUInt16(uint16_t(kProtoVersion), kHeadVersionOffset);
    if (rc == 0 && total <= 0xFFFF)
        rc = buf.writeUInt16(uint16_t(total), kHeadPkgLenOffset);
    if (rc != 0 || total > 0xFFFF) {
        Reject(x.connection, "reply " + std::to_string(x.replyCmd) + " does not pack (" + std::to_string(rc) + ")");
        return {};
    }
    return std::vector<uint8_t>(x.out.begin(), x.out.begin() + total);
}

// --- answers ----------------------------------------------------------------------

bool LocalGameServer::AnswerZeroed(Exchange&)
{
    return true;
}

bool LocalGameServer::AnswerRefused(Exchange& x)
{
    Refuse(x);
    return true;
}

void LocalGameServer::Refuse(Exchange& x, uint16_t result)
{
    ResultSetter setter(result);
    x.reply->visit(x.replyCmd, setter, 0);
}

bool LocalGameServer::AnswerActivityList(Exchange& x)
{
    x.reply->stGetActivityListRes.ullServerTime = uint64_t(x.now);
    return true;
}

bool LocalGameServer::AnswerHeartInfo(Exchange& x)
{
    HeartInfo& info = x.reply->stQueryGoldInfoRes.stHeartInfo;
    PlayerRecord record;
    if (!LoadPlayer(*x.session, &record)) {
        Refuse(x);
        return true;
    }
    FillHeartInfo(record, x.now, m_settings, info);
    return true;
}

bool LocalGameServer::LoadPlayer(const Session& session, PlayerRecord* record)
{
    return LoadOpenId(session.openId, record);
}

bool LocalGameServer::LoadOpenId(const std::string& openId, PlayerRecord* record)
{
    if (!m_store.Load(openId, record)) {
        m_log("player record not readable: " + m_store.LastError());
        return false;
    }
    // A row edited or damaged on disk is held to what this server can give.
    PlayerRecord& r = *record;
    r.level = std::clamp<uint32_t>(r.level, 1, m_settings.TopLevel());
    r.exp = std::min(r.exp, m_settings.LevelUpExp(r.level) - 1);
    r.coins = std::min(r.coins, m_settings.maxCoins);
    r.hearts = std::min(r.hearts, m_settings.heartCeiling);
    // A player stored before the shop existed gets the starting balance
    // with his first change.
    r.diamonds = r.hasWallet ? std::min(r.diamonds, m_settings.maxDiamonds) : m_settings.startDiamonds;
    for (PlayerRecord::Mode& mode : r.modes) {
        mode.lastScore = std::min(mode.lastScore, m_settings.scoreCap);
        mode.bestScore = std::min(mode.bestScore, m_settings.scoreCap);
    }
    return true;
}

bool LocalGameServer::Commit(const PlayerRecord& record)
{
    if (m_store.Save(record))
        return true;
    m_log("player record not written: " + m_store.LastError());
    return false;
}

bool LocalGameServer::AnswerLoginToken(Exchange& x)
{
    const AccountLoginReq& request = x.request->stAccountLoginReq;
    AccountLoginRes& reply = x.reply->stAccountLoginRes;
    std::string openId(x.head.szOpenID, strnlen(x.head.szOpenID, sizeof(x.head.szOpenID)));
    if (openId.empty() || request.stOpenAuth.stToken1.iTokenLen <= 0) {
        reply.nResult = kRefused;
        CopyText(reply.szMessage, "This server needs an open id and an access token.");
        return true;
    }
    PlayerRecord fresh;
    fresh.openId = openId;
    fresh.coins = m_settings.startCoins;
    fresh.diamonds = m_settings.startDiamonds;
    fresh.hearts = m_settings.maxHearts;
    fresh.heartTime = x.now;
    fresh.language = request.wLanguage;
    const int64_t account = x.session->account;
    fresh.name = DistinctName(openId, x.session->accountName, std::string());
    switch (m_store.CheckToken(fresh, TokenHash(request.stOpenAuth.stToken1), MayRegister(x.now, account))) {
    case PlayerStore::TokenCheck::Registered: Registered(x.now, account); break;
    case PlayerStore::TokenCheck::Accepted: break;
    case PlayerStore::TokenCheck::Unregistered:
        reply.nResult = kRefused;
        CopyText(reply.szMessage, account == kNoAccount
                                      ? "This server cannot tell which account of this machine you play from, so it "
                                        "registers no new player for you."
                                      : "Too many new accounts on this server now. Please try again in a minute.");
        return true;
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
    x.session->openId = openId;
    {
        // The latest login of a player receives his notifications.
        std::lock_guard<std::mutex> lock(m_onlineMutex);
        m_online[openId] = x.connection;
        m_onlineById[x.connection] = openId;
    }
    x.loggedIn = true;
    reply.nResult = GsResult_Success;
    reply.stOpenAuth = request.stOpenAuth;
    reply.bAwardCount = uint8_t(std::min<size_t>(m_settings.ratingAwards.size(), std::size(reply.astAward)));
    for (size_t i = 0; i < reply.bAwardCount; ++i) {
        reply.astAward[i].dwItemID = m_settings.ratingAwards[i].item;
        reply.astAward[i].dwCount = m_settings.ratingAwards[i].count;
    }
    return true;
}

bool LocalGameServer::MayRegister(int64_t now, int64_t account)
{
    const int64_t minute = now / 60;
    if (minute != m_accountMinute) {
        m_accountMinute = minute;
        m_accountsThisMinute = 0;
        m_accountsOfSystemAccount.clear();
    }
    // A connection whose account cannot be told has no allowance of its own:
    // it would be every such connection's.
    if (account == kNoAccount)
        return false;
    auto mine = m_accountsOfSystemAccount.find(account);
    const uint32_t own = mine != m_accountsOfSystemAccount.end() ? mine->second : 0;
    return own < m_settings.newAccountsPerSystemAccount && m_accountsThisMinute < m_settings.newAccountsPerMinute;
}

void LocalGameServer::Registered(int64_t now, int64_t account)
{
    if (MayRegister(now, account)) {
        ++m_accountsThisMinute;
        ++m_accountsOfSystemAccount[account];
    }
}

std::string LocalGameServer::DistinctName(const std::string& openId, const std::string& account,
                                          const std::string& current)
{
    if (account.empty())
        return current;
    PlayerIndex& index = m_store.Index();
    auto numbered = [&](size_t n) {
        if (n == 1)
            return account;
        const std::string suffix = " (" + std::to_string(n) + ")";
        return account.substr(0, WholeCharacters(account, kMaxNameBytes - suffix.size())) + suffix;
    };
    // His own name stays his while it is of this account: "root (2)" does
    // not become "root" when the first "root" goes by another name.
    const size_t open = current.rfind(" (");
    const size_t held = current == account ? 1
                        : open != std::string::npos && current.back() == ')'
                            ? size_t(std::strtoul(current.c_str() + open + 2, nullptr, 10))
                            : 0;
    if (held != 0 && numbered(held) == current && !index.NameHeldByAnother(current, openId))
        return current;
    for (size_t n = 1;; ++n) {
        std::string name = numbered(n);
        if (!index.NameHeldByAnother(name, openId))
            return name;
    }
}

void LocalGameServer::FillModes(const PlayerRecord& r, QuickPlayInfo& quick, EndlessInfo& endless)
{
    const PlayerRecord::Mode& q = r.modes[PlayerRecord::kQuick];
    quick.dwLastScore = q.lastScore;
    quick.dwScore = q.bestScore;
    quick.dwBestScore = q.bestScore;
    quick.wMaxCombo = uint16_t(std::min<uint32_t>(q.bestCombo, 0xFFFF));
    quick.wBestCombo = quick.wMaxCombo;
    // This server keeps no ranking in percent of all players: it names none
    // (a client shows "-"), where 1 claimed the top 0.01% after any game.
    quick.wSeasonRank = quick.wBestRank = 0;
    FillHonours(q, quick);
    const PlayerRecord::Mode& e = r.modes[PlayerRecord::kEndless];
    endless.dwLastScore = e.lastScore;
    endless.dwScore = e.bestScore;
    endless.dwBestScore = e.bestScore;
    endless.wMaxCombo = uint16_t(std::min<uint32_t>(e.bestCombo, 0xFFFF));
    endless.wBestCombo = endless.wMaxCombo;
    endless.wSeasonRank = endless.wBestRank = 0;
    FillHonours(e, endless);
}

namespace {
template <class Info>
void FillModeHonours(const PlayerRecord::Mode& mode, Info& info)
{
    auto word = [](uint32_t value) { return uint16_t(std::min<uint32_t>(value, 0xFFFF)); };
    // The record the achievements name "most games played".
    info.dwBestPlay = mode.plays;
    info.wGoldMedal = word(mode.medals[0]);
    info.wSilverMedal = word(mode.medals[1]);
    info.wBronzeMedal = word(mode.medals[2]);
}
} // namespace

void LocalGameServer::FillHonours(const PlayerRecord::Mode& mode, QuickPlayInfo& info)
{
    FillModeHonours(mode, info);
    info.bBestStage = uint8_t(std::min<uint32_t>(mode.bestStage, 0xFF));
}

void LocalGameServer::FillHonours(const PlayerRecord::Mode& mode, EndlessInfo& info)
{
    FillModeHonours(mode, info);
}

namespace {
// The score achievement of each mode (client ids: 0 to 2 quick, 3 to 5
// endless, the first of each its best score).
constexpr int kScoreAchieve[] = {0, 3};
} // namespace

uint8_t LocalGameServer::ScoreAchieveLevel(uint32_t weekScore) const
{
    uint8_t level = 0;
    for (uint32_t threshold : m_settings.achieveThresholds)
        level += weekScore >= threshold ? 1 : 0;
    return level;
}

void LocalGameServer::FillAchievements(const PlayerRecord& r, uint8_t (&levels)[6]) const
{
    std::fill(std::begin(levels), std::end(levels), uint8_t(0));
    levels[kScoreAchieve[PlayerRecord::kQuick]] = ScoreAchieveLevel(r.modes[PlayerRecord::kQuick].weekScore);
    levels[kScoreAchieve[PlayerRecord::kEndless]] = ScoreAchieveLevel(r.modes[PlayerRecord::kEndless].weekScore);
}

void LocalGameServer::FillItems(const PlayerRecord& r, ItemInfoWire& out)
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
    // The social-space shares left today (146).
    out.bGender = kGenderNotTold;
    out.bValue = uint8_t(std::min<uint32_t>(ArborSharesLeft(r, now), 0xFF));
    out.wLevel = uint16_t(std::min<uint32_t>(r.level, 0xFFFF));
    out.dwExp = r.exp;
    out.dwLevelUpExp = m_settings.LevelUpExp(r.level);
    out.dwToggleSetting = r.toggles;
    out.dwCoin = r.coins;
    FillHeartInfo(r, now, m_settings, out.stHeartInfo);
    FillModes(r, out.stQuickPlayInfo, out.stEndlessInfo);
    FillAchievements(r, out.abAchieveInfo);
    FillItems(r, out.stItemInfo);
    out.wFocusMaxNum = m_settings.focusMaxNum;
}

void LocalGameServer::FillConfig(const LocalServerSettings& s, CltConfig& c)
{
    c.bQuickTimeLimit = s.quickTimeLimit;
    c.bEndlessTimeLimit = s.endlessTimeLimit;
    c.bBombKillCount = s.bombKillCount;
    c.bValue3 = s.magnetComboStep;
    c.bValue4 = s.feverKills;
    c.bValue5 = s.feverSeconds;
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
    // The client's games stop at this score; a result above it is refused.
    c.dwValue1 = s.scoreCap;
    c.dwValue2 = s.timeLimitWithPauses;
    c.bValue7 = s.customerMode;
    c.wPaperMaxSize = s.paperMaxSize;
    c.wMaxNoResponseSend = s.maxNoResponseSend;
    c.bFocusMinNum = s.focusMinNum;
    // Each achievement: its index, then the weekly scores of its steps.
    for (size_t i = 0; i < std::size(c.astAchieve); ++i) {
        AchieveConfig& achieve = c.astAchieve[i];
        achieve.dwValue1 = uint32_t(i);
        uint32_t* steps[] = {&achieve.dwValue2, &achieve.dwValue3, &achieve.dwValue4, &achieve.dwValue5};
        for (size_t k = 0; k < std::size(steps) && k < s.achieveThresholds.size(); ++k)
            *steps[k] = s.achieveThresholds[k];
    }
}

bool LocalGameServer::AnswerEnterGame(Exchange& x)
{
    EnterGameRes& reply = x.reply->stEnterGameRes;
    PlayerRecord record;
    if (!LoadPlayer(*x.session, &record)) {
        reply.nResult = kRefused;
        return true;
    }
    // The first entry of a day gives that day's login reward: the days run
    // 1 to 7 while the player comes back each day, else start again at 1.
    int64_t today = x.now / kSecondsPerDay;
    bool rewarded = record.lastLoginDay != today;
    bool changed = rewarded;
    if (rewarded) {
        record.rewardDay = record.lastLoginDay == today - 1 ? record.rewardDay % kDaysOfReward + 1 : 1;
        record.lastLoginDay = today;
        if (record.rewardDay <= m_settings.loginReward.size())
            AddCoins(record, m_settings.loginReward[record.rewardDay - 1]);
    }
    // The player goes by the system account he comes from this time, told
    // apart from the other players of that account.
    const std::string name = DistinctName(record.openId, x.session->accountName, record.name);
    if (name != record.name) {
        record.name = name;
        changed = true;
    }
    const bool greet = GreetNewCrowns(record, x.now);
    changed = changed || greet;
    if (changed) {
        if (!Commit(record)) {
            reply.nResult = kRefused;
            return true;
        }
        x.applied = true;
    }
    reply.nResult = GsResult_Success;
    reply.chHasData = 1;
    // The client asks for the top ten (182) and greets the player with his
    // crowns only when this is set.
    reply.bValue = greet ? 1 : 0;
    CopyText(reply.stStaticPlayer.szPlayerID, record.openId);
    CopyCut(reply.stStaticPlayer.szName, PlayerName(record.name));
    CopyCut(reply.stStaticPlayer.szIconUrl, m_settings.AvatarUrl(record.openId));
    FillPlayer(record, x.now, reply.stPlayer);
    // Read as a present flag, then the day.
    reply.stLoginReward.wRewardDay = rewarded ? 1 : 0;
    reply.stLoginReward.wValue = uint16_t(rewarded ? record.rewardDay : 0);
    FillConfig(m_settings, reply.stConfig);
    return true;
}

bool LocalGameServer::AnswerSpend(Exchange& x)
{
    const GoldCostOrder& order = x.request->stGoldCostOrder;
    Session& session = *x.session;
    PlayerRecord record;
    if (!LoadPlayer(session, &record)) {
        x.reply->stCostGoldOrderRes.nResult = kRefused;
        return true;
    }
    RecoverHearts(record, x.now, m_settings);
    PlayerRecord after = record;
    std::vector<int> games; // the modes of the games this order's hearts pay for
    bool payable = true;
    for (size_t i = 0; i < order.bCount && payable; ++i) {
        const GoldCostEvent& event = order.astEvent[i];
        switch (event.wCostType) {
        case CostHearts:
            payable = after.hearts >= event.wValue;
            if (payable) {
                if (after.hearts >= m_settings.maxHearts)
                    after.heartTime = x.now;
                after.hearts -= event.wValue;
                if (event.wValue > 0)
                    games.push_back(event.bValue1 == kCategoryEndless ? PlayerRecord::kEndless : PlayerRecord::kQuick);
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
    if (payable) {
        x.applied = true;
        for (int mode : games) {
            if (session.gameStarted && !session.gamePaid) {
                session.gamePaid = true;
                session.gameMode = mode;
                continue;
            }
            session.paidGames.push_back(mode);
            if (session.paidGames.size() > kMostPaidGames)
                session.paidGames.pop_front();
        }
    }
    FillSpendReply(x, payable ? after : record, payable);
    return true;
}

void LocalGameServer::FillSpendReply(Exchange& x, const PlayerRecord& shown, bool success)
{
    CostGoldOrderRes& reply = x.reply->stCostGoldOrderRes;
    reply.nResult = success ? GsResult_Success : kRefused;
    FillHeartInfo(shown, x.now, m_settings, reply.stHeartInfo);
    reply.dwCoin = shown.coins;
    FillItems(shown, reply.stItemInfo);
}

bool LocalGameServer::AnswerStartGame(Exchange& x)
{
    // Its heart may still be on its way: the spend queue sends it after an
    // order in flight, and a game's result waits for every spend.
    Session& session = *x.session;
    // A start replaces the login's game left without a result.
    DropGame(session);
    session.gameStarted = true;
    session.gamePaid = !session.paidGames.empty();
    if (session.gamePaid) {
        session.gameMode = session.paidGames.front();
        session.paidGames.pop_front();
    } else {
        // The tutorial's game is the one a player starts without a heart: a
        // player who has never finished a game has one quick game free, taken
        // in the store as it starts, so that the account has it once however
        // many logins start a game at once.
        PlayerRecord record;
        if (LoadPlayer(session, &record) && m_store.TakeFreeGame(record, x.now) == PlayerStore::FreeGame::Taken) {
            session.gamePaid = session.gameFree = true;
            session.gameMode = PlayerRecord::kQuick;
        }
    }
    x.applied = true;
    return true;
}

bool LocalGameServer::AnswerResult(Exchange& x)
{
    const SeasonScoreReq& request = x.request->stSeasonScoreReq;
    SeasonScoreRes& reply = x.reply->stSeasonScoreRes;
    Session& session = *x.session;
    // A game has one result, counted or not: a second one finds it closed.
    auto notCounted = [&](const char* text) {
        DropGame(session);
        reply.nResult = kInvalidScore;
        CopyText(reply.szMessage, text);
        return true;
    };
    if (!session.gameStarted || !session.gamePaid || request.bMode != session.gameMode)
        return notCounted("No game of this mode was started and paid for on this connection.");
    uint32_t score = request.dwValue4;
    if (score > m_settings.scoreCap)
        return notCounted("The score is above the highest one game can reach.");
    // The combo and the stages claimed need their points, at the cap as
    // below it: the client's score stops there while its links go on, but
    // no game of a time limit links on far enough past the cap for the
    // cap's own bounds to refuse it.
    const uint32_t stages = request.bMode == PlayerRecord::kQuick ? request.stSpecialData.stQuick.bCount : 0;
    if (request.wValue2 > m_bounds.MostCombo(request.bMode, score) || stages > m_bounds.MostStages(score))
        return notCounted("The combo or the stages are beyond what this score can reach.");
    // Until the game's record is written the game stays open: the client
    // sends its result again.
    PlayerRecord record;
    if (!LoadPlayer(session, &record)) {
        reply.nResult = kRefused;
        return true;
    }
    PlayerRecord::Mode& mode = record.modes[request.bMode];
    mode.lastScore = score;
    mode.bestScore = std::max(mode.bestScore, score);
    mode.bestCombo = std::max<uint32_t>(mode.bestCombo, request.wValue2);
    mode.plays = Saturate32(uint64_t(mode.plays) + 1);
    // A quick game lists each stage it reached.
    mode.bestStage = std::max(mode.bestStage, stages);
    // The week's ranking counts the week's best.
    RollWeek(record, x.now);
    const uint32_t weekScoreBefore = mode.weekScore;
    mode.weekScore = std::max(mode.weekScore, score);
    const uint32_t levelBefore = record.level;
    const uint32_t coinsBefore = record.coins;
    // The player's place in this mode's weekly ranking of his friends (every
    // player of this server and the characters), as 206 would list it after
    // the game: a rise into the first three wins that place's medal.
    const RankMove move = RankMoveOf(record, request.bMode, x.now, weekScoreBefore);
    if (move.Medal() >= 0)
        mode.medals[size_t(move.Medal())] = Saturate32(uint64_t(mode.medals[size_t(move.Medal())]) + 1);
    const uint64_t gainedExp = m_settings.expPerGame + score / m_settings.scorePerExp;
    AddExperience(record, gainedExp, m_settings);
    AddCoins(record, score / m_settings.scorePerCoin);
    RecoverHearts(record, x.now, m_settings);
    if (!Commit(record)) {
        reply.nResult = kRefused;
        return true;
    }
    session.gameStarted = session.gameFree = false;
    x.applied = true;
    // By wire position (field numbers of the reply as the client reads it):
    // 2 level, 3 the bonus (the points the game's x2 and x4 marks added, as
    // the request's mark record reports them, at most the score), 4 the
    // game's score, 6 experience gained, 7 coins won, 8 the level rose (the
    // client then shows its level-up page), 9 has diamonds, 12 experience,
    // 13 level-up experience, 14 diamonds, 15 coins. The result page counts
    // fields 4, 6 and 7 up from 0 and shows field 3 as its bonus.
    reply.nResult = GsResult_Success;
    reply.wLevel = uint16_t(record.level);
    reply.dwExp = uint32_t(
        std::min<uint64_t>(score, uint64_t(request.stBlockData.dwValue3) + request.stBlockData.dwValue6));
    reply.dwLevelUpExp = score;
    reply.wValue2 = uint16_t(std::min<uint64_t>(gainedExp, 0xFFFF));
    reply.wValue3 = uint16_t(std::min<uint32_t>(record.coins - coinsBefore, 0xFFFF));
    reply.bValue4 = record.level > levelBefore ? 1 : 0;
    reply.bValue5 = 0;
    reply.dwValue8 = record.exp;
    reply.dwValue9 = m_settings.LevelUpExp(record.level);
    reply.dwValue10 = 0;
    reply.dwValue11 = record.coins;
    FillHeartInfo(record, x.now, m_settings, reply.stHeartInfo);
    FillModes(record, reply.stQuickPlayInfo, reply.stEndlessInfo);
    // Field 20: the achievements this game reached (bit i for id i), field
    // 21 the levels; the result page's banner names the reached ones.
    FillAchievements(record, reply.abValue);
    if (ScoreAchieveLevel(mode.weekScore) > ScoreAchieveLevel(weekScoreBefore))
        reply.wValue13 = uint16_t(1u << kScoreAchieve[request.bMode]);
    FillItems(record, reply.stItemInfo);
    // The place (0: none without a score). A rise is told by the places
    // gained, at least one (16: the client then records a place in the top
    // three for its medal; a first score counts from behind every player
    // with one) and the friend passed right below the new place (the rank
    // change page shows the two).
    reply.wRank = uint16_t(std::min<size_t>(move.after, 0xFFFF));
    const size_t from = move.before != 0 ? move.before : move.entry;
    reply.bValue16 = move.Rose() ? uint8_t(std::clamp<size_t>(from - std::min(from, move.after), 1, 0xFF)) : 0;
    reply.bHasFriend = Overtaken(x, record, request.bMode, move, reply.stFriend) ? 1 : 0;
    return true;
}

bool LocalGameServer::AnswerToggle(Exchange& x)
{
    const SetToggleBitReq& request = x.request->stSetToggleBitReq;
    SetToggleBitRes& reply = x.reply->stSetToggleBitRes;
    PlayerRecord record;
    if (!LoadPlayer(*x.session, &record) || request.bBit >= 32 || request.bValue > 1) {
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

bool LocalGameServer::AnswerLanguage(Exchange& x)
{
    PlayerRecord record;
    if (!LoadPlayer(*x.session, &record)) {
        x.reply->stChangeLanguageRes.iResult = kRefused;
        return true;
    }
    record.language = x.request->stChangeLanguageReq.wLanguage;
    bool kept = Commit(record);
    x.applied = kept;
    x.reply->stChangeLanguageRes.iResult = kept ? 0 : kRefused;
    return true;
}
