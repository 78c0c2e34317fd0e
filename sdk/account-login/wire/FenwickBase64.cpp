/*
 * Turns bytes into base64 text, three bytes to four characters, once the arguments and the room in
 * out have been checked.
 */
#include "FenwickBase64.h"

#include <cstdint>

void fenwick_base64_encode(const uint8_t* in, int32_t inLength, char* out, int32_t* outLength)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (!outLength)
        return;
    // The upper bound keeps the text length plus its zero byte within int32_t.
    if (!out || inLength < 0 || (inLength > 0 && !in) || inLength > (INT32_MAX / 4) * 3 - 3) {
        *outLength = 0;
        return;
    }
    // Rounds up to whole groups: 4 bytes give 4 * (6 / 3) = 8 characters, so out needs 9.
    int32_t textLength = 4 * ((inLength + 2) / 3);
    if (*outLength < textLength + 1) {
        *outLength = 0;
        return;
    }
    int32_t pos = 0;
    for (int32_t i = 0; i < inLength; i += 3) {
        int32_t rest = inLength - i;
        uint32_t group = uint32_t(in[i]) << 16;
        if (rest > 1)
            group |= uint32_t(in[i + 1]) << 8;
        if (rest > 2)
            group |= in[i + 2];
        out[pos++] = kAlphabet[(group >> 18) & 63];
        out[pos++] = kAlphabet[(group >> 12) & 63];
        // One byte in the last group gives two "=", two bytes give one.
        out[pos++] = rest > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out[pos++] = rest > 2 ? kAlphabet[group & 63] : '=';
    }
    out[pos] = '\0';
    *outLength = pos;
}
