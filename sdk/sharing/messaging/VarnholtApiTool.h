#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "VarnholtParams.h"
#include "VarnholtWindow.h"

extern const char* const kSDKInfoKeySDKV;
extern const char* const kSDKInfoKeySDKP;
extern const char* const kSDKInfoKeyStatusOS;
extern const char* const kSDKInfoKeyStatusMachine;
extern const char* const kSDKInfoKeyStatusVersion;
extern const char* const kSDKInfoSDKVersion;
extern const char* const kSDKInfoSDKPlatform;

// Class operations the open API's layers share: the SDK information sent with
// every call, the app's scheme and resource entries of its information
// dictionary, and the one-time key of a browser sign-in with the deciphering
// of the token that comes back under it.
class VarnholtApiTool
{
public:
    // Built anew for each call, in the order sdkv, sdkp, status_os,
    // status_machine, status_version.
    static VarnholtParams SDKInfo();
    // The kernel's machine name; "i386" when it is empty or unreadable.
    static std::string VarnholtOSDKdeviceMachine();

    // The information dictionary's "varnholtSDKResource" when it is an
    // object, else null.
    static nlohmann::json getAppDefinePath();
    // Whether some "CFBundleURLTypes" item lists exactly this scheme.
    static bool isRegistSchemeInfoPlistFile(const std::string& scheme);

    // 16 lowercase hexadecimal digits from getrandom; empty only when the
    // kernel's random source fails.
    static std::string random16Str();
    // nullopt for an empty key or a token of odd length; "" for "".
    static std::optional<std::string> decodeAccessToken(const std::string& token, const std::string& key);
    static std::string encryAccessToken(const std::string& token, const std::string& key);
    // The byte of two hexadecimal digits; 0 unless the text has two
    // characters.
    static int NSString16toNSNumber(const std::string& text);

    // As URLTools::GetURLWithParam.
    static std::optional<std::string> GetURLWithParam(const std::optional<std::string>& url,
                                                      const VarnholtParams& params);

    // Window operations of the SDK's screens. Windows whose description
    // begins "<UITextEffectsWindow" or "<_UIAlertNormalizingOverlayWindow"
    // are never moved; the others are "ordinary".
    static constexpr double kMoveOtherWindowSeconds = 0.3;
    static std::vector<VarnholtWindow*> ordinaryWindows();
    // Whether a corner of the frame lies on the screen (the left and top
    // edges count as on it, the right and bottom edges as off).
    static bool isWindowOnScreen(const VarnholtWindow& window, const VarnholtRect& screen);
    // Every ordinary window not in `keep` one screen width to the right, or
    // back to the left.
    static void MoveAllWindowOutOfScreen(const std::vector<VarnholtWindow*>& keep, bool animation);
    static void MoveAllWindowIntoScreen(const std::vector<VarnholtWindow*>& keep, bool animation);
    // Moves the window to `rect` over `seconds` only when `animationId` is
    // 0; `done` runs when the animation ends either way.
    static void MoveWindowAnimation(VarnholtWindow& window, int animationId, const VarnholtRect& rect, double seconds,
                                    const std::string& name, VarnholtWindow::AnimationDone done);

    // A counter of its own from 1, as decimal text.
    static std::string seq();

    // The host name of the maker's web site (deployment setting
    // "varnholt.defaultRedirectURI", "<scheme>://<host>[/...]"): the
    // session's redirect URI and the host whose reachability the network
    // checks ask about.
    static std::string webHostName();
};
