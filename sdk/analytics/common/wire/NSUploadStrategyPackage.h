#pragma once

#include "AnaObject.h"
#include "UploadStrategyPackage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

// The upload strategy as received; values are kept as sent. A server
// address that is not valid UTF-8 is absent.
class NSUploadStrategyPackage : public AnaObject
{
public:
    static std::shared_ptr<NSUploadStrategyPackage> initWithUpQuilletModel(
        const strategy::UploadStrategyPackage* model);

    int32_t testCount = 0;
    int32_t maxPackageSize = 0;
    int32_t uploadStrategy = 0;
    std::optional<std::string> uploadServer;
    std::map<int32_t, bool> moduleStrategy;
};
