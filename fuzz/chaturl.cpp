// URLs that open the game, as the chat SDK takes them: sign-in and payment
// replies and record switch-backs (TesselApi::handleOpenURL), with the record
// and file pasteboards holding what the input gives; and the URL
// dispatcher's scheme tests.
//
// Input: a mode byte (0 URL alone; 1 data-pasteboard content, then the URL;
// 2 file-pasteboard content, then the URL), a 16-bit length, that many bytes
// of content, then the URL.
#include "AppCommunicate.h"
#include "FuzzSupport.h"
#include "SharingUrlDispatcher.h"
#include "TesselApi.h"

namespace {

struct Delegate : TesselApiDelegate
{
    void onReq(BaseReq& req) override { sink += req.openID.value_or("").size(); }
    void onResp(BaseResp& resp) override { sink += static_cast<size_t>(resp.errCode); }
    size_t sink = 0;
};

void Put(const char* name, const std::string& bytes)
{
    if (auto board = SharingPasteboard::pasteboardWithName(name, true))
        board->setData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "content");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartProcess();
    static const bool registered = TesselApi::registerApp(std::string("A"));
    (void)registered;
    fuzz::Input input(data, size);
    const uint8_t mode = input.Byte();
    const std::string content = input.Take(input.U16());
    const std::string url = input.Rest();
    switch (mode % 3) {
    case 1: Put("tessel_data", content); break;
    case 2: Put("tessel_file", content); break;
    default: break;
    }
    Delegate delegate;
    TesselApi::handleOpenURL(url, &delegate);
    TesselApi::handleOpenURL(url, nullptr);
    TesselApi::parseURLParams(url);
    SharingUrlDispatcher::SchemeOf(url);
    SharingUrlDispatcher::canOpenURL(url);
    return 0;
}
