#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The outcome of one transfer (command 0x812).
class FenwickTranCallbackProtocol
{
public:
    virtual ~FenwickTranCallbackProtocol() = default;
    // The deciphered answer data.
    virtual void tranSuccessWithData(const std::vector<uint8_t>& data) = 0;
    // msg is null where the code alone tells.
    virtual void tranFailed(int32_t code, const std::string* msg) = 0;
};
