#pragma once

#include <string>

#include "InstalledPort.h"

namespace Lumora {

class QuietConsolePage;

// What the debug console's commands ask of the debug console page (type 16).
class ConsolePage : public InstalledPort<ConsolePage, QuietConsolePage>
{
public:
    virtual ~ConsolePage() = default;

    // The page, created when it is not open, shows a reply text.
    virtual void ShowGMReply(const std::string& text) = 0;
};

// With no pages installed a reply goes nowhere.
class QuietConsolePage final : public ConsolePage
{
public:
    void ShowGMReply(const std::string&) override {}
};

} // namespace Lumora
