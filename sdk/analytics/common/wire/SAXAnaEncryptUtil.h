/*
 * Returns the data unchanged both ways and ignores the key, so neither call ever reports failure
 * through an empty optional.
 */
#pragma once

#include "AnaEncrypt.h"

// Pass-through cipher; no factory hands it out.
class SAXAnaEncryptUtil : public AnaEncrypt
{
public:
    std::optional<std::vector<char>> encrypt(const std::vector<char>& data, const std::string&) override
    {
        return data;
    }
    std::optional<std::vector<char>> decrypt(const std::vector<char>& data, const std::string&) override
    {
        return data;
    }
};
