#pragma once

#include <cstdint>
#include <string>

// The application's user on this device, kept in the store's user table.
struct User
{
    uint32_t tagTime = 0; // seconds since 1970 of creation or the last type change
    int32_t userType = 0;
    std::string uid;
    std::string appVer;
};
