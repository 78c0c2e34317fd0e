// Cuts a stream of game packets out of reads of uneven sizes the way the
// request layer does with what recv delivers: through the one receive
// buffer (read into its tail, packets taken from its front in place), and
// for comparison in the same run through the former road (a fresh read
// chunk per read, a block stream, a copy into a work buffer). Both must
// find every packet with the right bytes.
#include "BenchUtil.h"
#include "GsHead.h"
#include "NPBufferStream.h"
#include "NPRecvBuffer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kReadRoom = 65536;
// What one recv hands over, in turn: a TCP segment, odd sizes, a full room.
constexpr size_t kReadSizes[] = {1448, 7000, 65536, 300, 20000, 2896};

struct Result
{
    size_t packets = 0;
    uint64_t checksum = 0;
};

void Take(const uint8_t* packet, uint32_t length, Result& result)
{
    ++result.packets;
    result.checksum += length * 131u + packet[length - 1] + packet[length / 2];
}

// Packets of 40 bytes to 16 KiB with the header fields the framing reads.
std::vector<uint8_t> MakeStream(size_t bytes, Result& expected)
{
    std::vector<uint8_t> stream;
    uint32_t seed = 12345;
    while (stream.size() < bytes) {
        seed = seed * 1103515245u + 12345u;
        uint32_t length = (seed >> 8) % 16 == 0 ? 16384 : 40 + (seed >> 12) % 1460;
        size_t at = stream.size();
        stream.resize(at + length);
        for (uint32_t i = 0; i < length; ++i)
            stream[at + i] = uint8_t(seed >> (i % 24));
        stream[at + CSProto::kHeadPkgLenOffset] = uint8_t(length >> 8);
        stream[at + CSProto::kHeadPkgLenOffset + 1] = uint8_t(length);
        // An open id of one byte (its NUL), as the framing checks.
        const uint8_t idLength[4] = {0, 0, 0, 1};
        std::memcpy(&stream[at + CSProto::kHeadOpenIdLenOffset], idLength, sizeof(idLength));
        Take(&stream[at], length, expected);
    }
    return stream;
}

Result OneBuffer(const std::vector<uint8_t>& stream)
{
    Result result;
    NPRecvBuffer in;
    size_t at = 0;
    for (size_t r = 0; at < stream.size(); ++r) {
        uint8_t* tail = in.Reserve(kReadRoom);
        size_t n = std::min({kReadSizes[r % std::size(kReadSizes)], in.Room(), stream.size() - at});
        std::memcpy(tail, stream.data() + at, n); // stands for recv
        in.Commit(n);
        at += n;
        for (;;) {
            uint32_t length = 0;
            if (CSProto::GsHead::SplitPacket(in.Data(), uint32_t(in.Size()), length) != 0 || length == 0)
                break;
            Take(in.Data(), length, result);
            in.Consume(length);
        }
    }
    return result;
}

Result FormerRoad(const std::vector<uint8_t>& stream)
{
    Result result;
    NPBufferStream recvStream;
    std::vector<uint8_t> work;
    uint32_t unconsumed = 0;
    size_t at = 0;
    for (size_t r = 0; at < stream.size(); ++r) {
        std::vector<uint8_t> chunk(kReadRoom);
        size_t n = std::min({kReadSizes[r % std::size(kReadSizes)], chunk.size(), stream.size() - at});
        std::memcpy(chunk.data(), stream.data() + at, n);
        at += n;

        uint32_t readPosition = recvStream.GetPosition();
        recvStream.setPosition(recvStream.GetSize());
        recvStream.WriteBytes(chunk.data(), 0, uint32_t(n));
        recvStream.setPosition(readPosition);
        unconsumed += uint32_t(n);

        if (work.size() < unconsumed)
            work.resize(unconsumed);
        const uint32_t start = recvStream.GetPosition();
        recvStream.ReadBytes(work.data(), 0, unconsumed);
        recvStream.setPosition(start);
        uint32_t offset = 0;
        for (;;) {
            uint32_t length = 0;
            if (CSProto::GsHead::SplitPacket(work.data() + offset, unconsumed, length) != 0 || length == 0)
                break;
            Take(work.data() + offset, length, result);
            unconsumed -= length;
            offset += length;
        }
        recvStream.setPosition(start + offset);
        recvStream.UselessClean();
    }
    return result;
}

template <class F>
double MBs(F road, const std::vector<uint8_t>& stream, const Result& expected, bool& right)
{
    auto t0 = Clock::now();
    Result got = road(stream);
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    right = right && got.packets == expected.packets && got.checksum == expected.checksum;
    return s > 0 ? double(stream.size()) / s / 1e6 : 0;
}

} // namespace

// --smoke: a 4 MiB stream and fewer runs, with the same checks.
int main(int argc, char** argv)
{
    const bool smoke = SmokeRun(argc, argv);
    Result expected;
    std::vector<uint8_t> stream = MakeStream(smoke ? 4u << 20 : 64u << 20, expected);
    const int runs = smoke ? 5 : 9;
    bool right = true;
    std::vector<double> ours, base, ratios;
    // The side that goes first alternates, so neither always meets a cold cache.
    for (int run = 0; run < runs; ++run) {
        double a, b;
        if (run % 2 == 0) {
            a = MBs(OneBuffer, stream, expected, right);
            b = MBs(FormerRoad, stream, expected, right);
        } else {
            b = MBs(FormerRoad, stream, expected, right);
            a = MBs(OneBuffer, stream, expected, right);
        }
        ours.push_back(a);
        base.push_back(b);
        ratios.push_back(b > 0 ? a / b : 0);
    }
    if (!right) {
        std::fprintf(stderr, "packets cut wrongly\n");
        return 1;
    }
    const Spread o = SpreadOf(ours), f = SpreadOf(base);
    std::printf("%zu packets, %zu bytes in uneven reads, median of %d runs\n", expected.packets, stream.size(), runs);
    std::printf("one receive buffer %9.1f MB/s (min %.1f, max %.1f)\n", o.median, o.min, o.max);
    std::printf("former road        %9.1f MB/s (min %.1f, max %.1f)\n", f.median, f.min, f.max);
    std::printf("ratio: %.4f\n", Median(ratios));
    return 0;
}
