#pragma once

#include <initializer_list>
#include <string>

namespace Lumora {

// Language texts used as printf formats. A text is only used as a format
// when its conversions are exactly the arguments it will get (in number
// and kind; "%%" is a literal percent sign); any other text is shown as it
// stands, so a damaged or mistranslated row can never read arguments that
// are not there.

// Whether the text's conversions are, in order, one "%d" per entry of
// `ints` (kind 'd') or one "%s" (kind 's') as spelled in `kinds`.
bool TextFormatMatches(const std::string& text, const char* kinds);

// The text with its "%d" conversions replaced by the integers, in order.
std::string FormatTextInts(const std::string& text, std::initializer_list<long long> ints);
// The text with its one "%s" conversion replaced by the string.
std::string FormatTextString(const std::string& text, const std::string& value);

} // namespace Lumora
