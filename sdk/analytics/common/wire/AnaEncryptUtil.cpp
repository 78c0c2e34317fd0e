/*
 * Offers DES, MD5 and the default body keys as static functions. Both DES directions go through
 * one helper that checks the key length, calls the shared AnaDesCipher and logs a failure. The
 * cipher object handed out by id leads back to the same DES functions, so either way in gives the
 * same result.
 */
#include "AnaEncryptUtil.h"

#include "AnaAlgorithmIds.h"
#include "AnaDesCipher.h"
#include "AnaLog.h"
#include "DESAnaEncryptUtil.h"
#include "DeploySettings.h"

#include <cstdio>
#include <cstring>
#include <openssl/evp.h>

namespace {

std::optional<std::vector<char>> RunDes(const std::vector<char>& data, const std::string& key, bool encrypt)
{
    std::optional<std::vector<char>> out;
    // The cipher reads 8 key bytes without knowing the length, so a shorter key must stop here; it
    // then takes the same logged failure path as a cipher error.
    if (key.size() >= AnaEncryptUtil::kDesKeyLength)
        out = AnaDesCipher::instance().run(data, reinterpret_cast<const unsigned char*>(key.data()), encrypt);
    if (!out)
        AnaLog::Write(encrypt ? "error encrypt" : "error decrpt");
    return out;
}

} // namespace

AnaEncrypt* AnaEncryptUtil::getEncrypt(int id)
{
    if (id != kAnaEncryptDes)
        return nullptr;
    static DESAnaEncryptUtil des; // stateless; created once, thread-safely
    return &des;
}

std::optional<std::vector<char>> AnaEncryptUtil::enCryptDES(const std::vector<char>& data, const std::string& key)
{
    return RunDes(data, key, true);
}

std::optional<std::vector<char>> AnaEncryptUtil::deCryptDES(const std::vector<char>& data, const std::string& key)
{
    return RunDes(data, key, false);
}

std::string AnaEncryptUtil::MD5(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(text.c_str(), std::strlen(text.c_str()), digest, &length, EVP_md5(), nullptr))
        return {};
    std::string out;
    // Two digits and the terminating zero; the padding in the format turns a byte of 10 into "0A".
    // A failed digest gives an empty string instead.
    char hex[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof(hex), "%02X", digest[i]);
        out += hex;
    }
    return out;
}

std::string AnaEncryptUtil::defaultRequestKey()
{
    // The settings have to be loaded before the key is looked up.
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetString("analytics.requestKey");
}

std::string AnaEncryptUtil::defaultResponseKey()
{
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetString("analytics.responseKey");
}
