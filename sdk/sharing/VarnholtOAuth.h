#pragma once
#include <string>
#include <vector>

// The messaging service's sign-in session. The stand-in signs in at once with
// a local account of this machine: an open id and a token made once from the
// kernel's random source and kept, mode 0600, in the user folder. A test may
// script the next outcome instead.

// Permission names of the messaging service's open API.
extern const char* const kOPEN_PERMISSION_GET_USER_INFO;
extern const char* const kOPEN_PERMISSION_GET_SIMPLE_USER_INFO;
extern const char* const kOPEN_PERMISSION_ADD_ALBUM;
extern const char* const kOPEN_PERMISSION_ADD_IDOL;
extern const char* const kOPEN_PERMISSION_ADD_ONE_BLOG;
extern const char* const kOPEN_PERMISSION_ADD_PIC_T;
extern const char* const kOPEN_PERMISSION_ADD_SHARE;
extern const char* const kOPEN_PERMISSION_ADD_TOPIC;
extern const char* const kOPEN_PERMISSION_CHECK_PAGE_FANS;
extern const char* const kOPEN_PERMISSION_DEL_IDOL;
extern const char* const kOPEN_PERMISSION_DEL_T;
extern const char* const kOPEN_PERMISSION_GET_FANSLIST;
extern const char* const kOPEN_PERMISSION_GET_IDOLLIST;
extern const char* const kOPEN_PERMISSION_GET_INFO;
extern const char* const kOPEN_PERMISSION_GET_OTHER_INFO;
extern const char* const kOPEN_PERMISSION_GET_REPOST_LIST;
extern const char* const kOPEN_PERMISSION_LIST_ALBUM;
extern const char* const kOPEN_PERMISSION_UPLOAD_PIC;
extern const char* const kOPEN_PERMISSION_GET_VIP_INFO;
extern const char* const kOPEN_PERMISSION_GET_VIP_RICH_INFO;
extern const char* const kOPEN_PERMISSION_GET_INTIMATE_FRIENDS_TATTLER;
extern const char* const kOPEN_PERMISSION_MATCH_NICK_TIPS_TATTLER;

class VarnholtSessionDelegate
{
public:
    virtual ~VarnholtSessionDelegate() = default;
    virtual void varnholtDidLogin() = 0;
    virtual void varnholtDidNotLogin(bool cancelled) = 0;
    virtual void varnholtDidNotNetWork() = 0;
    virtual void varnholtDidLogout() = 0;
};

class VarnholtOAuth
{
public:
    // The delegate is not owned and must outlive the session.
    VarnholtOAuth(const std::string& appId, VarnholtSessionDelegate* delegate);

    bool authorize(const std::vector<std::string>& permissions, bool inSafari);

    const std::string& accessToken() const { return m_accessToken; }
    const std::string& openId() const { return m_openId; }
    const std::string& payToken() const { return m_payToken; }

    static bool HandleOpenURL(const std::string& url);

private:
    std::string m_appId;
    VarnholtSessionDelegate* m_delegate;
    std::string m_accessToken;
    std::string m_openId;
    std::string m_payToken;
};

namespace VarnholtOAuthStandIn {
enum class Outcome
{
    LocalAccount,
    Login, // with the scripted open id and tokens
    Cancelled,
    Failed,
    NoNetwork,
};
void Reset();
void ScriptNextOutcome(Outcome outcome, const std::string& openId = "", const std::string& accessToken = "",
                       const std::string& payToken = "");
// The permission names of the last authorize call.
const std::vector<std::string>& LastPermissions();
// The local account's file under the user folder.
std::string LocalAccountPath();
} // namespace VarnholtOAuthStandIn
