#pragma once

#include <string>

class NPTexture;

// Stands in for the avatar manager until avatars download: it knows no
// avatar, so a request never calls back and no texture is found. The
// operations are the ones the pages call.
class UserImageMgr
{
public:
    // (user key, result)
    using Callback = void (*)(const char* uin, int result);

    // Refuses an empty uin or url (0); otherwise the download would be
    // queued (0) and never arrives here.
    static int SetContent(Callback callback, const std::string& uin, const std::string& url);
    static NPTexture* GetTextureByUin(const std::string& uin);
};
