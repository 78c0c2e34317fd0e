#pragma once

#include <cstdint>
#include <string>

// A w x h RGBA picture of one grey in PNG form, written by libpng; empty
// when libpng refuses.
std::string TestPng(int width, int height, uint8_t value = 0x80);
