#pragma once

#include <cstdint>
#include <vector>

// Big-endian integers of the login wire.
//
// The readers take a cursor and a count of bytes left. With a count, a read
// that finds fewer bytes answers -1 and moves nothing; a null count means the
// caller has already bounded the bytes. On success they advance the cursor,
// lower the count and answer 0.
int32_t GetChar(const uint8_t** cursor, int32_t* left, uint8_t* value);
int32_t GetWord(const uint8_t** cursor, int32_t* left, uint16_t* value);
int32_t GetDWord(const uint8_t** cursor, int32_t* left, uint32_t* value);

// Appenders, most significant byte first.
void FenwickPutChar(std::vector<uint8_t>& buffer, uint8_t value);
void FenwickPutWord(std::vector<uint8_t>& buffer, uint16_t value);
void FenwickPutDWord(std::vector<uint8_t>& buffer, uint32_t value);
