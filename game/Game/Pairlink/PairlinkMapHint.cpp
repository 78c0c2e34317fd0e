// The hint searches over the block list, the dead-board check and the
// reshuffle it starts.
#include "PairlinkMap.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Debug.h"
#include "PairlinkMapBits.h"

namespace Lumora {

using namespace BoardBits;

// The block list's entries as bits, entry i as bit i, for lists of up to
// 64 entries: a search for the partners of a tile then visits only the
// later entries of its kind instead of testing every later entry.
struct PairlinkMap::KindBits
{
    static constexpr size_t MAX_ENTRIES = 64;
    uint64_t byKind[64]; // entries whose type is congruent to the index modulo 64
    uint64_t notIce;
    uint64_t all;

    // False, and nothing filled, for a longer list.
    bool Fill(const BlockVec& list)
    {
        if (list.size() > MAX_ENTRIES)
            return false;
        for (const Block* b : list)
            byKind[Slot(*b)] = 0;
        notIce = 0;
        for (size_t i = list.size(); i-- > 0;) {
            byKind[Slot(*list[i])] |= Bit(static_cast<int>(i));
            notIce = notIce << 1 | static_cast<uint64_t>(list[i]->attribute != BLOCK_ATTRIBUTE_ICE);
        }
        all = list.size() == MAX_ENTRIES ? ~uint64_t(0) : BitsBelow(static_cast<int>(list.size()));
        return true;
    }
    // The first entry among candidates (in list order) that may pair with
    // a: not ice, with a's attribute and type. -1 for none.
    static int FirstPartner(const BlockVec& list, uint64_t candidates, const Block& a)
    {
        for (; candidates != 0; candidates &= candidates - 1) {
            const int k = __builtin_ctzll(candidates);
            if (list[static_cast<size_t>(k)]->attribute == a.attribute && list[static_cast<size_t>(k)]->type == a.type)
                return k;
        }
        return -1;
    }
    // The later entries of a's kind that are not ice, within open.
    uint64_t Candidates(const Block& a, size_t i, uint64_t open) const
    {
        return byKind[Slot(a)] & notIce & open & BitsAbove(static_cast<int>(i));
    }
    static size_t Slot(const Block& b) { return static_cast<uint32_t>(b.type) & 63u; }
};

// The block list's entries chained by attribute and kind, for lists too
// long for KindBits: next[i] is the first later entry with entry i's
// attribute and type, or NONE. A search then visits only the later entries
// of a tile's kind instead of every later entry. The chains are made in one
// pass from the end of the list, through an open-addressed table of the
// (attribute, type) keys met so far with the entry that last had each; the
// board keeps the vectors between searches.
struct PairlinkMap::KindChains
{
    static constexpr uint32_t NONE = 0xFFFFFFFFu;

    static const std::vector<uint32_t>& Chain(const PairlinkMap& map)
    {
        const BlockVec& list = map.m_BlockVec;
        size_t size = 64;
        while (size < 2 * list.size())
            size *= 2;
        const size_t mask = size - 1;
        std::vector<uint64_t>& keys = map.m_KindKeys;
        std::vector<uint32_t>& last = map.m_KindLast;
        std::vector<uint32_t>& next = map.m_KindNext;
        keys.assign(size, 0);
        last.assign(size, NONE);
        next.assign(list.size(), NONE);
        for (size_t i = list.size(); i-- > 0;) {
            const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(list[i]->attribute)) << 32 |
                                 static_cast<uint32_t>(list[i]->type);
            size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
            while (last[slot] != NONE && keys[slot] != key)
                slot = (slot + 1) & mask;
            next[i] = last[slot];
            keys[slot] = key;
            last[slot] = static_cast<uint32_t>(i);
        }
        return next;
    }
};

int PairlinkMap::GetHintPair(Pos* first, Pos* second) const
{
    if (NormalBlocksEmpty())
        return 0;
    KindBits kinds;
    const bool grouped = kinds.Fill(m_BlockVec);
    // Chained only when needed: the search often ends at the first tiles.
    const std::vector<uint32_t>* chains = nullptr;
    const size_t count = m_BlockVec.size();
    for (size_t j = 0; j + 1 < count; ++j) {
        const Block* a = m_BlockVec[j];
        if (a->attribute != BLOCK_ATTRIBUTE_NORMAL)
            continue;
        // Only the first later tile of A's type is tried against A.
        const Block* b = nullptr;
        if (grouped) {
            const int k = KindBits::FirstPartner(m_BlockVec, kinds.Candidates(*a, j, kinds.all), *a);
            b = k >= 0 ? m_BlockVec[static_cast<size_t>(k)] : nullptr;
        } else {
            if (chains == nullptr)
                chains = &KindChains::Chain(*this);
            const uint32_t k = (*chains)[j];
            b = k != KindChains::NONE ? m_BlockVec[k] : nullptr;
        }
        if (b != nullptr && LinkForHint(*a, *b)) {
            if (first != nullptr)
                *first = Pos(a->x, a->y);
            if (second != nullptr)
                *second = Pos(b->x, b->y);
            return 1;
        }
    }
    return 0;
}

