#include "TextFormat.h"

#include <cstring>
#include <vector>

namespace Lumora {

namespace {

// The conversion letters of the text in order, or false when it holds a
// conversion other than %d, %s or %%.
bool TextFormatKinds(const std::string& text, std::string& kinds)
{
    kinds.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        if (i + 1 >= text.size())
            return false;
        const char next = text[++i];
        if (next == 'd' || next == 's')
            kinds += next;
        else if (next != '%')
            return false;
    }
    return true;
}

// Replaces the conversions in order by the given texts; "%%" becomes "%".
std::string TextFormatSubstitute(const std::string& text, const std::vector<std::string>& values)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            const char kind = text[++i];
            if (kind == '%')
                out += '%';
            else if (next < values.size())
                out += values[next++];
            continue;
        }
        out += text[i];
    }
    return out;
}

} // namespace

bool TextFormatMatches(const std::string& text, const char* kinds)
{
    std::string found;
    return TextFormatKinds(text, found) && found == (kinds != nullptr ? kinds : "");
}

std::string FormatTextInts(const std::string& text, std::initializer_list<long long> ints)
{
    const std::string kinds(ints.size(), 'd');
    if (!TextFormatMatches(text, kinds.c_str()))
        return text;
    std::vector<std::string> values;
    for (long long value : ints)
        values.push_back(std::to_string(value));
    return TextFormatSubstitute(text, values);
}

std::string FormatTextString(const std::string& text, const std::string& value)
{
    if (!TextFormatMatches(text, "s"))
        return text;
    return TextFormatSubstitute(text, {value});
}

} // namespace Lumora
