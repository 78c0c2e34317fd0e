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

// A count's choice "{one|other}" at text[i]: appends the branch for a
// count of one or for any other count and returns the index of the closing
// brace; npos when text[i] starts no choice (then '{' is plain text).
size_t TextFormatChoice(const std::string& text, size_t i, bool one, std::string& out)
{
    if (text[i] != '{')
        return std::string::npos;
    const size_t bar = text.find_first_of("|{}", i + 1);
    if (bar == std::string::npos || text[bar] != '|')
        return std::string::npos;
    const size_t close = text.find_first_of("|{}", bar + 1);
    if (close == std::string::npos || text[close] != '}')
        return std::string::npos;
    out += one ? text.substr(i + 1, bar - i - 1) : text.substr(bar + 1, close - bar - 1);
    return close;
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
    // Whether the last conversion wrote a count of one, for the choices
    // after it; a text argument counts by what it writes ("1").
    bool one = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            const size_t close = TextFormatChoice(format, i, one, out);
            if (close != std::string::npos)
                i = close;
            else
                out += format[i];
            continue;
        }
        const int pad = TextFormatPad(format, i + 1);
        if (pad > 0) {
            out += TextFormatNumber(arg->number, pad);
            one = arg->number == 1;
            ++arg;
            i += 3;
            continue;
        }
        const char next = format[++i];
        if (next == '%')
            out += '%';
        else {
            out += arg->isText ? arg->text : std::to_string(arg->number);
            one = arg->isText ? arg->text == "1" : arg->number == 1;
            ++arg;
        }
    }
    return CutUtf8Text(out, maxBytes);
}

std::string ChooseCount(const std::string& text, int count)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t close = TextFormatChoice(text, i, count == 1, out);
        if (close != std::string::npos)
            i = close;
        else
            out += text[i];
    }
    return out;
}

} // namespace Lumora
