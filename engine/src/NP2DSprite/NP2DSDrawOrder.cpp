#include "NP2DSDrawOrder.h"

#include <algorithm>
#include <cmath>

namespace {

// How far inside a quad's edge a pixel centre must lie to count as lit by
// it, whatever the rounding on the way to the screen: a sixteenth of a pixel.
constexpr float kCoverMargin = 1.0f / 16.0f;

} // namespace

bool NP2DSDrawOrder::AxisAligned(const Vertex* v)
{
    return v[0].x == v[2].x && v[1].x == v[3].x && v[0].y == v[3].y && v[1].y == v[2].y;
}

bool NP2DSDrawOrder::WorthALook(const Vertex* v, const Screen& screen)
{
    const float w = std::max(v[0].x, v[1].x) - std::min(v[0].x, v[1].x);
    const float h = std::max(v[0].y, v[1].y) - std::min(v[0].y, v[1].y);
    return !(w * h * NP2DSRenderStep::kCoverScanShare < screen.width * screen.height);
}

bool NP2DSDrawOrder::CoversScreen(const Vertex* v, const Screen& screen)
{
    const float left = std::min(v[0].x, v[1].x), right = std::max(v[0].x, v[1].x);
    const float top = std::min(v[0].y, v[1].y), bottom = std::max(v[0].y, v[1].y);
    return screen.width > 0.0f && screen.height > 0.0f && left <= screen.eyeX && top <= screen.eyeY &&
           right >= screen.eyeX + screen.width && bottom >= screen.eyeY + screen.height;
}

bool NP2DSDrawOrder::Inside(const Vertex* v, uint32_t kind, float left, float top, float right, float bottom)
{
    if (kind == NP2DSRenderStep::kLine)
        return false;
    const uint32_t n = VerticesOf(kind);
    for (uint32_t i = 0; i < n; ++i)
        if (!(v[i].x >= left && v[i].x <= right && v[i].y >= top && v[i].y <= bottom))
            return false;
    return true;
}

uint32_t NP2DSDrawOrder::DropInside(const Vertex* quad, Pack* packs, uint16_t count)
{
    const float left = std::min(quad[0].x, quad[1].x), right = std::max(quad[0].x, quad[1].x);
    const float top = std::min(quad[0].y, quad[1].y), bottom = std::max(quad[0].y, quad[1].y);
    uint32_t dropped = 0;
    for (uint16_t i = 0; i < count; ++i) {
        Pack& p = packs[i];
        // Kept in order: blended packs draw their elements in turn.
        const Vertex** end = std::remove_if(p.elements, p.elements + p.elementCount, [&](const Vertex* e) {
            return Inside(e, p.kind, left, top, right, bottom);
        });
        const auto kept = static_cast<uint16_t>(end - p.elements);
        dropped += p.elementCount - kept;
        p.elementCount = kept;
    }
    return dropped;
}

const NP2DSDrawOrder::Vertex* NP2DSDrawOrder::LargestOpaqueQuad(const Pack* naPacks, uint16_t naCount,
                                                                const Screen& screen)
{
    const Vertex* largest = nullptr;
    float largestArea = 0.0f;
    for (uint16_t i = 0; i < naCount; ++i) {
        const Pack& p = naPacks[i];
        if (p.kind != NP2DSRenderStep::kRect)
            continue;
        for (uint16_t e = 0; e < p.elementCount; ++e) {
            const Vertex* v = p.elements[e];
            if (!WorthALook(v, screen) || !AxisAligned(v))
                continue;
            const float area = std::fabs((v[1].x - v[0].x) * (v[1].y - v[0].y));
            if (area > largestArea) {
                largest = v;
                largestArea = area;
            }
        }
    }
    return largest;
}

