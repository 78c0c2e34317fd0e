#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// One player as the local server keeps it. Hearts are counted as of
// heartTime: recovery is worked out from the server's clock when read.
struct PlayerRecord
{
    struct Mode
    {
        uint32_t lastScore = 0;
        uint32_t bestScore = 0;
        uint32_t bestCombo = 0;
        uint32_t plays = 0;
    };
    static constexpr int kQuick = 0;
    static constexpr int kEndless = 1;
    // The latest second a stored time may name (the end of year 9999): times
    // and days read back stay far from the ends of their integers.
    static constexpr int64_t kLatestSecond = 253402300799;

    std::string openId;
    uint32_t level = 1;
    uint32_t exp = 0; // within the level
    uint32_t coins = 0;
    uint32_t hearts = 0;
    int64_t heartTime = 0; // seconds: when the next heart's recovery began
    uint32_t toggles = 0;
    uint32_t language = 0;
    uint32_t rewardDay = 0;    // 1 to 7 once a login reward was given
    int64_t lastLoginDay = -1; // days since the epoch of the last enter game
    uint64_t lastTicket = 0;   // game ticket of the last spend
    std::array<Mode, 2> modes;
    std::map<uint32_t, uint32_t> items; // item type -> count
};

// The players of the local server in SQLite ("LocalServer/state.db" under
// the user folder, mode 0600). Every change is one transaction; statements
// are prepared once at Open and bind their values. A file that exists but
// is not a sound database is refused at Open and left as it is. One thread
// at a time.
class PlayerStore
{
public:
    enum class TokenCheck
    {
        Registered, // unknown open id: the player is new
        Accepted,   // known, same token
        Mismatch,   // known, another token: nothing changed
        Failed,     // the store failed
    };

    PlayerStore();
    ~PlayerStore();
    PlayerStore(const PlayerStore&) = delete;
    PlayerStore& operator=(const PlayerStore&) = delete;

    bool Open(const std::string& path, std::string* error);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    // Registers fresh under tokenHash when its open id is unknown, in one
    // transaction.
    TokenCheck CheckToken(const PlayerRecord& fresh, const std::string& tokenHash);
    // Values out of their column's range (a damaged or edited row) are
    // clamped into it.
    bool Load(const std::string& openId, PlayerRecord* out);
    // Replaces the player's whole record in one transaction.
    bool Save(const PlayerRecord& record);

    const std::string& LastError() const { return m_error; }

private:
    struct Statements;

    bool Exec(const char* sql);
    bool Prepare();
    bool WriteRecord(const PlayerRecord& record);
    bool Fail(const char* what);

    sqlite3* m_db = nullptr;
    std::unique_ptr<Statements> m_stmt;
    std::string m_error;
};
