// Statistics replies: the reply reader of the report dispatcher (RC4, JSON,
// online configuration taken into a holder and the store), the gzip reader
// and the configuration record's decoder.
//
// Input: a mode byte (0 plain reply, 1 enciphered reply, 2 gunzip, 3 one
// configuration object), then the bytes.
#include "FuzzSupport.h"
#include "OrvikCodec.h"
#include "OrvikDataConfigHolder.h"
#include "OrvikDispatcher.h"
#include "OrvikStore.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

const std::string kKey = "00112233445566778899aabbccddeeff";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartProcess();
    fuzz::Input input(data, size);
    const uint8_t mode = input.Byte() % 4;
    const std::string rest = input.Rest();
    std::vector<uint8_t> bytes(rest.begin(), rest.end());
    switch (mode) {
    case 0:
    case 1: {
        if (mode == 1)
            OrvikCodec::ChiperRC4(bytes, kKey);
        int32_t strategy = 0;
        OrvikDataConfigHolder holder(OrvikConfigHooks{[&strategy](int32_t s) { strategy = s; }, nullptr, nullptr});
        OrvikDispatcher::ApplyReply(bytes, &holder, false);
        if (strategy != 0 && (strategy < 1 || strategy > 7))
            __builtin_trap();
        OrvikStore::getInstance().waitUntilIdle();
        break;
    }
    case 2: {
        std::vector<uint8_t> out;
        OrvikCodec::GUnzip(bytes, out, 1u << 20);
        break;
    }
    default: {
        nlohmann::json object = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
        OrvikDataConfig config;
        if (config.decode(&object)) {
            const nlohmann::json content = nlohmann::json::parse(config.content, nullptr, false);
            (void)content;
        }
        break;
    }
    }
    return 0;
}
