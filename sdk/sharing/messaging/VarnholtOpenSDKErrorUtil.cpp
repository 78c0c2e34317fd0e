/*
 * Turns server return codes and URL-loading failures into the SDK's own codes, pairs each result
 * with its text, and packs both into a JSON error or a reply. The translators commonServerCode and
 * filterURLErrorCode yield an SDK code, openSDKErrorWithCode builds the JSON object from it, and
 * apiResponse copies that object into a new reply. The lookups run over constant tables, so no
 * state is kept between calls.
 */
#include "VarnholtOpenSDKErrorUtil.h"

const char* const VarnholtOpenSDKErrorMsgSuccess = "操作成功";
const char* const VarnholtOpenSDKErrorMsgUnknown = "未知错误";
const char* const VarnholtOpenSDKErrorMsgUserCancel = "用户取消";
const char* const VarnholtOpenSDKErrorMsgReLogin = "请重新登录";
const char* const VarnholtOpenSDKErrorMsgOperationDeny = "应用没有操作权限";
const char* const VarnholtOpenSDKErrorMsgNetwork = "网络异常或没有网络";
const char* const VarnholtOpenSDKErrorMsgURL = "URL格式或协议错误";
const char* const VarnholtOpenSDKErrorMsgDataParse = "解析数据出错";
const char* const VarnholtOpenSDKErrorMsgParam = "传入参数有误";
const char* const VarnholtOpenSDKErrorMsgTimeout = "连接超时";
const char* const VarnholtOpenSDKErrorMsgSecurity = "安全问题";
const char* const VarnholtOpenSDKErrorMsgIO = "文件读写错误";
const char* const VarnholtOpenSDKErrorMsgServer = "服务器端错误";
const char* const VarnholtOpenSDKErrorMsgWebPage = "页面错误";
const char* const VarnholtOpenSDKErrorMsgUserHeadPicLarge = "设置头像图片过大, 需要小于(3264 * 2448)";
const char* const VarnholtOpenSDKErrorMsgUnsupportedAPI = "不支持的接口";

const char* const VarnholtOpenSDKErrorKeyRetCode = "ret";
const char* const VarnholtOpenSDKErrorKeyMsg = "msg";
// Not read by apiResponse, so extra info stays in the JSON error and does not reach the reply
// built from it.
const char* const VarnholtOpenSDKErrorKeyExtraInfo = "VarnholtOpenSDKErrorExtraInfoKey";

