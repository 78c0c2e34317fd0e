#pragma once

#include "GsServerLoop.h"
#include "LocalServerSettings.h"
#include "PlayerStore.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CSProto {
union GsBody;
struct GsHead;
struct HeartInfo;
struct CltPlayer;
struct CltConfig;
struct QuickPlayInfo;
struct EndlessInfo;
struct ItemInfo;
struct CltFriendEntry;
} // namespace CSProto

// The game server of one machine: it answers every request the client
// sends, keeps players in a PlayerStore and listens on 127.0.0.1 only.
//
// A connection is served once its login token (120) was accepted, and then
// for that player alone, whatever open id later headers carry. A request
// that changes state is one transaction, answered after its commit. Input
// that does not decode closes that connection alone, with one log line.
class LocalGameServer : private GsServerLoop::Handler
{
public:
    // Seconds since the epoch; tests inject their own.
    using Clock = std::function<int64_t()>;
    using Log = std::function<void(const std::string& line)>;

    // Result of 121 for a known open id with another token.
    static constexpr uint16_t kTokenMismatch = 46;
    // Result of a request we refuse (no premium currency, mail, GM console,
    // purchases) or one the player cannot pay.
    static constexpr uint16_t kRefused = 1;

    explicit LocalGameServer(LocalServerSettings settings, Clock clock = Clock());
    ~LocalGameServer() override;
    LocalGameServer(const LocalGameServer&) = delete;
    LocalGameServer& operator=(const LocalGameServer&) = delete;

    // Log lines go to stderr unless set; set before Start.
    void SetLog(Log log);
    // Opens the state file, then listens on 127.0.0.1:port (0: any).
    bool Start(const std::string& statePath, uint16_t port, std::string* error);
    void Stop();
    uint16_t Port() const { return m_loop.Port(); }

    // "LocalServer/state.db" under the user folder, the folder made 0700.
    static std::string DefaultStatePath();

    // Hearts recovered up to now: count and recovery start move forward.
    static void RecoverHearts(PlayerRecord& record, int64_t now, const LocalServerSettings& settings);
    static void FillHeartInfo(const PlayerRecord& record, int64_t now, const LocalServerSettings& settings,
                              CSProto::HeartInfo& out);

private:
    struct Session
    {
        std::string openId; // empty until 120 was accepted
    };

    bool OnPacket(int connection, const uint8_t* data, uint32_t size) override;
    void OnStreamError(int connection, int code) override;
    void OnClose(int connection) override;

    // Each fills m_reply for the request in m_request; false when the
    // connection must close (the reason already logged).
    bool Answer(Session& session, const CSProto::GsHead& head);
    bool AnswerLoginToken(Session& session, const CSProto::GsHead& head);
    bool AnswerEnterGame(Session& session);
    bool AnswerSpend(Session& session);
    bool AnswerResult(Session& session);
    bool AnswerRankList(Session& session);
    bool AnswerToggle(Session& session);
    bool AnswerLanguage(Session& session);
    void Refuse(uint16_t replyCmd);

    void FillPlayer(const PlayerRecord& record, int64_t now, CSProto::CltPlayer& out) const;
    void FillConfig(CSProto::CltConfig& out) const;
    static void FillModes(const PlayerRecord& record, CSProto::QuickPlayInfo& quick, CSProto::EndlessInfo& endless);
    static void FillItems(const PlayerRecord& record, CSProto::ItemInfo& out);
    void FillOwnEntry(const PlayerRecord& record, CSProto::CltFriendEntry& entry) const;

    bool LoadPlayer(const Session& session, PlayerRecord* record);
    bool Commit(const PlayerRecord& record);
    void Reject(int connection, const std::string& why);
    bool Send(int connection, uint16_t cmd, uint32_t requestId, const std::string& openId);

    LocalServerSettings m_settings;
    Clock m_clock;
    Log m_log;
    PlayerStore m_store;
    std::map<int, Session> m_sessions;
    // Reused for every packet: the loop's one thread is the only user.
    std::unique_ptr<CSProto::GsBody> m_request;
    std::unique_ptr<CSProto::GsBody> m_reply;
    std::vector<uint8_t> m_out;
    GsServerLoop m_loop;
};
