#pragma once

#include "GsServerLoop.h"
#include "LocalServerSettings.h"
#include "LogRate.h"
#include "PlayerIndex.h"
#include "PlayerStore.h"
#include "ResultBounds.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace CSProto {
union GsBody;
struct GsHead;
struct HeartInfo;
struct CltPlayer;
struct CltConfig;
struct QuickPlayInfo;
struct EndlessInfo;
struct ItemInfoWire;
struct CltFriendEntry;
struct GetRankListRes;
struct MailEntry;
} // namespace CSProto

// The game server of one machine: it answers every request the client
// sends, keeps players in a PlayerStore and listens on 127.0.0.1 only.
//
// Three threads: the loop's cuts packets, checks each header (magic and
// version) and answers what needs no store (heartbeats and the like); the
// store's answers the rest in arrival order per connection, the system
// accounts in turn and each account's connections in turn (one packet
// each), one transaction each, and sends each reply after its commit; the
// namer's names a connection's player once, at its first login, while the
// connection is open at both ends, before the store serves it. A slow
// commit or a slow naming holds back no answer of the loop's thread, and
// one account's burst of logins holds back no other account's.
//
// A connection is served once its login token (120) was accepted, and then
// for that player alone, whatever open id later headers carry. A request
// that changes state is applied once per login: sent again with the same
// sequence id it gets its first reply; a game result (124) counts only for
// a game started (216) and paid (a heart spent in its mode) on the same
// login, once. Input that does not decode, and a connection past one of the
// settings' bounds, close that connection alone, logged at most once a
// second for each reason.
class LocalGameServer : private GsServerLoop::Handler
{
public:
    // The game's configuration as the enter-game reply gives it to every
    // client of a server with these settings.
    static void FillConfig(const LocalServerSettings& settings, CSProto::CltConfig& out);
    // Seconds since the epoch; tests inject their own.
    using Clock = std::function<int64_t()>;
    using Log = std::function<void(const std::string& line)>;
    // The system account of this machine a connection comes from: known,
    // with its user id and the name it goes by (empty for an account
    // without one), or not known; or the connection is gone (its client's
    // socket is no longer held open).
    struct ConnectionOwner
    {
        bool known = false;
        uint32_t uid = 0;
        std::string name;
        bool gone = false;
    };
    // Tells the system account a connection comes from by its two ends,
    // ours and the client's.
    using AccountNamer = std::function<ConnectionOwner(const sockaddr_in& local, const sockaddr_in& remote)>;
    // The namer a server has unless told otherwise: this machine's owner of
    // the client's socket, asked of the kernel for that one socket and known
    // only while a process holds it open; the account's name as the system
    // lists it, read again after a few seconds. For one thread.
    static AccountNamer SocketOwnerNamer();

    // The account of a connection whose system account cannot be told (or
    // is not told yet); the others go by their user ids.
    static constexpr int64_t kNoAccount = -1;
    // Result of 121 for a known open id with another token.
    static constexpr uint16_t kTokenMismatch = 46;
    // Result of a request we refuse (an unknown item, the GM console, stolen
    // hearts), one the player cannot pay, or a re-send we do not apply.
    static constexpr uint16_t kRefused = 1;
    // Result of 124 the client shows as an invalid score, with the reply's text.
    static constexpr uint16_t kInvalidScore = 47;
    // Result of 160 when the player's diamonds do not pay the item.
    static constexpr uint16_t kTooFewDiamonds = 2;
    // Results of a receipt check (194) the client tells apart: a receipt we
    // cannot verify, one already credited, one we verified and do not
    // credit (the balance would pass maxDiamonds).
    static constexpr int32_t kReceiptInvalid = -102;
    static constexpr int32_t kReceiptUsed = -104;
    static constexpr int32_t kReceiptRefused = -107;
    // The gender byte of every player: this server learns no gender (the
    // local account tells none), and 2 is the one that claims none.
    static constexpr uint8_t kGenderNotTold = 2;
    // Pushed to a player online: a heart (110) and a mail or paper (115).
    static constexpr uint16_t kCmdHeartNotice = 110;
    static constexpr uint16_t kCmdMailNotice = 115;

    explicit LocalGameServer(LocalServerSettings settings, Clock clock = Clock());
    ~LocalGameServer() override;
    LocalGameServer(const LocalGameServer&) = delete;
    LocalGameServer& operator=(const LocalGameServer&) = delete;

