#pragma once
#include "LumoraInterfaceImpl.h"
#include "TesselApi.h"

// Platform 1: sign-in by the chat app's authorisation code, shares and
// invitations through the chat app.
class TesselInterface : public LumoraInterfaceImpl, public TesselApiDelegate
{
public:
    // The state sent with every authorisation; a switch-back with another
    // state is not ours and its code is refused.
    static constexpr const char* kAuthState = "vellum";
    static constexpr const char* kAuthScope = "snsapi_userinfo,snsapi_friend,snsapi_message";
    static constexpr const char* kLaunchTag = "lumoraTesselGameRecommend";
    static constexpr int kMaxThumbBytes = 32767;
    static constexpr int kMaxPhotoBytes = 10 * 1024 * 1024 - 1;
    // A shared photo's thumbnail is the photo at a fifth of its size.
    static constexpr double kPhotoThumbScale = 0.2;

    TesselInterface();
    ~TesselInterface() override;

    void doInit();
    void doAuth(uint32_t permissions) override;
    bool doHandleOpenURL(const std::string& url) override;
    void sendAppContent(int scene, const std::string& title, const std::string& desc, const std::string& url,
                        const std::string& mediaTagName, const unsigned char* imgData, int imgDataLen) override;
    void sendPhotoContent(int scene, const std::string& mediaTagName, const unsigned char* imgData,
                          int imgDataLen) override;

    void onReq(BaseReq& req) override;
    void onResp(BaseResp& resp) override;

    // The authorisation code of a switch-back URL: the text between "code="
    // and "&state=vellum". False when either is missing, out of order, or the
    // state is another one.
    static bool ExtractCode(const std::string& url, std::string& code);

private:
    // 0 when the chat app can take a request, else the failure flag.
    static int Availability();
    void SendMessage(int scene, TesselMediaMessage message);
};