NPRect NP2DSDrawOrder::Covered(const Vertex* quad, const Screen& screen)
{
    const int w = static_cast<int>(screen.width), h = static_cast<int>(screen.height);
    // The first and one past the last pixel whose centres lie inside.
    auto firstInside = [](float edge) { return static_cast<int>(std::ceil(edge - 0.5f + kCoverMargin)); };
    auto endInside = [](float edge) { return static_cast<int>(std::floor(edge + 0.5f - kCoverMargin)); };
    const int left = std::max(firstInside(std::min(quad[0].x, quad[1].x) - screen.eyeX), 0);
    const int right = std::min(endInside(std::max(quad[0].x, quad[1].x) - screen.eyeX), w);
    const int top = std::max(firstInside(std::min(quad[0].y, quad[1].y) - screen.eyeY), 0);
    const int bottom = std::min(endInside(std::max(quad[0].y, quad[1].y) - screen.eyeY), h);
    if (right <= left || bottom <= top)
        return NPRect::Empty;
    return NPRect(left, top, right, bottom);
}

NP2DSDrawOrder::Box NP2DSDrawOrder::BoxOf(const Vertex* v, uint32_t kind)
{
    Box box{v[0].x, v[0].y, v[0].x, v[0].y};
    for (uint32_t i = 1; i < VerticesOf(kind); ++i) {
        box.left = std::min(box.left, v[i].x);
        box.right = std::max(box.right, v[i].x);
        box.top = std::min(box.top, v[i].y);
        box.bottom = std::max(box.bottom, v[i].y);
    }
    if (kind == NP2DSRenderStep::kLine) {
        box.left -= 1.0f;
        box.top -= 1.0f;
        box.right += 1.0f;
        box.bottom += 1.0f;
    }
    return box;
}

uint16_t NP2DSDrawOrder::CountLeadHAPacks(const Pack* naPacks, uint16_t naCount, const Pack* haPacks,
                                          uint16_t haCount)
{
    // Primitives are stored in submission order, so the first unblended one
    // is the lowest first element of the unblended packs.
    const Vertex* firstNA = nullptr;
    for (uint16_t i = 0; i < naCount; ++i) {
        const Pack& p = naPacks[i];
        if (p.elementCount > 0 && (!firstNA || p.elements[0] < firstNA))
            firstNA = p.elements[0];
    }
    if (!firstNA)
        return haCount; // nothing unblended: every blended pack is in order
    uint16_t lead = 0;
    while (lead < haCount) {
        const Pack& p = haPacks[lead];
        if (p.elementCount > 0 && p.elements[p.elementCount - 1] > firstNA)
            break;
        ++lead;
    }
    return lead;
}

bool NP2DSDrawOrder::MarkDepthPacks(const Pack* naPacks, uint16_t naCount, const Pack* haPacks, uint16_t haCount,
                                    uint16_t leadHA, uint32_t maxChecks, bool* naDepth, bool* haDepth)
{
    // Primitives are stored in submission order, so their addresses give
    // the order. Unblended packs draw first, each in turn, then blended
    // ones, whose elements come in submission order as a whole; within a
    // pack elements keep their order. What can come out of order is an
    // unblended primitive drawn before an earlier one of a later unblended
    // pack or of a blended pack. Where such a pair overlaps, both packs take
    // the depth test: the one drawn second is tested, the one drawn first
    // writes the depth that hides the other. A pack in no such pair
    // overlaps only what it is drawn in order with, so it lights the same
    // pixels untested, and the depth it leaves unwritten is never what a
    // later test needs (everything drawn after it over it is later).
    std::fill(naDepth, naDepth + naCount, false);
    std::fill(haDepth, haDepth + haCount, false);
    bool any = false;
    uint32_t checks = 0;
    for (uint16_t i = 0; i < naCount; ++i) {
        const Pack& na = naPacks[i];
        for (uint16_t e = 0; e < na.elementCount; ++e) {
            const Vertex* q = na.elements[e];
            const Box box = BoxOf(q, na.kind);
            auto outOfOrder = [&](const Pack& p) {
                for (uint16_t k = 0; k < p.elementCount && p.elements[k] < q; ++k) {
                    ++checks;
                    if (box.Overlaps(BoxOf(p.elements[k], p.kind)))
                        return true;
                }
                return false;
            };
            for (uint16_t j = static_cast<uint16_t>(i + 1); j < naCount; ++j) {
                if ((naDepth[i] && naDepth[j]) || !outOfOrder(naPacks[j]))
                    continue;
                naDepth[i] = naDepth[j] = any = true;
            }
            for (uint16_t j = leadHA; j < haCount; ++j) {
                const Pack& ha = haPacks[j];
                if (ha.elementCount > 0 && ha.elements[0] > q)
                    break; // this pack and the ones after it come later
                if ((naDepth[i] && haDepth[j]) || !outOfOrder(ha))
                    continue;
                naDepth[i] = haDepth[j] = any = true;
            }
            if (checks > maxChecks) {
                std::fill(naDepth, naDepth + naCount, true);
                std::fill(haDepth, haDepth + haCount, true);
                return true;
            }
        }
    }
    return any;
}

