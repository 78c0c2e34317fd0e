#pragma once

#include <string>

#include "InstalledPort.h"

namespace Lumora {

// What the debug console's commands ask of the debug console page (type 16).
class ConsolePage : public InstalledPort<ConsolePage, ConsolePage>
{
public:
    virtual ~ConsolePage() = default;

    // The page, created when it is not open, shows a reply text.
    virtual void ShowGMReply(const std::string& /*text*/) {}
};

} // namespace Lumora
