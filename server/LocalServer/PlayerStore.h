#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class PlayerIndex;
struct PlayerIndexEntry;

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
        // The most stages one quick game reached (0 in the endless mode).
        uint32_t bestStage = 0;
        // Medals won: a game that lifts the player, with a score, into the
        // first three of the week's ranking wins the medal of that place
        // (gold, silver, bronze).
        std::array<uint32_t, 3> medals = {0, 0, 0};
        // The week's best score and the previous week's, as of week.
        uint32_t weekScore = 0;
        uint32_t prevWeekScore = 0;
        int64_t week = 0; // weeks since the epoch on the server's clock

        // The scores as they stand in week `to`: a new week starts from 0,
        // and the week just before it becomes the previous week.
        void RollTo(int64_t to)
        {
            if (week == to)
                return;
            prevWeekScore = week == to - 1 ? weekScore : 0;
            weekScore = 0;
            week = to;
        }
    };
    static constexpr int kQuick = 0;
    static constexpr int kEndless = 1;
    // The latest second a stored time may name (the end of year 9999): times
    // and days read back stay far from the ends of their integers.
    static constexpr int64_t kLatestSecond = 253402300799;

    std::string openId;
    // The name of the system account he last came from; empty for none.
    std::string name;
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

    // The followed group: its members in the order they were added.
    std::vector<std::string> followed;
    uint8_t followState = 0; // 0 never made, 1 exists, 2 dissolved
    // The last location reported (millionths of a degree); withdrawn when
    // located is false.
    bool located = false;
    int64_t latitude = 0;
    int64_t longitude = 0;
    uint32_t sharesUsed = 0; // shares reported today
    int64_t shareDay = -1;
    // Diamonds. A player stored before the shop existed has no balance yet
    // (hasWallet false): the server gives him the starting one.
    uint32_t diamonds = 0;
    bool hasWallet = false;
    uint32_t arborUsed = 0; // social-space shares made on arborDay
    int64_t arborDay = -1;
    // The crowns (each mode's place, 0 to 2, among the first three of its
    // top ten; kNoCrown for none) the top ten greeted him with at sign-in
    // in greetedWeek.
    static constexpr int32_t kNoCrown = -1;
    int64_t greetedWeek = -1;
    std::array<int32_t, 2> greeted = {kNoCrown, kNoCrown};
};

// A mail or a paper in its receiver's box.
struct MailRecord
{
    // The flag of a mail whose attachment was taken.
    static constexpr uint8_t kAttachmentTaken = 2;

    uint64_t id = 0; // given by the store, rising
    std::string owner;
    std::string senderId;
    std::string senderName;
    std::string senderIcon;
    std::string content;
    int64_t time = 0;
    uint8_t type = 0;
    uint8_t flag = 0;
    uint8_t attachType = 0;  // 0 none, 1 coins, 2 hearts
    uint32_t attachCount = 0;
};

// A heart received and not yet accepted.
struct HeartRecord
{
    uint32_t id = 0;
    std::string sender;
    int64_t time = 0;
};

// The players of the local server in SQLite ("LocalServer/state.db" under
// the user folder, mode 0600). Every change is one transaction; statements
// are prepared once at Open and bind their values. A file that exists but
// is not a sound database is refused at Open and left as it is. Beside the
// file, every player as the rankings read him (PlayerIndex), read at Open
// and kept with each record written. One thread at a time.
class PlayerStore
{
public:
    enum class TokenCheck
    {
        Registered,   // unknown open id: the player is new
        Unregistered, // unknown open id, and no new player may be registered now
        Accepted,     // known, same token
        Mismatch,     // known, another token: nothing changed
        Failed,       // the store failed
    };
    enum class FreeGame
    {
        Taken,   // the account's free game, taken now
        Gone,    // taken before, or a game was finished
        Failed,
    };

    PlayerStore();
    ~PlayerStore();
    PlayerStore(const PlayerStore&) = delete;
    PlayerStore& operator=(const PlayerStore&) = delete;

    bool Open(const std::string& path, std::string* error);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    // Registers fresh under tokenHash when its open id is unknown and
    // mayRegister is set, in one transaction.
    TokenCheck CheckToken(const PlayerRecord& fresh, const std::string& tokenHash, bool mayRegister = true);
    // Values out of their column's range (a damaged or edited row) are
    // clamped into it.
    bool Load(const std::string& openId, PlayerRecord* out);
    // Replaces the player's whole record in one transaction.
    bool Save(const PlayerRecord& record);

    // Every registered player's open id, in byte order.
    bool ListPlayers(std::vector<std::string>* out);
    // Every player as the rankings read him, as of the last commit: read
    // again first when another connection (an administrator's sqlite3, a
    // test) changed the file since. The characters are added to it after
    // the players, at Open and at each such reading.
    PlayerIndex& Index();
    void SetCharacters(std::vector<PlayerIndexEntry> characters);

