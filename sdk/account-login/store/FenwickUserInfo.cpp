/*
 * Formats the user's fields as one line of log text, cut to 511 bytes when the names are long.
 */
#include "FenwickUserInfo.h"

#include <cstdio>

std::string FenwickUserInfo::description() const
{
    char text[512];
    std::snprintf(text, sizeof(text), " MainAccount:%s dwUserUin:%u wFaceId:%u cAge:%u cGender:%u sNickName:%s",
                  sUserMainAccount.c_str(), unsigned(dwUserUin), unsigned(wFaceId), unsigned(cAge), unsigned(cGender),
                  sNickName.c_str());
    return text;
}
