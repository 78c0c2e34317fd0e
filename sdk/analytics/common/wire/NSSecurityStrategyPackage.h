#pragma once

#include "AnaObject.h"
#include "SecurityStrategyPackage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The security strategy as received. A key that is not valid UTF-8 is
// absent.
class NSSecurityStrategyPackage : public AnaObject
{
public:
    static std::shared_ptr<NSSecurityStrategyPackage> initWithSecQuilletModel(
        const strategy::SecurityStrategyPackage* model);

    std::optional<std::string> encryKey;
    std::optional<std::string> encryPublicKey;
    int32_t encryAlgorithm = 0;
    int32_t zipAlgorithm = 0;
};
