/*
 * Enciphers and deciphers byte buffers with TEA blocks chained in two directions. MivoEncrypt and
 * MivoDecrypt check the arguments and pass them to the symmetry functions, which walk the data in
 * 8-byte blocks. On the way in, PlainStream wraps the input with head, padding, salt and zero
 * tail; on the way out, the same layout is measured from the first deciphered block and the tail
 * is checked. The filler source is one shared static function.
 */
#include "MivoCipher.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr uint32_t kTeaDelta = 0x9E3779B9u;
constexpr int kTeaRounds = 16;
constexpr uint32_t kTeaDecryptSum = kTeaDelta * kTeaRounds; // 0xE3779B90 modulo 2^32
constexpr int32_t kSaltLength = 2;
constexpr int32_t kTailLength = 7;
constexpr int32_t kHeadOverhead = 1 + kSaltLength; // head byte and salt
constexpr uint8_t kPadMask = 7;

std::function<uint8_t()>& Filler()
{
    static std::function<uint8_t()> filler;
    return filler;
}

uint8_t NextFiller()
{
    if (Filler())
        return Filler()();
    return static_cast<uint8_t>(std::rand() & 0xFF);
}

uint32_t LoadWord(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

void StoreWord(uint8_t* bytes, uint32_t value)
{
    bytes[0] = uint8_t(value >> 24);
    bytes[1] = uint8_t(value >> 16);
    bytes[2] = uint8_t(value >> 8);
    bytes[3] = uint8_t(value);
}

// Rounds the stream up to whole blocks. For L = 0, 10 mod 8 is 2, so the pad is 6 and the total
// 16; for L = 6 the outer modulo turns 8 into 0 and the total is again 16; L = 7 needs the largest
// pad, 7, and gives 24.
int32_t PadCount(int32_t plainLength)
{
    return (kMivoBlockLength - (plainLength + kHeadOverhead + kTailLength) % kMivoBlockLength) % kMivoBlockLength;
}

void XorBlock(const uint8_t* a, const uint8_t* b, uint8_t* out)
{
    for (int i = 0; i < kMivoBlockLength; ++i)
        out[i] = a[i] ^ b[i];
}

// Produces the plaintext stream of the cipher one byte at a time, in order,
// so that the filler is drawn head byte first, then padding, then salt.
class PlainStream
{
public:
    PlainStream(const uint8_t* data, int32_t length) : m_data(data), m_length(length), m_pad(PadCount(length)) {}

    uint8_t Next()
    {
        int32_t pos = m_pos++;
        // The pad count replaces the low three bits of the filler, which is where decryption looks
        // for it.
        if (pos == 0)
            return static_cast<uint8_t>((NextFiller() & ~kPadMask) | m_pad);
        if (pos < 1 + m_pad + kSaltLength)
            return NextFiller();
        // From here pos is an index into the input. Past its end the stream gives zeros, and the
        // pad count makes exactly 7 of them complete the last block.
        pos -= 1 + m_pad + kSaltLength;
        return pos < m_length ? m_data[pos] : 0;
    }

private:
    const uint8_t* m_data;
    int32_t m_length;
    int32_t m_pad;
    int32_t m_pos = 0;
};

// out must hold MivoEncryptedLength(inLength) bytes.
void mivo_symmetry_encrypt2(const uint8_t* in, int32_t inLength, const uint8_t* key, uint8_t* out, int32_t* outLength)
{
    int32_t total = MivoEncryptedLength(inLength);
    PlainStream stream(in, inLength);
    uint8_t prevCipher[kMivoBlockLength] = {};
    uint8_t prevMixed[kMivoBlockLength] = {};
    for (int32_t offset = 0; offset < total; offset += kMivoBlockLength) {
        uint8_t mixed[kMivoBlockLength];
        // Each plain block is mixed with the previous cipher block before TEA, and the TEA result
        // is mixed with the previous mixed block after it. Both start as zeros, so the first block
        // passes through TEA alone. Decryption undoes the two steps in reverse order.
        for (int i = 0; i < kMivoBlockLength; ++i)
            mixed[i] = stream.Next() ^ prevCipher[i];
        uint8_t block[kMivoBlockLength];
        TeaEncryptECB(mixed, key, block);
        XorBlock(block, prevMixed, out + offset);
        std::memcpy(prevCipher, out + offset, kMivoBlockLength);
        std::memcpy(prevMixed, mixed, kMivoBlockLength);
    }
    *outLength = total;
}

// The input and output must not overlap: the loop reads the previous cipher block again after
// plain bytes have been written.
bool mivo_symmetry_decrypt2(const uint8_t* in, int32_t inLength, const uint8_t* key, uint8_t* out, int32_t* outLength)
{
    if (inLength % kMivoBlockLength != 0 || inLength < 2 * kMivoBlockLength)
        return false;
    uint8_t mixed[kMivoBlockLength];
    // The first block has no predecessor to undo, so deciphering it gives the head byte and with
    // it the pad count.
    TeaDecryptECB(in, key, mixed);
    int32_t pad = mixed[0] & kPadMask;
    int32_t plainLength = inLength - pad - kHeadOverhead - kTailLength;
    // A pad of 7 in a 16-byte input gives 16 - 7 - 3 - 7 = -1, which no encryption produces. Past
    // this check the plain length is stored before the tail is examined, so it can change even
    // when the answer is false.
    if (plainLength < 0 || plainLength > *outLength)
        return false;
    *outLength = plainLength;

    // Walk the stream: skip head, padding and salt, copy the data, then
    // demand the zero tail. The stream is exactly inLength bytes long.
    const int32_t dataStart = 1 + pad + kSaltLength;
    // The 7 bytes from dataEnd to inLength are the tail. With inLength 16 and pad 0, the data
    // occupies positions 3 to 8 and the tail 9 to 15.
    const int32_t dataEnd = dataStart + plainLength;
    uint8_t plain[kMivoBlockLength];
    std::memcpy(plain, mixed, kMivoBlockLength); // the first block: C0 is zero
    for (int32_t offset = 0;;) {
        for (int i = 0; i < kMivoBlockLength; ++i) {
            int32_t pos = offset + i;
            if (pos >= dataStart && pos < dataEnd)
                out[pos - dataStart] = plain[i];
            else if (pos >= dataEnd && plain[i] != 0)
                return false;
        }
        offset += kMivoBlockLength;
        // Leaves before the next block is loaded, since offset now points past the end of the
        // input.
        if (offset >= inLength)
            break;
        uint8_t chained[kMivoBlockLength];
        // Removing the previous mixed block recovers the TEA output, deciphering that gives this
        // block's mixed value, and removing the previous cipher block from it leaves the plain
        // bytes.
        XorBlock(in + offset, mixed, chained);
        TeaDecryptECB(chained, key, mixed);
        XorBlock(mixed, in + offset - kMivoBlockLength, plain);
    }
    return true;
}

} // namespace

