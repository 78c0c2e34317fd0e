#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Our values of the local game server (bundle "Settings/local-server.json"):
// the configuration it hands the client at enter game, the level curve, the
// item prices and the bounds of its connections. Loaded once at start; a
// file that does not parse or leaves a value out of range is refused as a
// whole.
struct LocalServerSettings
{
    struct Item
    {
        uint16_t type = 0;
        uint16_t unlockLevel = 0;
        uint16_t price = 0; // coins
        std::string effect;
    };
    // A friend every player has besides the server's other players.
    struct Npc
    {
        std::string id;
        std::string name;
        uint32_t quickScore = 0;
        uint32_t endlessScore = 0;
        uint16_t level = 1;
        // What its card shows beside the scores, quick then endless: games
        // played and best combo, and the most stages of a quick game. Left
        // at 0, a mode with a score counts one game, a combo of one and one
        // stage: a card never shows "0" beside a score.
        std::array<uint32_t, 2> plays = {0, 0};
        std::array<uint32_t, 2> combo = {0, 0};
        uint32_t stage = 0;

        // The mode's score (0 quick, 1 endless) and what it shows with it.
        uint32_t Score(int mode) const { return mode == 0 ? quickScore : endlessScore; }
        uint32_t Plays(int mode) const { return plays[size_t(mode)] != 0 ? plays[size_t(mode)] : Score(mode) > 0; }
        uint32_t Combo(int mode) const { return combo[size_t(mode)] != 0 ? combo[size_t(mode)] : Score(mode) > 0; }
        uint32_t Stage() const { return stage != 0 ? stage : quickScore > 0; }
    };
    struct Notice
    {
        uint64_t id = 0;
        uint8_t type = 0; // 0 rolling, 4 notice mail, others pop-up
        uint8_t priority = 0;
        uint16_t minLevel = 0;
        std::string content;
        std::string title; // a pop-up's heading on the notice board; may be empty
        int language = -1; // the display language of its words: only for players of it; -1 for all
    };
    struct Award
    {
        uint32_t item = 0;
        uint32_t count = 0;
    };
    // Coins or hearts sold for diamonds.
    struct ShopItem
    {
        uint16_t id = 0; // 0xFFFF is the client's "none"
        uint16_t price = 0; // diamonds
        uint32_t count = 0;
    };
    // Diamonds sold by the platform store, by its product id.
    struct DiamondProduct
    {
        std::string id;
        uint32_t diamonds = 0;
    };

    static constexpr const char* BUNDLE_FILE = "Settings/local-server.json";

    std::string playerName = "Player";
    uint32_t startCoins = 1000;
    uint32_t maxHearts = 5;
    uint32_t heartRecoverSeconds = 600;
    uint8_t heartBeatSeconds = 30; // the client never goes below 10
    uint8_t quickTimeLimit = 60;   // seconds
    uint8_t endlessTimeLimit = 90; // seconds
    // A game's clock plus the pausing it may take in all, seconds: one
    // value for both modes, so each mode's game may stand paused for this
    // less its own time limit (50 s quick, 20 s endless).
    uint32_t timeLimitWithPauses = 110;
    uint8_t bombKillCount = 20;
    // Endless games: a magnet every that many steps of a combo, and the
    // fever that that many kills in a row start, lasting at most that long.
    uint8_t magnetComboStep = 2;
    uint8_t feverKills = 12;
    uint8_t feverSeconds = 5;
    uint8_t vipAdd = 100;
    // The client's customer mode for its next start: the login page offers
    // the guest game while it is not 0 (the client keeps it on disk).
    uint8_t customerMode = 1;
    // A counted game earns expPerGame experience, plus one point per
    // scorePerExp of its score: a few games at a casual pace reach level 2.
    uint32_t expPerGame = 35;
    uint32_t scorePerExp = 100;   // score points that earn one experience point
    uint32_t scorePerCoin = 1000; // score points that earn one coin
    // The highest score one game can reach; the client gets it with the
    // configuration and never goes past it, so a result above it is forged.
    uint32_t scoreCap = 2500000;
    // The most coins a player holds; the client shows its balance as a
    // signed 32-bit sum (coins less pending spends), so at most 2^31 - 1.
    uint32_t maxCoins = 99999999;
    // Experience each level needs to reach the next, from level 1. The
    // curve has one level per entry: the last is the top, whose experience
    // stops one short of its entry.
    std::vector<uint32_t> levelUpExp{100};
    std::vector<uint16_t> loginReward; // coins of days 1 to 7
    std::vector<Item> items;
    std::vector<std::pair<uint8_t, uint8_t>> combo; // count, tenths of a second
    std::vector<Award> ratingAwards;