    // Log lines go to stderr unless set; set before Start. The server's two
    // threads both write to it.
    void SetLog(Log log);
    // A player is named after the system account his connection comes from
    // (this machine's owner of its socket unless set; set before Start), so
    // that two players of one machine tell their rows apart; without one,
    // after the settings' player name. It runs on the namer's thread, once
    // per connection, when its first login comes, while the connection is
    // open at both ends: one gone before it is named, or during the naming,
    // is closed unserved.
    void SetAccountNamer(AccountNamer namer);
    // Listens on 127.0.0.1:port (0: any), reads the game's scoring tables
    // from the bundle, then opens the state file: a port in use or a table
    // that cannot be read leaves the state file alone.
    bool Start(const std::string& statePath, uint16_t port, std::string* error);
    void Stop();
    uint16_t Port() const { return m_loop.Port(); }

    // "LocalServer/state.db" under the user folder, the folder made 0700;
    // empty, with the reason in error, when that folder cannot be made.
    static std::string DefaultStatePath(std::string* error);
    static GsServerLoop::Limits LimitsOf(const LocalServerSettings& settings);

    // Hearts recovered up to now: count and recovery start move forward.
    static void RecoverHearts(PlayerRecord& record, int64_t now, const LocalServerSettings& settings);
    static void FillHeartInfo(const PlayerRecord& record, int64_t now, const LocalServerSettings& settings,
                              CSProto::HeartInfo& out);
    // Experience from a game: levels follow the curve and stop at its top.
    static void AddExperience(PlayerRecord& record, uint64_t gained, const LocalServerSettings& settings);

private:
    struct Session;
    struct Job;
    struct Exchange;
    struct Command;
    struct Friend;
    using Answer = bool (LocalGameServer::*)(Exchange&);

    static const Command kCommands[];
    static const Command& CommandFor(uint16_t cmd);

    // The loop's side.
    bool OnPacket(int connection, const uint8_t* data, uint32_t size) override;
    void OnStreamError(int connection, int code) override;
    void OnDrop(int connection, GsServerLoop::Drop why) override;
    void OnClose(int connection) override;

    // Queues work of the connection for the store (the loop's thread).
    void Queue(const std::shared_ptr<Session>& session, int connection, Job job);

    // The store's side.
    void RunStore();
    void ServeJob(Session& session, int connection, Job& job);
    // The login's started game ends without a counted result (refused,
    // replaced by another start, or its connection closed): a free game it
    // took is the account's again.
    void DropGame(Session& session);

    // The namer's side.
    void RunNamer();
    // Names the connection's player; false when the connection must close
    // (gone, or its account holds its most connections), logged.
    bool Name(Session& session, int connection);
    // A session with work joins the store's round behind the others of its
    // system account, and the account joins the round when it has none
    // waiting (under the job mutex).
    void MakeReady(const std::shared_ptr<Session>& session);
    // A log line at most once a second per kind (its reason).
    void LogBounded(const std::string& kind, const std::string& line);

    // Both sides: each on its own Exchange.
    bool Decode(Exchange& x, int connection, const uint8_t* data, uint32_t size);
    // Answers and sends; false when the connection must close (logged).
    bool Serve(Exchange& x, Session& session, const Command& command);
    bool Recall(Exchange& x, Session& session, const Command& command, uint64_t digest);
    // The reply packed with its header; empty (logged) when it does not pack.
    std::vector<uint8_t> Pack(Exchange& x);
    void Reject(int connection, const std::string& why);