int32_t MivoEncryptedLength(int32_t plainLength)
{
    return plainLength + kHeadOverhead + kTailLength + PadCount(plainLength);
}

void TeaEncryptECB(const uint8_t* in, const uint8_t* key, uint8_t* out)
{
    // Both halves are loaded before anything is stored, which is what lets out be the same buffer
    // as in.
    uint32_t y = LoadWord(in), z = LoadWord(in + 4);
    const uint32_t k0 = LoadWord(key), k1 = LoadWord(key + 4), k2 = LoadWord(key + 8), k3 = LoadWord(key + 12);
    uint32_t sum = 0;
    for (int round = 0; round < kTeaRounds; ++round) {
        sum += kTeaDelta;
        y += ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
        z += ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
    }
    StoreWord(out, y);
    StoreWord(out + 4, z);
}

void TeaDecryptECB(const uint8_t* in, const uint8_t* key, uint8_t* out)
{
    uint32_t y = LoadWord(in), z = LoadWord(in + 4);
    const uint32_t k0 = LoadWord(key), k1 = LoadWord(key + 4), k2 = LoadWord(key + 8), k3 = LoadWord(key + 12);
    uint32_t sum = kTeaDecryptSum;
    for (int round = 0; round < kTeaRounds; ++round) {
        // Runs the encryption round backwards: z before y, and the sum lowered last, so that each
        // step subtracts the value that encryption added.
        z -= ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
        y -= ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
        sum -= kTeaDelta;
    }
    StoreWord(out, y);
    StoreWord(out + 4, z);
}

bool MivoEncrypt(uint16_t, const uint8_t* in, int32_t inLength, const uint8_t* key, uint8_t* out, int32_t* outLength)
{
    // A null input is accepted only with length 0, where the stream never reads it.
    if (inLength < 0 || (inLength > 0 && !in) || !key || !out || !outLength)
        return false;
    // The cipher text is at most L + 17 bytes; keep that sum inside int32_t.
    if (inLength > *outLength || inLength > INT32_MAX - 2 * kMivoBlockLength ||
        MivoEncryptedLength(inLength) > *outLength)
        return false;
    mivo_symmetry_encrypt2(in, inLength, key, out, outLength);
    return true;
}

bool MivoDecrypt(uint16_t, const uint8_t* in, int32_t inLength, const uint8_t* key, uint8_t* out, int32_t* outLength)
{
    if (inLength < 0 || (inLength > 0 && !in) || !key || !out || !outLength)
        return false;
    return mivo_symmetry_decrypt2(in, inLength, key, out, outLength);
}

void SetMivoFillerForTest(std::function<uint8_t()> filler)
{
    Filler() = std::move(filler);
}
