/*
 * Checks the Base64 encoder and decoder against known pairs, then the text helpers of
 * MivoOpenApiUtility. Bytes and Decode let the cases be written as plain text. Decoding passes
 * over characters outside the alphabet, but gives no value when nothing is left to decode or the
 * last group is incomplete.
 */
#include "MivoBase64.h"
#include "MivoOpenApiUtility.h"

#include <gtest/gtest.h>

#include <string>

namespace {

SharingBytes Bytes(const std::string& text)
{
    return SharingBytes(text.begin(), text.end());
}

std::optional<SharingBytes> Decode(const std::string& text)
{
    return base64_decode(text.data(), text.size());
}

} // namespace

TEST(MivoBase64, EncodesRfc4648Vectors)
{
    // The last pair reaches both + and /, the two characters in which the standard alphabet
    // differs from the URL-safe one.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},       {"f", "Zg=="},          {"fo", "Zm8="},       {"foo", "Zm9v"},
        {"hi", "aGk="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
    };
    for (const auto& [plain, encoded] : cases) {
        SCOPED_TRACE(encoded);
        const SharingBytes bytes = Bytes(plain);
        // Starts at a wrong value, so a length that was not written would show, even for empty
        // input where it must become 0.
        size_t length = 99;
        const std::optional<std::string> text = base64_encode(bytes.data(), bytes.size(), &length);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(encoded, *text);
        EXPECT_EQ(text->size(), length);
        // Empty text decodes to no value, not to empty bytes, so the empty pair cannot make the
        // trip back.
        if (!bytes.empty())
            EXPECT_EQ(bytes, Decode(encoded));
    }
}

TEST(MivoBase64, LongInputHasNoLineBreaks)
{
    const SharingBytes bytes(300, 0xAB);
    const std::optional<std::string> text = base64_encode(bytes.data(), bytes.size());
    ASSERT_TRUE(text.has_value());
    // 300 bytes are 100 groups of three, each written as four characters.
    EXPECT_EQ(400u, text->size());
    EXPECT_EQ(std::string::npos, text->find('\n'));
    EXPECT_EQ(bytes, Decode(*text));
}

TEST(MivoBase64, DecodingSkipsForeignCharactersAndReadsPadding)
{
    struct Case
    {
        const char* text;
        std::optional<std::string> bytes;
    };
    // A group short of its padding, as in Zm9, or a lone character after a whole group, as in
    // Zm9vY, voids the entire result, including the bytes of the groups before it.
    const Case cases[] = {
        {"Zm9v YmFy", std::string("foobar")},
        {"Zm9v\r\nYm\tFy\n", std::string("foobar")},
        {"Zg==", std::string("f")},
        {"Zm8=", std::string("fo")},
        {"Zm9", std::nullopt},
        {"", std::nullopt},
        {"!!!!", std::nullopt},
        {"Zm9vY", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        size_t length = 99;
        const std::string text = c.text;
        const std::optional<SharingBytes> bytes = base64_decode(text.data(), text.size(), &length);
        ASSERT_EQ(c.bytes.has_value(), bytes.has_value());
        // The length is compared on success alone, so what a failed decode leaves in it is not
        // fixed here.
        if (c.bytes) {
            EXPECT_EQ(Bytes(*c.bytes), *bytes);
            EXPECT_EQ(bytes->size(), length);
        }
    }
}

TEST(MivoBase64, Utf8TextsRefuseBytesThatAreNoText)
{
    EXPECT_EQ(std::optional<std::string>("aGk="),
              MivoOpenApiUtility::base64EncodedStringWithUTF8String(std::string("hi")));
    EXPECT_FALSE(MivoOpenApiUtility::base64EncodedStringWithUTF8String(std::nullopt).has_value());
    EXPECT_EQ(std::optional<std::string>("hi"), MivoOpenApiUtility::UTF8StringWithBase64String(std::string("aGk=")));
    // 0xFF 0xFE is no UTF-8.
    EXPECT_FALSE(MivoOpenApiUtility::UTF8StringWithBase64String(std::string("//4=")).has_value());
    // One character carries six bits, less than a byte, so there is nothing to read as text.
    EXPECT_FALSE(MivoOpenApiUtility::UTF8StringWithBase64String(std::string("a")).has_value());
    EXPECT_FALSE(MivoOpenApiUtility::dataWithBase64EncodedString(std::nullopt).has_value());
}
