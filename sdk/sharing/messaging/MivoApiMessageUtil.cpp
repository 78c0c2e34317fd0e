/*
 * Forwards both directions, URL to message and message to URL, to MivoApiMessageAndUrlConverter,
 * whose checks and null results pass through unchanged.
 */
#include "MivoApiMessageUtil.h"

#include "MivoApiMessageAndUrlConverter.h"

std::shared_ptr<MivoApiMessage> MivoApiMessageUtil::messageWithURL(const std::optional<std::string>& url)
{
    return MivoApiMessageAndUrlConverter::messageWithUrl(url);
}

std::optional<std::string> MivoApiMessageUtil::URLWithMessage(const MivoApiMessage* message)
{
    return MivoApiMessageAndUrlConverter::urlWithMessage(message);
}
