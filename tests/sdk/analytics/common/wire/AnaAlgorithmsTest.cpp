/*
 * Pins the byte-level behaviour of the encryption, digest and compression helpers with known
 * results, round trips and damaged input. Failures show up as empty optionals, so the tests keep
 * these apart from valid empty results. The factories hand out an algorithm by numeric id and give
 * null for the other ids tried. One test changes a process-wide setting and puts it back.
 */
#include "AnaAlgorithmIds.h"
#include "AnaEncryptUtil.h"
#include "AnaWireTestUtil.h"
#include "AnaZipUtil.h"
#include "DeploySettings.h"

#include <gtest/gtest.h>
#include <zlib.h>

TEST(AnaEncryptUtil, DesCbcUnderKeyAsIvWithPadding)
{
    // The key also serves as the initial vector, so equal input under an equal key always gives
    // the same bytes and can be compared with a fixed result.
    auto sealed = AnaEncryptUtil::enCryptDES(BytesOf("abcdefgh"), "12345678");
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(HexOf(*sealed), "51 43 50 2A 93 BF 57 93 EA 21 3E 94 B4 21 22 94");
    auto opened = AnaEncryptUtil::deCryptDES(*sealed, "12345678");
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(std::string(opened->begin(), opened->end()), "abcdefgh");

    // Lengths: 8 bytes give 16, 7 give 8, nothing gives one block.
    const std::pair<size_t, size_t> lengths[] = {{8, 16}, {7, 8}, {0, 8}, {1000, 1008}};
    for (auto [in, out] : lengths) {
        auto result = AnaEncryptUtil::getEncrypt(kAnaEncryptDes)->encrypt(std::vector<char>(in, 'q'), "abcdefgh-tail");
        ASSERT_TRUE(result.has_value()) << in;
        EXPECT_EQ(result->size(), out) << in;
    }
}

TEST(AnaEncryptUtil, RefusesShortKeysAndDamagedCiphertext)
{
    EXPECT_FALSE(AnaEncryptUtil::enCryptDES(BytesOf("abcdefgh"), "1234567").has_value());
    EXPECT_FALSE(AnaEncryptUtil::enCryptDES(BytesOf("abcdefgh"), "").has_value());
    auto sealed = AnaEncryptUtil::enCryptDES(BytesOf("abcdefgh"), "12345678");
    ASSERT_TRUE(sealed.has_value());
    EXPECT_FALSE(AnaEncryptUtil::deCryptDES(*sealed, "1234567").has_value());
    // Dropping one byte leaves 15, which is not a multiple of the 8-byte block.
    std::vector<char> cut(sealed->begin(), sealed->end() - 1);
    EXPECT_FALSE(AnaEncryptUtil::deCryptDES(cut, "12345678").has_value());
}

TEST(AnaEncryptUtil, FactoryServesOnlyDes)
{
    EXPECT_NE(AnaEncryptUtil::getEncrypt(1), nullptr);
    // Repeated calls return the same object, so a caller must not delete it.
    EXPECT_EQ(AnaEncryptUtil::getEncrypt(1), AnaEncryptUtil::getEncrypt(1));
    for (int id : {-1, 0, 2, 3})
        EXPECT_EQ(AnaEncryptUtil::getEncrypt(id), nullptr) << id;
    EXPECT_NE(AnaZipUtil::getAnaZipUtil(2), nullptr);
    for (int id : {-1, 0, 1, 3})
        EXPECT_EQ(AnaZipUtil::getAnaZipUtil(id), nullptr) << id;
}

TEST(AnaEncryptUtil, Md5IsUppercaseHexUpToFirstZeroByte)
{
    EXPECT_EQ(AnaEncryptUtil::MD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // The explicit length is needed to get the zero byte and the tail into the string at all; the
    // digest still covers only "abc".
    EXPECT_EQ(AnaEncryptUtil::MD5(std::string("abc\0def", 7)), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(AnaEncryptUtil::MD5(""), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(AnaEncryptUtil, DefaultKeysComeFromDeploymentSettings)
{
    EXPECT_EQ(AnaEncryptUtil::defaultRequestKey().size(), 8u);
    EXPECT_EQ(AnaEncryptUtil::defaultResponseKey().size(), 8u);
    EXPECT_NE(AnaEncryptUtil::defaultRequestKey(), AnaEncryptUtil::defaultResponseKey());
    // The shipped value is kept and written back at the end, because the setting would otherwise
    // stay changed for later tests in the process.
    const std::string shipped = AnaEncryptUtil::defaultRequestKey();
    DeploySettings::Set("analytics.requestKey", "override");
    EXPECT_EQ(AnaEncryptUtil::defaultRequestKey(), "override");
    DeploySettings::Set("analytics.requestKey", shipped);
}

TEST(GZipAnaZipUtil, RoundTripsEveryLengthIncludingOneByte)
{
    AnaZip* gzip = AnaZipUtil::getAnaZipUtil(kAnaZipGzip);
    for (size_t length : {size_t(1), size_t(2), size_t(17), size_t(100000)}) {
        std::vector<char> data(length);
        for (size_t i = 0; i < length; ++i)
            data[i] = static_cast<char>((i * 7919) >> 3);
        auto zipped = gzip->zip(data);
        ASSERT_TRUE(zipped.has_value()) << length;
        ASSERT_GE(zipped->size(), 2u);
        EXPECT_EQ(static_cast<unsigned char>((*zipped)[0]), 0x1F); // gzip magic
        EXPECT_EQ(static_cast<unsigned char>((*zipped)[1]), 0x8B);
        auto back = gzip->unzip(*zipped, 1 << 20);
        ASSERT_TRUE(back.has_value()) << length;
        EXPECT_EQ(*back, data) << length;
    }
    // The fallback "x" tells the cases apart: a failure would yield "x", while empty input must
    // succeed with an empty result.
    EXPECT_EQ(gzip->zip({}).value_or(BytesOf("x")), std::vector<char>());
    EXPECT_EQ(gzip->unzip({}, 10).value_or(BytesOf("x")), std::vector<char>());
}

TEST(GZipAnaZipUtil, UnzipNeedsTheWholeStreamAndStaysUnderTheCap)
{
    AnaZip* gzip = AnaZipUtil::getAnaZipUtil(kAnaZipGzip);
    std::vector<char> data(50000, 'a');
    auto zipped = gzip->zip(data);
    ASSERT_TRUE(zipped.has_value());
    // The last 4 bytes of a gzip stream are its length field, so all compressed data is still
    // there, yet the unfinished stream must be refused.
    std::vector<char> truncated(zipped->begin(), zipped->end() - 4);
    EXPECT_FALSE(gzip->unzip(truncated, 1 << 20).has_value());
    // The cap is inclusive: 50000 bytes of output fail under 49999 and pass under 50000.
    EXPECT_FALSE(gzip->unzip(*zipped, 49999).has_value());
    EXPECT_TRUE(gzip->unzip(*zipped, 50000).has_value());
    EXPECT_FALSE(gzip->unzip(BytesOf("not a stream at all"), 1 << 20).has_value());

    // A zlib-wrapped stream is recognised as well.
    std::vector<char> zlibbed(compressBound(5));
    // On entry size is the buffer's capacity, the worst case from compressBound; compress replaces
    // it with the bytes written, and the buffer is then cut to that.
    uLongf size = zlibbed.size();
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(zlibbed.data()), &size, reinterpret_cast<const Bytef*>("hello"), 5),
              Z_OK);
    zlibbed.resize(size);
    EXPECT_EQ(gzip->unzip(zlibbed, 100).value_or(std::vector<char>()), BytesOf("hello"));
}
