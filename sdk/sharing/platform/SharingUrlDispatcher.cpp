/*
 * Routes URLs by scheme, either into the browser's record or to a registered handler through the
 * main run loop. The functions share one process-wide state, and schemes are put in lower case
 * before they reach the handler map, so lookups ignore case. Opening checks first that something
 * takes the URL, then records it, and for a handler posts a task that finds the handler again when
 * it runs.
 */
#include "SharingUrlDispatcher.h"

#include "SdkRunLoop.h"

#include <cctype>
#include <map>

namespace {

struct DispatcherState
{
    std::map<std::string, SharingUrlDispatcher::Handler> handlers;
    bool browserAvailable = true;
    std::vector<std::string> browserOpened;
    std::vector<std::string> opened;
    // A delivery queued before a Reset() belongs to a world that is gone.
    unsigned generation = 0;
};

DispatcherState& CurrentDispatcher()
{
    static DispatcherState state;
    return state;
}

bool IsBrowserScheme(const std::string& scheme)
{
    return scheme == "http" || scheme == "https";
}

std::string Lower(const std::string& text)
{
    std::string out = text;
    // The cast matters: tolower is undefined for a negative char other than EOF.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsSchemeText(const std::string& scheme)
{
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0])))
        return false;
    for (char c : scheme) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

} // namespace

std::string SharingUrlDispatcher::SchemeOf(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos)
        return std::string();
    const std::string scheme = url.substr(0, colon);
    // A colon alone makes no scheme: "/a:b" yields "/a", which fails the check and gives an empty
    // result.
    return IsSchemeText(scheme) ? Lower(scheme) : std::string();
}

bool SharingUrlDispatcher::SetHandler(const std::string& scheme, Handler handler)
{
    const std::string key = Lower(scheme);
    // An empty handler is refused here because calling an empty std::function at delivery would
    // throw.
    if (!IsSchemeText(key) || IsBrowserScheme(key) || !handler)
        return false;
    CurrentDispatcher().handlers[key] = std::move(handler);
    return true;
}

void SharingUrlDispatcher::RemoveHandler(const std::string& scheme)
{
    CurrentDispatcher().handlers.erase(Lower(scheme));
}

bool SharingUrlDispatcher::HasHandler(const std::string& scheme)
{
    return CurrentDispatcher().handlers.count(Lower(scheme)) != 0;
}

bool SharingUrlDispatcher::canOpenURL(const std::string& url)
{
    const std::string scheme = SchemeOf(url);
    if (scheme.empty())
        return false;
    if (IsBrowserScheme(scheme))
        return CurrentDispatcher().browserAvailable;
    return CurrentDispatcher().handlers.count(scheme) != 0;
}

bool SharingUrlDispatcher::openURL(const std::string& url)
{
    if (!canOpenURL(url))
        return false;
    DispatcherState& state = CurrentDispatcher();
    // Recorded only after the check above, so a refused URL leaves no trace in either list.
    state.opened.push_back(url);
    const std::string scheme = SchemeOf(url);
    if (IsBrowserScheme(scheme)) {
        state.browserOpened.push_back(url);
        return true;
    }
    // Captured by value: if it is 3 now and Reset() makes it 4, the task compares 4 with 3 and
    // returns.
    const unsigned generation = state.generation;
    SdkRunLoop::Main().Post([url, scheme, generation]() {
        DispatcherState& now = CurrentDispatcher();
        if (now.generation != generation)
            return;
        // Looked up again: the app may have gone between open and delivery.
        auto it = now.handlers.find(scheme);
        if (it == now.handlers.end())
            return;
        // A copy: the handler may replace or remove itself while it runs.
        Handler handler = it->second;
        handler(url);
    });
    return true;
}

void SharingUrlDispatcher::SetBrowserAvailable(bool available)
{
    CurrentDispatcher().browserAvailable = available;
}

const std::vector<std::string>& SharingUrlDispatcher::BrowserOpened()
{
    // A reference to the live list: later opens and Reset() change what the caller sees through
    // it.
    return CurrentDispatcher().browserOpened;
}

const std::vector<std::string>& SharingUrlDispatcher::OpenedURLs()
{
    return CurrentDispatcher().opened;
}

void SharingUrlDispatcher::Reset()
{
    DispatcherState& state = CurrentDispatcher();
    // Read before the state is replaced, because a fresh state starts at 0 again and a task posted
    // under generation 0 would then match.
    const unsigned generation = state.generation + 1;
    state = DispatcherState();
    state.generation = generation;
}
