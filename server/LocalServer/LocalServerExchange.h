#pragma once

#include "GsBody.h"
#include "GsHead.h"
#include "LocalGameServer.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The local server's per-request and per-login state, shared by the source
// files of its answers.

// A packet's total length is 16 bits.
constexpr size_t kLocalServerOutCapacity = 0x10000;

// One request and its reply, decoded and built in place: the loop's thread
// and the store's each have one.
struct LocalGameServer::Exchange
{
    CSProto::GsHead head{};
    std::unique_ptr<CSProto::GsBody> request = std::make_unique<CSProto::GsBody>();
    std::unique_ptr<CSProto::GsBody> reply = std::make_unique<CSProto::GsBody>();
    std::vector<uint8_t> out = std::vector<uint8_t>(kLocalServerOutCapacity);
    int connection = 0;
    Session* session = nullptr;
    const uint8_t* body = nullptr; // the request's body as sent
    uint32_t bodySize = 0;
    uint16_t replyCmd = 0;
    int64_t now = 0;
    bool applied = false; // the request changed the player
    bool loggedIn = false; // a login accepted: the idle clock starts with its reply
};

// A connection's work for the store, in arrival order.
struct LocalGameServer::Job
{
    enum class Kind
    {
        Packet,
        NamedFirst, // the connection's first login: its player is named before it is served
        Closed,     // the connection closed: what it left open is settled
    };
    Kind kind = Kind::Packet;
    std::vector<uint8_t> packet;
};

// One connection's login. pending and paused are shared under the mutex,
// jobs and ready under the server's job mutex; the rest belongs to the
// thread that serves the connection: the loop's while nothing of it waits
// for the store, the store's while something does (the namer's while it
// names the player).
struct LocalGameServer::Session
{
    struct Remembered
    {
        uint32_t requestId = 0;
        uint16_t cmd = 0;
        uint64_t digest = 0;
        uint64_t identity = 0; // an applied request's own name (a spend's order id), 0 for none
        std::vector<uint8_t> reply;
    };

    std::mutex mutex;
    int pending = 0; // requests queued for the store or being served there
    bool paused = false;

    // Its packets waiting for the store, in arrival order; ready while it
    // is in the store's round (in its account's turn), being named or being
    // served there.
    int connection = 0;
    std::deque<Job> jobs;
    bool ready = false;

    bool namingAsked = false; // the loop's: its first login went to be named

    // The system account the connection comes from, once named: its user id
    // (kNoAccount when it cannot be told) and its name (empty for none).
    int64_t account = LocalGameServer::kNoAccount;
    std::string accountName;
    // Under the server's job mutex: counted among its account's connections
    // (until closed), and closed.
    bool accountCounted = false;
    bool closed = false;

    std::string openId; // empty until 120 was accepted
    bool rejected = false;
    std::deque<Remembered> remembered;
    uint32_t forgottenUpTo = 0; // highest sequence id whose reply is no longer kept
    // Every spend applied on this login, by order id (the digest of its
    // request), kept apart from the replies: a re-send under a new sequence
    // id is told from a new order however many replies came since. Oldest
    // dropped past kMostAppliedOrders.
    std::unordered_map<uint64_t, uint64_t> appliedOrders;
    std::deque<uint64_t> appliedOrderAge;
    // A game is paid by its heart (the spend's category names its mode) and
    // started by 216, in either order; its one result closes it.
    std::deque<int> paidGames;
    bool gameStarted = false;
    bool gamePaid = false;
    bool gameFree = false; // paid by the account's free game
    int gameMode = PlayerRecord::kQuick;
};

// Bytes of text up to most that end on a whole UTF-8 character: a
// character cut by the limit, or already cut when it came, is left out.
inline size_t WholeCharacters(const std::string& text, size_t most)
{
    size_t n = std::min(text.size(), most);
    size_t lead = n;
    while (lead > 0 && (uint8_t(text[lead - 1]) & 0xC0) == 0x80 && n - lead < 3)
        --lead;
    if (lead == 0)
        return n;
    uint8_t first = uint8_t(text[lead - 1]);
    size_t length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return lead - 1 + length <= n ? n : lead - 1;
}

// Copies text into a fixed field, cut so that no UTF-8 character is split.
template <size_t N>
void CopyCut(char (&out)[N], const std::string& text, size_t most = N - 1)
{
    size_t n = WholeCharacters(text, std::min(N - 1, most));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

template <size_t N>
std::string FieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}
