#pragma once

#include <string>
#include <vector>

namespace Lumora {

// Appends the pieces of text between separators to out. A text without the
// separator gives no piece at all; a trailing separator gives a last empty
// piece. maxSplits above 0 stops after that many pieces and appends the
// rest as one more piece.
void SplitString(const std::string& text, char separator, std::vector<std::string>& out, int maxSplits = 0);

// n in decimal, padded on the left with "0" to at least width digits.
std::string IntToStringEx(int n, int width);

// The language table's key of the separator between groups of three digits
// ("," in English, "." in German).
constexpr const char* kNumberGroupSeparatorKey = "number_group_separator";
// n with its digits in groups of three separated by the current language's
// separator ("," without a table or that row); "0" for n <= 0. Scores and
// coins are written so wherever they show.
std::string NumberFormat(int n);
// A balance (coins, diamonds) as its label shows it: NumberFormat(amount)
// below `shownBelow`, else the highest shown amount and "+".
std::string BalanceText(int amount, int shownBelow);
// A best ranking, kept in hundredths of a percent, as the cards write it:
// the whole percent and "%" ("12%"), or "-" for a player never placed (0).
std::string RankingText(float hundredths);
// A count of things as the pages show it beside their picture: "X" and the
// count in plain decimal ("X1000"); counts are not grouped as scores are.
std::string CountText(int n);
// The binary digits of atoi(text), least significant first; "" for 0 or
// less. The save file stores bit masks this way.
std::string DecimalToBinaryStr(const std::string& text);
// The text, or "" for null.
std::string GetString(const char* text);

// Replaces every occurrence of from, scanning on after each inserted
// replacement; the number of replacements (0 for an empty from).
int replace_string(std::string& text, const std::string& from, const std::string& to);
// Writes src into dst (dstSize bytes, terminator included) with every
// occurrence of pattern replaced, never past dstSize; the result is always
// terminated when dstSize > 0. False when the result was cut or an argument
// is null or empty-sized.
bool charArrReplace(const char* src, char* dst, size_t dstSize, const char* pattern, const char* replacement);
// Copies n bytes when both pointers are set and n > 0.
void MemCopy(void* dst, const void* src, int n);
// Copies src into dst (size characters, terminator included), cutting to
// size - 1 characters when it does not fit; always terminated. False, with
// nothing written, for a null pointer or size <= 0.
bool StrCopy(char* dst, int size, const char* src);
bool WStrCopy(wchar_t* dst, int count, const wchar_t* src);
// The longest prefix of text of at most maxBytes bytes that does not end
// inside a UTF-8 character: a character cut by the limit is left out whole.
// Bytes that are not UTF-8 count as characters of one byte.
std::string Utf8Prefix(const std::string& text, size_t maxBytes);
// Writes Utf8Prefix(text, size - 1) into dst and fills the rest of its size
// bytes with zeros (a fixed text field of a record). Nothing for size 0.
void CopyUtf8Field(char* dst, size_t size, const std::string& text);
// Removes leading and trailing white space as isspace classifies it.
void TrimString(std::string& text);
// The url when it starts with "http://" or "https://", else "http://" + url.
std::string checkHttpHead(const std::string& url);

} // namespace Lumora
