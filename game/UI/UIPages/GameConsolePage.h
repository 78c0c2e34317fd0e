#pragma once

#include "ConsolePage.h"

namespace Lumora {

// The debug console page's answer (type 16): the page, made when it is
// missing, shows the reply.
class GameConsolePage final : public ConsolePage
{
public:
    void ShowGMReply(const std::string& text) override;
};

} // namespace Lumora
