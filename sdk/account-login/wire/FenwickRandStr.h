#pragma once

#include <cstdint>
#include <functional>

// Fills the buffer with bytes from the system's secure random source and
// answers the buffer. There is no weaker fallback: when the source fails
// the answer is null and the caller must not use the bytes (a frame is not
// built, a request fails).
uint8_t* FenwickRandStr(uint8_t* buffer, int32_t length);

// Tests replace the source (a function that fills the bytes and answers
// whether it could); an empty function restores getrandom.
void SetFenwickRandSourceForTest(std::function<bool(uint8_t*, size_t)> source);
