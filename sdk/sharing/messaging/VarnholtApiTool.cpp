/*
 * Gathers stateless helpers for the SDK's calls, its browser sign-in and its screens. SDKInfo
 * builds the parameters that describe SDK and device, while the scheme and resource lookups read
 * the app's information dictionary. For a sign-in, random16Str makes the key and decodeAccessToken
 * uses a key to turn hexadecimal text back into a token. The window functions shift the ordinary
 * windows sideways by one screen width and back, going through MoveWindowAnimation when animated.
 * Apart from the counter in seq, nothing is remembered between calls.
 */
#include "VarnholtApiTool.h"

#include "DeploySettings.h"
#include "SharingAppInfo.h"
#include "SharingDevice.h"
#include "URLTools.h"
#include "VarnholtApplication.h"

#include <algorithm>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sys/random.h>
#include <sys/utsname.h>

const char* const kSDKInfoKeySDKV = "sdkv";
const char* const kSDKInfoKeySDKP = "sdkp";
const char* const kSDKInfoKeyStatusOS = "status_os";
const char* const kSDKInfoKeyStatusMachine = "status_machine";
const char* const kSDKInfoKeyStatusVersion = "status_version";
const char* const kSDKInfoSDKVersion = "1.5";
const char* const kSDKInfoSDKPlatform = "i";