namespace {

struct CodeMessage
{
    long code;
    const char* const* message;
};

// An SDK code needs a row here to keep its number: openSDKErrorWithCode turns a code it cannot
// find into 1.
const CodeMessage kMessages[] = {
    {kVarnholtOpenSDKErrorSuccess, &VarnholtOpenSDKErrorMsgSuccess},
    {kVarnholtOpenSDKErrorUnknown, &VarnholtOpenSDKErrorMsgUnknown},
    {kVarnholtOpenSDKErrorUserCancel, &VarnholtOpenSDKErrorMsgUserCancel},
    {kVarnholtOpenSDKErrorReLogin, &VarnholtOpenSDKErrorMsgReLogin},
    {kVarnholtOpenSDKErrorOperationDeny, &VarnholtOpenSDKErrorMsgOperationDeny},
    {kVarnholtOpenSDKErrorNetwork, &VarnholtOpenSDKErrorMsgNetwork},
    {kVarnholtOpenSDKErrorURL, &VarnholtOpenSDKErrorMsgURL},
    {kVarnholtOpenSDKErrorDataParse, &VarnholtOpenSDKErrorMsgDataParse},
    {kVarnholtOpenSDKErrorParam, &VarnholtOpenSDKErrorMsgParam},
    {kVarnholtOpenSDKErrorTimeout, &VarnholtOpenSDKErrorMsgTimeout},
    {kVarnholtOpenSDKErrorSecurity, &VarnholtOpenSDKErrorMsgSecurity},
    {kVarnholtOpenSDKErrorIO, &VarnholtOpenSDKErrorMsgIO},
    {kVarnholtOpenSDKErrorServer, &VarnholtOpenSDKErrorMsgServer},
    {kVarnholtOpenSDKErrorWebPage, &VarnholtOpenSDKErrorMsgWebPage},
    {kVarnholtOpenSDKErrorUserHeadPicLarge, &VarnholtOpenSDKErrorMsgUserHeadPicLarge},
    {kVarnholtOpenSDKErrorUnsupportedAPI, &VarnholtOpenSDKErrorMsgUnsupportedAPI},
};

// Server return codes 100000 + i, i = 0..31.
constexpr long kCommonServerCodeBase = 100000;
// The values are SDK codes: 8 is a parameter error, 3 asks for a new login, 4 is a denied
// operation. The position is the server code less 100000, so inserting or dropping a value shifts
// the meaning of those after it.
const long kCGICommonErrorMapTable[32] = {
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 3, 3, // 100000..100015
    8, 8, 8, 8, 8, 8, 8, 3, 3, 3, 3, 3, 8, 8, 3, 4, // 100016..100031
};

// Ranges of the URL-loading domain's codes, inclusive.
struct URLCodeRange
{
    // The codes are negative, so low is the one further from zero, as in -3007 to -3000; swapped
    // bounds would match nothing.
    long low;
    long high;
    long sdkCode;
};

// The ranges do not overlap, so their order does not affect the result. A new range that overlaps
// an earlier one would lose the shared codes to it.
const URLCodeRange kURLCodeRanges[] = {
    {-3007, -3000, kVarnholtOpenSDKErrorIO},        {-1103, -1100, kVarnholtOpenSDKErrorIO},
    {-1021, -1021, kVarnholtOpenSDKErrorIO},        {-1008, -1008, kVarnholtOpenSDKErrorIO},
    {-2000, -2000, kVarnholtOpenSDKErrorSecurity},  {-1206, -1200, kVarnholtOpenSDKErrorSecurity},
    {-1013, -1012, kVarnholtOpenSDKErrorSecurity},  {-1020, -1018, kVarnholtOpenSDKErrorNetwork},
    {-1009, -1009, kVarnholtOpenSDKErrorNetwork},   {-1006, -1003, kVarnholtOpenSDKErrorNetwork},
    {-1017, -1015, kVarnholtOpenSDKErrorDataParse}, {-1014, -1014, kVarnholtOpenSDKErrorServer},
    {-1011, -1010, kVarnholtOpenSDKErrorServer},    {-1007, -1007, kVarnholtOpenSDKErrorServer},
    {-1002, -1002, kVarnholtOpenSDKErrorURL},       {-1000, -1000, kVarnholtOpenSDKErrorURL},
    {-1001, -1001, kVarnholtOpenSDKErrorTimeout},
};

} // namespace

const char* VarnholtOpenSDKErrorUtil::openSDKErrorMsgForErrorCode(long code)
{
    for (const CodeMessage& entry : kMessages)
        if (entry.code == code)
            return *entry.message;
    return nullptr;
}

// Expects an SDK code, not a server code: 100030 passed directly has no message and would come out
// as 1, whereas commonServerCode first makes it 3.
nlohmann::json VarnholtOpenSDKErrorUtil::openSDKErrorWithCode(long code, const std::optional<nlohmann::json>& extraInfo)
{
    const char* message = openSDKErrorMsgForErrorCode(code);
    if (!message) {
        code = kVarnholtOpenSDKErrorUnknown;
        message = VarnholtOpenSDKErrorMsgUnknown;
    }
    nlohmann::json error = {{VarnholtOpenSDKErrorKeyRetCode, code}, {VarnholtOpenSDKErrorKeyMsg, message}};
    // Tests whether a value was supplied, not what it holds, so a supplied JSON null still adds
    // the entry.
    if (extraInfo)
        error[VarnholtOpenSDKErrorKeyExtraInfo] = *extraInfo;
    return error;
}

