#pragma once

#include <functional>
#include <string>

namespace Lumora {

// Platform services the game asks for directly.
class SystemUtil
{
public:
    // Hands an http or https address to the desktop, which opens it outside
    // the game (xdg-open, started without a shell). Other schemes are
    // refused: the address may come from server content. True when handed.
    static bool OpenWebView(const std::string& url);
    static bool IsWebAddress(const std::string& url);
    // Hands web addresses to this opener instead of the desktop (tests
    // record them); null goes back to the desktop. Only addresses that
    // pass the check above reach it.
    static void SetWebOpener(std::function<bool(const std::string&)> opener);

    // Requests a location fix. The answer reaches the entity manager as an
    // application event: type 49 with a pointer to the int 1 on success,
    // type 50 with a pointer to the failure code (0 or 1) otherwise.
    static void Locating();
    static void GetLocation(double& longitude, double& latitude);

    // The system-font file "<caches>/<name>": `path` is set in every case.
    // When the file exists the ready flag becomes true at once; otherwise it
    // is made on a background thread from the installed font of that name
    // and the flag turns true once it is written. Returns the flag.
    static bool CreateSystemFont(const std::string& name, std::string& path);
    static bool IsSystemFontReady();

    // Waits for a font thread still running (done, tests).
    static void ShutDown();
};

} // namespace Lumora
