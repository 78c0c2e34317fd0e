#pragma once

#include <optional>
#include <string>
#include <vector>

// A cipher of request and response bodies and stored rows. The key is a
// text whose first 8 UTF-8 bytes are used. Results are nothing on failure.
class AnaEncrypt
{
public:
    virtual ~AnaEncrypt() = default;
    virtual std::optional<std::vector<char>> encrypt(const std::vector<char>& data, const std::string& key) = 0;
    virtual std::optional<std::vector<char>> decrypt(const std::vector<char>& data, const std::string& key) = 0;
};
