/*
 * Derives the name holders, the grid and both score orders from the entries, and answers ranking
 * questions by counting keys in those orders. Put and PutCharacter change the derived parts
 * together through Insert and Erase, while each ranking question first calls SetWeek so that the
 * keys match the week asked. Keys are computed again from the entry and m_week whenever needed, so
 * an entry must leave the orders before either changes.
 */
#include "PlayerIndex.h"

#include <utility>

bool PlayerIndex::Before::operator()(const Key& a, const Key& b) const
{
    if (a.score != b.score)
        return a.score > b.score;
    if (a.lastWeek != b.lastWeek)
        return a.lastWeek;
    // The id keeps equal scores apart: the tree holds a key once, so a tie would otherwise drop a
    // player.
    return a.id < b.id;
}

PlayerRecord::Mode PlayerIndex::ModeIn(const Entry& entry, int mode, int64_t week)
{
    // A copy is rolled; the entry keeps the scores it was put with.
    PlayerRecord::Mode m = entry.modes[size_t(mode)];
    if (!entry.character)
        m.RollTo(week);
    return m;
}

PlayerIndex::Key PlayerIndex::KeyOf(const Entry& entry, int mode) const
{
    const PlayerRecord::Mode m = ModeIn(entry, mode, m_week);
    // Last week's score counts only as scored or not: 10 and 500 rank alike.
    return Key{m.weekScore, m.prevWeekScore != 0, entry.id};
}

void PlayerIndex::Rank(const Entry& entry)
{
    for (int mode = 0; mode < 2; ++mode)
        m_orders[size_t(mode)].insert(KeyOf(entry, mode));
}

void PlayerIndex::Insert(const Entry& entry)
{
    Rank(entry);
    if (!entry.name.empty())
        m_holders.emplace(entry.name, entry.id);
    if (entry.located)
        m_located.Put(entry.id, NearbyGrid::Place{entry.latitude, entry.longitude});
}

// Needs the entry as it was inserted, under the same m_week, or the keys computed here miss those
// in the orders.
void PlayerIndex::Erase(const Entry& entry)
{
    for (int mode = 0; mode < 2; ++mode)
        m_orders[size_t(mode)].erase(KeyOf(entry, mode));
    auto [first, last] = m_holders.equal_range(entry.name);
    for (auto holder = first; holder != last; ++holder) {
        // Several ids may share a name, so only this one's pair goes.
        if (holder->second == entry.id) {
            m_holders.erase(holder);
            break;
        }
    }
    m_located.Remove(entry.id);
}

void PlayerIndex::Clear()
{
    m_entries.clear();
    m_holders.clear();
    m_located.Clear();
    for (Order& order : m_orders)
        order.clear();
}

bool PlayerIndex::NameHeldByAnother(const std::string& name, const std::string& id) const
{
    auto [first, last] = m_holders.equal_range(name);
    for (auto holder = first; holder != last; ++holder)
        if (holder->second != id)
            return true;
    return false;
}

void PlayerIndex::Put(const PlayerRecord& record)
{
    Entry entry;
    entry.id = record.openId;
    entry.name = record.name;
    entry.level = record.level;
    entry.toggles = record.toggles;
    entry.modes = record.modes;
    entry.located = record.located;
    entry.latitude = record.latitude;
    entry.longitude = record.longitude;
    auto found = m_entries.find(entry.id);
    if (found != m_entries.end()) {
        // Before the overwrite, while the old scores, name and id can still be read from the
        // entry.
        Erase(found->second);
        found->second = std::move(entry);
        Insert(found->second);
        return;
    }
    Insert(m_entries.emplace(record.openId, std::move(entry)).first->second);
}

void PlayerIndex::PutCharacter(Entry entry)
{
    entry.character = true;
    if (m_entries.count(entry.id) != 0)
        return;
    std::string id = entry.id;
    Insert(m_entries.emplace(std::move(id), std::move(entry)).first->second);
}

// The pointer outlives later additions, and a Put of the same id changes what it shows; Clear ends
// it.
const PlayerIndex::Entry* PlayerIndex::Find(const std::string& id) const
{
    auto found = m_entries.find(id);
    return found == m_entries.end() ? nullptr : &found->second;
}

void PlayerIndex::SetWeek(int64_t week)
{
    if (week == m_week)
        return;
    // Every player's keys change at the turn: made again, once a week.
    m_week = week;
    // Emptied whole, since the old keys can't be computed once m_week has moved.
    for (Order& order : m_orders)
        order.clear();
    for (const auto& [id, entry] : m_entries)
        Rank(entry);
}

size_t PlayerIndex::Ahead(int mode, uint32_t score, bool lastWeek) const
{
    // No id is empty: the empty one stands first among its equals.
    return m_orders[size_t(mode)].order_of_key(Key{score, lastWeek, std::string()});
}

size_t PlayerIndex::PlaceOf(const std::string& viewer, int mode, int64_t week)
{
    SetWeek(week);
    const Entry* self = Find(viewer);
    if (!self)
        return 0;
    const Key key = KeyOf(*self, mode);
    return Ahead(mode, key.score, key.lastWeek);
}

size_t PlayerIndex::PlaceWith(const std::string& viewer, int mode, int64_t week, uint32_t score)
{
    SetWeek(week);
    const Entry* self = Find(viewer);
    if (!self)
        return 0;
    const Key held = KeyOf(*self, mode);
    // His own key is among those ahead only where it stands ahead of the score asked.
    const bool selfAhead = Before()(held, Key{score, held.lastWeek, std::string()});
    // With the viewer at 50 and others at 80 and 40, asking for 30 finds three ahead, less
    // himself: place 2.
    return Ahead(mode, score, held.lastWeek) - (selfAhead ? 1 : 0);
}

const PlayerIndex::Entry* PlayerIndex::At(const std::string& viewer, int mode, int64_t week, size_t place)
{
    SetWeek(week);
    const Order& order = m_orders[size_t(mode)];
    if (place >= order.size())
        return nullptr;
    const Entry* self = Find(viewer);
    size_t index = place;
    if (self) {
        // The order holds the viewer among his equals by id; he sees himself
        // first among them.
        const Key key = KeyOf(*self, mode);
        const size_t first = Ahead(mode, key.score, key.lastWeek);
        const size_t held = order.order_of_key(key);
        if (place == first)
            return self;
        // Those between his shown and held places move down one: if A, B and viewer C tie at the
        // top, first is 0 and held is 2, so places 0, 1, 2 give C, A, B.
        if (place > first && place <= held)
            index = place - 1;
    }
    return Find(order.find_by_order(index)->id);
}