namespace {

constexpr size_t kOneTimeKeyDigits = 16;

// Works without a table: 'a' is 0x61, plus 9 is 0x6A, and the low four bits give 10; 'F' is 0x46,
// giving 0x4F and 15. Characters that are not hexadecimal digits are not rejected but still yield
// some number from 0 to 15.
int DigitValue(char c)
{
    // Letters sit 9 above their value in the low four bits, in either case.
    const int code = static_cast<unsigned char>(c);
    return (code > '9' ? code + 9 : code) & 0xF;
}

// Writes one or two UTF-8 bytes, which is enough for codes below 0x800; the caller passes at most
// 0xFF. For example 0xE9 becomes C3 A9.
void AppendCodePoint(std::string& out, unsigned int code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

VarnholtParams VarnholtApiTool::SDKInfo()
{
    const std::string& version = SharingDevice::systemVersion();
    VarnholtParams info;
    info.set(kSDKInfoKeySDKV, std::string(kSDKInfoSDKVersion));
    info.set(kSDKInfoKeySDKP, std::string(kSDKInfoSDKPlatform));
    info.set(kSDKInfoKeyStatusOS, version);
    info.set(kSDKInfoKeyStatusMachine, VarnholtOSDKdeviceMachine());
    // The major number, as the platform reads "7.0.4" as an integer.
    info.set(kSDKInfoKeyStatusVersion, std::to_string(std::strtol(version.c_str(), nullptr, 10)));
    return info;
}

std::string VarnholtApiTool::VarnholtOSDKdeviceMachine()
{
    utsname names{};
    if (uname(&names) != 0 || names.machine[0] == '\0')
        return "i386";
    return names.machine;
}

nlohmann::json VarnholtApiTool::getAppDefinePath()
{
    nlohmann::json entry = SharingAppInfo::objectForInfoDictionaryKey("varnholtSDKResource");
    return entry.is_object() ? entry : nlohmann::json();
}

bool VarnholtApiTool::isRegistSchemeInfoPlistFile(const std::string& scheme)
{
    // An empty scheme counts as unregistered even if the dictionary lists an empty entry.
    if (scheme.empty())
        return false;
    const nlohmann::json types = SharingAppInfo::objectForInfoDictionaryKey("CFBundleURLTypes");
    if (!types.is_array())
        return false;
    for (const auto& type : types) {
        if (!type.is_object())
            continue;
        auto schemes = type.find("CFBundleURLSchemes");
        if (schemes == type.end() || !schemes->is_array())
            continue;
        // The type is tested before get, because nlohmann::json throws when a value that is not a
        // string is read as one. The comparison is case-sensitive.
        for (const auto& entry : *schemes)
            if (entry.is_string() && entry.get<std::string>() == scheme)
                return true;
    }
    return false;
}

std::string VarnholtApiTool::random16Str()
{
    uint8_t bytes[kOneTimeKeyDigits];
    size_t done = 0;
    // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
    // continues from `done` until the buffer is full.
    while (done < sizeof(bytes)) {
        const ssize_t got = getrandom(bytes + done, sizeof(bytes) - done, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::string();
        done += static_cast<size_t>(got);
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string key;
    // Each byte supplies one digit from its low four bits. As 256 is a multiple of 16, all digits
    // are equally likely, and the key carries 64 random bits.
    for (uint8_t byte : bytes)
        key += kDigits[byte & 0xF];
    return key;
}

std::optional<std::string> VarnholtApiTool::decodeAccessToken(const std::string& token, const std::string& key)
{
    if (key.empty() || token.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    // Each pair of digits is one byte, XORed with the key byte at the same position, the key
    // repeating when it is shorter. With key "1" (0x31), "70" gives 0x70 ^ 0x31 = 0x41, "A". The
    // result is taken as a code point, so values from 0x80 up become two bytes in `out`.
    for (size_t i = 0; i < token.size() / 2; ++i) {
        const int byte = DigitValue(token[2 * i]) * 16 + DigitValue(token[2 * i + 1]);
        AppendCodePoint(out, static_cast<unsigned int>(byte ^ static_cast<unsigned char>(key[i % key.size()])));
    }
    return out;
}

// Counterpart of decodeAccessToken: XOR with the repeating key, then two lowercase digits per
// byte, high half first. "A" under key "1" gives "70". Decoding restores the same bytes for tokens
// whose bytes are all below 0x80.
std::string VarnholtApiTool::encryAccessToken(const std::string& token, const std::string& key)
{
    if (key.empty())
        return std::string();
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < token.size(); ++i) {
        const unsigned int byte =
            static_cast<unsigned char>(token[i]) ^ static_cast<unsigned char>(key[i % key.size()]);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    }
    return out;
}

int VarnholtApiTool::NSString16toNSNumber(const std::string& text)
{
    if (text.size() != 2)
        return 0;
    return DigitValue(text[0]) * 16 + DigitValue(text[1]);
}

std::string VarnholtApiTool::seq()
{
    static int counter = 0;
    return std::to_string(++counter);
}

std::optional<std::string> VarnholtApiTool::GetURLWithParam(const std::optional<std::string>& url,
                                                            const VarnholtParams& params)
{
    return URLTools::GetURLWithParam(url, params);
}

std::vector<VarnholtWindow*> VarnholtApiTool::ordinaryWindows()
{
    static const char* const kNeverMoved[] = {"<UITextEffectsWindow", "<_UIAlertNormalizingOverlayWindow"};
    std::vector<VarnholtWindow*> ordinary;
    for (VarnholtWindow* window : VarnholtApplication::windows()) {
        bool excepted = false;
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        for (const char* prefix : kNeverMoved)
            excepted = excepted || window->description().rfind(prefix, 0) == 0;
        if (!excepted)
            ordinary.push_back(window);
    }
    return ordinary;
}

bool VarnholtApiTool::isWindowOnScreen(const VarnholtWindow& window, const VarnholtRect& screen)
{
    const VarnholtRect& f = window.frame();
    const double xs[] = {f.x, f.x + f.width};
    const double ys[] = {f.y, f.y + f.height};
    // Because the right edge is exclusive, a window as wide as the screen that was moved out by
    // one width (x = 320 on a 320 point screen) counts as off.
    for (double x : xs)
        for (double y : ys)
            if (x >= screen.x && x < screen.x + screen.width && y >= screen.y && y < screen.y + screen.height)
                return true;
    return false;
}

namespace {

void MoveAllWindows(const std::vector<VarnholtWindow*>& keep, bool animation, double dx)
{
    // ordinaryWindows returns its own list, so the loop does not depend on the application's list
    // staying unchanged. The shift is relative to each window's present frame, so moving back
    // restores the positions only with the same `keep` and screen width.
    for (VarnholtWindow* window : VarnholtApiTool::ordinaryWindows()) {
        if (std::find(keep.begin(), keep.end(), window) != keep.end())
            continue;
        VarnholtRect to = window->frame();
        to.x += dx;
        if (animation)
            VarnholtApiTool::MoveWindowAnimation(*window, 0, to, VarnholtApiTool::kMoveOtherWindowSeconds, "", nullptr);
        else
            window->setFrame(to);
    }
}

} // namespace

void VarnholtApiTool::MoveAllWindowOutOfScreen(const std::vector<VarnholtWindow*>& keep, bool animation)
{
    MoveAllWindows(keep, animation, VarnholtApplication::screenBounds().width);
}

void VarnholtApiTool::MoveAllWindowIntoScreen(const std::vector<VarnholtWindow*>& keep, bool animation)
{
    MoveAllWindows(keep, animation, -VarnholtApplication::screenBounds().width);
}

void VarnholtApiTool::MoveWindowAnimation(VarnholtWindow& window, int animationId, const VarnholtRect& rect,
                                          double seconds, const std::string& name, VarnholtWindow::AnimationDone done)
{
    if (animationId == 0) {
        window.animateFrame(rect, seconds, name, std::move(done));
        return;
    }
    // With any other id the window stays where it is and `rect` and `name` are ignored; a one-shot
    // timer on the main run loop still reports completion after `seconds`, with true.
    if (done)
        SdkRunLoop::Main().AddTimer(seconds, false, [done] { done(true); });
}

std::string VarnholtApiTool::webHostName()
{
    DeploySettings::EnsureLoaded();
    const std::string site = DeploySettings::GetString("varnholt.defaultRedirectURI");
    const size_t mark = site.find("://");
    std::string host = mark == std::string::npos ? site : site.substr(mark + 3);
    const size_t slash = host.find('/');
    return slash == std::string::npos ? host : host.substr(0, slash);
}
