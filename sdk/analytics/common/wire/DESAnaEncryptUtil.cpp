/*
 * Adapts the static DES functions of AnaEncryptUtil to the AnaEncrypt interface, so that a cipher
 * can be chosen by id.
 */
#include "DESAnaEncryptUtil.h"

#include "AnaEncryptUtil.h"

std::optional<std::vector<char>> DESAnaEncryptUtil::encrypt(const std::vector<char>& data, const std::string& key)
{
    return AnaEncryptUtil::enCryptDES(data, key);
}

std::optional<std::vector<char>> DESAnaEncryptUtil::decrypt(const std::vector<char>& data, const std::string& key)
{
    return AnaEncryptUtil::deCryptDES(data, key);
}