    // Each fills x.reply for the request in x.request; false when the
    // connection must close (the reason already logged).
    bool AnswerZeroed(Exchange& x);
    bool AnswerRefused(Exchange& x);
    bool AnswerLoginToken(Exchange& x);
    bool AnswerEnterGame(Exchange& x);
    bool AnswerHeartInfo(Exchange& x);
    bool AnswerSpend(Exchange& x);
    void FillSpendReply(Exchange& x, const PlayerRecord& shown, bool success);
    bool AnswerStartGame(Exchange& x);
    bool AnswerResult(Exchange& x);
    bool AnswerRankList(Exchange& x);
    bool AnswerTopTen(Exchange& x);
    bool AnswerFocusGroup(Exchange& x);
    bool AnswerGiveHeart(Exchange& x);
    bool AnswerHeartList(Exchange& x);
    bool AnswerAcceptHeart(Exchange& x);
    bool AnswerHeartStatus(Exchange& x);
    bool AnswerMailList(Exchange& x);
    bool AnswerSendMail(Exchange& x);
    bool AnswerMailFlag(Exchange& x);
    bool AnswerMailAttachment(Exchange& x);
    bool AnswerRemoveMailsOfType(Exchange& x);
    bool AnswerNoticeList(Exchange& x);
    bool AnswerNoticeStatus(Exchange& x);
    bool AnswerReportLocation(Exchange& x);
    bool AnswerClearLocation(Exchange& x);
    bool AnswerNearby(Exchange& x);
    bool AnswerStrangerInfo(Exchange& x);
    bool AnswerStrangers(Exchange& x);
    bool AnswerShareStatus(Exchange& x);
    bool AnswerShareLog(Exchange& x);
    bool AnswerGmCommand(Exchange& x);
    bool AnswerToggle(Exchange& x);
    bool AnswerLanguage(Exchange& x);
    bool AnswerActivityList(Exchange& x);
    bool AnswerShopList(Exchange& x);
    bool AnswerDiamondToGold(Exchange& x);
    bool AnswerBalance(Exchange& x);
    bool AnswerIapRecharge(Exchange& x);
    bool AnswerArborShare(Exchange& x);
    // True when receipt is our store's for transactionId and a product we
    // sell (set).
    bool ReadReceipt(const std::string& receipt, const std::string& transactionId,
                     const LocalServerSettings::DiamondProduct** product) const;
    static int64_t DayOf(int64_t now);
    uint32_t ArborSharesLeft(const PlayerRecord& record, int64_t now) const;
    static void Refuse(Exchange& x, uint16_t result = kRefused);
    static uint32_t Saturate32(uint64_t value) { return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(value); }

    void FillPlayer(const PlayerRecord& record, int64_t now, CSProto::CltPlayer& out) const;
    static void FillModes(const PlayerRecord& record, CSProto::QuickPlayInfo& quick, CSProto::EndlessInfo& endless);
    // The records of a mode that the achievements read: games played, the
    // best stage (quick) and the medals.
    static void FillHonours(const PlayerRecord::Mode& mode, CSProto::QuickPlayInfo& info);
    static void FillHonours(const PlayerRecord::Mode& mode, CSProto::EndlessInfo& info);
    static void FillItems(const PlayerRecord& record, CSProto::ItemInfoWire& out);
    // The player's level in each achievement (the client's bonus bytes):
    // the best score of the week of a mode earns its mode's score
    // achievement one level for each threshold of the settings it reaches;
    // the other achievements stay at 0.
    uint8_t ScoreAchieveLevel(uint32_t weekScore) const;
    void FillAchievements(const PlayerRecord& record, uint8_t (&levels)[6]) const;

