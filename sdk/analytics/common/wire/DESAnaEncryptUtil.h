/*
 * Puts DES behind the AnaEncrypt interface; the key comes with each call and the class adds no
 * state of its own.
 */
#pragma once

#include "AnaEncrypt.h"

// The DES cipher (id 1).
class DESAnaEncryptUtil : public AnaEncrypt
{
public:
    std::optional<std::vector<char>> encrypt(const std::vector<char>& data, const std::string& key) override;
    std::optional<std::vector<char>> decrypt(const std::vector<char>& data, const std::string& key) override;
};
