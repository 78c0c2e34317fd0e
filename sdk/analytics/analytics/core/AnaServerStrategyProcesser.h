#pragma once

#include "NSResponsePackage.h"

#include <memory>
#include <mutex>

// Applies the strategies a server response carries to the core's strategy,
// stores it and tells the modules. Two responses never apply at once.
class AnaServerStrategyProcesser
{
public:
    static AnaServerStrategyProcesser& sharedInstance();
    void procees(const std::shared_ptr<NSResponsePackage>& response);

private:
    bool analyzeStrategy(const std::shared_ptr<NSResponsePackage>& response);
    void applyStrategyToModule();

    std::mutex m_lock;
};
