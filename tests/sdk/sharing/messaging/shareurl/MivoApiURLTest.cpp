/*
 * Pins down how share URLs are put together and taken apart again. The encoder cases join scheme,
 * host, path and query items into one string, and expect no value when the result would not be a
 * URL. The decoder cases split a string into the same parts, and expect a null decoder when there
 * is no scheme. Neither side escapes or unescapes values.
 */
#include "MivoApiURLDecoder.h"
#include "MivoApiURLEncoder.h"

#include <gtest/gtest.h>

TEST(MivoApiURLEncoder, WritesKeysAndValuesAsTheyStand)
{
    // Items given as b, a come out as a, b: the query is in key order. The slash that opens the
    // path is not doubled.
    EXPECT_EQ(std::optional<std::string>("mmivoapi://share/to_fri?a=1&b=x+/="),
              MivoApiURLEncoder::urlWithScheme(std::string("mmivoapi"), std::string("share"), std::string("/to_fri"),
                                               {{"b", "x+/="}, {"a", "1"}}));
    EXPECT_EQ(std::optional<std::string>("mmivo://"),
              MivoApiURLEncoder::urlWithScheme(std::string("mmivo"), std::nullopt, std::nullopt, {}));
}

TEST(MivoApiURLEncoder, RefusesWhatIsNoUrl)
{
    // An absent scheme, an empty one, then a space, non-ASCII bytes and quotes in a value. Each
    // fails the whole URL rather than being escaped.
    const std::pair<std::optional<std::string>, MivoApiURLEncoder::QueryItems> cases[] = {
        {std::nullopt, {}},
        {std::string(), {}},
        {std::string("mmivoapi"), {{"t", "a b"}}},
        {std::string("mmivoapi"), {{"t", "\xe4\xbd\xa0"}}},
        {std::string("mmivoapi"), {{"t", "\"x\""}}},
    };
    for (const auto& [scheme, items] : cases)
        EXPECT_FALSE(
            MivoApiURLEncoder::urlWithScheme(scheme, std::string("share"), std::string("/p"), items).has_value());
}

TEST(MivoApiURLDecoder, SplitsTheQueryWithoutDecoding)
{
    const auto decoder = MivoApiURLDecoder::decoderWithUrl(
        std::string("Mivo0000002A://response_from_mivo/x/y?error=-4&skip&error_description=aGk%3D&e=a=b&error=0#f"));
    ASSERT_NE(nullptr, decoder);
    EXPECT_EQ("Mivo0000002A", decoder->scheme);
    EXPECT_EQ(std::optional<std::string>("response_from_mivo"), decoder->host);
    EXPECT_EQ("/x/y", decoder->path);
    // The later of the two error items wins, "skip" has no equals sign and is dropped, and "e=a=b"
    // is cut at its first equals sign. The fragment stays out of the last value.
    const std::map<std::string, std::string> expected{{"error", "0"}, {"error_description", "aGk%3D"}, {"e", "a=b"}};
    EXPECT_EQ(expected, decoder->queryItem);
}

TEST(MivoApiURLDecoder, PartsThatAreMissing)
{
    struct Case
    {
        const char* url;
        bool decoded;
        std::optional<std::string> host;
        const char* path;
        size_t items;
    };
    const Case cases[] = {
        {"x://h", true, std::string("h"), "", 0},    {"x://h?", true, std::string("h"), "", 0},
        {"x:///p?a=1", true, std::nullopt, "/p", 1}, {"x:opaque?a=", true, std::nullopt, "opaque", 1},
        {"no scheme", false, std::nullopt, "", 0},   {"", false, std::nullopt, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto decoder = MivoApiURLDecoder::decoderWithUrl(std::string(c.url));
        ASSERT_EQ(c.decoded, decoder != nullptr);
        if (!decoder)
            continue;
        EXPECT_EQ(c.host, decoder->host);
        EXPECT_EQ(c.path, decoder->path);
        EXPECT_EQ(c.items, decoder->queryItem.size());
    }
    EXPECT_EQ(nullptr, MivoApiURLDecoder::decoderWithUrl(std::nullopt));
}