    // The social world.
    std::vector<Npc> npcs{{"NPC001", "Ada", 0, 0, 1}, {"NPC002", "Bo", 0, 0, 1}};
    std::vector<Notice> notices;
    uint32_t heartGiftCoolDown = 3600; // seconds between two hearts to one friend
    uint16_t focusMaxNum = 10;         // the followed group's most and least members
    uint8_t focusMinNum = 1;
    uint16_t paperMaxSize = 279;       // bytes of a paper's text
    // Papers in a box that its owner has not answered, from one sender and
    // from all the senders of one system account of this machine.
    uint16_t maxNoResponseSend = 5;
    // Papers in a box from players its owner never wrote to, in all: below
    // mailKeep, so strangers never fill a box.
    uint32_t maxStrangerPapers = 20;
    // Weekly scores that earn the achievements' additions, lowest first.
    std::vector<uint32_t> achieveThresholds{50000, 120000, 300000, 1000000};
    uint32_t mailKeep = 50;      // mails and papers a box keeps; the oldest go first
    uint32_t heartKeep = 50;     // hearts received and not accepted
    // The most hearts a player holds: gifts and attachments go past
    // maxHearts, which only recovery stops at.
    uint32_t heartCeiling = 99;
    uint32_t nearbyRadius = 10000; // metres
    uint32_t allowedShares = 3;  // shares a day
    uint32_t arborShares = 1;    // social-space shares (146) a day

    // The shop.
    uint32_t startDiamonds = 100; // a new account's balance
    // The most diamonds a player holds: the client keeps its balance as a
    // signed 32-bit number.
    uint32_t maxDiamonds = 99999999;
    std::vector<ShopItem> shopHearts;
    std::vector<ShopItem> shopCoins;
    std::vector<DiamondProduct> storeProducts;

    // Where players' pictures are served: each player's (and character's)
    // picture URL is this base, "/" and the URL-encoded id. Empty: no
    // pictures. Only http and https; the whole URL must fit the client's
    // 512-byte field with the longest id encoded.
    std::string avatarBaseUrl;
    static constexpr size_t kMostAvatarBaseBytes = 256;

    // Game-master commands (154) change players at will: for a test
    // machine only.
    bool gmCommands = false;

    // Bounds of the connections; past one, that connection alone closes.
    // At the cap a connection that has sent nothing yet makes way for a new
    // one, the longest waiting first.
    uint32_t maxConnections = 4096;
    // Connections of one system account of this machine once its logins are
    // named (those that cannot be named count as one account): one more is
    // closed at its login.
    uint32_t maxConnectionsPerSystemAccount = 256;
    // A packet not yet whole; the client writes no request over 32,768 bytes.
    uint32_t maxUncutBytes = 32768;
    // Replies a client has not read yet.
    uint32_t maxUnsentBytes = 262144;
    uint32_t loginTimeoutMs = 15000; // from connect to an accepted 120
    // Since the last packet: four heartbeats, so one late beat is no loss.
    uint32_t idleTimeoutMs = 120000;
    // Accounts registered in one minute of the server's clock: first from
    // one system account of this machine (a connection whose account cannot
    // be told registers none), then in all; a login of a further new open
    // id is refused until the next minute.
    uint32_t newAccountsPerSystemAccount = 5;
    uint32_t newAccountsPerMinute = 60;

    bool Load(const std::string& path, std::string* error);
    // A shop item of a list by its id; null when the list has none.
    static const ShopItem* FindShopItem(const std::vector<ShopItem>& list, uint16_t id);
    // A store product by its id; null when we do not sell it.
    const DiamondProduct* FindDiamondProduct(const std::string& id) const;
    // Price of an item type in coins; false for a type we do not sell.
    bool PriceOf(uint32_t type, uint32_t* price) const;
    uint32_t LevelUpExp(uint32_t level) const;
    // The picture URL of a player or character id; empty without a base.
    std::string AvatarUrl(const std::string& id) const;
    uint32_t TopLevel() const;
};
