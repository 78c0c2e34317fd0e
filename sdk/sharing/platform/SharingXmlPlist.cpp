/*
 * Parses an XML property list in one forward pass over the caller's bytes and builds the value
 * tree from it. The parsing methods share one cursor, m_p, bounded by m_end, and on success leave
 * it just behind what they consumed. After a failure the cursor is not restored, so a false is
 * passed straight up until the whole read gives nothing. Containers recurse through ReadValue,
 * while the other typed elements gather their text first and then hand it to the converter for
 * their name. The single step back is in Read, for a root that is not plist.
 */
#include "SharingPropertyList.h"

#include "SharingText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The XML format: an optional declaration, document type and comments, then
// <plist> around one value. Only the elements of property lists are known;
// anything else makes the document unreadable.

namespace {

constexpr int kXmlMaxDepth = 512;

class PlistXmlReader
{
public:
    // Keeps pointers into the buffer and copies nothing, so the buffer must outlive the reader;
    // the values it returns own their content.
    PlistXmlReader(const unsigned char* data, size_t size) : m_p(reinterpret_cast<const char*>(data)), m_end(m_p + size) {}

    std::optional<SharingPlistValue> Read()
    {
        // A UTF-8 byte order mark may come first; left in place, it would make OpenTag fail, as
        // that expects '<'.
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        if (!SkipMisc())
            return std::nullopt;
        std::string name;
        bool empty = false;
        // Remembers where the root tag starts. When it turns out not to be plist, the cursor
        // returns here and ReadValue parses the same tag again, so a bare <dict> root is accepted
        // too.
        const char* save = m_p;
        if (!OpenTag(name, empty))
            return std::nullopt;
        SharingPlistValue value;
        if (name == "plist") {
            if (empty || !SkipMisc() || !ReadValue(0, value) || !SkipMisc() || !CloseTag("plist"))
                return std::nullopt;
        } else {
            m_p = save;
            if (!ReadValue(0, value))
                return std::nullopt;
        }
        // Only whitespace, comments and the like may follow the root; anything else, such as a
        // second value, refuses the document.
        if (!SkipMisc() || m_p != m_end)
            return std::nullopt;
        return value;
    }

private:
    bool StartsWith(const char* text) const
    {
        const size_t n = std::strlen(text);
        // The length is compared first, so that memcmp never reads beyond m_end; the input need
        // not end in a null.
        return size_t(m_end - m_p) >= n && std::memcmp(m_p, text, n) == 0;
    }

    bool SkipPast(const char* text)
    {
        const size_t n = std::strlen(text);
        for (const char* q = m_p; size_t(m_end - q) >= n; ++q) {
            if (std::memcmp(q, text, n) == 0) {
                m_p = q + n;
                return true;
            }
        }
        return false;
    }

    void SkipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n'))
            ++m_p;
    }

    // Whitespace, comments, the declaration and the document type.
    bool SkipMisc()
    {
        // Loops because these pieces may follow each other in any number; it also ends with true
        // at the end of the input, where the caller's next step has to notice that nothing is
        // left.
        for (;;) {
            SkipSpace();
            if (StartsWith("<?")) {
                if (!SkipPast("?>"))
                    return false;
            } else if (StartsWith("<!--")) {
                if (!SkipPast("-->"))
                    return false;
            } else if (StartsWith("<!DOCTYPE")) {
                // Property-list document types carry no internal subset.
                if (!SkipPast(">"))
                    return false;
            } else {
                return true;
            }
        }
    }

    static bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

