#pragma once

#include <cstdint>

// Standard base64 with "=" padding. *outLength is in: the capacity of out,
// out: the text length (the closing zero byte not counted). When the text
// and its zero byte do not fit, nothing is written and the length is 0.
void fenwick_base64_encode(const uint8_t* in, int32_t inLength, char* out, int32_t* outLength);