    // The one game an account plays without a heart (the tutorial's): taken
    // when it starts, in one transaction, when the player has finished no
    // game and has not taken it before; given back when it did not count.
    FreeGame TakeFreeGame(const PlayerRecord& player, int64_t time);
    bool ReturnFreeGame(const std::string& openId);
    // Every free game taken by an account that has finished no game: at the
    // server's start no game is in flight, so none of them was played.
    bool ReturnFreeGamesLeftOpen();

    // Adds a mail (its id set) and drops the owner's oldest past keep. A
    // mail whose attachment waits is never dropped: it counts toward keep,
    // and the oldest of the others go first.
    bool AddMail(MailRecord& mail, size_t keep);
    // A paper (its id set), in one transaction with the record that its
    // sender wrote to its owner and of the system account he sent it from;
    // the owner's box is then trimmed to keep as AddMail does, and a
    // stranger's paper (from a player the owner never wrote to) trims no
    // paper of a player the owner wrote to either. A paper the trimming
    // would take itself (the box has nothing else to give) is not stored:
    // stored false, nothing changed.
    bool AddPaper(MailRecord& paper, int64_t senderAccount, size_t keep, bool fromStranger, bool* stored);
    // Whether writer ever wrote reader a paper (also before it was trimmed).
    bool Wrote(const std::string& writer, const std::string& reader, bool* wrote);
    // Mails of a type from sender in owner's box that came after owner's
    // last one of that type to sender: the ones he has not answered.
    bool CountUnanswered(const std::string& owner, const std::string& sender, uint8_t type, size_t* count);
    // The same for every sender whose last paper came from a system account.
    bool CountUnansweredOfAccount(const std::string& owner, int64_t account, uint8_t type, size_t* count);
    // Mails of a type in owner's box from players he never wrote to.
    bool CountFromStrangers(const std::string& owner, uint8_t type, size_t* count);
    // The owner's mails, newest first, at most limit.
    bool ListMails(const std::string& owner, size_t limit, std::vector<MailRecord>* out);
    // False when the owner has no such mail (found false) or the store failed.
    bool FindMail(const std::string& owner, uint64_t id, MailRecord* out, bool* found);
    bool SetMailFlag(const std::string& owner, uint64_t id, uint8_t flag);
    // The record credited with a mail's attachment and the mail flagged (or
    // removed), in one transaction.
    bool TakeAttachment(const PlayerRecord& credited, uint64_t id, uint8_t flag, bool remove);
    bool RemoveMailsOfType(const std::string& owner, uint8_t type);

    // A heart from giver to receiver, and the giver's cool-down from time,
    // in one transaction; the receiver's oldest past keep are dropped.
    bool GiveHeart(const std::string& giver, const std::string& receiver, int64_t time, size_t keep,
                   uint32_t* heartId);
    // When giver last gave receiver a heart; -1 for never.
    bool LastGift(const std::string& giver, const std::string& receiver, int64_t* time);
    bool ListHearts(const std::string& owner, size_t limit, std::vector<HeartRecord>* out);
    // The record credited and the hearts removed, in one transaction.
    bool AcceptHearts(const PlayerRecord& credited, const std::vector<uint32_t>& ids);

    enum class ReceiptCredit
    {
        Credited,
        AlreadyUsed, // the player's transaction was credited before: nothing changed
        Failed,
    };
    // The record credited with a store purchase and its transaction marked
    // used, in one transaction; a transaction of the player's already used
    // changes nothing.
    ReceiptCredit CreditReceipt(const PlayerRecord& credited, const std::string& transactionId,
                                const std::string& productId, int64_t time);

    // Reads made while one stands share one read transaction: they see the
    // file as of the first of them and take its lock once, where each read
    // alone takes it again (most of a small read's cost). Held around reads
    // only: a change made while one stands cannot begin its own transaction.
    // A reading that does not begin leaves each read on its own.
    class Reading
    {
    public:
        explicit Reading(PlayerStore& store);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        PlayerStore& m_store;
        bool m_open;
    };

    const std::string& LastError() const { return m_error; }

private:
    struct Statements;

    bool Exec(const char* sql);
    bool Prepare();
    bool WriteRecord(const PlayerRecord& record);
    bool Fail(const char* what);
    bool FillIndex();
    // The file's data version, which only commits of other connections change.
    bool DataVersion(int64_t* version);

    sqlite3* m_db = nullptr;
    std::unique_ptr<Statements> m_stmt;
    std::unique_ptr<PlayerIndex> m_index;
    std::vector<PlayerIndexEntry> m_characters;
    int64_t m_dataVersion = 0;
    std::string m_error;
};
