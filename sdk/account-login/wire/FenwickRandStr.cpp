/*
 * Fills a caller's buffer from a replaceable source kept in a function-local static, or from
 * getrandom when that source is empty.
 */
#include "FenwickRandStr.h"

#include <cerrno>
#include <sys/random.h>
#include <utility>

namespace {

std::function<bool(uint8_t*, size_t)>& Source()
{
    static std::function<bool(uint8_t*, size_t)> source;
    return source;
}

bool SystemRandom(uint8_t* buffer, size_t length)
{
    size_t done = 0;
    // getrandom may return fewer bytes than asked, so the loop continues at buffer + done; a
    // signal before any byte arrives (EINTR) just retries.
    while (done < length) {
        ssize_t n = getrandom(buffer + done, length - done, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

uint8_t* FenwickRandStr(uint8_t* buffer, int32_t length)
{
    if (!buffer || length < 0)
        return nullptr;
    size_t size = static_cast<size_t>(length);
    bool ok = Source() ? Source()(buffer, size) : SystemRandom(buffer, size);
    return ok ? buffer : nullptr;
}

void SetFenwickRandSourceForTest(std::function<bool(uint8_t*, size_t)> source)
{
    Source() = std::move(source);
}
