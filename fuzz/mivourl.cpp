// URLs that open the game as the messaging app's share SDK takes them
// (`MivoApiInterface::handleOpenURL`: answers to a share, show and pick
// requests), with the large-data and message pasteboards holding what the
// input gives; the converter's readers (`messageWithUrl`,
// `messageWithUrlUsedClipboard`), the URL splitter and base64 decoding.
//
// Input: a mode byte (0 URL alone; 1 large-data pasteboard content, then the
// URL; 2 message pasteboard content, then the URL), a 16-bit length, that
// many bytes of content, then the URL.
#include "FuzzSupport.h"
#include "MivoApiDatastore.h"
#include "MivoApiInterface.h"
#include "MivoApiMessageAndUrlConverter.h"
#include "MivoBase64.h"
#include "MivoOpenApiUtility.h"
#include "SharingPasteboard.h"

#include <string>

namespace {

// The scheme the host registered, and so the one answers count on.
constexpr const char* kScheme = "Mivo05FC59FB";

struct Delegate : MivoApiInterfaceDelegate
{
    void onReq(MivoBaseReq& req) override { sink += static_cast<size_t>(req.type); }
    void onResp(MivoBaseResp& resp) override { sink += resp.result.value_or("").size(); }
    size_t sink = 0;
};

void Put(const char* name, const std::string& bytes)
{
    if (auto board = SharingPasteboard::pasteboardWithName(name, true))
        board->setData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartProcess();
    MivoApiDatastore::instance().setScheme(std::string(kScheme));
    fuzz::Input input(data, size);
    const uint8_t mode = input.Byte();
    const std::string content = input.Take(input.U16());
    const std::string url = input.Rest();
    switch (mode % 3) {
    case 1: Put(MivoApiDatastore::kApiLargeDataPasteboard, content); break;
    case 2: Put(MivoApiDatastore::kApiMessagePasteboard, content); break;
    default: break;
    }
    Delegate delegate;
    MivoApiInterface::handleOpenURL(url, &delegate);
    MivoApiInterface::handleOpenURL(url, nullptr);
    MivoApiMessageAndUrlConverter::messageWithUrl(url);
    MivoApiMessageAndUrlConverter::messageWithUrlUsedClipboard(url);
    if (const auto decoder = MivoApiURLDecoder::decoderWithUrl(url))
        MivoApiMessageAndUrlConverter::getObjectByUrl(*decoder);
    base64_decode(url.data(), url.size());
    MivoOpenApiUtility::UTF8StringWithBase64String(url);
    return 0;
}
