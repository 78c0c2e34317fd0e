#pragma once

#include <cstdint>

// MD5 of the input into 16 bytes (the password digest of a login).
void Md5HashBuffer(uint8_t* out, const uint8_t* in, int32_t length);
