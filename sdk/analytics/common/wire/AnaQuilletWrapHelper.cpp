/*
 * Turns a request model into packet bytes and reply bytes back into a response model. Outgoing
 * data goes from model to body struct, is compressed, enciphered and put into a packet under the
 * request key; incoming data takes the reverse path. Each stage that can fail fills the error and
 * ends the call, and exceptions from the codec are caught around the stages that use it. The calls
 * share only the atomic request counter.
 */
#include "AnaQuilletWrapHelper.h"

#include "AnaAlgorithmIds.h"
#include "AnaEncryptUtil.h"
#include "AnaErrorPopulator.h"
#include "AnaZipUtil.h"
#include "UniPacket.h"

#include <atomic>
#include <exception>

namespace {

// Shared by every request call; nothing on the receiving side compares ids.
std::atomic<uint32_t> g_requestCounter{0};

} // namespace

void AnaQuilletWrapHelper::resetRequestCounter()
{
    g_requestCounter = 0;
}

std::optional<std::vector<char>> AnaQuilletWrapHelper::createReqData(const NSRequestPackage* request,
                                                                     const std::string& reqKey,
                                                                     const std::string& reqServant,
                                                                     const std::string& reqFunc, int zipAlg, int encAlg,
                                                                     const std::string& encKey, AnaError* error)
{
    // The three names are checked first, so a call with a missing one fails before the model is
    // coded and without using up a request id.
    if (reqKey.empty()) {
        AnaErrorPopulator::populateError(error, kAnaErrorArgument, "error requestKey is nil ");
        return std::nullopt;
    }
    if (reqServant.empty()) {
        AnaErrorPopulator::populateError(error, kAnaErrorArgument, "error requestServant is nil ");
        return std::nullopt;
    }
    if (reqFunc.empty()) {
        AnaErrorPopulator::populateError(error, kAnaErrorArgument, "error requestFunc is nil ");
        return std::nullopt;
    }

    common::RequestPackage body;
    try {
        // Without a request the body struct keeps its default values and is still sent on to the
        // packet stage.
        if (request)
            request->createQuilletModel(&body);
    } catch (const std::exception& e) {
        AnaErrorPopulator::populateError(error, kAnaErrorCodec,
                                         std::string("error create req quillet model ") + e.what());
        return std::nullopt;
    }

    // An empty payload skips both steps: the algorithm ids are not checked, and the type fields
    // stay as the model left them.
    if (!body.sBuffer.empty()) {
        // The cipher id decides the key, not whether encKey is filled: with -1 encKey is ignored,
        // while with 1 it is used as given, and one shorter than 8 bytes makes the enciphering
        // fail. With -1 for both ids, the body goes out as zipType 2 and encryType 1 under the
        // default key.
        const std::string key = encAlg == kAnaAlgDefault ? AnaEncryptUtil::defaultRequestKey() : encKey;
        const int zipId = zipAlg == kAnaAlgDefault ? kAnaZipGzip : zipAlg;
        const int encId = encAlg == kAnaAlgDefault ? kAnaEncryptDes : encAlg;

        AnaZip* zip = AnaZipUtil::getAnaZipUtil(zipId);
        if (!zip) {
            AnaErrorPopulator::populateError(error, kAnaErrorAlgorithm, "error got zip util");
            return std::nullopt;
        }
        // A body that fails to compress is refused rather than sent raw
        // under a zipType that says gzip.
        std::optional<std::vector<char>> zipped = zip->zip(body.sBuffer);
        if (!zipped) {
            AnaErrorPopulator::populateError(error, kAnaErrorAlgorithm, "error encrypt or zip data");
            return std::nullopt;
        }
        // The narrowing loses nothing, since the lookup above lets only id 2 through.
        body.zipType = static_cast<int8_t>(zipId);

        AnaEncrypt* cipher = AnaEncryptUtil::getEncrypt(encId);
        if (!cipher) {
            AnaErrorPopulator::populateError(error, kAnaErrorAlgorithm, "error got encrypt util");
            return std::nullopt;
        }
        // Compression has to come first, because enciphered bytes hardly shrink, and the reply
        // path below relies on the same order by deciphering before it unzips.
        std::optional<std::vector<char>> sealed = cipher->encrypt(*zipped, key);
        body.encryType = static_cast<int8_t>(encId);
        if (!sealed) {
            AnaErrorPopulator::populateError(error, kAnaErrorAlgorithm, "error encrypt or zip data");
            return std::nullopt;
        }
        body.sBuffer = std::move(*sealed);
    }

    try {
        analyticsquillet::UniPacket packet;
        // The counter's old value becomes the id, so the first request after a start or reset gets
        // 0, and calls on several threads get different ids until the 32-bit counter wraps.
        packet.requestId = static_cast<int32_t>(g_requestCounter.fetch_add(1));
        packet.servantName = reqServant;
        packet.funcName = reqFunc;
        // The attribute name has to be the one the receiver looks up, just as rspKey must match
        // the name in the reply.
        packet.put(reqKey, body);
        std::vector<char> out;
        packet.encode(out);
        return out;
    } catch (const std::exception& e) {
        AnaErrorPopulator::populateError(error, kAnaErrorCodec, std::string("error encode req packet ") + e.what());
        return std::nullopt;
    }
}

