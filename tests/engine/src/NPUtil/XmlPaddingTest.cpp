#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <tinyxml.h>

#include "NPXmlHelper.h"

// TinyXML steps over a UTF-8 sequence by the length its lead byte claims, so
// a text cut inside a sequence walks it past its terminator. These tests put
// the text at the very end of a readable page with a page that cannot be
// read right after it: any byte read beyond what the text owns stops the
// test, in every build type.

namespace {
// Two pages, the second inaccessible. Place() writes a text so that its last
// byte (or its padding's) is the last byte of the first page.
class GuardedBuffer
{
public:
    GuardedBuffer()
    {
        m_page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* map = mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED)
            return;
        m_base = static_cast<char*>(map);
        if (mprotect(m_base + m_page, m_page, PROT_NONE) != 0) {
            munmap(m_base, 2 * m_page);
            m_base = nullptr;
        }
    }
    ~GuardedBuffer()
    {
        if (m_base != nullptr)
            munmap(m_base, 2 * m_page);
    }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    bool Ready() const { return m_base != nullptr; }

    // The text followed by `zeros` zero bytes, ending at the guard page.
    const char* Place(const std::string& text, size_t zeros)
    {
        char* start = m_base + m_page - text.size() - zeros;
        std::memset(m_base, 'x', m_page);
        std::memcpy(start, text.data(), text.size());
        std::memset(start + text.size(), 0, zeros);
        return start;
    }

private:
    size_t m_page = 0;
    char* m_base = nullptr;
};

// Where a text can be cut: inside element names, text, attribute values,
// comments, character data and declarations, with and without the byte
// order mark that switches TinyXML to UTF-8.
const char* const kPrefixes[] = {
    "",
    "<",
    "<a>",
    "<a>x",
    "<a ",
    "<a b=\"",
    "<a b='",
    "<a b=",
    "<a><b>text",
    "<a><!--",
    "<a><![CDATA[",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>",
    "<!DOCTYPE ",
    "\xEF\xBB\xBF<a>",
    "\xEF\xBB\xBF<a b=\"",
};

// Every cut UTF-8 sequence: lead bytes of two, three and four bytes with
// fewer continuation bytes than they claim, runs of lead bytes, a cut byte
// order mark and bytes that lead nothing.
const char* const kEndings[] = {
    "\xC2",     "\xDF",         "\xE2",         "\xE2\x82",     "\xEF",         "\xEF\xBB",
    "\xF0",     "\xF0\x9F",     "\xF0\x9F\x98", "\xF4\x8F\xBF", "\xF0\xF0\xF0", "\xF0\xF0",
    "\xE2\xF0", "\xC2\xF0\xF0", "\xF8\xF0\xF0", "\xFF",         "\x80\xF0",
};

const TiXmlEncoding kEncodings[] = {TIXML_ENCODING_UTF8, TIXML_DEFAULT_ENCODING};
} // namespace

// The padded parse never reads past its padding, whatever the cut: the last
// padding byte is the last readable one.
TEST(XmlPadding, CutMultibyteEndingsStayInsideThePadding)
{
    GuardedBuffer buffer;
    ASSERT_TRUE(buffer.Ready());
    for (const char* prefix : kPrefixes) {
        for (const char* ending : kEndings) {
            for (TiXmlEncoding encoding : kEncodings) {
                const std::string text = std::string(prefix) + ending;
                SCOPED_TRACE(::testing::PrintToString(text) + " encoding " + std::to_string(int(encoding)));
                const char* placed = buffer.Place(text, NPXmlHelper::PARSE_PADDING);
                TiXmlDocument document;
                const bool parsed = NPXmlHelper::ParsePadded(document, placed, text.size(), encoding);
                EXPECT_EQ(parsed, !document.Error());
                TiXmlDocument copy;
                EXPECT_EQ(NPXmlHelper::ParseText(copy, text, encoding), parsed);
            }
        }
    }
}

// The texts of the bug report, and a whole document ending in one.
TEST(XmlPadding, ReportedEndingsParseWithinTheirPadding)
{
    struct Case
    {
        std::string text;
        bool parses;
    };
    const Case cases[] = {
        {"\xF0\xF0\xF0", false},       {"<a>\xF0\xF0\xF0", false}, {"<a b=\"\xF0\xF0\xF0", false},
        {"<a>\xE2\x82\xAC</a>", true}, {"<a/>\xF0\xF0\xF0", true}, // what follows the root is not read as XML
    };
    GuardedBuffer buffer;
    ASSERT_TRUE(buffer.Ready());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        TiXmlDocument document;
        const char* placed = buffer.Place(c.text, NPXmlHelper::PARSE_PADDING);
        EXPECT_EQ(NPXmlHelper::ParsePadded(document, placed, c.text.size(), TIXML_ENCODING_UTF8), c.parses);
        TiXmlDocument copy;
        EXPECT_EQ(NPXmlHelper::ParseText(copy, c.text, TIXML_ENCODING_UTF8), c.parses);
    }
}

// The guard page catches the fault the padding prevents: the same text with
// only its terminator is read past its end.
TEST(XmlPaddingDeathTest, UnpaddedCutEndingReadsPastTheTerminator)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GuardedBuffer buffer;
    ASSERT_TRUE(buffer.Ready());
    const std::string text = "<a>\xF0\xF0\xF0";
    const char* placed = buffer.Place(text, 1);
    EXPECT_DEATH(
        {
            TiXmlDocument document;
            document.Parse(placed, nullptr, TIXML_ENCODING_UTF8);
        },
        "");
}

TEST(XmlPadding, UnpaddedBufferIsRefusedUnparsed)
{
    GuardedBuffer buffer;
    ASSERT_TRUE(buffer.Ready());
    const std::string text = "<a/>";
    for (size_t zeros = 1; zeros < NPXmlHelper::PARSE_PADDING; ++zeros) {
        SCOPED_TRACE(zeros);
        // Only `zeros` bytes of padding are readable: claim the text is shorter.
        const char* placed = buffer.Place(text + std::string(NPXmlHelper::PARSE_PADDING - zeros, 'x'), zeros);
        TiXmlDocument document;
        EXPECT_FALSE(NPXmlHelper::ParsePadded(document, placed, text.size()));
        EXPECT_EQ(document.RootElement(), nullptr);
    }
}
