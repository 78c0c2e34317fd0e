/*
 * Converts between byte vectors and text, so that tests can compare packets as readable hex.
 */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

inline std::string HexOf(const std::vector<char>& bytes, size_t from = 0, size_t count = std::string::npos)
{
    std::string out;
    char byte[4];
    for (size_t i = from; i < bytes.size() && i - from < count; ++i) {
        /* The cast matters where char is signed: without it, byte FF would be widened to FFFFFFFF
           and cut short. */
        std::snprintf(byte, sizeof(byte), i > from ? " %02X" : "%02X", static_cast<unsigned char>(bytes[i]));
        out += byte;
    }
    return out;
}

inline std::vector<char> BytesOf(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}
