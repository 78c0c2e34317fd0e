#pragma once

#include <cstdint>
#include <cstddef>
#include <string>

// A w x h RGBA picture of one grey in PNG form, written by libpng; empty
// when libpng refuses.
std::string TestPng(int width, int height, uint8_t value = 0x80);

// Decodes a JPEG (as the screenshot keeps it) and writes it as an RGB PNG
// file; false with nothing written when either step fails.
bool WriteJpegAsPng(const uint8_t* jpeg, size_t size, const std::string& path);
