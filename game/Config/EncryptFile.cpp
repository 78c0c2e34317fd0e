/*
 * Converts configuration files between plain text and their enciphered image, using one table
 * subtraction that undoes itself. Decoding recovers the digest text from the head, takes the
 * DATA_NUM_2 layer off the body, checks the digest and then takes off the DATA_NUM_1 layer;
 * encoding runs the same layers in the opposite order. ReadEncryptedImage only fetches the bytes
 * and leaves length and digest checks to the decoding side.
 */
#include "EncryptFile.h"

#include <cstring>

#include "Debug.h"
#include "FileStream.h"
#include "VezazMD5.h"

namespace Lumora {

namespace {

// The bytes and lengths of the three tables are part of the file format: after a change to any of
// them, files written before no longer decode correctly.
const unsigned char MD5_NUM[32] = {0x8A, 0x9B, 0x91, 0x32, 0x50, 0xF9, 0x06, 0x2A, 0x42, 0xBB, 0xED,
                                   0x76, 0xFC, 0xC0, 0x96, 0x32, 0xDD, 0xFB, 0xDD, 0x88, 0xAA, 0x9F,
                                   0x30, 0x2E, 0x5B, 0x21, 0xAF, 0xC0, 0x41, 0x49, 0x7A, 0x03};
const unsigned char DATA_NUM_1[31] = {0x34, 0x06, 0x34, 0x85, 0x3B, 0x52, 0xD0, 0xD8, 0x85, 0x13, 0xB2,
                                      0x45, 0xB4, 0x7F, 0x89, 0xD7, 0xCE, 0xE4, 0x65, 0x6B, 0xB4, 0x29,
                                      0x2B, 0xB9, 0x83, 0x8D, 0x8E, 0xF9, 0x88, 0xEA, 0xBD};
const unsigned char DATA_NUM_2[17] = {0x73, 0xE6, 0x5A, 0x42, 0xA2, 0x2D, 0xAC, 0x6A, 0xA4,
                                      0xF8, 0xA9, 0xC6, 0xC5, 0x7C, 0x18, 0x9F, 0x6C};

bool Step(const unsigned char* table, size_t tableLen, const unsigned char* in, size_t inLen, unsigned char* out,
          size_t outLen)
{
    // Null buffers are accepted only with a length of zero.
    if (inLen != outLen || (inLen > 0 && (in == nullptr || out == nullptr))) {
        Debug::Assert(false, "Not Enough Space for decrypt");
        return false;
    }
    // With table byte 0x34, input 0x41 gives 0xF3, and 0xF3 gives 0x41 again. Each output byte
    // depends only on the input byte at its own position, which is why working in place is
    // possible.
    for (size_t i = 0; i < inLen; ++i)
        out[i] = static_cast<unsigned char>(table[i % tableLen] - in[i]);
    return true;
}

std::string HexMD5(const unsigned char* data, size_t len)
{
    return Vezaz::VezazMD5(data, len).GetMD5();
}

} // namespace

bool DecryptFileMD5(const unsigned char* in, size_t inLen, unsigned char* out, size_t outLen)
{
    return Step(MD5_NUM, sizeof(MD5_NUM), in, inLen, out, outLen);
}

bool DecryptFile_1(const unsigned char* in, size_t inLen, unsigned char* out, size_t outLen)
{
    return Step(DATA_NUM_1, sizeof(DATA_NUM_1), in, inLen, out, outLen);
}

bool DecryptFile_2(const unsigned char* in, size_t inLen, unsigned char* out, size_t outLen)
{
    return Step(DATA_NUM_2, sizeof(DATA_NUM_2), in, inLen, out, outLen);
}

bool CheckMD5(const unsigned char* data, size_t len, const std::string& digest)
{
    return HexMD5(data, len) == digest;
}

std::string GetEncryptFileName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // In "Config.d/share" the last dot lies before the name, so cutting there would damage the
    // folder; the suffix is appended instead.
    if (dot == std::string::npos || dot < nameStart) {
        Debug::Assert(false, "EncryptFileName error!!");
        return path + ".ocry";
    }
    return path.substr(0, dot) + ".ocry";
}

bool ReadEncryptedImage(const std::string& encryptedName, const std::string& mode, std::string& image)
{
    image.clear();
    Vezaz::FileStream file;
    if (!file.Open(encryptedName, mode))
        return false;
    const size_t size = file.GetSize();
    // An empty file counts as read, so success does not mean that there is a head or a body.
    if (size == 0)
        return true;
    image.resize(size);
    if (!file.Read(&image[0], size)) {
        image.clear();
        return false;
    }
    return true;
}

bool DecodeEncryptedFile(const std::string& image, std::string& plain, std::string& digest)
{
    // The outputs are emptied before the image is looked at, so neither may be the same string as
    // image.
    plain.clear();
    digest.clear();
    if (image.size() <= ENCRYPT_HEAD_SIZE)
        return false;

    // The extra byte stays zero and ends the digest text even when all 32 deciphered bytes are
    // nonzero.
    unsigned char head[ENCRYPT_HEAD_SIZE + 1] = {};
    DecryptFileMD5(reinterpret_cast<const unsigned char*>(image.data()), ENCRYPT_HEAD_SIZE, head, ENCRYPT_HEAD_SIZE);
    digest.assign(reinterpret_cast<const char*>(head)); // up to the first zero byte

    std::string body = image.substr(ENCRYPT_HEAD_SIZE);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&body[0]);
    DecryptFile_2(bytes, body.size(), bytes, body.size());
    // The digest covers the intermediate text, so this check must stay between the two steps. On
    // failure plain is still empty, while digest keeps what the head held.
    if (!CheckMD5(bytes, body.size(), digest))
        return false;
    DecryptFile_1(bytes, body.size(), bytes, body.size());
    plain.swap(body);
    return true;
}

std::string EncodeEncryptedFile(const std::string& plain)
{
    // An empty text would give a bare 32-byte head, which DecodeEncryptedFile rejects.
    std::string body = plain;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&body[0]);
    DecryptFile_1(bytes, body.size(), bytes, body.size());
    // Must be taken after the first step and before the second, the point at which decoding checks
    // it.
    const std::string digest = HexMD5(bytes, body.size());
    DecryptFile_2(bytes, body.size(), bytes, body.size());

    std::string image(ENCRYPT_HEAD_SIZE, '\0');
    unsigned char* head = reinterpret_cast<unsigned char*>(&image[0]);
    // Reads exactly 32 bytes of the digest, the length of an MD5 in hex.
    DecryptFileMD5(reinterpret_cast<const unsigned char*>(digest.data()), ENCRYPT_HEAD_SIZE, head, ENCRYPT_HEAD_SIZE);
    return image + body;
}

} // namespace Lumora
