#include "PageText.h"

#include <cmath>
#include <cstdio>

namespace Lumora {

std::string FormatOneString(const std::string& format, const std::string& argument)
{
    std::string out;
    int strings = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        if (next == '%') {
            out += '%';
        } else if (next == 's') {
            out += argument;
            ++strings;
        } else {
            return format;
        }
        ++i;
    }
    return strings == 1 ? out : format;
}

double RoundTwoDecimals(double value)
{
    return std::floor(value * 100.0 + 0.5) / 100.0;
}

std::string TwoDecimalsText(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f", RoundTwoDecimals(value));
    std::string out(text);
    if (out.find('.') != std::string::npos) {
        while (!out.empty() && out.back() == '0')
            out.pop_back();
        if (!out.empty() && out.back() == '.')
            out.pop_back();
    }
    return out == "-0" ? "0" : out;
}

} // namespace Lumora
