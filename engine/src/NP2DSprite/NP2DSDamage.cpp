#include "NP2DSDamage.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

uint64_t Mix(uint64_t hash, uint64_t value)
{
    // FNV-1a over 64-bit words, with a final avalanche per word.
    hash ^= value;
    hash *= 0x100000001b3ull;
    hash ^= hash >> 29;
    return hash;
}

uint32_t Bits(float f)
{
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

bool SameVertex(const NP2DSDamage::Vertex& a, const NP2DSDamage::Vertex& b)
{
    // Bit for bit: a vertex that moved by any amount may light other pixels.
    return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.u) == Bits(b.u) && Bits(a.v) == Bits(b.v) &&
           a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace

bool NP2DSDamage::Prim::operator==(const Prim& o) const
{
    if (hash != o.hash || kind != o.kind || blended != o.blended || program != o.program || filter != o.filter ||
        srcABM != o.srcABM || dstABM != o.dstABM || texture != o.texture || textureSerial != o.textureSerial)
        return false;
    for (int i = 0; i < 4; ++i)
        if (!SameVertex(v[i], o.v[i]))
            return false;
    return true;
}

NP2DSDamage::Prim NP2DSDamage::MakePrim(uint32_t kind, bool blended, uint32_t program, uint32_t filter, uint32_t srcABM,
                                        uint32_t dstABM, uint32_t texture, uint32_t textureSerial,
                                        const Vertex* vertices, uint32_t count)
{
    Prim p;
    p.kind = kind;
    p.blended = blended ? 1u : 0u;
    p.program = program;
    p.filter = filter;
    p.srcABM = srcABM;
    p.dstABM = dstABM;
    p.texture = texture;
    p.textureSerial = textureSerial;
    count = std::min<uint32_t>(count, 4);
    for (uint32_t i = 0; i < count; ++i) {
        p.v[i] = vertices[i];
        p.v[i].z = 0.0f;
    }
    if (count > 0) {
        p.left = p.right = p.v[0].x;
        p.top = p.bottom = p.v[0].y;
    }
    for (uint32_t i = 1; i < count; ++i) {
        p.left = std::min(p.left, p.v[i].x);
        p.right = std::max(p.right, p.v[i].x);
        p.top = std::min(p.top, p.v[i].y);
        p.bottom = std::max(p.bottom, p.v[i].y);
    }
    // A line may light pixels beside its end points' box.
    if (count == 2) {
        p.left -= 1.0f;
        p.top -= 1.0f;
        p.right += 1.0f;
        p.bottom += 1.0f;
    }
    uint64_t h = 0xcbf29ce484222325ull;
    h = Mix(h, (static_cast<uint64_t>(kind) << 32) | p.blended);
    h = Mix(h, (static_cast<uint64_t>(program) << 32) | filter);
    h = Mix(h, (static_cast<uint64_t>(srcABM) << 32) | dstABM);
    h = Mix(h, (static_cast<uint64_t>(texture) << 32) | textureSerial);
    for (uint32_t i = 0; i < 4; ++i) {
        const Vertex& v = p.v[i];
        uint32_t colour = 0;
        std::memcpy(&colour, &v.r, sizeof colour);
        h = Mix(h, (static_cast<uint64_t>(Bits(v.x)) << 32) | Bits(v.y));
        h = Mix(h, (static_cast<uint64_t>(Bits(v.u)) << 32) | Bits(v.v));
        h = Mix(h, colour);
    }
    p.hash = h;
    return p;
}

void NP2DSDamage::Box::Add(const Box& b)
{
    if (b.empty)
        return;
    if (empty) {
        *this = b;
        return;
    }
    left = std::min(left, b.left);
    top = std::min(top, b.top);
    right = std::max(right, b.right);
    bottom = std::max(bottom, b.bottom);
}

NP2DSDamage::Box NP2DSDamage::BoxOf(const Prim& p)
{
    Box box;
    box.left = p.left;
    box.top = p.top;
    box.right = p.right;
    box.bottom = p.bottom;
    box.empty = false;
    return box;
}

std::vector<NP2DSDamage::Box> NP2DSDamage::Gather(const std::vector<Box>& boxes, size_t most)
{
    std::vector<Box> gathered;
    most = std::max<size_t>(most, 1);
    for (const Box& b : boxes) {
        if (b.empty)
            continue;
        size_t best = gathered.size();
        float bestGrowth = 0.0f;
        for (size_t i = 0; i < gathered.size(); ++i) {
            Box grown = gathered[i];
            grown.Add(b);
            const float growth = grown.Area() - gathered[i].Area();
            if (best == gathered.size() || growth < bestGrowth) {
                best = i;
                bestGrowth = growth;
            }
        }
        if (best == gathered.size() || (gathered.size() < most && bestGrowth > b.Area()))
            gathered.push_back(b);
        else
            gathered[best].Add(b);
    }
    UniteMeeting(
        gathered, [](const Box& a, const Box& b) { return a.Meets(b); }, [](Box& a, const Box& b) { a.Add(b); });
    return gathered;
}

bool NP2DSDamage::Changed(const std::vector<Prim>& before, const std::vector<Prim>& after, size_t maxChanged,
                          std::vector<Box>& changed)
{
    changed.clear();
    auto lose = [&](const Prim& p) {
        changed.push_back(BoxOf(p));
        return changed.size() <= maxChanged;
    };
    // A greedy matching that keeps the order in both frames: equal
    // primitives match; otherwise the shorter of a run inserted (the old
    // primitive found a little further on in the new frame) or a run
    // removed (the new one found a little further on in the old frame) is
    // taken, and failing both, the two differ (a primitive moved or changed
    // in place). Any order-keeping matching of equal primitives gives a
    // correct box; a closer one only a smaller.
    size_t i = 0, j = 0;
    while (i < before.size() && j < after.size()) {
        if (before[i] == after[j]) {
            ++i;
            ++j;
            continue;
        }
        size_t inserted = 0, removed = 0; // how many to skip; 0 when not found
        for (size_t k = 1; k <= kLookAhead && (inserted == 0 || removed == 0); ++k) {
            if (inserted == 0 && j + k < after.size() && after[j + k] == before[i])
                inserted = k;
            if (removed == 0 && i + k < before.size() && before[i + k] == after[j])
                removed = k;
            if (inserted != 0 || removed != 0)
                break;
        }
        if (inserted != 0 && (removed == 0 || inserted <= removed)) {
            for (size_t k = 0; k < inserted; ++k)
                if (!lose(after[j + k]))
                    return false;
            j += inserted;
        } else if (removed != 0) {
            for (size_t k = 0; k < removed; ++k)
                if (!lose(before[i + k]))
                    return false;
            i += removed;
        } else {
            if (!lose(before[i]) || !lose(after[j]))
                return false;
            ++i;
            ++j;
        }
    }
    for (; i < before.size(); ++i)
        if (!lose(before[i]))
            return false;
    for (; j < after.size(); ++j)
        if (!lose(after[j]))
            return false;
    return true;
}
