#pragma once
#include "LumoraInterfaceImpl.h"
#include "MivoApiInterface.h"
#include "VarnholtOAuth.h"

#include <vector>

// Platform 2: sign-in through the messaging service's session, shares
// through the messaging app.
class MivoInterface : public LumoraInterfaceImpl, public VarnholtSessionDelegate, public MivoApiInterfaceDelegate
{
public:
    // The permission bits that ask for every permission at once.
    static constexpr uint32_t kAllPermissions = 0xFFFFFF;
    static constexpr int kShareResponseType = 2;

    MivoInterface();
    ~MivoInterface() override;

    void doInit();
    void doAuth(uint32_t permissions) override;
    bool doHandleOpenURL(const std::string& url) override;
    void sendAppContent(int unused, const std::string& title, const std::string& desc, const std::string& url,
                        const unsigned char* imgData, int imgDataLen) override;

    void varnholtDidLogin() override;
    void varnholtDidNotLogin(bool cancelled) override;
    void varnholtDidNotNetWork() override;
    void varnholtDidLogout() override;
    void onReq(MivoBaseReq& req) override;
    void onResp(MivoBaseResp& resp) override;

    // Names for the permission bits, in ascending bit order.
    static std::vector<std::string> PermissionNames(uint32_t permissions);

private:
    std::unique_ptr<VarnholtOAuth> _varnholtOAuth;
};
