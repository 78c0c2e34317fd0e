#pragma once

#include <functional>
#include <string>
#include <vector>

// Stands in for the platform's `canOpenURL:` and `openURL:`: apps on this
// device are handlers that hold URL schemes (the game's own, the fake chat
// and messaging apps of the tests). An opened URL is delivered to its handler
// at the next pump of the main run loop (SdkRunLoop::Main().RunDue()), never
// inside `openURL`, as the phone switches apps only after the call returns.
// http and https go to the browser, which here only records what it was given.
// Main thread only, like the SDKs that call it.
namespace SharingUrlDispatcher {

using Handler = std::function<void(const std::string& url)>;

// The scheme of a URL in lower case (RFC 3986: a letter, then letters, digits,
// '+', '-' or '.', ending at the first ':'); empty when the URL has none.
std::string SchemeOf(const std::string& url);

// Gives a scheme (case-insensitive) to a handler, replacing its earlier one.
// False for an empty or malformed scheme, or for "http"/"https", which belong
// to the browser.
bool SetHandler(const std::string& scheme, Handler handler);
void RemoveHandler(const std::string& scheme);
bool HasHandler(const std::string& scheme);

// Whether a handler (or, for http and https, the browser) takes the URL.
bool canOpenURL(const std::string& url);
// Queues the URL for delivery and returns true when canOpenURL holds; URLs
// for the browser are recorded at once.
bool openURL(const std::string& url);

// The browser: present unless a test takes it away; the URLs it was given,
// oldest first.
void SetBrowserAvailable(bool available);
const std::vector<std::string>& BrowserOpened();

// URLs opened so far, whatever took them, oldest first (tests read this to see
// what an SDK asked for).
const std::vector<std::string>& OpenedURLs();

// Drops every handler, pending delivery and record; the browser is back.
void Reset();

} // namespace SharingUrlDispatcher
