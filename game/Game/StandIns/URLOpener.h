#pragma once

#include <string>
#include <vector>

// Stand-in of the platform application's URL opening until it lands: the
// URLs the game asked to open, in order.
class URLOpener
{
public:
    static void OpenURL(const std::string& url) { opened.push_back(url); }
    static inline std::vector<std::string> opened;
};
