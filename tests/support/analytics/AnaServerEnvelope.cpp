/*
 * Unpacks analytics requests and packs replies as a server would. A request is decoded, deciphered
 * and then gunzipped; a packed reply goes the opposite way, compressed first and enciphered
 * second. The payload builders serialize strategy packages into bytes that can be handed to
 * WriteResponse as its payload.
 */
#include "AnaServerEnvelope.h"

#include "AnaAlgorithmIds.h"
#include "AnaEncryptUtil.h"
#include "AnaZipUtil.h"

#include <exception>
#include <optional>

namespace AnaServerEnvelope {

namespace {

constexpr const char* kAttribute = "detail";
// Upper bound handed to unzip for the unpacked size: 64 << 20 is 67108864 bytes.
constexpr size_t kMaxRequestPayload = 64u << 20;

bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// On failure the packet and body in out may already be filled, but payload is assigned only on
// success.
bool ReadRequest(const std::vector<char>& bytes, const std::string& requestKey, Request& out, std::string* error)
{
    // Decoding errors arrive as exceptions and are turned into a false result with their text.
    try {
        out.packet.decode(bytes.data(), bytes.size());
        out.packet.get(kAttribute, out.body);
    } catch (const std::exception& e) {
        return Fail(error, e.what());
    }
    // Works on a copy, so out.body keeps the bytes as they were sent.
    std::vector<char> payload = out.body.sBuffer;
    if (!payload.empty() && out.body.encryType == kAnaEncryptDes) {
        std::string key = requestKey.empty() ? AnaEncryptUtil::defaultRequestKey() : requestKey;
        std::optional<std::vector<char>> plain = AnaEncryptUtil::deCryptDES(payload, key);
        if (!plain)
            return Fail(error, "cannot decipher the body");
        payload = std::move(*plain);
    }
    // Must follow deciphering, because the gzip data lies inside the enciphered bytes. Either step
    // is skipped when its id does not match.
    if (!payload.empty() && out.body.zipType == kAnaZipGzip) {
        std::optional<std::vector<char>> plain =
            AnaZipUtil::getAnaZipUtil(kAnaZipGzip)->unzip(payload, kMaxRequestPayload);
        if (!plain)
            return Fail(error, "cannot gunzip the body");
        payload = std::move(*plain);
    }
    out.payload = std::move(payload);
    return true;
}

std::vector<char> WriteResponse(const common::ResponsePackage& body)
{
    analyticsquillet::UniPacket packet;
    packet.servantName = "upload";
    packet.funcName = "access";
    packet.put(kAttribute, body);
    std::vector<char> out;
    packet.encode(out);
    return out;
}

std::vector<char> WriteResponse(int8_t result, int32_t cmd, const std::vector<char>& payload, bool packed,
                                const std::string& responseKey, const std::string& gatewayIp, int64_t serverTime)
{
    common::ResponsePackage body;
    body.result = result;
    body.cmd = cmd;
    body.gateWayIp = gatewayIp;
    body.serverTime = serverTime;
    // -1 marks the payload as neither enciphered nor compressed; it stays so for an empty payload
    // even when packed is asked for.
    body.encryType = -1;
    body.zipType = -1;
    body.sBuffer = payload;
    if (packed && !payload.empty()) {
        std::string key = responseKey.empty() ? AnaEncryptUtil::defaultResponseKey() : responseKey;
        std::optional<std::vector<char>> zipped = AnaZipUtil::getAnaZipUtil(kAnaZipGzip)->zip(payload);
        std::optional<std::vector<char>> sealed = zipped ? AnaEncryptUtil::enCryptDES(*zipped, key) : std::nullopt;
        // The buffer and both ids change together once zip and cipher have both succeeded. If
        // either fails, the reply goes out plain with ids that still match its content.
        if (sealed) {
            body.sBuffer = std::move(*sealed);
            body.zipType = kAnaZipGzip;
            body.encryType = kAnaEncryptDes;
        }
    }
    return WriteResponse(body);
}

std::vector<char> SecurityPayload(const strategy::SecurityStrategyPackage& security)
{
    analyticsplover::BriskOutputStream os;
    security.writeTo(os);
    return os.bytes();
}

std::vector<char> UploadPayload(const strategy::UploadStrategyPackage& upload)
{
    analyticsplover::BriskOutputStream os;
    upload.writeTo(os);
    return os.bytes();
}

std::vector<char> MixPayload(const std::map<int32_t, std::vector<char>>& entries)
{
    analyticsplover::BriskOutputStream os;
    // The map is written under tag 0.
    os.write(entries, 0);
    return os.bytes();
}

} // namespace AnaServerEnvelope
