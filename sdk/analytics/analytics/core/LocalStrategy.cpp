/*
 * Holds the upload settings with usable defaults, turns them into JSON text for the store and
 * reads them back. A new object starts from the built-in keys and upload address; setEncodeData
 * lays the stored values over what the object already holds, and checkSafe replaces values out of
 * range. Reading does not call checkSafe, so whoever loads a strategy from stored or received data
 * has to call it before use.
 */
#include "LocalStrategy.h"

#include "AnaEncryptUtil.h"
#include "AnaModel.h"
#include "AnaRequestDataPackage.h"

#include <nlohmann/json.hpp>

namespace {

bool IsHttpUrl(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// An absent key counts as success and leaves `out` as it was, so a document with only zipAlg keeps
// all the other settings. Only a present value that cannot be converted gives false.
template <typename T>
bool Read(const nlohmann::json& doc, const char* key, T& out)
{
    auto it = doc.find(key);
    if (it == doc.end())
        return true;
    try {
        out = it->get<T>();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

} // namespace

LocalStrategy::LocalStrategy()
    : encKey(AnaEncryptUtil::defaultRequestKey()), encPubKey(AnaEncryptUtil::defaultResponseKey()),
      uploadServer(AnaRequestDataPackage::defaultUploadUrl())
{
    type = kAnaPersistTypeLocalStrategy;
}

std::shared_ptr<LocalStrategy> LocalStrategy::getObjWithDefaultSet()
{
    auto strategy = std::make_shared<LocalStrategy>();
    strategy->md5 = static_cast<int64_t>(AnaModel::getDefualtAnaModel().versionuuid());
    return strategy;
}

void LocalStrategy::checkSafe()
{
    if (zipAlg != kZipNone && zipAlg != kZipGzip)
        zipAlg = kZipNone;
    if (encAlg != kEncNone && encAlg != kEncDes)
        encAlg = kEncNone;
    // A key DES cannot take would make every later request fail to pack,
    // the strategy query included, so it could never be corrected.
    if (encKey.size() != AnaEncryptUtil::kDesKeyLength)
        encKey = AnaEncryptUtil::defaultRequestKey();
    if (encPubKey.size() != AnaEncryptUtil::kDesKeyLength)
        encPubKey = AnaEncryptUtil::defaultResponseKey();
    if (uploadStrategy < 0 || uploadStrategy > 3)
        uploadStrategy = kDefaultUploadStrategy;
    if (uploadServer.empty() || !IsHttpUrl(uploadServer))
        uploadServer = AnaRequestDataPackage::defaultUploadUrl();
    // A size out of range goes to the default, not to the nearest bound: 10 and 500 both become
    // 50, while 20 and 100 are kept.
    if (maxPkgSize < kMinPkgSize || maxPkgSize > kMaxPkgSize)
        maxPkgSize = kDefaultPkgSize;
    // Here the fallback is the upper bound: 99 becomes 200.
    if (dbMaxSize < kMinDbSize || dbMaxSize > kMaxDbSize)
        dbMaxSize = kMaxDbSize;
}

std::optional<std::vector<char>> LocalStrategy::encodeData() const
{
    nlohmann::json doc = {
        {"id", id},
        {"zipAlg", zipAlg},
        {"encAlg", encAlg},
        {"encKey", encKey},
        {"encPubKey", encPubKey},
        {"uploadStrategy", uploadStrategy},
        {"uploadServer", uploadServer},
        {"maxPkgSize", maxPkgSize},
        {"testCount", testCount},
        {"dbMaxSize", dbMaxSize},
        {"enableSpeedTrack", enableSpeedTrack},
        {"enableEventRecord", enableEventRecord},
        {"enableCrashReport", enableCrashReport},
    };
    const std::string text = doc.dump();
    return std::vector<char>(text.begin(), text.end());
}

bool LocalStrategy::setEncodeData(const std::vector<char>& data)
{
    if (data.empty())
        return false;
    // With exceptions switched off, malformed text gives a discarded value instead of a throw.
    nlohmann::json doc = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return false;
    // All keys are read into a copy, so one bad value rejects the whole document and leaves this
    // object unchanged.
    LocalStrategy read = *this;
    const bool ok = Read(doc, "zipAlg", read.zipAlg) && Read(doc, "encAlg", read.encAlg) &&
                    Read(doc, "encKey", read.encKey) && Read(doc, "encPubKey", read.encPubKey) &&
                    Read(doc, "uploadStrategy", read.uploadStrategy) && Read(doc, "uploadServer", read.uploadServer) &&
                    Read(doc, "maxPkgSize", read.maxPkgSize) && Read(doc, "testCount", read.testCount) &&
                    Read(doc, "dbMaxSize", read.dbMaxSize) && Read(doc, "enableSpeedTrack", read.enableSpeedTrack) &&
                    Read(doc, "enableEventRecord", read.enableEventRecord) &&
                    Read(doc, "enableCrashReport", read.enableCrashReport);
    if (!ok)
        return false;
    // The object keeps its own row id: the "id" that encodeData writes into the JSON is not read
    // back.
    const int32_t rowId = id;
    *this = read;
    id = rowId;
    return true;
}
