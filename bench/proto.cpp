// Packs and unpacks the largest messages the client handles (a 30-entry
// friend ranking page and the enter-game reply) and compares the rate with
// a plain memcpy of the same number of bytes in the same run.
#include "GsBody.h"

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
    size_t bytes;
};

double MBs(size_t bytes, Clock::duration d)
{
    double s = std::chrono::duration<double>(d).count();
    return s > 0 ? double(bytes) / s / 1e6 : 0;
}

Rate Measure(uint16_t cmd, const GsBody& body, int rounds)
{
    std::vector<uint8_t> wire(1 << 18);
    auto back = std::make_unique<GsBody>();
    SkarnWriteBuf first(wire.data(), uint32_t(wire.size()));
    if (body.pack(cmd, first, 0) != 0)
        std::fprintf(stderr, "pack of %u failed\n", cmd);
    size_t size = first.position();

    auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        SkarnWriteBuf buf(wire.data(), uint32_t(wire.size()));
        body.pack(cmd, buf, 0);
        g_sink = g_sink + buf.position();
    }
    back->construct(cmd);
    auto t1 = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        SkarnReadBuf buf(wire.data(), uint32_t(size));
        g_sink = g_sink + uint32_t(back->unpack(cmd, buf, 0));
    }
    auto t2 = Clock::now();
    std::vector<uint8_t> copy(size);
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(copy.data(), wire.data() + (i & 1), size - 1);
        g_sink = g_sink + copy[size / 2];
    }
    auto t3 = Clock::now();
    return Rate{MBs(size * rounds, t1 - t0), MBs(size * rounds, t2 - t1), MBs(size * rounds, t3 - t2), size};
}

} // namespace

int main()
{
    auto page = std::make_unique<GsBody>();
    FillRankPage(*page);
    auto enter = std::make_unique<GsBody>();
    FillEnterGame(*enter);

    const int rounds = 20000;
    double ours = 0;
    double base = 0;
    struct Named
    {
        const char* name;
        uint16_t cmd;
        const GsBody* body;
    } cases[] = {{"ranking page (30 entries)", 207, page.get()}, {"enter-game reply", 101, enter.get()}};
    for (const Named& c : cases) {
        Rate r = Measure(c.cmd, *c.body, rounds);
        std::printf("%-26s %6zu bytes  pack %8.1f MB/s  unpack %8.1f MB/s  memcpy %9.1f MB/s\n", c.name, r.bytes,
                    r.packMBs, r.unpackMBs, r.memcpyMBs);
        ours += (r.packMBs + r.unpackMBs) / 2;
        base += r.memcpyMBs;
    }
    std::printf("ratio: %.4f\n", base > 0 ? ours / base : 0);
    return 0;
}
