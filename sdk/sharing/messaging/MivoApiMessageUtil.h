#pragma once

#include "MivoApiMessage.h"

#include <memory>
#include <optional>
#include <string>

// The share interface's door to the message-URL converter.
class MivoApiMessageUtil
{
public:
    static std::shared_ptr<MivoApiMessage> messageWithURL(const std::optional<std::string>& url);
    static std::optional<std::string> URLWithMessage(const MivoApiMessage* message);
};
