#include "NP2DSDamage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "NP2DSRenderStep.h"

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

bool NP2DSDamage::View::Plain() const
{
    const float* m = transform.m;
    return m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f && m[8] == 0.0f && m[9] == 0.0f;
}

NPRect NP2DSDamage::View::Lit(const Prim& p) const
{
    if (!Plain())
        return Whole();
    const float* m = transform.m;
    // Window coordinates as OpenGL counts them, rows from the bottom.
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    const float xs[2] = {p.left, p.right}, ys[2] = {p.top, p.bottom};
    for (int i = 0; i < 4; ++i) {
        const float x = xs[i & 1], y = ys[i >> 1];
        const float wx = (m[0] * x + m[4] * y + m[12] + 1.0f) * 0.5f * static_cast<float>(width);
        const float wy = (m[1] * x + m[5] * y + m[13] + 1.0f) * 0.5f * static_cast<float>(height);
        if (i == 0) {
            x0 = x1 = wx;
            y0 = y1 = wy;
        }
        x0 = std::min(x0, wx);
        x1 = std::max(x1, wx);
        y0 = std::min(y0, wy);
        y1 = std::max(y1, wy);
    }
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return Whole();
    // A pixel is lit when its centre lies inside; a pixel's margin all round
    // keeps any rounding on the way to the window inside the rectangle.
    const int left = std::max(static_cast<int>(std::floor(std::max(x0, -1.0e6f))) - 1, 0);
    const int right = std::min(static_cast<int>(std::ceil(std::min(x1, 1.0e6f))) + 1, width);
    const int lowest = std::max(static_cast<int>(std::floor(std::max(y0, -1.0e6f))) - 1, 0);
    const int highest = std::min(static_cast<int>(std::ceil(std::min(y1, 1.0e6f))) + 1, height);
    if (right <= left || highest <= lowest)
        return NPRect::Empty;
    return NPRect(left, height - highest, right, height - lowest);
}

bool NP2DSDamage::View::Tied(const Prim& p, int x, int y) const
{
    if (!Plain())
        return false;
    const float* m = transform.m;
    // The vertices in window pixels, rows from the top (a line's and a
    // triangle's unused ones are the origin's).
    float wx[4], wy[4];
    for (uint32_t i = 0; i < 4; ++i) {
        wx[i] = (m[0] * p.v[i].x + m[4] * p.v[i].y + m[12] + 1.0f) * 0.5f * static_cast<float>(width);
        wy[i] = static_cast<float>(height) -
                (m[1] * p.v[i].x + m[5] * p.v[i].y + m[13] + 1.0f) * 0.5f * static_cast<float>(height);
    }
    const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
    // The sides, from one table: a line's one (the first), a triangle's
    // three (the first three), a quad's four round its two triangles (0 1 2
    // and 0 3 1, which share 0-1 inside it: the last four).
    static const uint8_t kSides[5][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 1}};
    const uint32_t first = p.kind == NP2DSRenderStep::kRect ? 1 : 0;
    const size_t end = p.kind == NP2DSRenderStep::kRect ? std::size(kSides) : p.kind == NP2DSRenderStep::kPoly ? 3 : 1;
    for (size_t s = first; s < end; ++s) {
        const uint32_t i = kSides[s][0], j = kSides[s][1];
        const float dx = wx[j] - wx[i], dy = wy[j] - wy[i];
        const float length2 = dx * dx + dy * dy;
        float t = length2 > 0.0f ? ((cx - wx[i]) * dx + (cy - wy[i]) * dy) / length2 : 0.0f;
        t = std::min(std::max(t, 0.0f), 1.0f);
        const float ex = wx[i] + t * dx - cx, ey = wy[i] + t * dy - cy;
        if (ex * ex + ey * ey <= kTieDistance * kTieDistance)
            return true;
    }
    return false;
}

void NP2DSDamage::UniteMeeting(std::vector<NPRect>& rects)
{
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size() && !merged; ++j)
                if (rects[i].Meets(rects[j])) {
                    rects[i] = rects[i].Union(rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
    }
}

std::vector<NPRect> NP2DSDamage::Gather(const std::vector<NPRect>& rects, size_t most)
{
    const auto area = [](const NPRect& r) {
        return r.IsEmpty() ? int64_t{0} : static_cast<int64_t>(r.Width()) * static_cast<int64_t>(r.Height());
    };
    std::vector<NPRect> gathered;
    most = std::max<size_t>(most, 1);
    for (const NPRect& r : rects) {
        if (r.IsEmpty())
            continue;
        size_t best = gathered.size();
        int64_t bestGrowth = 0;
        for (size_t i = 0; i < gathered.size(); ++i) {
            const int64_t growth = area(gathered[i].Union(r)) - area(gathered[i]);
            if (best == gathered.size() || growth < bestGrowth) {
                best = i;
                bestGrowth = growth;
            }
        }
        if (best == gathered.size() || (gathered.size() < most && bestGrowth > area(r)))
            gathered.push_back(r);
        else
            gathered[best] = gathered[best].Union(r);
    }
    UniteMeeting(gathered);
    return gathered;
}

bool NP2DSDamage::Changed(const std::vector<Prim>& before, const std::vector<Prim>& after, const View& view,
                          size_t maxChanged, std::vector<NPRect>& changed)
{
    changed.clear();
    if (!view.Plain())
        return false;
    size_t lost = 0;
    auto lose = [&](const Prim& p) {
        const NPRect lit = view.Lit(p);
        if (!lit.IsEmpty())
            changed.push_back(lit);
        return ++lost <= maxChanged;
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
