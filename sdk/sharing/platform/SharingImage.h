#pragma once

#include "SharingPlistValue.h"

#include <optional>

// A decoded picture for the SDKs' thumbnails (the phone's UIImage as far as
// they use it): 8-bit RGBA rows, top first.
class SharingImage
{
public:
    // A PNG or JPEG picture; nothing for damaged bytes or one wider or
    // taller than SharingImageCheck::kMaxSide.
    static std::optional<SharingImage> Decode(const unsigned char* data, size_t size);

    unsigned width() const { return m_width; }
    unsigned height() const { return m_height; }
    const SharingBytes& pixels() const { return m_pixels; }

    // The picture scaled by the factor (0 < factor <= 1), each new pixel the
    // average of the source pixels it covers; at least one pixel each way.
    SharingImage Scaled(double factor) const;
    // JPEG at quality 0..1 (the phone's UIImageJPEGRepresentation); alpha is
    // dropped. Nothing when the encoder fails.
    std::optional<SharingBytes> EncodeJpeg(double quality) const;

private:
    unsigned m_width = 0;
    unsigned m_height = 0;
    SharingBytes m_pixels;
};
