/*
 * Answers each avatar request with 0 and each lookup with null, ignoring arguments.
 */
#include "UserImageMgr.h"

int UserImageMgr::SetContent(Callback callback, const std::string& uin, const std::string& url)
{
    (void)callback;
    (void)uin;
    (void)url;
    return 0;
}

NPTexture* UserImageMgr::GetTextureByUin(const std::string& uin)
{
    (void)uin;
    return nullptr;
}
