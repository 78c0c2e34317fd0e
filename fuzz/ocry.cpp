// ".ocry" configuration files: the cipher and digest check
// (DecodeEncryptedFile) and the two readers over a file, EncryptFileStream
// (lines and blocks) and EncryptTiXmlDocument.
//
// Input: one mode byte, then the bytes. Mode bit 0 set: the bytes are a
// plain text, enciphered here so the readers get past the digest check;
// clear: they are the file as it is. Bit 1: lines come back without their
// line ends.
#include "EncryptFile.h"
#include "EncryptFileStream.h"
#include "EncryptTiXmlDocument.h"
#include "FuzzSupport.h"

#include <string>

namespace {

constexpr int kMostReads = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    std::string bytes = in.Rest();
    std::string image = (mode & 1) && !bytes.empty() ? Lumora::EncodeEncryptedFile(bytes) : bytes;

    std::string plain;
    std::string digest;
    Lumora::DecodeEncryptedFile(image, plain, digest);

    const std::string file =
        fuzz::WriteTempFile("config.ocry", reinterpret_cast<const uint8_t*>(image.data()), image.size());
    const std::string folder = file.substr(0, file.size() - std::string("config.ocry").size());

    Lumora::EncryptFileStream stream;
    if (stream.Open(folder + "config.csv", "rb")) {
        std::string line;
        for (int i = 0; i < kMostReads && stream.ReadLine(line, (mode & 2) != 0); ++i) {}
        stream.SetOffset(0, Vezaz::SeekOrigin(0));
        char block[37];
        for (int i = 0; i < kMostReads && stream.Read(block, sizeof block); ++i) {}
    }

    Lumora::EncryptTiXmlDocument document(folder + "config.xml");
    document.LoadFile();
    return 0;
}