// Here the reply itself names its algorithms through encryType and zipType, so the caller supplies
// only the attribute name and the key.
std::shared_ptr<NSResponsePackage> AnaQuilletWrapHelper::createRspData(const std::vector<char>& data,
                                                                       const std::string& rspKey,
                                                                       const std::string& encPubKey, AnaError* error)
{
    if (rspKey.empty()) {
        AnaErrorPopulator::populateError(error, kAnaErrorArgument, "error requestKey is nil ");
        return nullptr;
    }

    common::ResponsePackage body;
    try {
        analyticsquillet::UniPacket packet;
        packet.decode(data.data(), data.size());
        packet.get(rspKey, body);
    } catch (const std::exception& e) {
        AnaErrorPopulator::populateError(error, kAnaErrorCodec, std::string("error decode rsp packet ") + e.what());
        return nullptr;
    }

    if (!body.sBuffer.empty()) {
        // Unlike in requests, an empty key is what selects the default here, whatever the cipher
        // id.
        const std::string key = encPubKey.empty() ? AnaEncryptUtil::defaultResponseKey() : encPubKey;
        // Holds the output of the latest step; it stays unset while no step has produced anything.
        std::optional<std::vector<char>> opened;
        if (body.encryType != kAnaAlgDefault) {
            AnaEncrypt* cipher = AnaEncryptUtil::getEncrypt(body.encryType);
            if (!cipher) {
                AnaErrorPopulator::populateError(error, kAnaErrorAlgorithm, "error got encrypt util");
                return nullptr;
            }
            opened = cipher->decrypt(body.sBuffer, key);
        }
        if (body.zipType != kAnaAlgDefault) {
            AnaZip* zip = AnaZipUtil::getAnaZipUtil(body.zipType);
            if (!zip) {
                AnaErrorPopulator::populateError(error, kAnaErrorAlgorithm, "error got zip util");
                return nullptr;
            }
            // With encryType -1 and zipType 2 nothing has been deciphered, so the received bytes
            // are unzipped directly. The size limit stops a small reply from expanding without
            // bound in memory.
            opened = zip->unzip(opened ? *opened : body.sBuffer, kMaxResponsePayload);
        }
        // When both types are -1, neither branch applies and the payload is passed on as received.
        // With encryType 1 and zipType -1, a failed deciphering leaves this unset and the reply is
        // refused.
        if (opened) {
            body.sBuffer = std::move(*opened);
        } else if (body.encryType != kAnaAlgDefault || body.zipType != kAnaAlgDefault) {
            AnaErrorPopulator::populateError(error, kAnaErrorAlgorithm, "error encrypt or zip data");
            return nullptr;
        }
    }

    try {
        // Building the model decodes the opened payload, so malformed content can still throw
        // here, after the packet itself was decoded.
        return NSResponsePackage::initWithQuilletModel(&body);
    } catch (const std::exception& e) {
        AnaErrorPopulator::populateError(error, kAnaErrorCodec,
                                         std::string("error create rsp local model ") + e.what());
        return nullptr;
    }
}
