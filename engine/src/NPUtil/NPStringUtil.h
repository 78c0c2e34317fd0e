#pragma once

#include <string>
#include <vector>

// Conversions between UTF-8 byte strings and wide strings (one 32-bit
// character per element; the GUI holds all display text wide), and
// splitting at a separator. Only characters up to U+FFFF survive: higher
// ones are dropped toward UTF-8 and become a space from UTF-8.
class NPStringUtil
{
public:
    static std::wstring UTF8ToUnicode(const std::string& bytes);
    static std::string UnicodeToUTF8(const std::wstring& wide);

    // The parts between separators. Empty fields between separators are
    // kept, a trailing empty field is dropped, and "" gives no parts.
    static std::vector<std::string> Split(const std::string& text, char separator);
};
