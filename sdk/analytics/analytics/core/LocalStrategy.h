#pragma once

#include "AnalyticsPersistObject.h"

#include <cstdint>
#include <memory>
#include <string>

// The strategy in force, kept as the one row of type 100. Fields are read
// from several threads without a lock; each is written whole.
class LocalStrategy : public AnalyticsPersistObject
{
public:
    static constexpr int32_t kZipNone = -1;
    static constexpr int32_t kZipGzip = 2;
    static constexpr int32_t kEncNone = -1;
    static constexpr int32_t kEncDes = 1;
    static constexpr int32_t kDefaultUploadStrategy = 3;
    static constexpr int32_t kMinPkgSize = 20;
    static constexpr int32_t kMaxPkgSize = 100;
    static constexpr int32_t kDefaultPkgSize = 50;
    static constexpr int32_t kMinDbSize = 100;
    static constexpr int32_t kMaxDbSize = 200;

    LocalStrategy();
    // init defaults, switches off, md5 the model's versionuuid widened.
    static std::shared_ptr<LocalStrategy> getObjWithDefaultSet();
    // Brings every field into its range. A server address that is not an
    // http or https URL, and a key that is not 8 bytes, fall back to the
    // defaults.
    void checkSafe();

    // A JSON object with the stored keys.
    std::optional<std::vector<char>> encodeData() const override;
    bool setEncodeData(const std::vector<char>& data) override;

    int32_t zipAlg = kZipGzip;
    int32_t encAlg = kEncDes;
    std::string encKey;
    std::string encPubKey;
    int32_t uploadStrategy = kDefaultUploadStrategy;
    std::string uploadServer;
    int32_t maxPkgSize = kDefaultPkgSize;
    int32_t testCount = 0;
    bool enableSpeedTrack = false;
    bool enableEventRecord = false;
    bool enableCrashReport = false;
    int32_t dbMaxSize = kMaxDbSize;
};
