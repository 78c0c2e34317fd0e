/*
 * Answers the game's sign-on requests on this machine from an account kept in a file. Install
 * registers handlers on the URL dispatcher; a sign-on URL then reaches AnswerSignOn, which loads
 * or makes the account, archives it onto a pasteboard and opens the game's own scheme as the
 * reply. The two flags are shared by Install and Uninstall, so that the game's scheme is given
 * back only when the peer is noted as its holder.
 */
#include "KestrelLocalMivoPeer.h"

#include "AtomicFile.h"
#include "DeploySettings.h"
#include "LinuxPaths.h"
#include "LumoraInterface.h"
#include "OpenApi.h"
#include "SharingKeyedArchive.h"
#include "SharingPasteboard.h"
#include "SharingUrlDispatcher.h"

#include <sys/random.h>

namespace Lumora {

namespace {

// Each value is this many random bytes written as hexadecimal digits.
constexpr size_t kRandomBytes = 16;
// The read limit leaves ample room: an account written here takes 66 bytes, two values of 32
// digits and two line ends.
constexpr size_t kMaxAccountFile = 1024;
constexpr const char* kGeneralPasteboardScheme = "mmivoopensdkapiV2";

bool g_installed = false;
// The game's scheme was free and the peer holds it.
bool g_holdsGameScheme = false;

// Writes each random byte as two digits, high half first, so 0x3F becomes "3f" and 16 bytes give
// 32 digits. On failure the output is left as it was.
bool RandomHex(std::string& out)
{
    unsigned char bytes[kRandomBytes];
    size_t done = 0;
    // getrandom may deliver fewer bytes than asked for, so each pass goes on from the count
    // reached so far.
    while (done < sizeof(bytes)) {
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

// Accepts just the form RandomHex writes: exactly 32 digits, with letters in lower case. An
// upper-case digit makes the value invalid.
bool IsHexValue(const std::string& text)
{
    if (text.size() != kRandomBytes * 2)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string GameScheme()
{
    return std::string(OpenApi::kAppSchemePrefix) + LumoraAppIds::Mivo();
}

// mmivoOpensdkSSoLogin://SSoLogin/<app scheme>/<place>?generalpastboard=<0|1>
void AnswerSignOn(const std::string& url)
{
    const std::string prefix = std::string(OpenApi::kSignOnScheme) + "://" + OpenApi::kSignOnHost + "/";
    if (url.compare(0, prefix.size(), prefix) != 0)
        return;
    const std::string rest = url.substr(prefix.size());
    const size_t slash = rest.find('/');
    const size_t query = rest.find('?');
    // Both separators are needed, the slash before the question mark. In
    // "app/board?generalpastboard=1" they stand at 3 and 9, which gives the scheme "app" and the
    // place "board".
    if (slash == std::string::npos || query == std::string::npos || slash > query)
        return;
    const std::string appScheme = rest.substr(0, slash);
    const std::string place = rest.substr(slash + 1, query - slash - 1);
    // The whole query has to match; any other query selects the named pasteboard.
    const bool general = rest.substr(query) == "?generalpastboard=1";
    // Only the game on this machine signs in with the local account.
    if (appScheme != GameScheme() || place.empty())
        return;

    // The place has two meanings: on the general pasteboard it is the type the reply is stored
    // under, otherwise it is the name of the pasteboard and the type is fixed.
    std::optional<SharingPasteboard> board =
        general ? std::optional<SharingPasteboard>(SharingPasteboard::generalPasteboard())
                : SharingPasteboard::pasteboardWithName(place, false);
    if (!board)
        return;
    const std::string type = general ? place : OpenApi::kNamedPasteboardType;
    OpenApiRecord reply;
    std::string openId;
    std::string token;
    if (KestrelLocalMivoPeer::LoadOrMakeLocalAccount(openId, token))
        reply.texts = {{"openid", openId}, {"access_token", token}};
    // Without an account the reply has no token: the sign-in fails.
    const std::optional<SharingBytes> bytes = SharingKeyedArchiver::archivedDataWithRootObject(reply);
    if (!bytes || !board->setData(*bytes, type))
        return;
    // The record has to be on the pasteboard before this call, because the URL carries no account
    // data, only the flag telling which kind of pasteboard holds it.
    SharingUrlDispatcher::openURL(appScheme + "://" + OpenApi::kReplyHost + "/local/0?generalpastboard=" +
                                  (general ? "1" : "0"));
}

} // namespace

bool KestrelLocalMivoPeer::InstallIfEnabled()
{
    DeploySettings::EnsureLoaded();
    if (DeploySettings::GetInt(kSettingKey, 0) == 0)
        return false;
    Install();
    return true;
}

void KestrelLocalMivoPeer::Install()
{
    SharingUrlDispatcher::SetHandler(OpenApi::kSignOnScheme, AnswerSignOn);
    // Opening this scheme does nothing; the handler only makes it a registered one.
    SharingUrlDispatcher::SetHandler(kGeneralPasteboardScheme, [](const std::string&) {});
    // Nothing else on this machine opens the game: its messaging scheme is
    // the peer's way back.
    g_holdsGameScheme = !SharingUrlDispatcher::HasHandler(GameScheme()) &&
                        SharingUrlDispatcher::SetHandler(GameScheme(), [](const std::string& url) {
                            LumoraInterface::HandleOpenURL(url);
                        });
    g_installed = true;
}

void KestrelLocalMivoPeer::Uninstall()
{
    if (!g_installed)
        return;
    SharingUrlDispatcher::RemoveHandler(OpenApi::kSignOnScheme);
    SharingUrlDispatcher::RemoveHandler(kGeneralPasteboardScheme);
    if (g_holdsGameScheme)
        SharingUrlDispatcher::RemoveHandler(GameScheme());
    g_holdsGameScheme = false;
    g_installed = false;
}

bool KestrelLocalMivoPeer::IsInstalled()
{
    // The dispatcher is asked as well, since the flag would stay true if other code removed the
    // handler.
    return g_installed && SharingUrlDispatcher::HasHandler(OpenApi::kSignOnScheme);
}

std::string KestrelLocalMivoPeer::LocalAccountPath()
{
    return LinuxPaths::Join(LinuxPaths::UserDir(), kLocalAccountFile);
}

// The file holds two lines: the open id, then the access token. A file that
// does not hold exactly that is replaced by a new account.
bool KestrelLocalMivoPeer::LoadOrMakeLocalAccount(std::string& openId, std::string& accessToken)
{
    const std::string path = LocalAccountPath();
    std::string bytes;
    if (AtomicFile::Read(path, bytes, kMaxAccountFile)) {
        size_t first = bytes.find('\n');
        if (first != std::string::npos) {
            // Without a second line end the token runs to the end of the file; with one, whatever
            // follows it is not looked at.
            size_t second = bytes.find('\n', first + 1);
            std::string id = bytes.substr(0, first);
            std::string tok =
                bytes.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
            if (IsHexValue(id) && IsHexValue(tok)) {
                openId = id;
                accessToken = tok;
                return true;
            }
        }
    }
    std::string id;
    std::string tok;
    if (!RandomHex(id) || !RandomHex(tok))
        return false;
    // The account file lies in this folder, so the folder has to exist before the write.
    LinuxPaths::MakeDirs(LinuxPaths::Join(LinuxPaths::UserDir(), "Documents"));
    if (!AtomicFile::Write(path, id + "\n" + tok + "\n", 0600))
        return false;
    // The outputs are set only after the write succeeded, so a caller is not handed a new account
    // that the next start could not load again.
    openId = id;
    accessToken = tok;
    return true;
}

} // namespace Lumora
