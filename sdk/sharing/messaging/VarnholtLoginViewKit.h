#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VarnholtObject.h"
#include "VarnholtParams.h"
#include "VarnholtWebViewKit.h"

class VarnholtLoginViewKit;

// The OAuth session's side of a sign-in attempt; both optional.
class VarnholtLoginViewDelegate
{
public:
    virtual ~VarnholtLoginViewDelegate() = default;
    virtual void loginViewKitDidSucceedLogin(VarnholtLoginViewKit&, const std::string& /*serial*/) {}
    // A null error means the user cancelled or denied.
    virtual void loginViewKitDidFailuredWithError(VarnholtLoginViewKit&, const VarnholtError* /*error*/,
                                                  const std::string& /*serial*/)
    {}
};

// Signs the user in by OAuth in the SDK's web window or in the browser and
// reads the result from the redirect: access token, open id, lifetime and
// payment token, or an error or a cancel. Each attempt carries a "state" of
// 16 random hexadecimal digits (getrandom) that its result must bring back.
// A browser result arrives through `handleOpenURL` with the token
// enciphered under the attempt's one-time key.
class VarnholtLoginViewKit : public VarnholtWebViewKit, private VarnholtWebViewKitDelegate
{
public:
    static constexpr const char* kAuthorizePath = "/oauth2.0/m_authorize";
    static constexpr const char* kErrorPageTitle = "错误";
    // The authorisation page may load this many times in a row.
    static constexpr uint32_t kMaxLoginCount = 20;

    VarnholtLoginViewKit();
    VarnholtLoginViewKit(const std::string& appId, const std::string& redirectURI,
                         const std::vector<std::string>& permissions, VarnholtLoginViewDelegate* loginDelegate);
    ~VarnholtLoginViewKit() override;

    void setAuthorData(const std::string& appId, const std::string& redirectURI,
                       const std::vector<std::string>& permissions);
    bool openWithAppId(const std::string& appId, const std::string& redirectURI,
                       const std::vector<std::string>& permissions, VarnholtLoginViewDelegate* loginDelegate);
    void clearData();
    void cleanUp();

    bool open() { return openWithExtraParams(std::nullopt); }
    bool openWithSafari() { return openWithSafariAndExtraParams(std::nullopt); }
    bool openWithExtraParams(const std::optional<VarnholtParams>& extraParams);
    bool openWithSafariAndExtraParams(const std::optional<VarnholtParams>& extraParams);
    bool handleOpenURL(const std::string& url);

    std::string getOwnBaseUrl() const;
    static std::string generateUrlString(const std::string& url, const std::optional<VarnholtParams>& params);
    void loadURL(const std::string& url, const std::string& title, VarnholtWebViewKitDelegate* delegate);
    void openWithUrl(const std::string& url, const std::string& title, VarnholtWebViewKitDelegate* delegate);
    static std::map<std::string, std::string> parseURLParams(const std::string& query);
    void doJsFun(const std::string& script);

    const std::string& accessToken() const { return m_accessToken; }
    const std::string& openId() const { return m_openId; }
    // Seconds since 1970 on the shared clock.
    const std::optional<double>& expirationDate() const { return m_expirationDate; }
    const std::string& payToken() const { return m_payToken; }
    const std::string& errorUrl() const { return m_errorUrl; }

    const std::string& serial() const { return m_serial; }
    void setSerial(const std::string& serial) { m_serial = serial; }
    VarnholtLoginViewDelegate* loginDelegate() const { return m_loginDelegate; }
    void setLoginDelegate(VarnholtLoginViewDelegate* delegate) { m_loginDelegate = delegate; }
    // The app's delegate of this attempt; not owned.
    VarnholtObject* appDelegate() const { return m_appDelegate; }
    void setAppDelegate(VarnholtObject* delegate) { m_appDelegate = delegate; }

    bool isUseSafari() const { return m_isUseSafari; }
    bool isBrowserError() const { return m_isBrowserError; }
    uint32_t loginCount() const { return m_loginCount; }
    // Browser attempts waiting for their result (tests).
    size_t pendingBrowserAttempts() const { return m_loginDict.size(); }

private:
    struct BrowserAttempt
    {
        std::string tokenKey;
        std::string state;
        VarnholtObject* appDelegate = nullptr;
    };

    std::string redirectWithoutScheme() const;
    std::string authorizeURL() const;
    VarnholtParams commonQuery(const std::string& state) const;
    void addExtrasAndScope(VarnholtParams& query, const std::optional<VarnholtParams>& extraParams) const;
    void reportFailure(const VarnholtError* error, const std::string& serial);

    void webViewKitDidFinishedWithError(VarnholtWebViewKit&, const VarnholtError* error) override;
    void webViewKitDidLoadWithContentError(VarnholtWebViewKit&, const VarnholtError&) override {}
    void webViewKitDidLoadWithNetworkError(VarnholtWebViewKit&, const VarnholtError& error) override;
    bool webViewKitShouldStartLoadWithRequest(VarnholtWebViewKit&, const std::string& url,
                                              VarnholtWebViewNavigationType type) override;
    bool webViewKitShouldAutorotateToInterfaceOrientation(VarnholtWebViewKit&, int) override { return true; }

    bool m_isUseSafari = false;
    bool m_isBrowserError = false;
    bool m_isUserCancel = false;
    uint32_t m_loginCount = 0;
    std::string m_accessToken;
    std::string m_openId;
    std::optional<double> m_expirationDate;
    std::string m_appId;
    std::string m_redirectURI;
    std::vector<std::string> m_permissions;
    VarnholtLoginViewDelegate* m_loginDelegate = nullptr;
    std::optional<VarnholtParams> m_extraParams;
    VarnholtObject* m_appDelegate = nullptr;
    std::string m_errorUrl;
    std::map<std::string, BrowserAttempt> m_loginDict;
    std::string m_payToken;
    std::string m_serial;
    // The web window's attempt: the state its result must carry, and why a
    // result was refused (reported when the window closes).
    std::string m_state;
    std::optional<VarnholtError> m_resultError;
    std::shared_ptr<int> m_loginAlive = std::make_shared<int>(0);
};
