/*
 * Checks the text operations of the stream base class over a stream held in memory. Lines end at a
 * line feed, while length-prefixed text starts with a four-byte count. The base operations reach
 * the bytes through the overridden Read and Write, so the tests compare exact bytes and positions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "NPStream.h"

namespace {

// A stream over a text held in memory, enough to drive the line operations.
class TextStream : public NPStream
{
public:
    explicit TextStream(std::string text) : m_text(std::move(text)) {}

    unsigned int Read(void* destination, unsigned int length) override
    {
        // The subtraction cannot wrap: Read and Skip both keep m_pos at or below the text's size.
        size_t n = std::min<size_t>(length, m_text.size() - m_pos);
        std::memcpy(destination, m_text.data() + m_pos, n);
        m_pos += n;
        return static_cast<unsigned int>(n);
    }
    unsigned int Write(const void* source, unsigned int length) override
    {
        // Output goes to its own buffer, so writing neither moves the read position nor changes
        // what is read.
        m_written.append(static_cast<const char*>(source), length);
        return length;
    }
    void Skip(unsigned int length) override { m_pos = std::min(m_text.size(), m_pos + length); }

    std::string m_text;
    size_t m_pos = 0;
    std::string m_written;
};

} // namespace

TEST(NPStream, ReadLineStopsAtLineFeedZeroOrEndAndKeepsCarriageReturns)
{
    // The explicit length keeps the zero byte, at which a plain literal would end.
    TextStream stream(std::string("head\r\nrow\0tail", 14));
    std::string line = "stale";
    EXPECT_EQ(stream.ReadLine(line), '\n');
    EXPECT_EQ(line, "head\r");
    // 0 stands for both a zero byte and the end of the stream, so the result alone cannot tell
    // them apart.
    EXPECT_EQ(stream.ReadLine(line), 0);
    EXPECT_EQ(line, "row");
    EXPECT_EQ(stream.ReadLine(line), 0);
    EXPECT_EQ(line, "tail");
    EXPECT_EQ(stream.ReadLine(line), 0);
    EXPECT_EQ(line, "");
}

TEST(NPStream, WriteLineEndsWithOneLineFeed)
{
    TextStream stream("");
    stream.WriteLine("abc");
    stream.WriteLine("");
    EXPECT_EQ(stream.m_written, "abc\n\n");
}

TEST(NPStream, TextIsWrittenWithItsLengthFirst)
{
    TextStream stream("");
    // TextStream's own Write hides the base's string overload, so it is called through the base.
    NPStream& base = stream;
    base.Write(std::string("abc"));
    base.Write(std::string());
    EXPECT_EQ(stream.m_written, std::string("\x03\0\0\0abc\0\0\0\0", 11));

    stream.m_written.clear();
    base.Write(std::string(300, 'z'));
    // 300 is 0x012C, stored low byte first as 2C 01 00 00.
    EXPECT_EQ(stream.m_written.substr(0, 4), std::string("\x2C\x01\0\0", 4));
    EXPECT_EQ(stream.m_written.size(), 304u);
}

TEST(NPStream, TextReadStopsAtTheEndOfTheStream)
{
    struct
    {
        std::string bytes;
        bool complete;
        std::string text;
    } rows[] = {
        {std::string("\x03\0\0\0abc", 7), true, "abc"},
        {std::string("\0\0\0\0", 4), true, ""},
        {std::string("\x03\0", 2), false, ""},               // cut inside the length
        {std::string("\x05\0\0\0ab", 6), false, "ab"},       // cut inside the text
        {std::string("\xFF\xFF\xFF\xFFxy", 6), false, "xy"}, // damaged length: no 4 GB
    };
    for (const auto& row : rows) {
        TextStream stream(row.bytes);
        NPStream& base = stream;
        // Old contents must vanish even when the read fails.
        std::string text = "stale";
        EXPECT_EQ(base.Read(text), row.complete) << row.text;
        EXPECT_EQ(text, row.text);
    }
}

TEST(NPStream, LongTextRoundTripsAcrossPieces)
{
    std::string long_text;
    for (int i = 0; i < 10000; ++i)
        long_text.push_back(static_cast<char>('a' + i % 26));
    TextStream writer("");
    static_cast<NPStream&>(writer).Write(long_text);
    // The extra bytes must stay unread: the position ends at 4 + 10000.
    TextStream reader(writer.m_written + "rest");
    std::string text;
    EXPECT_TRUE(static_cast<NPStream&>(reader).Read(text));
    EXPECT_EQ(text, long_text);
    EXPECT_EQ(reader.m_pos, writer.m_written.size());
}
