#pragma once

#include <cstddef>

// Whether bytes decode as a picture (the phone's `imageWithData:` giving an
// image): a whole PNG or JPEG, decoded to the last row. Pictures wider or
// taller than kMaxSide are refused rather than decoded.
namespace SharingImageCheck {

constexpr unsigned kMaxSide = 4096;

bool DecodesAsImage(const unsigned char* data, size_t size);

} // namespace SharingImageCheck
