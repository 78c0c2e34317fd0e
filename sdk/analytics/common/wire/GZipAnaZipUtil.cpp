/*
 * Compresses a buffer to gzip and expands zlib or gzip data again, each in one call with its own
 * z_stream, so nothing is shared between calls. zip sizes its output up front and needs a single
 * deflate, while unzip cannot know the size and grows its buffer as inflate fills it, up to the
 * caller's cap. Failure at any stage gives no value, never partial output.
 */
#include "GZipAnaZipUtil.h"

#include <algorithm>
#include <climits>
#include <zlib.h>

namespace {

constexpr int kWindowBits = 15;
constexpr int kGzipWrapper = 16;  // added to the window bits: write a gzip header
constexpr int kDetectHeader = 32; // added to the window bits: read zlib or gzip
constexpr int kMemoryLevel = 8;

} // namespace

std::optional<std::vector<char>> GZipAnaZipUtil::zip(const std::vector<char>& data)
{
    if (data.empty())
        return data;
    // avail_in is an unsigned int, so a larger size would be cut by the cast below and part of the
    // data silently dropped.
    if (data.size() > UINT_MAX)
        return std::nullopt;
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kWindowBits + kGzipWrapper, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound covers the whole stream, header and trailer included, so
    // one deflate call with finish must reach the end.
    std::vector<char> out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&stream, Z_FINISH);
    size_t produced = stream.total_out;
    if (deflateEnd(&stream) != Z_OK || status != Z_STREAM_END)
        return std::nullopt;
    out.resize(produced);
    return out;
}

std::optional<std::vector<char>> GZipAnaZipUtil::unzip(const std::vector<char>& data, size_t maxOutput)
{
    if (data.empty())
        return data;
    if (data.size() > UINT_MAX)
        return std::nullopt;
    z_stream stream{};
    if (inflateInit2(&stream, kWindowBits + kDetectHeader) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());

    // The first guess is one and a half times the input, within the cap: 1000 bytes of input start
    // with a 1500-byte buffer.
    std::vector<char> out(std::min(data.size() + data.size() / 2, maxOutput));
    size_t produced = 0;
    int status = Z_OK;
    for (;;) {
        if (produced == out.size()) {
            // The buffer is full and the stream has not ended, so status is not Z_STREAM_END and
            // the caller gets no value.
            if (out.size() >= maxOutput)
                break; // over the cap
            // Doubling starts from at least 256 bytes, so a 1-byte buffer goes to 256, then 512,
            // and stops at maxOutput.
            out.resize(std::min(std::max<size_t>(out.size() * 2, 256), maxOutput));
        }
        size_t room = std::min<size_t>(out.size() - produced, UINT_MAX);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = static_cast<uInt>(room);
        status = inflate(&stream, Z_NO_FLUSH);
        // inflate lowers avail_out by what it wrote, so the difference is this round's output.
        produced += room - stream.avail_out;
        if (status == Z_STREAM_END)
            break;
        // Z_BUF_ERROR with room left means that inflate could make no progress for want of input;
        // with no room left it only asks for a larger buffer, and the loop goes on.
        if (status == Z_BUF_ERROR && stream.avail_out != 0)
            break; // the input ended before the stream did
        if (status != Z_OK && status != Z_BUF_ERROR)
            break;
    }
    bool ended = status == Z_STREAM_END;
    if (inflateEnd(&stream) != Z_OK || !ended)
        return std::nullopt;
    out.resize(produced);
    return out;
}
