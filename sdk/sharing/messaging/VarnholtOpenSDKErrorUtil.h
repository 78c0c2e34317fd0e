#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "APIResponse.h"
#include "VarnholtError.h"

extern const char* const VarnholtOpenSDKErrorMsgSuccess;
extern const char* const VarnholtOpenSDKErrorMsgUnknown;
extern const char* const VarnholtOpenSDKErrorMsgUserCancel;
extern const char* const VarnholtOpenSDKErrorMsgReLogin;
extern const char* const VarnholtOpenSDKErrorMsgOperationDeny;
extern const char* const VarnholtOpenSDKErrorMsgNetwork;
extern const char* const VarnholtOpenSDKErrorMsgURL;
extern const char* const VarnholtOpenSDKErrorMsgDataParse;
extern const char* const VarnholtOpenSDKErrorMsgParam;
extern const char* const VarnholtOpenSDKErrorMsgTimeout;
extern const char* const VarnholtOpenSDKErrorMsgSecurity;
extern const char* const VarnholtOpenSDKErrorMsgIO;
extern const char* const VarnholtOpenSDKErrorMsgServer;
extern const char* const VarnholtOpenSDKErrorMsgWebPage;
extern const char* const VarnholtOpenSDKErrorMsgUserHeadPicLarge;
extern const char* const VarnholtOpenSDKErrorMsgUnsupportedAPI;

extern const char* const VarnholtOpenSDKErrorKeyRetCode;
extern const char* const VarnholtOpenSDKErrorKeyMsg;
extern const char* const VarnholtOpenSDKErrorKeyExtraInfo;

// The SDK's own error codes.
enum VarnholtOpenSDKErrorCode
{
    kVarnholtOpenSDKErrorSuccess = 0,
    kVarnholtOpenSDKErrorUnknown = 1,
    kVarnholtOpenSDKErrorUserCancel = 2,
    kVarnholtOpenSDKErrorReLogin = 3,
    kVarnholtOpenSDKErrorOperationDeny = 4,
    kVarnholtOpenSDKErrorNetwork = 5,
    kVarnholtOpenSDKErrorURL = 6,
    kVarnholtOpenSDKErrorDataParse = 7,
    kVarnholtOpenSDKErrorParam = 8,
    kVarnholtOpenSDKErrorTimeout = 9,
    kVarnholtOpenSDKErrorSecurity = 10,
    kVarnholtOpenSDKErrorIO = 11,
    kVarnholtOpenSDKErrorServer = 12,
    kVarnholtOpenSDKErrorWebPage = 13,
    kVarnholtOpenSDKErrorUserHeadPicLarge = 0x10000,
    kVarnholtOpenSDKErrorUnsupportedAPI = -2,
};

// The SDK's error codes and messages, the mapping of server return codes
// and transport errors onto them, and their conversion into replies. An error
// "dictionary" is a JSON object {"ret": code, "msg": text[, extra-info key]}.
class VarnholtOpenSDKErrorUtil
{
public:
    // Null for a code without message.
    static const char* openSDKErrorMsgForErrorCode(long code);
    // A code without message becomes code 1; without extra info the entry is
    // left out.
    static nlohmann::json openSDKErrorWithCode(long code, const std::optional<nlohmann::json>& extraInfo);
    static nlohmann::json openSDKErrorWithCommonServerCode(long serverCode,
                                                           const std::optional<nlohmann::json>& extraInfo);
    static nlohmann::json openSDKErrorFromOSError(const VarnholtError& error);
    static long filterURLErrorCode(long platformCode);
    // The server return code's SDK code (CGICommonErrorMapTable).
    static long commonServerCode(long serverCode);

    // Null for anything but an object.
    static std::unique_ptr<APIResponse> apiResponse(const nlohmann::json& error);
    static std::unique_ptr<APIResponse> apiResponseFromErrorCode(long code);
    // Maps a reply's numeric "ret" into detailRetCode and errorMsg; retCode
    // stays.
    static void apiResponseConvert(APIResponse& response);
};
