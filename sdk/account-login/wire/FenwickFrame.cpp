/*
 * Builds request frames and takes reply frames apart. BuildRequest makes the session key, which
 * the caller keeps because ReadReplyBody needs the same one. A reply goes through ReadReplyHead
 * first, whose restLength sizes the read that ReadReplyBody is then given.
 */
#include "FenwickFrame.h"

#include "FenwickLog.h"
#include "FenwickRandStr.h"
#include "FenwickWireInts.h"
#include "MivoCipher.h"

#include <array>

namespace {
constexpr uint16_t kCipherVersion = 0; // the cipher's first argument, unused
}

bool FenwickFrame::BuildRequest(FenwickPkgHead& head, const uint8_t* body, int32_t bodyLength, uint8_t* sessionKey,
                                std::vector<uint8_t>& frame)
{
    // Checked before the key is made, so a refused body leaves sessionKey untouched.
    if (bodyLength < 0 || bodyLength > kMaxRequestBody) {
        FENWICK_LOG(0, "request body of %d bytes refused", bodyLength);
        return false;
    }
    if (!FenwickRandStr(sessionKey, kMivoKeyLength)) {
        FENWICK_LOG(0, "no secure random session key");
        return false;
    }
    std::array<uint8_t, kCipherBufferLength> cipher;
    int32_t cipherLength = kCipherBufferLength;
    if (!MivoEncrypt(kCipherVersion, body, bodyLength, sessionKey, cipher.data(), &cipherLength))
        return false;
    // Appending starts only after the cipher has succeeded, so a failure leaves frame as it was.
    FenwickPutChar(frame, kSTX);
    // Counts the whole frame from STX to ETX: 100 enciphered bytes give 145.
    FenwickPutWord(frame, static_cast<uint16_t>(cipherLength + kRequestOverhead));
    head.encode(frame);
    frame.insert(frame.end(), sessionKey, sessionKey + kMivoKeyLength);
    frame.insert(frame.end(), cipher.begin(), cipher.begin() + cipherLength);
    FenwickPutChar(frame, kETX);
    return true;
}

bool FenwickFrame::ReadReplyHead(const uint8_t* bytes, int32_t length, FenwickPkgHead& head, int32_t* restLength)
{
    const uint8_t* cursor = bytes;
    int32_t left = length;
    uint8_t stx = 0;
    uint16_t frameLength = 0;
    if (GetChar(&cursor, &left, &stx) != 0 || stx != kSTX)
        return false;
    // The minimum of 17 keeps restLength at 1 or more, enough for the ETX.
    if (GetWord(&cursor, &left, &frameLength) != 0 || frameLength < kMinReplyFrameLength)
        return false;
    if (head.decode(&cursor, &left) != 0)
        return false;
    *restLength = frameLength - kReplyFirstRead;
    return true;
}

bool FenwickFrame::ReadReplyBody(const uint8_t* bytes, int32_t length, const uint8_t* sessionKey,
                                 std::vector<uint8_t>& body)
{
    if (length < 1 || bytes[length - 1] != kETX) {
        FENWICK_LOG(0, "can not find ETX");
        return false;
    }
    std::array<uint8_t, kCipherBufferLength> plain;
    int32_t plainLength = kCipherBufferLength;
    // length - 1 keeps the ETX out of the cipher text.
    if (!MivoDecrypt(kCipherVersion, bytes, length - 1, sessionKey, plain.data(), &plainLength)) {
        FENWICK_LOG(0, "Decrypt error");
        return false;
    }
    body.assign(plain.begin(), plain.begin() + plainLength);
    return true;
}
