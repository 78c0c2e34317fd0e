#pragma once

#include <cstddef>
#include <string>

// The ".ocry" form of the configuration files: a 32-byte head holding the
// enciphered MD5 digest text, then the enciphered body (at least one byte).
//
//   P  plain text
//   A  = step(DATA_NUM_1, P)          the intermediate text
//   D  = lower-case hex MD5 of A      the digest text
//   E  = step(DATA_NUM_2, A)          the body
//   H  = step(MD5_NUM, D)             the head
//
// where step(T, x)[i] = (T[i mod |T|] - x[i]) mod 256, which is its own
// inverse. Readers and the build tool that writes the files share this code.
namespace Lumora {

constexpr size_t ENCRYPT_HEAD_SIZE = 32;

// Each applies the step with its table to len bytes; in and out may be the
// same buffer. False (nothing written) when the lengths differ.
bool DecryptFileMD5(const unsigned char* in, size_t inLen, unsigned char* out, size_t outLen);
bool DecryptFile_1(const unsigned char* in, size_t inLen, unsigned char* out, size_t outLen);
bool DecryptFile_2(const unsigned char* in, size_t inLen, unsigned char* out, size_t outLen);

// True when the lower-case hex MD5 of the bytes equals the digest text
// exactly (case-sensitive).
bool CheckMD5(const unsigned char* data, size_t len, const std::string& digest);

// The enciphered file of a plain path: the extension of the file name (not
// of a folder) becomes ".ocry"; a name without one gets ".ocry" appended.
std::string GetEncryptFileName(const std::string& path);

// Reads the whole enciphered file through the framework's file stream
// (which prefers the downloaded copy); false when it cannot be opened.
bool ReadEncryptedImage(const std::string& encryptedName, const std::string& mode, std::string& image);

// Deciphers a whole ".ocry" image into its plain text and digest text.
// False, with plain emptied, when the image is 32 bytes or shorter or fails
// its digest check (the digest text is still returned when there is a head).
bool DecodeEncryptedFile(const std::string& image, std::string& plain, std::string& digest);

// The ".ocry" image of a plain text (not empty).
std::string EncodeEncryptedFile(const std::string& plain);

} // namespace Lumora
