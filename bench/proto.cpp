// Packs and unpacks the largest messages the client handles (a 30-entry
// friend ranking page and the enter-game reply) and compares the rate with
// a plain memcpy of the same number of bytes in the same run. Every run
// first checks that unpacking gives back the message that was packed.
// --smoke: a few short runs, same checks.
#include "BenchUtil.h"
#include "GsBody.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace CSProto;
using Clock = std::chrono::steady_clock;

namespace {

volatile uint32_t g_sink;

void FillText(char* s, size_t capacity, size_t length, char c)
{
    length = length < capacity ? length : capacity - 1;
    std::memset(s, c, length);
    s[length] = 0;
}

void FillQuick(QuickPlayInfo& q, uint32_t i)
{
    q.dwLastScore = 1000 + i;
    q.dwScore = 2000 + i;
    q.wMaxCombo = uint16_t(i);
    q.dwBestScore = 5000 + i;
    q.wBestCombo = 7;
}

void FillEndless(EndlessInfo& e, uint32_t i)
{
    e.dwLastScore = 3000 + i;
    e.dwScore = 4000 + i;
    e.wMaxClear = uint16_t(i);
    e.dwBestScore = 6000 + i;
}

void FillRankPage(GsBody& body)
{
    body.construct(207);
    GetRankListRes& res = body.stGetRankListRes;
    res.bCount = 30;
    res.wTotalCount = 120;
    for (uint32_t i = 0; i < 30; ++i) {
        CltFriendEntry& f = res.astFriend[i];
        FillText(f.szPlayerID, sizeof(f.szPlayerID), 32, 'p');
        f.bHasBase = f.bHasComm = f.bHasQuick = f.bHasEndless = f.bHasName = 1;
        FillText(f.stBase.szPlayerID, sizeof(f.stBase.szPlayerID), 32, 'p');
        FillText(f.stBase.szIconUrl, sizeof(f.stBase.szIconUrl), 120, 'u');
        f.stComm.wLevel = uint16_t(i);
        f.stComm.dwToggleSetting = 7;
        FillQuick(f.stQuick, i);
        FillEndless(f.stEndless, i);
        FillText(f.szName, sizeof(f.szName), 16, 'n');
    }
}

void FillEnterGame(GsBody& body)
{
    body.construct(101);
    EnterGameRes& res = body.stEnterGameRes;
    res.chHasData = 1;
    FillText(res.stStaticPlayer.szPlayerID, 64, 32, 'p');
    FillText(res.stStaticPlayer.szName, 64, 16, 'n');
    FillText(res.stStaticPlayer.szIconUrl, 512, 120, 'u');
    res.stPlayer.wLevel = 12;
    FillQuick(res.stPlayer.stQuickPlayInfo, 1);
    FillEndless(res.stPlayer.stEndlessInfo, 1);
    res.stPlayer.stItemInfo.shCount = 16;
    CltConfig& c = res.stConfig;
    c.stItemConfig.wCount = 16;
    for (auto& item : c.stItemConfig.astItem)
        FillText(item.szEffectIndex, sizeof(item.szEffectIndex), 8, '1');
    c.stComboConfig.wCount = 16;
    c.stSafeCheck.wCount = 16;
}

struct Rate
{
    double packMBs;
    double unpackMBs;
    double memcpyMBs;
};

double MBs(size_t bytes, Clock::duration d)
{
    double s = std::chrono::duration<double>(d).count();
    return s > 0 ? double(bytes) / s / 1e6 : 0;
}

// The bytes of `body` packed as `cmd`; empty when packing fails.
std::vector<uint8_t> Pack(uint16_t cmd, const GsBody& body)
{
    std::vector<uint8_t> wire(1 << 18);
    SkarnWriteBuf buf(wire.data(), uint32_t(wire.size()));
    if (body.pack(cmd, buf, 0) != 0)
        return {};
    wire.resize(buf.position());
    return wire;
}

// Unpacking must read every byte back into a message that packs to the same
// bytes; otherwise the rates below would time a codec that drops fields.
bool RoundTrips(uint16_t cmd, const std::vector<uint8_t>& wire, GsBody& back)
{
    back.construct(cmd);
    SkarnReadBuf buf(wire.data(), uint32_t(wire.size()));
    if (back.unpack(cmd, buf, 0) != 0 || buf.position() != wire.size())
        return false;
    return Pack(cmd, back) == wire;
}

// One timed run of `rounds` packs, unpacks and copies of the same bytes.
// Returns false when a pack or unpack inside the timed loops fails or the
// last unpacked message differs from the original.
bool Measure(uint16_t cmd, const GsBody& body, const std::vector<uint8_t>& wire, int rounds, Rate& rate)
{
    const size_t size = wire.size();
    std::vector<uint8_t> out(size);
    auto back = std::make_unique<GsBody>();
    int failures = 0;

    auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        SkarnWriteBuf buf(out.data(), uint32_t(out.size()));
        failures += body.pack(cmd, buf, 0) != 0;
        g_sink = g_sink + buf.position();
    }
    back->construct(cmd);
    auto t1 = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        SkarnReadBuf buf(wire.data(), uint32_t(size));
        failures += back->unpack(cmd, buf, 0) != 0;
    }
    auto t2 = Clock::now();
    std::vector<uint8_t> copy(size);
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(copy.data(), wire.data() + (i & 1), size - 1);
        g_sink = g_sink + copy[size / 2];
    }
    auto t3 = Clock::now();
    rate = Rate{MBs(size * rounds, t1 - t0), MBs(size * rounds, t2 - t1), MBs(size * rounds, t3 - t2)};
    return failures == 0 && out == wire && Pack(cmd, *back) == wire;
}

} // namespace

