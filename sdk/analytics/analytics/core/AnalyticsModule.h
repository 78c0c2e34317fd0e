#pragma once

#include "NSResponsePackage.h"

#include <memory>

// A module of the SDK (crash, user events, speed). The core decides when a
// module may run; checkAndEnable applies the rule.
class AnalyticsModule
{
public:
    virtual ~AnalyticsModule() = default;
    // Re-evaluates whether the module runs; true when that changed.
    virtual bool checkAndEnable() = 0;
    virtual bool isEnabled() const = 0;
    virtual void uploadModuleHistoryData() = 0;
    virtual void executeFunction() {}
    virtual void executeLocalStrategyInit() {}
    virtual void executeServerStrategyInit(const std::shared_ptr<NSResponsePackage>&) {}
};

// A host hook asked before each upload; false cancels it.
class AnaUploadConfirmer
{
public:
    virtual ~AnaUploadConfirmer() = default;
    virtual bool confirmUpload() = 0;
};
