#pragma once

#include <cstdint>
#include <functional>

// The chained 16-round TEA cipher that enciphers every login body and the
// stored password ticket. Keys are 16 bytes.
//
// Plaintext stream for an input of L bytes: a head byte whose low three bits
// are the pad count p, p filler bytes, 2 salt bytes, the input, 7 zero bytes;
// p = (8 - (L + 10) mod 8) mod 8, so the cipher text is L + 10 + p bytes.

constexpr int32_t kMivoKeyLength = 16;
constexpr int32_t kMivoBlockLength = 8;

// The cipher length of an input of plainLength bytes (L + 10 + p).
int32_t MivoEncryptedLength(int32_t plainLength);

// One TEA block of 8 bytes (16 rounds); out may be in.
void TeaEncryptECB(const uint8_t* in, const uint8_t* key, uint8_t* out);
void TeaDecryptECB(const uint8_t* in, const uint8_t* key, uint8_t* out);

// Enciphers inLength bytes. *outLength is in: the capacity of out, out: the
// cipher length. Answers false, writing nothing, when the cipher text would
// not fit the capacity or the input length is negative. The first argument
// is kept for the callers' signature and not used.
bool MivoEncrypt(uint16_t unused, const uint8_t* in, int32_t inLength, const uint8_t* key, uint8_t* out,
                 int32_t* outLength);

// Deciphers inLength bytes. *outLength is in: the capacity of out, out: the
// plain length. False when the length is not a multiple of 8 or below 16,
// when the plain text would exceed the capacity, or when the zero tail is
// not zero; on false the output is to be ignored.
bool MivoDecrypt(uint16_t unused, const uint8_t* in, int32_t inLength, const uint8_t* key, uint8_t* out,
                 int32_t* outLength);

// The head byte's high bits, the padding and the salt come from the low byte
// of rand(); tests give a fixed source. An empty function restores rand().
void SetMivoFillerForTest(std::function<uint8_t()> filler);
