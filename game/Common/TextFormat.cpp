#include "TextFormat.h"

#include <vector>

namespace Lumora {

namespace {

// The kinds of the format's conversions in order ('d' or 's'); false when
// it holds another conversion or ends in a lone '%'.
bool TextFormatKinds(const std::string& format, std::vector<char>& kinds)
{
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (i + 1 >= format.size())
            return false;
        const char next = format[++i];
        if (next == 'd' || next == 's')
            kinds.push_back(next);
        else if (next != '%')
            return false;
    }
    return true;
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
