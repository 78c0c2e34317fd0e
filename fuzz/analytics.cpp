// The analytics SDK's replies: the whole envelope (AnaQuilletWrapHelper::
// createRspData: length prefix, RPC packet, DES and gzip, response body and
// its payload by command), and below it the codec's response body and mixed
// package, gunzip and DES alone.
//
// Input: one mode byte, an 8-byte key for DES, then the bytes.
#include "AnaAlgorithmIds.h"
#include "AnaEncryptUtil.h"
#include "AnaQuilletWrapHelper.h"
#include "AnaZip.h"
#include "AnaZipUtil.h"
#include "BriskDecodeException.h"
#include "BriskInputStream.h"
#include "FuzzSupport.h"
#include "NSMixPackage.h"
#include "NSResponsePackage.h"
#include "ResponsePackage.h"

#include <string>
#include <vector>

namespace {

void ReadEnvelope(const std::vector<char>& bytes)
{
    AnaQuilletWrapHelper helper;
    AnaError error;
    helper.createRspData(bytes, "detail", "", &error);
}

// Codec errors are how these readers refuse input; anything else escapes.
void ReadBody(const std::vector<char>& bytes)
{
    try {
        analyticsplover::BriskInputStream in(bytes.data(), bytes.size());
        common::ResponsePackage body;
        in.read(body, 0, true);
        NSResponsePackage::initWithQuilletModel(&body);
    } catch (const analyticsplover::BriskDecodeException&) {}
}

void ReadMix(const std::vector<char>& bytes)
{
    try {
        analyticsplover::BriskInputStream in(bytes.data(), bytes.size());
        NSMixPackage::QuilletModel model;
        in.read(model, 0, true);
        NSMixPackage::initWithMXQuilletModel(&model);
    } catch (const analyticsplover::BriskDecodeException&) {}
}

void Unpack(const std::vector<char>& bytes, const std::string& key)
{
    if (AnaZip* zip = AnaZipUtil::getAnaZipUtil(kAnaZipGzip))
        zip->unzip(bytes, AnaQuilletWrapHelper::kMaxResponsePayload);
    AnaEncryptUtil::deCryptDES(bytes, key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    const std::string key = in.Take(AnaEncryptUtil::kDesKeyLength);
    std::vector<char> bytes(in.Data(), in.Data() + in.Left());
    switch (mode % 4) {
    case 0: ReadEnvelope(bytes); break;
    case 1: ReadBody(bytes); break;
    case 2: ReadMix(bytes); break;
    default: Unpack(bytes, key); break;
    }
    return 0;
}
