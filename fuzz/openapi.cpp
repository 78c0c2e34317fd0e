// The open API's readers of outside input: reply bodies
// (`VarnholtRequest::parseJsonResponse`, UTF-8 or GB 18030), the query and
// fragment readers of result URLs (`URLExtend`, `parseURLParams`,
// `URLTools`), and a sign-in result URL arriving at
// `VarnholtLoginViewKit::handleOpenURL` while a browser attempt waits, and
// a reply object archived by another app (`APIResponse::unarchive`).
//
// Input: a mode byte (0 reply, 1 URL readers, 2 result URL, 3 archived
// reply), then the text.
#include "APIResponse.h"
#include "FuzzSupport.h"
#include "SdkRunLoop.h"
#include "SharingUrlDispatcher.h"
#include "URLExtend.h"
#include "URLTools.h"
#include "VarnholtLoginViewKit.h"
#include "VarnholtRequest.h"
#include "VarnholtTextCoding.h"

#include <string>

namespace {

// The app id whose "varnholt" scheme the bundle's information lists.
constexpr const char* kAppId = "100424187";

void Reply(const std::string& text)
{
    VarnholtError error;
    VarnholtRequest::parseJsonResponse(text, &error);
    VarnholtRequest::parseJsonResponse(text, nullptr);
}

void Readers(const std::string& text)
{
    URLExtend::dictionaryByParseUrlFromSeparator(text, "#");
    URLExtend::dictionaryByParseUrlFromSeparator(text, "?");
    URLExtend::stringByEncodeUrl(text);
    URLExtend::trim(text);
    VarnholtLoginViewKit::parseURLParams(text);
    VarnholtTextCoding::PercentDecode(text);
    URLTools::GetURLWithParam(text, VarnholtParams{{"k", text}});
}

void Result(const std::string& text)
{
    SharingUrlDispatcher::Reset();
    VarnholtLoginViewKit kit(kAppId, "http://www.example.com/cb", {"get_user_info"}, nullptr);
    kit.setSerial("1001");
    kit.openWithSafari();
    kit.handleOpenURL(text);
    kit.handleOpenURL(kit.getOwnBaseUrl() + "#" + text);
    SdkRunLoop::ResetMain();
}

void Archive(const std::string& text)
{
    const std::optional<APIResponse> reply = APIResponse::unarchive(SharingBytes(text.begin(), text.end()));
    if (reply)
        reply->archivedData();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartProcess();
    fuzz::Input input(data, size);
    const uint8_t mode = input.Byte();
    const std::string text = input.Rest();
    switch (mode % 4) {
    case 0: Reply(text); break;
    case 1: Readers(text); break;
    case 2: Result(text); break;
    default: Archive(text); break;
    }
    return 0;
}
