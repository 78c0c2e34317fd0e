#pragma once

#include <cstdint>
#include <string>

// A w x h RGB picture of one colour in baseline JPEG form, written by
// libjpeg.
std::string TestJpeg(int width, int height, uint8_t red = 0x40, uint8_t green = 0x80, uint8_t blue = 0xC0);
