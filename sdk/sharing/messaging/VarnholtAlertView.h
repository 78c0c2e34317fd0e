#pragma once

#include <string>
#include <vector>

// The platform's alert view as the headless screen model keeps it: showing an
// alert records its texts, oldest first, where the host's screen (and tests)
// read them. Main thread only.
class VarnholtAlertView
{
public:
    struct Shown
    {
        std::string title;
        std::string message;
        std::string cancelButton;
    };

    static void show(const std::string& title, const std::string& message, const std::string& cancelButton);
    static const std::vector<Shown>& shown();
    static void Reset();
};
