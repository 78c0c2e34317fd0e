/*
 * Fills one-argument language texts and turns numbers into short label text.
 */
#include "PageText.h"

#include "TextFormat.h"

#include <cmath>
#include <cstdio>

namespace Lumora {

std::string FormatOneString(const std::string& format, const std::string& argument)
{
    // Page labels take at most this many bytes of a filled format.
    constexpr size_t kPageTextBytes = 1024;
    return FormatText(format, {argument}, kPageTextBytes);
}

double RoundTwoDecimals(double value)
{
    // Halves go toward positive infinity: -0.125 becomes -12.5, then -12, so -0.12.
    return std::floor(value * 100.0 + 0.5) / 100.0;
}

std::string TwoDecimalsText(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f", RoundTwoDecimals(value));
    std::string out(text);
    if (out.find('.') != std::string::npos) {
        // The point stops the stripping: "100.00" shrinks to "100." and then "100", never to "1".
        while (!out.empty() && out.back() == '0')
            out.pop_back();
        if (!out.empty() && out.back() == '.')
            out.pop_back();
    }
    return out == "-0" ? "0" : out;
}

} // namespace Lumora
