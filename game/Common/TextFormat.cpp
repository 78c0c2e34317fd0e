#include "TextFormat.h"

#include <vector>

namespace Lumora {

namespace {

// The zero-padded width of a "%0Nd" at format[i] (the character after
// '%'), N one digit 1 to 9; 0 when there is none.
int TextFormatPad(const std::string& format, size_t i)
{
    if (i + 2 < format.size() && format[i] == '0' && format[i + 1] >= '1' && format[i + 1] <= '9' &&
        format[i + 2] == 'd')
        return format[i + 1] - '0';
    return 0;
}

// The kinds of the format's conversions in order ('d' or 's'); false when
// it holds another conversion or ends in a lone '%'.
bool TextFormatKinds(const std::string& format, std::vector<char>& kinds)
{
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (i + 1 >= format.size())
            return false;
        if (TextFormatPad(format, i + 1) > 0) {
            kinds.push_back('d');
            i += 3;
            continue;
        }
        const char next = format[++i];
        if (next == 'd' || next == 's')
            kinds.push_back(next);
        else if (next != '%')
            return false;
    }
    return true;
}

// The number with at least width digits, zeros after its sign.
std::string TextFormatNumber(int value, int width)
{
    std::string digits = std::to_string(value);
    const size_t sign = value < 0 ? 1 : 0;
    if (digits.size() - sign < static_cast<size_t>(width))
        digits.insert(sign, static_cast<size_t>(width) - (digits.size() - sign), '0');
    return digits;
}

} // namespace

bool FormatMatches(const std::string& format, std::initializer_list<TextArg> args)
{
    std::vector<char> kinds;
    if (!TextFormatKinds(format, kinds) || kinds.size() != args.size())
        return false;
    size_t n = 0;
    for (const TextArg& arg : args)
        if ((kinds[n++] == 's') != arg.isText)
            return false;
    return true;
}

std::string CutUtf8Text(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string FormatText(const std::string& format, std::initializer_list<TextArg> args, size_t maxBytes)
{
    if (!FormatMatches(format, args))
        return CutUtf8Text(format, maxBytes);
    std::string out;
    const TextArg* arg = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        const int pad = TextFormatPad(format, i + 1);
        if (pad > 0) {
            out += TextFormatNumber(arg->number, pad);
            ++arg;
            i += 3;
            continue;
        }
        const char next = format[++i];
        if (next == '%')
            out += '%';
        else {
            out += arg->isText ? arg->text : std::to_string(arg->number);
            ++arg;
        }
    }
    return CutUtf8Text(out, maxBytes);
}

} // namespace Lumora
