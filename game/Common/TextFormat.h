#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

namespace Lumora {

// One argument of a language text used as a format: a number for "%d" or a
// text for "%s".
struct TextArg
{
    TextArg(int value) : number(value), isText(false) {}
    TextArg(const std::string& value) : text(value), isText(true) {}
    TextArg(const char* value) : text(value != nullptr ? value : ""), isText(true) {}

    int number = 0;
    std::string text;
    bool isText;
};

// Fills a language text's "%d" and "%s" in order from args ("%%" gives
// "%"; "%0Nd", N a digit 1 to 9, a number of at least N digits, zeros after
// its sign, as a clock shows "0:05:09"). A choice "{one|other}" after a
// conversion writes its first branch when that conversion wrote a count of
// one ("1"), else its second: "%d {heart|hearts}" gives "1 heart" and
// "2 hearts"; before any conversion the second. The texts come from a translated table, so they are never handed to
// printf: a text whose conversions are not exactly the arguments' kinds, in
// order, is used literally. The result is cut to at most maxBytes bytes,
// never inside a UTF-8 character.
std::string FormatText(const std::string& format, std::initializer_list<TextArg> args, size_t maxBytes);

// Each choice "{one|other}" of the text written for one count: for a text
// whose count is filled in by other means.
std::string ChooseCount(const std::string& text, int count);

// True when the format's conversions are exactly the arguments' kinds.
bool FormatMatches(const std::string& format, std::initializer_list<TextArg> args);

// The text cut to at most maxBytes bytes at a character boundary.
std::string CutUtf8Text(const std::string& text, size_t maxBytes);

} // namespace Lumora
