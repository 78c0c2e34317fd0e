/*
 * Transforms report bodies held as byte vectors: an RC4 pass in place, and zlib compression and
 * decompression from one vector to another. Both zlib functions fill a buffer of their own that
 * grows as needed and move it to the output only after the stream has ended properly, so a failed
 * call leaves the caller's output as it was. Nothing is kept between calls.
 */
#include "OrvikCodec.h"

#include "OrvikLog.h"

#include <utility>
#include <zlib.h>

namespace OrvikCodec {

void ChiperRC4(std::vector<uint8_t>& bytes, const std::string& key)
{
    // The key schedule takes an index modulo key.size(), so an empty key has to leave before it.
    if (key.empty())
        return;
    uint8_t state[256];
    for (int i = 0; i < 256; ++i)
        state[i] = uint8_t(i);
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = uint8_t(j + state[i] + uint8_t(key[size_t(i) % key.size()]));
        std::swap(state[i], state[j]);
    }
    uint8_t x = 0;
    uint8_t y = 0;
    for (uint8_t& byte : bytes) {
        x = uint8_t(x + 1);
        y = uint8_t(y + state[x]);
        std::swap(state[x], state[y]);
        byte ^= state[uint8_t(state[x] + state[y])];
    }
}

int32_t GZip(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    if (in.empty())
        return -1;
    z_stream stream = {};
    // A windowBits of 31 is 15 + 16: the largest window, with a gzip header and trailer.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return -1;
    constexpr size_t kStep = 8192;
    std::vector<uint8_t> buffer(kStep);
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = uInt(in.size());
    int rc;
    do {
        // total_out is the write position. next_out is worked out again on each pass because
        // resize may move the buffer.
        if (stream.total_out >= buffer.size())
            buffer.resize(buffer.size() + kStep);
        stream.next_out = buffer.data() + stream.total_out;
        stream.avail_out = uInt(buffer.size() - stream.total_out);
        rc = deflate(&stream, Z_FINISH);
    } while (rc == Z_OK || (rc == Z_BUF_ERROR && stream.avail_out == 0));
    const size_t produced = stream.total_out;
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        return -1;
    buffer.resize(produced);
    out = std::move(buffer);
    return 0;
}

int32_t GUnzip(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, size_t maxOut)
{
    if (in.empty())
        return -1;
    z_stream stream = {};
    // 47 is 15 + 32: the largest window, with gzip or zlib recognised from the header.
    if (inflateInit2(&stream, 47) != Z_OK) {
        OrvikLog::Write("Failed to init gunzip.");
        return -1;
    }
    std::vector<uint8_t> buffer(in.size() + in.size() / 2);
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = uInt(in.size());
    int rc;
    do {
        if (stream.total_out >= buffer.size()) {
            if (buffer.size() >= maxOut) {
                rc = Z_MEM_ERROR;
                break;
            }
            // The + 1 guarantees growth when in.size() / 2 is 0. An input of 100 bytes starts with
            // 150 and goes on to 201, then 252.
            buffer.resize(buffer.size() + in.size() / 2 + 1);
        }
        stream.next_out = buffer.data() + stream.total_out;
        stream.avail_out = uInt(buffer.size() - stream.total_out);
        rc = inflate(&stream, Z_SYNC_FLUSH);
        // No input left and room to spare: the stream is cut short.
        if (rc == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            rc = Z_BUF_ERROR;
            break;
        }
    } while (rc == Z_OK);
    const size_t produced = stream.total_out;
    // Runs before rc is judged, so the zlib state is released after a failed inflate too.
    if (inflateEnd(&stream) != Z_OK) {
        OrvikLog::Write("Gunzip inflateEnd failed.");
        return -1;
    }
    if (rc != Z_STREAM_END) {
        OrvikLog::Write("Gunzip failed with status == %d", rc);
        return -1;
    }
    buffer.resize(produced);
    out = std::move(buffer);
    return 0;
}

} // namespace OrvikCodec