    // Hearts given or attached: past maxHearts, up to the ceiling.
    void GainHearts(PlayerRecord& record, uint64_t count, int64_t now) const;
    // The week's scores start again when the server's clock enters a new week.
    static void RollWeek(PlayerRecord& record, int64_t now);
    // A friend (a player or a character of the index) with this week's
    // scores; self is the asking player.
    // A player's name as others see it: his own, else the settings'.
    const std::string& PlayerName(const std::string& own) const;
    // The name of a player or character of the index as others see it (a
    // character's own); the settings' for none.
    const std::string& NameShown(const PlayerIndex::Entry* entry) const;
    Friend FriendOf(PlayerIndex& index, const PlayerIndex::Entry& entry, const std::string& self, int64_t now) const;
    // The 0-based place a player or character holds in the mode's weekly
    // ranking as he sees it; none (kNoPlace) without a score this week: a
    // player who has not scored is not ranked.
    static constexpr size_t kNoPlace = static_cast<size_t>(-1);
    static size_t PlaceHeld(PlayerIndex& index, const std::string& id, int mode, int64_t week);
    // The friend at a place of the mode's ranking as self sees it; false past its end.
    bool FriendAt(PlayerIndex& index, const std::string& self, int mode, int64_t now, size_t place,
                  Friend* out) const;
    static void SortFriends(std::vector<Friend>& friends, int mode);
    // Whether the top ten greets the player at sign-in: a crown (a place of
    // the first three of a mode's top ten) better than the one he was
    // greeted with this week. Marks it greeted in the record.
    bool GreetNewCrowns(PlayerRecord& record, int64_t now);
    // Whether a new account may be registered now from a system account
    // (kNoAccount: one that cannot be told, which registers none), and
    // counting one that was.
    bool MayRegister(int64_t now, int64_t account);
    void Registered(int64_t now, int64_t account);
    // The name a player of a system account goes by: the account's, or
    // "name (2)", "name (3)"... when another player or character has it; the
    // current one while it is his. Empty account: the current name.
    std::string DistinctName(const std::string& openId, const std::string& account, const std::string& current);
    // 1-based places of self in the mode's weekly ranking with his week's
    // score before a game and after it, 0 for none (no score, or the player
    // not listed). Worked out before the game's record is written, so that
    // the medal it wins is written with it.
    struct RankMove
    {
        size_t before = 0;
        size_t after = 0;
        size_t entry = 0; // where a score starts from: behind every player with one
        // A rise: a place now, and none before or a worse one.
        bool Rose() const { return after != 0 && (before == 0 || after < before); }
        // The medal the rise won: 0 gold, 1 silver, 2 bronze; -1 for none.
        int Medal() const { return Rose() && after <= 3 ? int(after) - 1 : -1; }
    };
    RankMove RankMoveOf(const PlayerRecord& self, int mode, int64_t now, uint32_t weekScoreBefore);
    // After the game's record is written: the friend he passed, who stands
    // right below his new place; false when it is nobody with a score.
    bool Overtaken(Exchange& x, const PlayerRecord& self, int mode, const RankMove& move,
                   CSProto::CltFriendEntry& overtaken);
    void FillFriendEntry(Exchange& x, const PlayerRecord& self, const Friend& f, CSProto::CltFriendEntry& entry);
    void FillRankTrailer(const PlayerRecord& self, CSProto::GetRankListRes& reply) const;
    void FillMailEntry(const MailRecord& mail, CSProto::MailEntry& entry);
    // Sends a notification to the player when he is online; dropped otherwise.
    void Push(const std::string& openId, uint16_t cmd, const CSProto::GsBody& body);

    bool LoadPlayer(const Session& session, PlayerRecord* record);
    bool LoadOpenId(const std::string& openId, PlayerRecord* record);
    bool Commit(const PlayerRecord& record);
    void AddCoins(PlayerRecord& record, uint64_t coins) const;

    const LocalServerSettings m_settings;
    ResultBounds m_bounds; // read at Start
    Clock m_clock;
    // New accounts of the current minute, in all and by system account (the
    // store's thread alone).
    int64_t m_accountMinute = -1;
    uint32_t m_accountsThisMinute = 0;
    std::unordered_map<int64_t, uint32_t> m_accountsOfSystemAccount;
    Log m_log;
    LogRate m_logRate;
    AccountNamer m_accountNamer; // the namer's thread alone, once started
    PlayerStore m_store; // the store's thread alone, once started

    // Sessions by connection: the loop's thread alone adds, finds and
    // removes them; jobs hold their own reference.
    std::unordered_map<int, std::shared_ptr<Session>> m_sessions;
    std::unique_ptr<Exchange> m_loopExchange;
    // Logged-in players' connections, for pushes: the store's thread adds,
    // the loop's removes.
    std::mutex m_onlineMutex;
    std::unordered_map<std::string, int> m_online;
    std::unordered_map<int, std::string> m_onlineById;
    std::unique_ptr<Exchange> m_storeExchange;

    // The store serves the system accounts of this machine in turn, and each
    // account's connections in turn, one packet each, so that neither a
    // connection's queue nor an account's many connections hold back
    // another's: m_readyAccounts holds each account with packets waiting
    // once, in the order of its turn; its turn holds its connections with
    // packets waiting, each once, in theirs.
    struct Turn
    {
        std::deque<std::shared_ptr<Session>> sessions;
    };
    std::mutex m_jobsMutex;
    std::condition_variable m_jobsReady;
    std::unordered_map<int64_t, Turn> m_turns;
    std::deque<int64_t> m_readyAccounts;
    // Open connections named for each system account (under the job mutex).
    std::unordered_map<int64_t, uint32_t> m_connectionsOfAccount;
    // Connections whose first login waits to be named (under the job mutex),
    // out of the store's round until named.
    std::condition_variable m_namingReady;
    std::deque<std::shared_ptr<Session>> m_naming;
    bool m_stopping = false;
    std::thread m_storeThread;
    std::thread m_namerThread;

    GsServerLoop m_loop; // last: stopped first, while the rest still stands
};
