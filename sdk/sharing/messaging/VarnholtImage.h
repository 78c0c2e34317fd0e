#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture handed to the open API as a parameter value: 8-bit RGBA pixels,
// rows top-down, no padding. Sent as JPEG unless the caller encodes it.
class VarnholtImage
{
public:
    VarnholtImage() = default;
    // False (and an empty image) when the pixel count does not match.
    bool Assign(int width, int height, std::vector<uint8_t> rgba);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<uint8_t>& rgba() const { return m_rgba; }
    bool empty() const { return m_width <= 0 || m_height <= 0; }

    // JPEG bytes at `quality` in 0..1; empty when the image is empty or the
    // encoder fails.
    std::string JPEGRepresentation(double quality) const;
    // PNG bytes (RGBA); empty when the image is empty or the encoder fails.
    std::string PNGRepresentation() const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_rgba;
};