long VarnholtOpenSDKErrorUtil::commonServerCode(long serverCode)
{
    // Zero has to be caught before the table lookup; its index would be -100000 and success would
    // be reported as a parameter error.
    if (serverCode == 0)
        return kVarnholtOpenSDKErrorSuccess;
    // For example, 100031 gives index 31 and SDK code 4, while 100032 gives 32, misses the table
    // and falls through to the parameter error.
    const long index = serverCode - kCommonServerCodeBase;
    if (index >= 0 && index < 32)
        return kCGICommonErrorMapTable[index];
    return kVarnholtOpenSDKErrorParam;
}

nlohmann::json VarnholtOpenSDKErrorUtil::openSDKErrorWithCommonServerCode(
    long serverCode, const std::optional<nlohmann::json>& extraInfo)
{
    return openSDKErrorWithCode(commonServerCode(serverCode), extraInfo);
}

nlohmann::json VarnholtOpenSDKErrorUtil::openSDKErrorFromOSError(const VarnholtError& error)
{
    // Code numbers only have meaning within their domain, so the range table is consulted for URL
    // errors alone; an error from another domain becomes 1 whatever its number.
    const long code = error.domain == kVarnholtURLErrorDomain ? filterURLErrorCode(error.code)
                                                              : static_cast<long>(kVarnholtOpenSDKErrorUnknown);
    return openSDKErrorWithCode(code, error.userInfo);
}

// Returns the SDK code of the first range holding the platform code, bounds included: -1005 lies
// in -1006 to -1003 and gives 5, the network error. A code outside the ranges, such as -999, gives
// 1.
long VarnholtOpenSDKErrorUtil::filterURLErrorCode(long platformCode)
{
    for (const URLCodeRange& range : kURLCodeRanges)
        if (platformCode >= range.low && platformCode <= range.high)
            return range.sdkCode;
    return kVarnholtOpenSDKErrorUnknown;
}

std::unique_ptr<APIResponse> VarnholtOpenSDKErrorUtil::apiResponse(const nlohmann::json& error)
{
    if (!error.is_object())
        return nullptr;
    auto response = std::make_unique<APIResponse>();
    auto ret = error.find(VarnholtOpenSDKErrorKeyRetCode);
    // A "ret" that is missing or not a number, such as the text "3", makes the whole error
    // unknown, and its "msg" is then ignored too.
    if (ret != error.end() && ret->is_number()) {
        // A fractional number loses its fraction, so 3.0 and 3.7 both give 3.
        response->detailRetCode =
            ret->is_number_integer() ? static_cast<int>(ret->get<long long>()) : static_cast<int>(ret->get<double>());
        // Without a text "msg" the code is still kept and errorMsg stays as the new reply had it.
        auto msg = error.find(VarnholtOpenSDKErrorKeyMsg);
        if (msg != error.end() && msg->is_string())
            response->errorMsg = msg->get<std::string>();
    } else {
        response->detailRetCode = kVarnholtOpenSDKErrorUnknown;
        response->errorMsg = VarnholtOpenSDKErrorMsgUnknown;
    }
    return response;
}

std::unique_ptr<APIResponse> VarnholtOpenSDKErrorUtil::apiResponseFromErrorCode(long code)
{
    return apiResponse(openSDKErrorWithCode(code, std::nullopt));
}

// Works on the reply in place and leaves it untouched if its JSON is not an object or has no
// numeric "ret". A "ret" of 100030 sets detailRetCode to 3 and errorMsg to the login text; the
// server's own "msg" is not used, but remains in jsonResponse.
void VarnholtOpenSDKErrorUtil::apiResponseConvert(APIResponse& response)
{
    if (!response.jsonResponse.is_object())
        return;
    auto ret = response.jsonResponse.find(VarnholtOpenSDKErrorKeyRetCode);
    if (ret == response.jsonResponse.end() || !ret->is_number())
        return;
    const long serverCode =
        ret->is_number_integer() ? static_cast<long>(ret->get<long long>()) : static_cast<long>(ret->get<double>());
    std::unique_ptr<APIResponse> mapped = apiResponse(openSDKErrorWithCommonServerCode(serverCode, std::nullopt));
    // The mapped reply cannot be null here, because openSDKErrorWithCode returns an object and
    // apiResponse gives null only for other JSON.
    response.detailRetCode = mapped->detailRetCode;
    response.errorMsg = mapped->errorMsg;
}
