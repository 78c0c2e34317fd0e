#pragma once

#include <cstdint>
#include <string>

// The signed-in user, filled by the login flow and handed to the caller.
class FenwickUserInfo
{
public:
    std::string description() const;

    uint32_t dwUserUin = 0;
    std::string sUserMainAccount;
    uint16_t wFaceId = 0;
    uint8_t cAge = 0;
    uint8_t cGender = 0;
    std::string sNickName;
};