bool NP2DSDrawOrder::OverlapsBlended(const Vertex* v, uint32_t kind, const Pack* haPacks, uint16_t haCount,
                                     uint16_t leadHA, uint32_t maxChecks)
{
    const Box box = BoxOf(v, kind);
    uint32_t checks = 0;
    for (uint16_t j = leadHA; j < haCount; ++j) {
        const Pack& p = haPacks[j];
        for (uint16_t k = 0; k < p.elementCount; ++k) {
            if (++checks > maxChecks)
                return false;
            if (box.Overlaps(BoxOf(p.elements[k], p.kind)))
                return true;
        }
    }
    return false;
}

bool NP2DSDrawOrder::TexelExact(const Vertex* v, float texW, float texH)
{
    if (!AxisAligned(v))
        return false;
    if (!(v[0].u == v[2].u && v[1].u == v[3].u && v[0].v == v[3].v && v[1].v == v[2].v))
        return false;
    const float u0 = v[0].u * texW, u1 = v[1].u * texW, t0 = v[0].v * texH, t1 = v[1].v * texH;
    return v[1].x > v[0].x && v[1].y > v[0].y && v[1].x - v[0].x == u1 - u0 && v[1].y - v[0].y == t1 - t0 &&
           v[0].x == std::floor(v[0].x) && v[0].y == std::floor(v[0].y) && u0 == std::floor(u0) &&
           t0 == std::floor(t0);
}

bool NP2DSDrawOrder::PixelExactView(int viewportW, int viewportH, const Screen& screen)
{
    return viewportW > 0 && static_cast<float>(viewportW) == screen.width &&
           static_cast<float>(viewportH) == screen.height && screen.eyeX == std::floor(screen.eyeX) &&
           screen.eyeY == std::floor(screen.eyeY);
}

std::vector<NP2DSDrawOrder::Held> NP2DSDrawOrder::InOrder(const Pack* naPacks, uint16_t naCount,
                                                          const Pack* haPacks, uint16_t haCount)
{
    // Primitives are stored in the vertex table in submission order, so
    // their addresses give the order.
    std::vector<Held> held;
    auto collect = [&](const Pack* packs, uint16_t count, uint16_t base) {
        for (uint16_t i = 0; i < count; ++i)
            for (uint16_t e = 0; e < packs[i].elementCount; ++e)
                held.push_back({packs[i].elements[e], static_cast<uint16_t>(base + i), e});
    };
    collect(naPacks, naCount, 0);
    collect(haPacks, haCount, NP2DSRenderStep::kMaxNAPacks);
    std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.at < b.at; });
    return held;
}

std::vector<NP2DSDrawOrder::Run> NP2DSDrawOrder::Runs(const std::vector<Held>& held,
                                                      const std::vector<bool>* selected)
{
    auto drawn = [&](size_t i) { return selected == nullptr || (i < selected->size() && (*selected)[i]); };
    std::vector<Run> runs;
    for (size_t i = 0; i < held.size();) {
        if (!drawn(i)) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < held.size() && drawn(end) && held[end].pack == held[i].pack &&
               held[end].index == held[end - 1].index + 1)
            ++end;
        runs.push_back({held[i].pack, held[i].index, static_cast<uint16_t>(end - i)});
        i = end;
    }
    return runs;
}

void NP2DSDrawOrder::PassSelection(const std::vector<NPRect>& lit, const NPRect& box, std::vector<bool>& drawn)
{
    drawn.assign(lit.size(), false);
    for (size_t i = 0; i < lit.size(); ++i)
        drawn[i] = lit[i].Meets(box);
}
