/*
 * Signs the player in without leaving the process. authorize takes the scripted outcome, or by
 * default loads or creates an account file, fills the session's ids and tokens, and reports to the
 * delegate before it returns. The script is shared by all sessions in the process, while the ids
 * and tokens belong to each session. ScriptNextOutcome must therefore run before the authorize
 * call it is meant for.
 */
#include "VarnholtOAuth.h"

#include "AtomicFile.h"
#include "LinuxPaths.h"

#include <sys/random.h>

// The header's extern declarations give these constants external linkage; without them a const at
// namespace scope would be private to this file. authorize only records the names it is given and
// checks none of them.
const char* const kOPEN_PERMISSION_GET_USER_INFO = "get_user_info";
const char* const kOPEN_PERMISSION_GET_SIMPLE_USER_INFO = "get_simple_userinfo";
const char* const kOPEN_PERMISSION_ADD_ALBUM = "add_album";
const char* const kOPEN_PERMISSION_ADD_IDOL = "add_idol";
const char* const kOPEN_PERMISSION_ADD_ONE_BLOG = "add_one_blog";
const char* const kOPEN_PERMISSION_ADD_PIC_T = "add_pic_t";
const char* const kOPEN_PERMISSION_ADD_SHARE = "add_share";
const char* const kOPEN_PERMISSION_ADD_TOPIC = "add_topic";
const char* const kOPEN_PERMISSION_CHECK_PAGE_FANS = "check_page_fans";
const char* const kOPEN_PERMISSION_DEL_IDOL = "del_idol";
const char* const kOPEN_PERMISSION_DEL_T = "del_t";
const char* const kOPEN_PERMISSION_GET_FANSLIST = "get_fanslist";
const char* const kOPEN_PERMISSION_GET_IDOLLIST = "get_idollist";
const char* const kOPEN_PERMISSION_GET_INFO = "get_info";
const char* const kOPEN_PERMISSION_GET_OTHER_INFO = "get_other_info";
const char* const kOPEN_PERMISSION_GET_REPOST_LIST = "get_repost_list";
const char* const kOPEN_PERMISSION_LIST_ALBUM = "list_album";
const char* const kOPEN_PERMISSION_UPLOAD_PIC = "upload_pic";
const char* const kOPEN_PERMISSION_GET_VIP_INFO = "get_vip_info";
const char* const kOPEN_PERMISSION_GET_VIP_RICH_INFO = "get_vip_rich_info";
const char* const kOPEN_PERMISSION_GET_INTIMATE_FRIENDS_TATTLER = "get_intimate_friends_tattler";
const char* const kOPEN_PERMISSION_MATCH_NICK_TIPS_TATTLER = "match_nick_tips_tattler";

namespace {
constexpr const char* kLocalAccountFile = "Documents/VarnholtLocalAccount.dat";
// Each value is this many random bytes written as hexadecimal digits.
constexpr size_t kRandomBytes = 16;
// A written account takes 66 bytes, two values of 32 digits with a newline after each, so this
// limit leaves ample room.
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
        // getrandom may return fewer bytes than asked, so the loop continues where it stopped:
        // after 10 bytes it asks for the other 6 at offset 10.
        ssize_t n = getrandom(bytes + done, sizeof(bytes) - done, 0);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    static const char kDigits[] = "0123456789abcdef";
    out.clear();
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return true;
}

// Accepts just what RandomHex produces: 32 digits, lower case. An upper-case digit fails the
// check, and the account is then made anew.
bool IsHexValue(const std::string& text)
{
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
            // For a written file the newlines sit at 32 and 65, so the token is the 32 characters
            // from offset 33. Without a second newline the token runs to the end of the file, and
            // text after a second newline is not looked at.
            std::string tok =
                bytes.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
            if (IsHexValue(id) && IsHexValue(tok)) {
                openId = id;
                token = tok;
                return true;
            }
        }
    }
    // Reached when the read fails as well as when the contents do not pass. The new pair goes into
    // locals first, so the caller's strings change only once the file has been written.
    std::string id;
    std::string tok;
    if (!RandomHex(id) || !RandomHex(tok))
        return false;
    // This folder must match the one in kLocalAccountFile, or the write below would target a
    // folder not created here.
    LinuxPaths::MakeDirs(LinuxPaths::Join(LinuxPaths::UserDir(), "Documents"));
    if (!AtomicFile::Write(path, id + "\n" + tok + "\n", 0600))
        return false;
    openId = id;
    token = tok;
    return true;
}
} // namespace

VarnholtOAuth::VarnholtOAuth(const std::string& appId, VarnholtSessionDelegate* delegate)
    : m_appId(appId), m_delegate(delegate)
{}

bool VarnholtOAuth::authorize(const std::vector<std::string>& permissions, bool)
{
    Script& script = Current();
    script.lastPermissions = permissions;
    const VarnholtOAuthStandIn::Outcome outcome = script.outcome;
    // A scripted outcome serves one call. It is put back before the delegate runs, so a delegate
    // that scripts another outcome from its callback does not have it overwritten.
    script.outcome = VarnholtOAuthStandIn::Outcome::LocalAccount;
    if (!m_delegate)
        return false;
    switch (outcome) {
    case VarnholtOAuthStandIn::Outcome::LocalAccount:
        // An earlier scripted login may have left a pay token, which does not belong to the local
        // account.
        m_payToken.clear();
        if (!LoadOrMakeLocalAccount(m_openId, m_accessToken)) {
            // A failed load leaves both strings as they were, so values from an earlier sign-in
            // are dropped here before the delegate can read them.
            m_openId.clear();
            m_accessToken.clear();
            m_delegate->varnholtDidNotLogin(false);
            return false;
        }
        m_delegate->varnholtDidLogin();
        return true;
    case VarnholtOAuthStandIn::Outcome::Login:
        m_openId = script.openId;
        m_accessToken = script.accessToken;
        m_payToken = script.payToken;
        m_delegate->varnholtDidLogin();
        return true;
    // These three outcomes leave the session's ids and tokens untouched. They return true because
    // the result travels through the delegate, whereas a local account that cannot be made returns
    // false.
    case VarnholtOAuthStandIn::Outcome::Cancelled: m_delegate->varnholtDidNotLogin(true); return true;
    case VarnholtOAuthStandIn::Outcome::Failed: m_delegate->varnholtDidNotLogin(false); return true;
    case VarnholtOAuthStandIn::Outcome::NoNetwork: m_delegate->varnholtDidNotNetWork(); return true;
    }
    return false;
}

bool VarnholtOAuth::HandleOpenURL(const std::string&)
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
