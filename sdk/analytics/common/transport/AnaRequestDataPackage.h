#pragma once

#include "NSRequestPackage.h"

#include <cstdint>
#include <memory>
#include <string>

// One request as a sender hands it to the request queue: the package and
// how to carry it.
class AnaRequestDataPackage
{
public:
    static constexpr int32_t kPriorityLow = 0;
    static constexpr int32_t kPriorityNormal = 1;
    static constexpr int32_t kPriorityHigh = 2;

    // The deployment setting "analytics.uploadUrl".
    static std::string defaultUploadUrl();

    AnaRequestDataPackage();
    static std::shared_ptr<AnaRequestDataPackage> initWithRequestPackage(std::shared_ptr<NSRequestPackage> package,
                                                                         int32_t priority,
                                                                         const std::string& handlerKey,
                                                                         const std::string& serverUrl);

    std::shared_ptr<NSRequestPackage> requestPackage;
    std::string handlerKey;
    int32_t priority = kPriorityNormal;
    bool needRetry = false;
    int32_t retryCount = 2;      // repetitions after the first attempt
    double retryDuratuion = 1.0; // seconds before the next repetition; doubled after each
    std::string serverUrl;
    std::string reqKey = "detail";
    std::string reqServant = "upload";
    std::string reqFunc = "access";
};