PairlinkMap::BlockVec PairlinkMap::GetAllHintPair() const
{
    BlockVec result;
    if (NormalBlocksEmpty())
        return result;
    result.reserve(m_BlockVec.size());
    KindBits kinds;
    if (kinds.Fill(m_BlockVec)) {
        // Paired entries leave open; the entry after A is the next open one.
        uint64_t open = kinds.all;
        for (uint64_t rest = open; rest != 0;) {
            const size_t i = static_cast<size_t>(__builtin_ctzll(rest));
            Block* a = m_BlockVec[i];
            uint64_t candidates = kinds.Candidates(*a, i, open);
            for (int k = KindBits::FirstPartner(m_BlockVec, candidates, *a); k >= 0;
                 k = KindBits::FirstPartner(m_BlockVec, candidates, *a)) {
                Block* b = m_BlockVec[static_cast<size_t>(k)];
                if (LinkForHint(*a, *b)) {
                    result.push_back(a);
                    result.push_back(b);
                    open &= ~Bit(k);
                    break;
                }
                candidates &= ~Bit(k);
            }
            rest = open & BitsAbove(static_cast<int>(i));
        }
        return result;
    }
    // The same greedy pairing along the chains: paired entries are closed.
    const std::vector<uint32_t>& next = KindChains::Chain(*this);
    std::vector<char>& open = m_HintOpen;
    open.assign(m_BlockVec.size(), 1);
    for (size_t i = 0; i < m_BlockVec.size(); ++i) {
        Block* a = m_BlockVec[i];
        // Ice is never a hint: an ice tile's chain holds only ice.
        if (!open[i] || a->attribute == BLOCK_ATTRIBUTE_ICE)
            continue;
        for (uint32_t k = next[i]; k != KindChains::NONE; k = next[k]) {
            Block* b = m_BlockVec[k];
            if (open[k] && LinkForHint(*a, *b)) {
                result.push_back(a);
                result.push_back(b);
                open[k] = 0;
                break;
            }
        }
    }
    return result;
}

int PairlinkMap::GetHintPair(const Pos& near, Pos* first, Pos* second) const
{
    const BlockVec pairs = GetAllHintPair();
    if (pairs.empty())
        return 0;
    size_t chosen = 0;
    int best = 10000;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Block* b = pairs[i];
        if (b->x == near.x && b->y == near.y) {
            chosen = i;
            break;
        }
        const int distance = std::abs(b->x - near.x) + std::abs(b->y - near.y);
        if (distance < best) {
            best = distance;
            chosen = i;
        }
    }
    const Block* partner = pairs[(chosen % 2 == 1) ? chosen - 1 : chosen + 1];
    if (first != nullptr)
        *first = Pos(pairs[chosen]->x, pairs[chosen]->y);
    if (second != nullptr)
        *second = Pos(partner->x, partner->y);
    return 1;
}

void PairlinkMap::CheckMap()
{
    if (!NormalBlocksEmpty() && GetHintPair(nullptr, nullptr) == 0)
        Shake();
    m_iShakeCount = 0;
}

void PairlinkMap::Shake()
{
    Debug::Trace("[Pairlink Map] shake map\n");
    if (NormalBlocksEmpty())
        return;
    ++m_iShakeCount;
    if (m_iShakeCount < SHAKE_LIMIT) {
        std::vector<int> pool;
        for (const Block* b : m_BlockVec)
            if (b->attribute == BLOCK_ATTRIBUTE_NORMAL)
                pool.push_back(b->type);
        for (Block* b : m_BlockVec) {
            if (b->attribute != BLOCK_ATTRIBUTE_NORMAL)
                continue;
            const int r = RandomIndex10000(pool.size());
            b->type = pool[static_cast<size_t>(r)];
            pool.erase(pool.begin() + r);
        }
        CheckMap();
        return;
    }
    // The limit is reached: thaw every ice tile instead of shaking again.
    for (Block* b : m_BlockVec)
        if (b->attribute == BLOCK_ATTRIBUTE_ICE)
            SetCell(*b, BLOCK_ATTRIBUTE_NORMAL, b->state);
}

int PairlinkMap::PairCheck() const
{
    if (NormalBlocksEmpty())
        return RESULT_DONE;
    return GetHintPair(nullptr, nullptr) ? RESULT_DONE : RESULT_NO_MOVE;
}

} // namespace Lumora
