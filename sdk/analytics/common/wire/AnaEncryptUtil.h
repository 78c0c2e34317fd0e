#pragma once

#include "AnaEncrypt.h"

#include <optional>
#include <string>
#include <vector>

class AnaEncryptUtil
{
public:
    // DES keys are 8 bytes; the same 8 bytes are the CBC initialisation vector.
    static constexpr size_t kDesKeyLength = 8;

    // The process-wide cipher of an id: DES for 1, none for any other.
    static AnaEncrypt* getEncrypt(int id);

    // DES-CBC with PKCS #7 padding under the key's first 8 bytes (key and
    // IV). A key shorter than 8 bytes is refused: nothing.
    static std::optional<std::vector<char>> enCryptDES(const std::vector<char>& data, const std::string& key);
    static std::optional<std::vector<char>> deCryptDES(const std::vector<char>& data, const std::string& key);

    // 32 uppercase hexadecimal digits of the MD5 of the text up to its first
    // zero byte.
    static std::string MD5(const std::string& text);

    // The default keys of request and response bodies, from the deployment
    // settings ("analytics.requestKey", "analytics.responseKey"); the local
    // strategy starts with the same two.
    static std::string defaultRequestKey();
    static std::string defaultResponseKey();
};
