/*
 * Checks the reading of enciphered config files, from the name mapping and the cipher steps up to
 * the stream and the XML document built on them. Most tests encode a plain text, store it in a
 * temporary directory under its .ocry name and then open it by the plain name, so the mapping is
 * exercised on the way. An encoded file is a 32 byte head holding the enciphered digest, followed
 * by a body as long as the plain text. Opening checks the body against that digest, and a file
 * that fails leaves an empty stream.
 */
#include "EncryptFile.h"
#include "EncryptFileStream.h"
#include "EncryptTiXmlDocument.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using Lumora::EncryptFileStream;

namespace {

// Writes the enciphered form of plain under the name the reader maps path to.
std::string WriteOcry(const TempDir& dir, const std::string& path, const std::string& plain)
{
    // The returned path keeps the caller's extension, and no file of that name exists on disk. A
    // reader finds the data only by mapping the name itself.
    const std::string full = dir.File(path);
    dir.WriteFile(Lumora::GetEncryptFileName(path), Lumora::EncodeEncryptedFile(plain));
    return full;
}

} // namespace

TEST(EncryptFileName, ExtensionOfTheFileNameOnly)
{
    struct Case
    {
        const char* path;
        const char* name;
    };
    // A dot counts as the start of an extension only after the last slash: "Config/set.2/data"
    // gets .ocry appended, and the ".2" of the directory stays. With several dots in the file name
    // the last one counts, so "a.b.csv" becomes "a.b.ocry".
    const Case cases[] = {
        {"Config/shareConfig.csv", "Config/shareConfig.ocry"},
        {"Config/Game/Pairlink/GameCfg.xml", "Config/Game/Pairlink/GameCfg.ocry"},
        {"Config/abc", "Config/abc.ocry"},
        {"Config/set.2/data", "Config/set.2/data.ocry"},
        {"Config/set.2/data.csv", "Config/set.2/data.ocry"},
        {"a.b.csv", "a.b.ocry"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lumora::GetEncryptFileName(c.path), c.name) << c.path;
}

TEST(EncryptFileCipher, StepIsItsOwnInverseAndRefusesShortOutput)
{
    // Since 7 is odd, i * 7 modulo 256 runs through every byte value within the first 256 rounds,
    // and the other 44 bytes repeat the start of the sequence.
    std::string bytes;
    for (int i = 0; i < 300; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    std::string work = bytes;
    auto* p = reinterpret_cast<unsigned char*>(&work[0]);
    using Fn = bool (*)(const unsigned char*, size_t, unsigned char*, size_t);
    // The casts give the list one element type to deduce. Each step runs in place, with the same
    // buffer as input and output, and its second run restores the bytes, so the next step starts
    // from the original data again.
    for (Fn step : {Fn(Lumora::DecryptFileMD5), Fn(Lumora::DecryptFile_1), Fn(Lumora::DecryptFile_2)}) {
        ASSERT_TRUE(step(p, work.size(), p, work.size()));
        EXPECT_NE(work, bytes);
        ASSERT_TRUE(step(p, work.size(), p, work.size()));
        EXPECT_EQ(work, bytes);
        unsigned char out[4] = {1, 2, 3, 4};
        // Five bytes do not fit into four. The step has to refuse before it writes, which the
        // untouched first byte shows.
        EXPECT_FALSE(step(p, 5, out, 4));
        EXPECT_EQ(out[0], 1);
    }
}

TEST(EncryptFileStream, HeadOnlyFileRefusedAndOneByteBodyRead)
{
    TempDir dir;
    const std::string image = Lumora::EncodeEncryptedFile("Q");
    // 32 bytes of head and one of body, the smallest image that opens. Cutting it to 32 leaves a
    // complete head with nothing behind it, which is refused.
    ASSERT_EQ(image.size(), 33u);
    dir.WriteFile("one.ocry", image);
    dir.WriteFile("head.ocry", image.substr(0, 32));

    // A constructor cannot return the failure, so it shows as size 0 and an end reached at once;
    // Open on the same object reports it directly.
    EncryptFileStream head(dir.File("head.csv"), "r");
    EXPECT_EQ(head.GetSize(), 0u);
    EXPECT_TRUE(head.IsEnd());
    EXPECT_FALSE(head.Open(dir.File("head.csv"), "r"));

    EncryptFileStream one;
    ASSERT_TRUE(one.Open(dir.File("one.csv"), "r"));
    EXPECT_EQ(one.GetSize(), 1u);
    std::string line;
    ASSERT_TRUE(one.ReadLine(line, true));
    EXPECT_EQ(line, "Q");
    EXPECT_FALSE(one.ReadLine(line, true));
}

TEST(EncryptFileStream, ReadLineSkipsBlankLinesAndStopsAtEnd)
{
    TempDir dir;
    const std::string path = WriteOcry(dir, "t.csv", "a\n\nb\r\nc");
    EncryptFileStream in(path, "r");
    std::string line;
    std::vector<std::string> lines;
    // A run of line ends closes one line, so the blank line after "a" never shows up as an entry
    // of its own. The read that fails at the end also clears the string, which is why line is
    // empty after the loop.
    while (in.ReadLine(line, true))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(line, "");

    // With false the line ends stay in the result, which shows how the text is divided: both \n
    // after "a" belong to the first line, and \r\n to the second.
    EncryptFileStream raw(path, "r");
    ASSERT_TRUE(raw.ReadLine(line, false));
    EXPECT_EQ(line, "a\n\n");
    ASSERT_TRUE(raw.ReadLine(line, false));
    EXPECT_EQ(line, "b\r\n");
}

TEST(EncryptFileStream, LeadingLineEndGivesOneEmptyLineAndLongLinesComeInPieces)
{
    TempDir dir;
    // A line end at the very start has no line before it to close, so it yields one empty line.
    // The 2000 characters exceed what one call returns and come as 1023 and then 977, with nothing
    // lost between the pieces.
    const std::string path = WriteOcry(dir, "lead.csv", "\nfirst\n" + std::string(2000, 'y'));
    EncryptFileStream in(path, "r");
    std::string line;
    ASSERT_TRUE(in.ReadLine(line, true));
    EXPECT_EQ(line, "");
    ASSERT_TRUE(in.ReadLine(line, true));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(in.ReadLine(line, true));
    EXPECT_EQ(line.size(), 1023u);
    ASSERT_TRUE(in.ReadLine(line, true));
    EXPECT_EQ(line.size(), 2000u - 1023u);
    EXPECT_FALSE(in.ReadLine(line, true));
}

TEST(EncryptFileStream, OffsetsAndZeroFilledReads)
{
    TempDir dir;
    const std::string path = WriteOcry(dir, "o.csv", "0123456789");
    EncryptFileStream in(path, "r");
    ASSERT_EQ(in.GetSize(), 10u);
    // An offset equal to the size is valid and means the end. One beyond it is refused, and the
    // position stays at 10.
    EXPECT_TRUE(in.SetOffset(10, Vezaz::SeekStart));
    EXPECT_TRUE(in.IsEnd());
    EXPECT_FALSE(in.SetOffset(11, Vezaz::SeekCurrent));
    EXPECT_EQ(in.GetOffset(), 10);

    ASSERT_TRUE(in.SetOffset(6, Vezaz::SeekEnd)); // the origin is ignored
    char buffer[10];
    // The x marks make the zero fill visible. From offset 6 four bytes are left, so a read of 10
    // succeeds with "6789" and six zeros; the next read finds no byte at all and fails.
    std::fill(buffer, buffer + 10, 'x');
    ASSERT_TRUE(in.Read(buffer, 10));
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(std::string(buffer + 4, 6), std::string(6, '\0'));
    EXPECT_FALSE(in.Read(buffer, 1));
    std::string text = "old";
    // A failed read into a string empties it, so the old content cannot be taken for data.
    EXPECT_FALSE(in.Read(text, 3));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(in.Write("x", 1));
    EXPECT_FALSE(in.Write(std::string("x")));
}

TEST(EncryptFileStream, DamagedOrUpperCaseDigestFailsTheCheck)
{
    TempDir dir;
    const std::string plain = "header,x\n1,2\n";

    // The same file, but with the digest written in upper case.
    std::string body = plain;
    auto* b = reinterpret_cast<unsigned char*>(&body[0]);
    // Each step is its own inverse, so the decrypting functions encipher the body here.
    Lumora::DecryptFile_1(b, body.size(), b, body.size());
    std::string digest = Lumora::EncodeEncryptedFile(plain); // for the size only
    std::string upper;
    {
        std::string lower;
        std::string ignored;
        // Decoding a well-formed image hands back its digest as text, which the loop turns into
        // upper case.
        ASSERT_TRUE(Lumora::DecodeEncryptedFile(digest, ignored, lower));
        for (char c : lower)
            upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        // A digest made of digits alone would look the same in upper case, and the test would
        // prove nothing.
        ASSERT_NE(upper, lower);
    }
    Lumora::DecryptFile_2(b, body.size(), b, body.size());
    std::string head = upper;
    auto* h = reinterpret_cast<unsigned char*>(&head[0]);
    Lumora::DecryptFileMD5(h, 32, h, 32);
    dir.WriteFile("upper.ocry", head + body);

    std::string damaged = Lumora::EncodeEncryptedFile(plain);
    // Index 40 lies behind the 32 byte head, at body byte 8 of 13, so the digest stays intact and
    // no longer matches the text.
    damaged[40] = static_cast<char>(damaged[40] ^ 0x01);
    dir.WriteFile("damaged.ocry", damaged);

    for (const char* name : {"upper.csv", "damaged.csv", "missing.csv"}) {
        EncryptFileStream in;
        EXPECT_FALSE(in.Open(dir.File(name), "r")) << name;
        EXPECT_EQ(in.GetSize(), 0u);
        std::string line;
        EXPECT_FALSE(in.ReadLine(line, true));
    }
}

TEST(EncryptTiXmlDocument, CrLfParsesLikeLfAndBrokenXmlFails)
{
    TempDir dir;
    WriteOcry(dir, "lf.xml", "<Data>\n<A Path=\"p\">1</A>\n</Data>\n");
    WriteOcry(dir, "crlf.xml", "<Data>\r\n<A Path=\"p\">1</A>\r\n</Data>\r\n");
    WriteOcry(dir, "broken.xml", "<Data><A></Data>");

    // Both documents are printed after parsing and the prints compared, so \r\n must leave no
    // trace in the tree.
    std::string printed[2];
    int i = 0;
    for (const char* name : {"lf.xml", "crlf.xml"}) {
        Lumora::EncryptTiXmlDocument doc(dir.File(name));
        ASSERT_TRUE(doc.LoadFile()) << name;
        EXPECT_TRUE(doc.IsLoaded());
        EXPECT_EQ(doc.GetDigest().size(), 32u);
        TiXmlPrinter printer;
        doc.Accept(&printer);
        printed[i++] = printer.Str();
    }
    EXPECT_EQ(printed[0], printed[1]);

    // The image itself is valid here, with a matching digest. The failure comes from the XML,
    // where A is never closed, and is therefore reported through Error().
    Lumora::EncryptTiXmlDocument broken(dir.File("broken.xml"));
    EXPECT_FALSE(broken.LoadFile());
    EXPECT_FALSE(broken.IsLoaded());
    EXPECT_TRUE(broken.Error());

    Lumora::EncryptTiXmlDocument missing(dir.File("missing.xml"));
    EXPECT_FALSE(missing.LoadFile());
}