    // "<name attr=...>" or "<name/>"; attributes are skipped.
    bool OpenTag(std::string& name, bool& empty)
    {
        if (m_p >= m_end || *m_p != '<')
            return false;
        ++m_p;
        const char* start = m_p;
        while (m_p < m_end && IsNameChar(*m_p))
            ++m_p;
        if (m_p == start)
            return false;
        name.assign(start, m_p);
        char quote = 0;
        while (m_p < m_end) {
            const char c = *m_p++;
            // Inside quotes a '>' is part of the attribute's value and does not end the tag. Only
            // the quote character that opened the value closes it, so "it's" stays whole.
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                // The cursor is already past '>', so m_p[-2] is the character before it: '/' in
                // "<true/>", 'e' in "<true>".
                empty = m_p - 2 >= start && m_p[-2] == '/';
                return true;
            }
        }
        return false;
    }

    bool CloseTag(const char* name)
    {
        if (!StartsWith("</"))
            return false;
        m_p += 2;
        const size_t n = std::strlen(name);
        if (size_t(m_end - m_p) < n || std::memcmp(m_p, name, n) != 0)
            return false;
        m_p += n;
        // After the name only whitespace may precede '>', so "</dictx>" does not close a dict.
        SkipSpace();
        if (m_p >= m_end || *m_p != '>')
            return false;
        ++m_p;
        return true;
    }

    // Character data up to the next tag, entities and CDATA resolved,
    // comments dropped.
    bool Text(std::string& out)
    {
        while (m_p < m_end) {
            if (StartsWith("<![CDATA[")) {
                m_p += 9;
                const char* start = m_p;
                if (!SkipPast("]]>"))
                    return false;
                // SkipPast left the cursor behind "]]>", hence the 3 taken off. The content is
                // copied as it stands, so "&lt;" inside CDATA stays four characters.
                out.append(start, m_p - 3);
            } else if (StartsWith("<!--")) {
                if (!SkipPast("-->"))
                    return false;
            } else if (*m_p == '<') {
                // Stops on the '<' without consuming it. The caller then expects its own closing
                // tag there, so an element nested inside a string or key is refused.
                return true;
            } else if (*m_p == '&') {
                if (!Entity(out))
                    return false;
            } else {
                out += *m_p++;
            }
        }
        return false;
    }

    bool Entity(std::string& out)
    {
        // The search covers 12 bytes from the '&', enough for "&#x10FFFF;" with its 10. A stray
        // '&' is thereby refused without scanning the rest of the document.
        const char* semi = static_cast<const char*>(std::memchr(m_p, ';', std::min<size_t>(m_end - m_p, 12)));
        if (!semi)
            return false;
        const std::string name(m_p + 1, semi);
        m_p = semi + 1;
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits = name.substr(hex ? 2 : 1);
            if (digits.empty())
                return false;
            // Checked by hand because strtoul would also take a sign or leading whitespace, as in
            // "&#-5;". The 12-byte window leaves at most 9 decimal or 8 hex digits, so the
            // conversion cannot overflow even a 32-bit long.
            for (char c : digits)
                if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
                    return false;
            const unsigned long cp = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
            if (cp == 0 || cp > 0x10FFFF)
                return false;
            SharingText::AppendUtf8(out, static_cast<uint32_t>(cp));
        } else {
            return false;
        }
        return true;
    }

    // The text of a simple element whose open tag was read.
    bool Simple(const std::string& name, bool empty, std::string& text)
    {
        if (empty)
            return true;
        return Text(text) && CloseTag(name.c_str());
    }

    bool ReadValue(int depth, SharingPlistValue& out)
    {
        // Bounds the recursion, and with it the stack: the root is depth 0, so a value may sit
        // inside 512 containers but not 513.
        if (depth > kXmlMaxDepth)
            return false;
        std::string name;
        bool empty = false;
        if (!OpenTag(name, empty))
            return false;
        std::string text;
        if (name == "dict") {
            SharingPlistValue::Dictionary dict;
            while (!empty) {
                if (!SkipMisc())
                    return false;
                // Any closing tag ends the loop; CloseTag below then checks that it is the dict's
                // own. "<dict/>" skips both, having no closing tag to read.
                if (StartsWith("</"))
                    break;
                std::string keyName;
                bool keyEmpty = false;
                std::string key;
                if (!OpenTag(keyName, keyEmpty) || keyName != "key" || !Simple(keyName, keyEmpty, key))
                    return false;
                SharingPlistValue value;
                // A key with no value fails here: ReadValue meets "</dict>", and '/' cannot start
                // a tag name.
                if (!SkipMisc() || !ReadValue(depth + 1, value))
                    return false;
                // When a key occurs twice, the later value replaces the earlier one.
                dict[key] = std::move(value);
            }
            if (!empty && !CloseTag("dict"))
                return false;
            out = SharingPlistValue(std::move(dict));
            return true;
        }
        if (name == "array") {
            SharingPlistValue::Array array;
            while (!empty) {
                if (!SkipMisc())
                    return false;
                if (StartsWith("</"))
                    break;
                SharingPlistValue value;
                if (!ReadValue(depth + 1, value))
                    return false;
                array.push_back(std::move(value));
            }
            if (!empty && !CloseTag("array"))
                return false;
            out = SharingPlistValue(std::move(array));
            return true;
        }
        if (name == "true" || name == "false") {
            // Both "<true/>" and "<true></true>" are taken, but nothing may stand between the two
            // tags.
            if (!empty && !CloseTag(name.c_str()))
                return false;
            out = SharingPlistValue(name == "true");
            return true;
        }
        // Runs before the name is checked, so an unknown element is refused only at the end of
        // this method. An empty element leaves the text empty, which is a valid string or data but
        // no integer, real or date.
        if (!Simple(name, empty, text))
            return false;
        if (name == "string") {
            // Kept untrimmed, unlike numbers and dates: whitespace in a string is content.
            out = SharingPlistValue(std::move(text));
            return true;
        }
        if (name == "integer")
            return Integer(text, out);
        if (name == "real")
            return Real(text, out);
        if (name == "data")
            return Base64(text, out);
        if (name == "date")
            return Date(text, out);
        return false;
    }

    static std::string Trim(const std::string& text)
    {
        const size_t begin = text.find_first_not_of(" \t\r\n");
        if (begin == std::string::npos)
            return std::string();
        const size_t end = text.find_last_not_of(" \t\r\n");
        return text.substr(begin, end - begin + 1);
    }

    static bool Integer(const std::string& raw, SharingPlistValue& out)
    {
        const std::string text = Trim(raw);
        if (text.empty())
            return false;
        // strtoll and strtoull set errno on overflow but never clear it, so an old error would
        // otherwise refuse a good number.
        errno = 0;
        char* end = nullptr;
        if (text[0] == '-') {
            const long long v = std::strtoll(text.c_str(), &end, 10);
            if (errno || *end)
                return false;
            out = SharingPlistValue(static_cast<int64_t>(v));
        } else {
            const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
            // The digit test is needed because strtoull skips whitespace that Trim leaves, such as
            // a vertical tab, and would accept a minus after it. For a lone "+" index 1 is the
            // terminating null, which is no digit.
            if (errno || *end || !std::isdigit(static_cast<unsigned char>(text[text[0] == '+' ? 1 : 0])))
                return false;
            out = SharingPlistValue(static_cast<int64_t>(v));
        }
        return true;
    }

    static bool Real(const std::string& raw, SharingPlistValue& out)
    {
        const std::string text = Trim(raw);
        if (text.empty())
            return false;
        char* end = nullptr;
        const double d = std::strtod(text.c_str(), &end);
        // Any rest that strtod did not consume refuses the value, so "1.5x" is not read as 1.5.
        if (*end)
            return false;
        out = SharingPlistValue(d);
        return true;
    }

    static bool Base64(const std::string& text, SharingPlistValue& out)
    {
        SharingBytes bytes;
        uint32_t acc = 0;
        int bits = 0;
        bool padding = false;
        for (char c : text) {
            int v = -1;
            if (c >= 'A' && c <= 'Z')
                v = c - 'A';
            else if (c >= 'a' && c <= 'z')
                v = c - 'a' + 26;
            else if (c >= '0' && c <= '9')
                v = c - '0' + 52;
            else if (c == '+')
                v = 62;
            else if (c == '/')
                v = 63;
            else if (c == '=') {
                padding = true;
                continue;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                continue;
            else
                return false;
            // Once a '=' was seen, only more '=' or whitespace may follow.
            if (padding)
                return false;
            // Each digit adds 6 bits and a byte leaves as soon as 8 are there. "TWFu" is 19, 22,
            // 5, 46: after W, acc is 1238 with 12 bits, giving 1238 >> 4 = 77 ('M') and keeping 6;
            // F and u then give 97 and 110, "Man". With "TQ==" the 4 bits left after 'M' are
            // dropped.
            acc = (acc << 6) | uint32_t(v);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                bytes.push_back(static_cast<unsigned char>(acc >> bits));
                acc &= (1u << bits) - 1;
            }
        }
        out = SharingPlistValue(std::move(bytes));
        return true;
    }

    // "YYYY-MM-DDTHH:MM:SSZ" in seconds since 1 January 2001.
    static bool Date(const std::string& raw, SharingPlistValue& out)
    {
        const std::string text = Trim(raw);
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        char tail = 0;
        if (text.size() != 20 ||
            std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 7 || tail != 'Z')
            return false;
        // Second 60 is let through for leap seconds.
        if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
            return false;
        // Days from 1970-01-01 of a proleptic Gregorian date.
        const int yy = y - (mo <= 2);
        // Division truncates toward zero, so negative years are shifted to round down: January of
        // year 0 has yy -1, which gives era -1 and yoe 399.
        const int era = (yy >= 0 ? yy : yy - 399) / 400;
        const int yoe = yy - era * 400;
        // The year is counted from March, which puts the leap day last and keeps the month formula
        // free of leap years. January 1 is month 10 of that count: (1530 + 2) / 5 + 0 = 306.
        const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        // For 2001-01-01, yy is 2000, era 5 and doe 306, so days = 730485 + 306 - 719468 = 11323.
        // Times 86400 that is 978307200, exactly the constant taken off below, and the result is
        // 0.
        const long long days = (long long)era * 146097 + doe - 719468;
        const double unix = double(days) * 86400 + h * 3600 + mi * 60 + s;
        constexpr double kUnixTo2001 = 978307200.0;
        out = SharingPlistValue(SharingPlistValue::DateValue{unix - kUnixTo2001});
        return true;
    }

    const char* m_p;
    const char* m_end;
};

} // namespace

std::optional<SharingPlistValue> SharingPropertyList::ReadXml(const unsigned char* data, size_t size)
{
    // Null is refused even with size 0; an empty buffer that is not null fails later, when no
    // opening tag is found.
    if (!data)
        return std::nullopt;
    return PlistXmlReader(data, size).Read();
}
