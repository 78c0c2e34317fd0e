#pragma once
#include <string>
#include <vector>

#include "VarnholtOAuth.h"

// The local sign-in the game used before the messaging service's session
// (VarnholtOAuth) was built. It signs in at once with
// a local account of this machine: an open id and a token made once from the
// kernel's random source and kept, mode 0600, in the user folder. A test may
// script the next outcome instead.

class VarnholtOAuthStandInSession
{
public:
    // The delegate is not owned and must outlive the session.
    VarnholtOAuthStandInSession(const std::string& appId, VarnholtSessionDelegate* delegate);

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
