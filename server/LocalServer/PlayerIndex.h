#pragma once

#include "NearbyGrid.h"
#include "PlayerStore.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

// One player or character as the index holds him.
struct PlayerIndexEntry
{
    std::string id;
    std::string name;       // a character's own; a player's from his record (empty for none)
    bool character = false; // scores fixed by the settings, never rolled
    uint32_t level = 1;
    uint32_t toggles = 0;
    std::array<PlayerRecord::Mode, 2> modes;
    bool located = false;
    int64_t latitude = 0;
    int64_t longitude = 0;
};

// What the rankings, the nearby list and the stranger look-ups read of every
// player and character, kept in memory and ordered by each mode's weekly
// score, and the located players in a grid of places, so that a request
// reads a page of it and never walks every player: a place, a row at a
// place, a page, all in O(log n) whatever the number of players, and the
// players around a place. The store fills it at Open and puts each record it writes after
// the commit, and fills it again when another connection changed the file;
// the week's turn re-keys it once, at the first question of the new week.
// One thread at a time, as the store.
class PlayerIndex
{
public:
    using Entry = PlayerIndexEntry;
    using Entries = std::unordered_map<std::string, Entry>;

    void Clear();
    // Adds or replaces the player's entry (a player takes over the entry
    // of a character with his id).
    void Put(const PlayerRecord& record);
    // A character of the settings, unless a player has his id.
    void PutCharacter(Entry entry);

    size_t Size() const { return m_entries.size(); }
    const Entry* Find(const std::string& id) const;
    const Entries& All() const { return m_entries; }
    // Whether a player or character other than id goes by this name (a
    // player's own, not the settings' name of the unnamed).
    bool NameHeldByAnother(const std::string& name, const std::string& id) const;
    // The players located where they last told.
    const NearbyGrid& Located() const { return m_located; }

    // The ranking of a mode as `viewer` sees it in `week`: this week's score,
    // then a score last week, then the viewer himself, then the ids' bytes.
    // Places count from 0; the viewer must be in the index.
    size_t PlaceOf(const std::string& viewer, int mode, int64_t week);
    // Where the viewer would stand among the others with that week's score
    // (his score last week as it is).
    size_t PlaceWith(const std::string& viewer, int mode, int64_t week, uint32_t score);
    // The entry at a place; null past the end.
    const Entry* At(const std::string& viewer, int mode, int64_t week, size_t place);

    // An entry's mode as it stands in `week` (its scores rolled on).
    static PlayerRecord::Mode ModeIn(const Entry& entry, int mode, int64_t week);

private:
    struct Key
    {
        uint32_t score = 0;
        bool lastWeek = false; // scored in the week before
        std::string id;
    };
    struct Before
    {
        bool operator()(const Key& a, const Key& b) const;
    };
    using Order = __gnu_pbds::tree<Key, __gnu_pbds::null_type, Before, __gnu_pbds::rb_tree_tag,
                                   __gnu_pbds::tree_order_statistics_node_update>;

    Key KeyOf(const Entry& entry, int mode) const;
    // Its keys in each mode's order.
    void Rank(const Entry& entry);
    void Insert(const Entry& entry);
    void Erase(const Entry& entry);
    void SetWeek(int64_t week);
    // Entries strictly ahead of (score, lastWeek) in the mode's order.
    size_t Ahead(int mode, uint32_t score, bool lastWeek) const;

    Entries m_entries;
    std::unordered_multimap<std::string, std::string> m_holders; // name -> ids that go by it
    NearbyGrid m_located;
    std::array<Order, 2> m_orders;
    int64_t m_week = 0; // the week the orders' keys are of
};
