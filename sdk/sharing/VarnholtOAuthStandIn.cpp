/*
 * Provides the same sign-in flow for VarnholtOAuthStandInSession. A call to authorize consumes the
 * scripted outcome, obtains the ids and tokens from the script or from the account file, and then
 * tells the delegate, all before returning. The script outlives individual sessions and is shared
 * between them, so a test that needs a known start calls Reset first.
 */
#include "VarnholtOAuthStandIn.h"

#include "AtomicFile.h"
#include "LinuxPaths.h"

#include <sys/random.h>

namespace {
// Path and layout equal those in VarnholtOAuth.cpp, so an account written by one session class can
// be read by the other. A change to either has to be made in both places.
constexpr const char* kLocalAccountFile = "Documents/VarnholtLocalAccount.dat";
// Each value is this many random bytes written as hexadecimal digits.
constexpr size_t kRandomBytes = 16;
constexpr size_t kMaxAccountFile = 1024;

struct Script
{
    VarnholtOAuthStandIn::Outcome outcome = VarnholtOAuthStandIn::Outcome::LocalAccount;
    std::string openId;
    std::string accessToken;
    std::string payToken;
    std::vector<std::string> lastPermissions;
};

Script& Current()
{
    static Script script;
    return script;
}

bool RandomHex(std::string& out)
{
    unsigned char bytes[kRandomBytes];
    size_t done = 0;
    while (done < sizeof(bytes)) {
        ssize_t n = getrandom(bytes + done, sizeof(bytes) - done, 0);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    static const char kDigits[] = "0123456789abcdef";
    out.clear();
    // Each byte gives two digits, high half first: 0xA7 becomes "a7", and a byte of 5 becomes
    // "05". The fixed width is what makes every value exactly 32 characters long.
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return true;
}

bool IsHexValue(const std::string& text)
{
    // The length is checked first, which also turns away an empty line.
    if (text.size() != kRandomBytes * 2)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The file holds two lines: the open id, then the access token. A file that
// does not hold exactly that is replaced by a new account.
bool LoadOrMakeLocalAccount(std::string& openId, std::string& token)
{
    const std::string path = VarnholtOAuthStandIn::LocalAccountPath();
    std::string bytes;
    if (AtomicFile::Read(path, bytes, kMaxAccountFile)) {
        size_t first = bytes.find('\n');
        if (first != std::string::npos) {
            size_t second = bytes.find('\n', first + 1);
            std::string id = bytes.substr(0, first);
            std::string tok =
                bytes.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
            // Both values must pass; one bad line discards the pair, so an old id is never joined
            // to a new token.
            if (IsHexValue(id) && IsHexValue(tok)) {
                openId = id;
                token = tok;
                return true;
            }
        }
    }
    std::string id;
    std::string tok;
    if (!RandomHex(id) || !RandomHex(tok))
        return false;
    LinuxPaths::MakeDirs(LinuxPaths::Join(LinuxPaths::UserDir(), "Documents"));
    // Written before the outputs are set: an account that could not be stored is not handed out,
    // since the next start would produce a different one.
    if (!AtomicFile::Write(path, id + "\n" + tok + "\n", 0600))
        return false;
    openId = id;
    token = tok;
    return true;
}
} // namespace

VarnholtOAuthStandInSession::VarnholtOAuthStandInSession(const std::string& appId, VarnholtSessionDelegate* delegate)
    : m_appId(appId), m_delegate(delegate)
{}

bool VarnholtOAuthStandInSession::authorize(const std::vector<std::string>& permissions, bool)
{
    Script& script = Current();
    // Recorded ahead of the delegate check, so LastPermissions reflects this call even when it
    // returns false for a null delegate. The scripted outcome is used up in that case too.
    script.lastPermissions = permissions;
    const VarnholtOAuthStandIn::Outcome outcome = script.outcome;
    script.outcome = VarnholtOAuthStandIn::Outcome::LocalAccount;
    if (!m_delegate)
        return false;
    switch (outcome) {
    case VarnholtOAuthStandIn::Outcome::LocalAccount:
        m_payToken.clear();
        if (!LoadOrMakeLocalAccount(m_openId, m_accessToken)) {
            m_openId.clear();
            m_accessToken.clear();
            m_delegate->varnholtDidNotLogin(false);
            return false;
        }
        m_delegate->varnholtDidLogin();
        return true;
    case VarnholtOAuthStandIn::Outcome::Login:
        // Filled in before varnholtDidLogin so the delegate can read them from the session inside
        // the callback.
        m_openId = script.openId;
        m_accessToken = script.accessToken;
        m_payToken = script.payToken;
        m_delegate->varnholtDidLogin();
        return true;
    case VarnholtOAuthStandIn::Outcome::Cancelled: m_delegate->varnholtDidNotLogin(true); return true;
    // Looks the same to the delegate as a local account that could not be made, but returns true
    // where that case returns false.
    case VarnholtOAuthStandIn::Outcome::Failed: m_delegate->varnholtDidNotLogin(false); return true;
    case VarnholtOAuthStandIn::Outcome::NoNetwork: m_delegate->varnholtDidNotNetWork(); return true;
    }
    return false;
}

bool VarnholtOAuthStandInSession::HandleOpenURL(const std::string&)
{
    // The local account never leaves the game, so no URL comes back for it.
    return false;
}

void VarnholtOAuthStandIn::Reset()
{
    Current() = Script();
}

void VarnholtOAuthStandIn::ScriptNextOutcome(Outcome outcome, const std::string& openId, const std::string& accessToken,
                                             const std::string& payToken)
{
    Script& script = Current();
    script.outcome = outcome;
    // All three values are replaced each time, so arguments left at their defaults clear what an
    // earlier script had set.
    script.openId = openId;
    script.accessToken = accessToken;
    script.payToken = payToken;
}

const std::vector<std::string>& VarnholtOAuthStandIn::LastPermissions()
{
    return Current().lastPermissions;
}

std::string VarnholtOAuthStandIn::LocalAccountPath()
{
    return LinuxPaths::Join(LinuxPaths::UserDir(), kLocalAccountFile);
}
