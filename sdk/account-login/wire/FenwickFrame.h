#pragma once

#include "FenwickPkgHead.h"

#include <cstdint>
#include <vector>

// The frame steps shared by the protocol engine and the transfer channel.
//
// Request: STX 02, u16 frame length (enciphered body + 45), the 25-byte
// client head, the 16-byte session key in clear, the body enciphered under
// that key, ETX 03. Reply: STX, u16 frame length, the 13-byte server head,
// the enciphered body, ETX; it is read in two parts, first 16 bytes, then
// frame length - 16.
class FenwickFrame
{
public:
    static constexpr uint8_t kSTX = 0x02;
    static constexpr uint8_t kETX = 0x03;
    // The enciphered request body and the deciphered reply body each live in
    // a buffer of this size.
    static constexpr int32_t kCipherBufferLength = 10240;
    // L + 10 + p must fit the buffer, so 10,230 plain bytes at most.
    static constexpr int32_t kMaxRequestBody = 10230;
    static constexpr int32_t kRequestOverhead = 1 + 2 + FenwickPkgHead::kClientHeadLength + 16 + 1;
    static constexpr int32_t kSessionKeyOffset = 1 + 2 + FenwickPkgHead::kClientHeadLength;
    static constexpr int32_t kReplyFirstRead = 1 + 2 + FenwickPkgHead::kServerHeadLength;
    // The shortest reply that still has room for its ETX.
    static constexpr int32_t kMinReplyFrameLength = kReplyFirstRead + 1;

    // Makes a fresh session key into sessionKey (16 bytes), enciphers the body
    // under it and appends the whole frame to frame. False, with nothing
    // appended, when the body is longer than kMaxRequestBody or no secure
    // random key could be made.
    static bool BuildRequest(FenwickPkgHead& head, const uint8_t* body, int32_t bodyLength, uint8_t* sessionKey,
                             std::vector<uint8_t>& frame);

    // The first read of a reply (kReplyFirstRead bytes): checks STX, the frame
    // length and the server head, and answers in *restLength how many bytes
    // the second read takes. False takes the owner's bad-reply path.
    static bool ReadReplyHead(const uint8_t* bytes, int32_t length, FenwickPkgHead& head, int32_t* restLength);

    // The second read: checks ETX and deciphers the body under the session
    // key of the request into body. False takes the bad-reply path.
    static bool ReadReplyBody(const uint8_t* bytes, int32_t length, const uint8_t* sessionKey,
                              std::vector<uint8_t>& body);
};
