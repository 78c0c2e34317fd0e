#pragma once

#include <any>
#include <string>

#include <nlohmann/json.hpp>

// The reply object of the open API as far as the base layers fill it: the
// REST base (`APIBase`) and the error converters (`VarnholtOpenSDKErrorUtil`).
// Its archive form belongs to the share layers built on top.
struct APIResponse
{
    // 0 when the call went through and the reply was a non-empty JSON object.
    int retCode = 0;
    // The SDK's detailed code; after `apiResponseConvert` the mapped "ret".
    int detailRetCode = 0;
    int seq = 0;
    std::string errorMsg;
    nlohmann::json jsonResponse;
    // The reply body as text.
    std::string message;
    // The call's user data; never archived.
    std::any userData;
};
