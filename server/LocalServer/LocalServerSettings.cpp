/*
 * Reads the server's JSON settings into a checked set of values and answers the lookups made on
 * them. Load fills a fresh object key by key, first the plain numbers and the rules between them,
 * then texts and lists, and replaces the object's own values at the very end, so a refused file
 * changes nothing. A key the file leaves out keeps its built-in default, and a key the code does
 * not know is passed over without an error. The lookups below Load work on the lists it stored and
 * change nothing; two of them also serve Load itself, to find ids named twice.
 */
#include "LocalServerSettings.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

namespace {

// Reads an optional integer: a missing key succeeds and leaves out at its default, while a value
// of another type or outside low to high fails and sets the error. The final cast to T does not
// check again, so high must fit T: a uint8_t field needs a high of at most 255.
template <class T>
bool ReadNum(const nlohmann::json& doc, const char* key, T& out, long long low, long long high, std::string* error)
{
    if (!doc.contains(key))
        return true;
    const auto& value = doc[key];
    // The type test comes first because get throws on a text or a list. An unsigned number past
    // the signed 64-bit range turns negative in get and fails the low bound, which holds as long
    // as low is not negative.
    if (!value.is_number_integer() || value.get<long long>() < low || value.get<long long>() > high) {
        *error = std::string("\"") + key + "\" is not an integer in range";
        return false;
    }
    out = T(value.get<long long>());
    return true;
}

// A picture base: http:// or https://, a host after it, and nothing a URL
// may not hold as it is (spaces, controls, bytes past ASCII).
bool AvatarBaseAccepted(const std::string& base)
{
    std::string lower = base.substr(0, 8);
    // The cast matters because tolower is undefined for the negative values that a signed char
    // gives bytes past ASCII.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // Becomes the index where the host starts, 7 or 8, and stays 0 when neither scheme matches.
    size_t host = 0;
    if (lower.rfind("http://", 0) == 0)
        host = 7;
    else if (lower.rfind("https://", 0) == 0)
        host = 8;
    if (host == 0 || base.size() <= host || base[host] == '/' ||
        base.size() > LocalServerSettings::kMostAvatarBaseBytes)
        return false;
    // A byte past ASCII fails either way: it is negative, thus below the space, where char is
    // signed, and above 0x7F where it is not.
    return std::all_of(base.begin(), base.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

} // namespace

// Returns false at the first rule broken, with that rule's message in error. The rules between two
// values run after both were read, so they also compare a value from the file with another's
// default.
bool LocalServerSettings::Load(const std::string& path, std::string* error)
{
    // A caller may pass null for error; the messages then go to this local text, so the code below
    // writes through error without testing it.
    std::string ignored;
    if (!error)
        error = &ignored;
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    // With exceptions turned off, broken JSON comes back as a discarded value rather than a throw,
    // and the next test catches it together with a whole document that is a list or a bare value.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        *error = path + " is not a JSON object";
        return false;
    }
    // Starts from the built-in defaults, not from what this object holds now: loading a second
    // file does not inherit values from the first.
    LocalServerSettings s;
    constexpr long long u16 = 0xFFFF, u8 = 0xFF, u32 = 0xFFFFFFFFll, i32 = 0x7FFFFFFF;
    // The chain stops at the first value refused, so error names that key. Each upper bound fits
    // the field it fills; widening one means checking the field's type as well.
    if (!ReadNum(doc, "startCoins", s.startCoins, 0, u32, error) ||
        !ReadNum(doc, "maxHearts", s.maxHearts, 1, u8, error) ||
        !ReadNum(doc, "heartRecoverSeconds", s.heartRecoverSeconds, 1, u16, error) ||
        !ReadNum(doc, "heartBeatSeconds", s.heartBeatSeconds, 10, u8, error) ||
        !ReadNum(doc, "quickTimeLimit", s.quickTimeLimit, 1, u8, error) ||
        !ReadNum(doc, "endlessTimeLimit", s.endlessTimeLimit, 1, u8, error) ||
        !ReadNum(doc, "timeLimitWithPauses", s.timeLimitWithPauses, 1, u16, error) ||
        !ReadNum(doc, "bombKillCount", s.bombKillCount, 1, u8, error) ||
        !ReadNum(doc, "magnetComboStep", s.magnetComboStep, 1, u8, error) ||
        !ReadNum(doc, "feverKills", s.feverKills, 1, u8, error) ||
        !ReadNum(doc, "feverSeconds", s.feverSeconds, 1, u8, error) ||
        !ReadNum(doc, "vipAdd", s.vipAdd, 0, u8, error) || !ReadNum(doc, "customerMode", s.customerMode, 0, u8, error) ||
        !ReadNum(doc, "scorePerExp", s.scorePerExp, 1, u32, error) ||
        !ReadNum(doc, "expPerGame", s.expPerGame, 0, u16, error) ||
        !ReadNum(doc, "scorePerCoin", s.scorePerCoin, 1, u32, error) ||
        !ReadNum(doc, "scoreCap", s.scoreCap, 1, u32, error) ||
        !ReadNum(doc, "maxCoins", s.maxCoins, 0, i32, error) ||
        !ReadNum(doc, "maxConnections", s.maxConnections, 1, 1000000, error) ||
        !ReadNum(doc, "maxConnectionsPerSystemAccount", s.maxConnectionsPerSystemAccount, 1, 1000000, error) ||
        !ReadNum(doc, "maxUncutBytes", s.maxUncutBytes, 1024, 1 << 20, error) ||
        !ReadNum(doc, "maxUnsentBytes", s.maxUnsentBytes, 0x10000, 1 << 30, error) ||
        !ReadNum(doc, "loginTimeoutMs", s.loginTimeoutMs, 1000, 3600000, error) ||
        !ReadNum(doc, "idleTimeoutMs", s.idleTimeoutMs, 1000, 86400000, error) ||
        !ReadNum(doc, "newAccountsPerMinute", s.newAccountsPerMinute, 1, 1000000, error) ||
        !ReadNum(doc, "newAccountsPerSystemAccount", s.newAccountsPerSystemAccount, 1, 1000000, error) ||
        !ReadNum(doc, "heartGiftCoolDown", s.heartGiftCoolDown, 1, u16, error) ||
        !ReadNum(doc, "focusMaxNum", s.focusMaxNum, 1, 50, error) ||
        !ReadNum(doc, "focusMinNum", s.focusMinNum, 0, 50, error) ||
        !ReadNum(doc, "paperMaxSize", s.paperMaxSize, 1, 279, error) ||
        !ReadNum(doc, "maxNoResponseSend", s.maxNoResponseSend, 1, u16, error) ||
        !ReadNum(doc, "maxStrangerPapers", s.maxStrangerPapers, 1, 50, error) ||
        !ReadNum(doc, "mailKeep", s.mailKeep, 1, 50, error) || !ReadNum(doc, "heartKeep", s.heartKeep, 1, 50, error) ||
        !ReadNum(doc, "nearbyRadius", s.nearbyRadius, 1, 20000000, error) ||
        !ReadNum(doc, "allowedShares", s.allowedShares, 0, u32, error) ||
        !ReadNum(doc, "heartCeiling", s.heartCeiling, 1, u16, error) ||
        !ReadNum(doc, "arborShares", s.arborShares, 0, u8, error) ||
        !ReadNum(doc, "startDiamonds", s.startDiamonds, 0, i32, error) ||
        !ReadNum(doc, "maxDiamonds", s.maxDiamonds, 0, i32, error))
        return false;
    // A file that sets one of the two is measured against the other's default: "mailKeep" of 20
    // alone is refused, since maxStrangerPapers is 20 by default.
    if (s.maxStrangerPapers >= s.mailKeep) {
        *error = "\"maxStrangerPapers\" is not below \"mailKeep\": strangers could fill a box";
        return false;
    }
    // A file that raises only "maxHearts" takes the ceiling along: 200 hearts with no ceiling
    // given make it max(99, 200) = 200. A ceiling the file does give is left alone and must pass
    // the next test.
    if (!doc.contains("heartCeiling"))
        s.heartCeiling = std::max(s.heartCeiling, s.maxHearts);
    if (s.heartCeiling < s.maxHearts) {
        *error = "\"heartCeiling\" is below \"maxHearts\"";
        return false;
    }
    // At or below a mode's time limit, every pause of that mode's game
    // would end it.
    if (s.timeLimitWithPauses <= std::max(s.quickTimeLimit, s.endlessTimeLimit)) {
        *error = "\"timeLimitWithPauses\" leaves a game no pause: it is not above both time limits";
        return false;
    }
    if (s.focusMinNum > s.focusMaxNum) {
        *error = "\"focusMinNum\" is above \"focusMaxNum\"";
        return false;
    }
    if (doc.contains("gmCommands")) {
        if (!doc["gmCommands"].is_boolean()) {
            *error = "\"gmCommands\" is not true or false";
            return false;
        }
        s.gmCommands = doc["gmCommands"].get<bool>();
    }
    // A client beats once per heartBeatSeconds: one late beat must not cost
    // it the connection.
    if (s.idleTimeoutMs < 2000u * s.heartBeatSeconds) {
        *error = "\"idleTimeoutMs\" is shorter than two heartbeats";
        return false;
    }
    // Lowering only "maxDiamonds" below the default start of 100 is refused; the file must then
    // lower "startDiamonds" too. The coins below follow the same rule.
    if (s.startDiamonds > s.maxDiamonds) {
        *error = "\"startDiamonds\" is above \"maxDiamonds\"";
        return false;
    }
    if (s.startCoins > s.maxCoins) {
        *error = "\"startCoins\" is above \"maxCoins\"";
        return false;
    }
    if (doc.contains("playerName")) {
        // The size counts bytes, not characters, so a name in a script of three-byte UTF-8
        // characters has room for 21. An empty name passes.
        if (!doc["playerName"].is_string() || doc["playerName"].get<std::string>().size() >= 64) {
            *error = "\"playerName\" is not a text under 64 bytes";
            return false;
        }
        s.playerName = doc["playerName"].get<std::string>();
    }
    if (doc.contains("avatarBaseUrl")) {
        const auto& base = doc["avatarBaseUrl"];
        // An empty text is let through before the address check, which would refuse it: it is how
        // a file says that there are no pictures.
        if (!base.is_string() || (!base.get<std::string>().empty() && !AvatarBaseAccepted(base.get<std::string>()))) {
            *error = "\"avatarBaseUrl\" is not empty nor an http:// or https:// address of at most " +
                     std::to_string(kMostAvatarBaseBytes) + " bytes";
            return false;
        }
        s.avatarBaseUrl = base.get<std::string>();
    }
    // Finds an optional list with three outcomes: null when the key is missing, the document
    // itself when the value is no list or too long, otherwise the list. Callers skip the block on
    // null and must ask bad before they iterate, as the document would otherwise be walked as if
    // it were the list.
    auto list = [&](const char* key, size_t most) -> const nlohmann::json* {
        if (!doc.contains(key))
            return nullptr;
        if (!doc[key].is_array() || doc[key].size() > most) {
            *error = std::string("\"") + key + "\" is not a list of at most " + std::to_string(most);
            return &doc; // a non-array marks the failure
        }
        return &doc[key];
    };
    // Compares addresses, not contents; no value inside the document shares the document's own
    // address.
    auto bad = [&](const nlohmann::json* j) { return j == &doc; };
    // A null value is no integer, so the callers' e.value(key, json()) makes a missing field fail
    // here: that is how required fields are told from those given a numeric default.
    auto isU = [](const nlohmann::json& j, long long high) {
        return j.is_number_integer() && j.get<long long>() >= 0 && j.get<long long>() <= high;
    };

    if (auto* curve = list("levelUpExp", 1000)) {
        if (bad(curve))
            return false;
        // The field starts with a built-in curve, which the file's list replaces instead of
        // extending.
        s.levelUpExp.clear();
        for (auto& e : *curve) {
            if (!isU(e, u32) || e.get<long long>() == 0) {
                *error = "\"levelUpExp\" holds a value that is not a positive integer";
                return false;
            }
            s.levelUpExp.push_back(uint32_t(e.get<long long>()));
        }
        // An empty curve is refused, though other lists may be empty: a loaded file thus gives at
        // least one level.
        if (s.levelUpExp.empty()) {
            *error = "\"levelUpExp\" is empty";
            return false;
        }
    }
    if (auto* reward = list("loginReward", 7)) {
        if (bad(reward))
            return false;
        for (auto& e : *reward) {
            if (!isU(e, u16)) {
                *error = "\"loginReward\" holds a value out of range";
                return false;
            }
            s.loginReward.push_back(uint16_t(e.get<long long>()));
        }
    }
    if (auto* items = list("items", 16)) {
        if (bad(items))
            return false;
        for (auto& e : *items) {
            // is_object must come first, because value throws on anything but an object. The
            // effect is looked up by index only after its presence and type are known.
            if (!e.is_object() || !isU(e.value("type", nlohmann::json()), u16) ||
                !isU(e.value("unlockLevel", nlohmann::json()), u16) || !isU(e.value("price", nlohmann::json()), u16) ||
                !e.value("effect", nlohmann::json()).is_string() || e["effect"].get<std::string>().size() >= 128) {
                *error = "\"items\" holds an entry without type, unlockLevel, price and effect";
                return false;
            }
            s.items.push_back(Item{uint16_t(e["type"].get<int>()), uint16_t(e["unlockLevel"].get<int>()),
                                   uint16_t(e["price"].get<int>()), e["effect"].get<std::string>()});
        }
    }
    if (auto* combo = list("combo", 16)) {
        if (bad(combo))
            return false;
        for (auto& e : *combo) {
            // The size is tested before the elements are indexed. An entry [10, 25] means a count
            // of 10 and 2.5 seconds.
            if (!e.is_array() || e.size() != 2 || !isU(e[0], u8) || !isU(e[1], u8)) {
                *error = "\"combo\" holds an entry that is not [count, tenths]";
                return false;
            }
            s.combo.emplace_back(uint8_t(e[0].get<int>()), uint8_t(e[1].get<int>()));
        }
    }
    if (auto* awards = list("ratingAwards", 8)) {
        if (bad(awards))
            return false;
        for (auto& e : *awards) {
            if (!e.is_object() || !isU(e.value("item", nlohmann::json()), u32) ||
                !isU(e.value("count", nlohmann::json()), u32)) {
                *error = "\"ratingAwards\" holds an entry without item and count";
                return false;
            }
            // Read as long long because both numbers may go up to 0xFFFFFFFF, past what an int
            // holds.
            s.ratingAwards.push_back(
                Award{uint32_t(e["item"].get<long long>()), uint32_t(e["count"].get<long long>())});
        }
    }
    // True for an object whose key holds a text of at most that many bytes, the limit included. A
    // missing key counts as no text, and an empty text passes, so callers that need content test
    // for it themselves.
    auto text = [](const nlohmann::json& e, const char* key, size_t most) {
        return e.is_object() && e.value(key, nlohmann::json()).is_string() &&
               e[key].get<std::string>().size() <= most;
    };
    if (auto* npcs = list("npcs", 8)) {
        if (bad(npcs))
            return false;
        // Drops the built-in characters: an empty "npcs" list leaves none, while a missing key
        // keeps them.
        s.npcs.clear();
        for (auto& e : *npcs) {
            if (!text(e, "id", 63) || e["id"].get<std::string>().empty() || !text(e, "name", 63) ||
                !isU(e.value("quick", nlohmann::json()), u32) || !isU(e.value("endless", nlohmann::json()), u32) ||
                !isU(e.value("level", nlohmann::json(1)), u16)) {
                *error = "\"npcs\" holds an entry without id, name, quick and endless";
                return false;
            }
            Npc npc{e["id"].get<std::string>(), e["name"].get<std::string>(),
                    uint32_t(e["quick"].get<long long>()), uint32_t(e["endless"].get<long long>()),
                    uint16_t(e.value("level", 1))};
            // Optional: games played and best combo of both modes, stages.
            auto pair = [&](const char* key, long long high, std::array<uint32_t, 2>& out) {
                // value returns a copy, which the const reference keeps alive to the end of the
                // lambda. A missing key reads as [0, 0], the state in which Npc derives what it
                // shows from the score.
                const nlohmann::json& v = e.value(key, nlohmann::json::array({0, 0}));
                if (!v.is_array() || v.size() != 2 || !isU(v[0], high) || !isU(v[1], high))
                    return false;
                out = {uint32_t(v[0].get<long long>()), uint32_t(v[1].get<long long>())};
                return true;
            };
            // Each pair is quick first, then endless: "plays" of [120, 40] gives 120 quick games
            // and 40 endless ones.
            if (!pair("plays", u32, npc.plays) || !pair("combo", u16, npc.combo) ||
                !isU(e.value("stage", nlohmann::json(0)), u8)) {
                *error = "\"npcs\" holds an entry whose plays, combo or stage are out of range";
                return false;
            }
            npc.stage = uint32_t(e.value("stage", 0));
            s.npcs.push_back(std::move(npc));
        }
    }
    if (auto* notices = list("notices", 10)) {
        if (bad(notices))
            return false;
        for (auto& e : *notices) {
            if (!text(e, "content", 399) || !isU(e.value("id", nlohmann::json()), i32) ||
                !isU(e.value("type", nlohmann::json()), u8) || !isU(e.value("priority", nlohmann::json(0)), u8) ||
                !isU(e.value("minLevel", nlohmann::json(0)), u16)) {
                *error = "\"notices\" holds an entry without id, type and content";
                return false;
            }
            // A title may be missing, but one of the wrong type must be stopped here: the typed
            // value call below would throw on it.
            if (e.contains("title") && !text(e, "title", 63)) {
                *error = "\"notices\" holds a title that is no text of at most 63 bytes";
                return false;
            }
            if (e.contains("language") && !isU(e["language"], u8)) {
                *error = "\"notices\" holds a language that is no display language number";
                return false;
            }
            // The -1 for a notice to all languages comes only from leaving "language" out; written
            // in the file, it fails the range check above.
            s.notices.push_back(Notice{uint64_t(e["id"].get<long long>()), uint8_t(e["type"].get<int>()),
                                       uint8_t(e.value("priority", 0)), uint16_t(e.value("minLevel", 0)),
                                       e["content"].get<std::string>(), e.value("title", std::string()),
                                       e.contains("language") ? e["language"].get<int>() : -1});
        }
    }
    if (auto* thresholds = list("achieveThresholds", 4)) {
        if (bad(thresholds))
            return false;
        // Clearing first also makes back() below refer to the file's previous score rather than to
        // a default.
        s.achieveThresholds.clear();
        for (auto& e : *thresholds) {
            // Each score must be strictly above the one before, so 50000 followed by 50000 is
            // refused. The first has nothing to compare with and may be 0.
            if (!isU(e, u32) || (!s.achieveThresholds.empty() && e.get<long long>() <= s.achieveThresholds.back())) {
                *error = "\"achieveThresholds\" is not a rising list of scores";
                return false;
            }
            s.achieveThresholds.push_back(uint32_t(e.get<long long>()));
        }
    }
    // The reply holds at most 16 items of each kind and 32 products; an id
    // sold twice would make the price the client shows differ from ours.
    auto shopList = [&](const char* key, std::vector<ShopItem>& out) {
        const nlohmann::json* entries = list(key, 16);
        if (bad(entries))
            return false;
        if (!entries)
            return true;
        for (auto& e : *entries) {
            // The id's bound is one below 0xFFFF, which keeps the client's "none" from being sold.
            if (!e.is_object() || !isU(e.value("id", nlohmann::json()), u16 - 1) ||
                !isU(e.value("price", nlohmann::json()), u16) || !isU(e.value("count", nlohmann::json()), i32) ||
                e["count"].get<long long>() == 0) {
                *error = std::string("\"") + key + "\" holds an entry without id, price and a positive count";
                return false;
            }
            ShopItem item{uint16_t(e["id"].get<int>()), uint16_t(e["price"].get<int>()),
                          uint32_t(e["count"].get<long long>())};
            // Searches the entries accepted so far of this list alone: hearts and coins may use
            // the same id, two entries of one list may not.
            if (FindShopItem(out, item.id)) {
                *error = std::string("\"") + key + "\" names an id twice";
                return false;
            }
            out.push_back(item);
        }
        return true;
    };
    if (!shopList("shopHearts", s.shopHearts) || !shopList("shopCoins", s.shopCoins))
        return false;
    if (auto* products = list("storeProducts", 32)) {
        if (bad(products))
            return false;
        for (auto& e : *products) {
            if (!text(e, "id", 95) || e["id"].get<std::string>().empty() ||
                !isU(e.value("diamonds", nlohmann::json()), i32) || e["diamonds"].get<long long>() == 0) {
                *error = "\"storeProducts\" holds an entry without id and a positive diamond count";
                return false;
            }
            DiamondProduct product{e["id"].get<std::string>(), uint32_t(e["diamonds"].get<long long>())};
            // Asks s, which is being filled, and not this object, whose products are still those
            // held before the load.
            if (s.FindDiamondProduct(product.id)) {
                *error = "\"storeProducts\" names an id twice";
                return false;
            }
            s.storeProducts.push_back(std::move(product));
        }
    }
    *this = std::move(s);
    return true;
}

// The result points into the caller's list and is valid only as long as that list stays unchanged.
const LocalServerSettings::ShopItem* LocalServerSettings::FindShopItem(const std::vector<ShopItem>& list, uint16_t id)
{
    for (const ShopItem& item : list)
        if (item.id == id)
            return &item;
    return nullptr;
}

// The result points into storeProducts, so a later successful Load leaves it dangling.
const LocalServerSettings::DiamondProduct* LocalServerSettings::FindDiamondProduct(const std::string& id) const
{
    for (const DiamondProduct& product : storeProducts)
        if (product.id == id)
            return &product;
    return nullptr;
}

// Takes the first item of that type and leaves price untouched when there is none. The type is
// compared at its full 32 bits: 0x10001 does not pass for item 1.
bool LocalServerSettings::PriceOf(uint32_t type, uint32_t* price) const
{
    for (const Item& item : items) {
        if (item.type == type) {
            *price = item.price;
            return true;
        }
    }
    return false;
}

// Levels count from 1 and entries from 0. With a curve of 100, 200, 400, level 1 gives 100 and
// level 3 gives 400; level 0 is treated as level 1, and a level past the end gets the last entry,
// 400. Without a curve the answer is the largest 32-bit number.
uint32_t LocalServerSettings::LevelUpExp(uint32_t level) const
{
    if (levelUpExp.empty())
        return std::numeric_limits<uint32_t>::max();
    size_t index = level == 0 ? 0 : size_t(level - 1);
    return levelUpExp[std::min(index, levelUpExp.size() - 1)];
}

std::string LocalServerSettings::AvatarUrl(const std::string& id) const
{
    if (avatarBaseUrl.empty() || id.empty())
        return std::string();
    // Ids are the players' own (open ids, characters' ids of these
    // settings): every byte but the unreserved ones is escaped, so an id
    // stays one path segment whatever it holds.
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = avatarBaseUrl + "/";
    // The bytes must be unsigned: a negative char would shift to a negative index into kHex. Byte
    // 0xC3 gives digits 12 and 3, written "%C3".
    for (unsigned char c : id) {
        // Spelled-out ranges keep the test to ASCII letters and digits whatever the locale, unlike
        // isalnum.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain || c == '-' || c == '.' || c == '_' || c == '~') {
            url += char(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

// One level per entry of the curve, so three entries make level 3 the top. The cap keeps the
// result within 16 bits, and an empty curve still has level 1.
uint32_t LocalServerSettings::TopLevel() const
{
    return levelUpExp.empty() ? 1 : uint32_t(std::min<size_t>(levelUpExp.size(), 0xFFFF));
}