int main(int argc, char** argv)
{
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
        } else {
            std::fprintf(stderr, "usage: %s [--smoke]\n", argv[0]);
            return 2;
        }
    }
    auto page = std::make_unique<GsBody>();
    FillRankPage(*page);
    auto enter = std::make_unique<GsBody>();
    FillEnterGame(*enter);

    // The median of an odd number of runs is one of the runs.
    const int runs = smoke ? 5 : 9;
    const int rounds = smoke ? 50 : 20000;
    double ours = 0;
    double base = 0;
    struct Named
    {
        const char* name;
        uint16_t cmd;
        const GsBody* body;
    } cases[] = {{"ranking page (30 entries)", 207, page.get()}, {"enter-game reply", 101, enter.get()}};
    auto back = std::make_unique<GsBody>();
    for (const Named& c : cases) {
        const std::vector<uint8_t> wire = Pack(c.cmd, *c.body);
        if (wire.empty() || !RoundTrips(c.cmd, wire, *back)) {
            std::fprintf(stderr, "%s: unpacking does not give back the packed message\n", c.name);
            return 1;
        }
        std::vector<double> pack, unpack, copy;
        for (int run = 0; run < runs; ++run) {
            Rate r{};
            if (!Measure(c.cmd, *c.body, wire, rounds, r)) {
                std::fprintf(stderr, "%s: a timed pack or unpack failed or changed the message\n", c.name);
                return 1;
            }
            pack.push_back(r.packMBs);
            unpack.push_back(r.unpackMBs);
            copy.push_back(r.memcpyMBs);
        }
        const Spread p = SpreadOf(pack), u = SpreadOf(unpack), m = SpreadOf(copy);
        std::printf("%-26s %6zu bytes, MB/s median (min-max) of %d runs:\n", c.name, wire.size(), runs);
        std::printf("  pack   %9.1f (%.1f-%.1f)\n", p.median, p.min, p.max);
        std::printf("  unpack %9.1f (%.1f-%.1f)\n", u.median, u.min, u.max);
        std::printf("  memcpy %9.1f (%.1f-%.1f)\n", m.median, m.min, m.max);
        ours += (p.median + u.median) / 2;
        base += m.median;
    }
    std::printf("ratio: %.4f\n", base > 0 ? ours / base : 0);
    return 0;
}
