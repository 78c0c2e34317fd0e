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
        size_t n = std::min<size_t>(length, m_text.size() - m_pos);
        std::memcpy(destination, m_text.data() + m_pos, n);
        m_pos += n;
        return static_cast<unsigned int>(n);
    }
    unsigned int Write(const void* source, unsigned int length) override
    {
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
    TextStream stream(std::string("head\r\nrow\0tail", 14));
    std::string line = "stale";
    EXPECT_EQ(stream.ReadLine(line), '\n');
    EXPECT_EQ(line, "head\r");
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
