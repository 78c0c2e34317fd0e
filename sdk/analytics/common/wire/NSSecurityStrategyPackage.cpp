/*
 * Copies the decoded security strategy into an object, passing both keys through the UTF-8 check
 * and the algorithm ids unchanged. A null model leaves the keys absent and the ids 0.
 */
#include "NSSecurityStrategyPackage.h"

#include "AnaUtf8.h"

std::shared_ptr<NSSecurityStrategyPackage> NSSecurityStrategyPackage::initWithSecQuilletModel(
    const strategy::SecurityStrategyPackage* model)
{
    auto package = std::make_shared<NSSecurityStrategyPackage>();
    if (model) {
        package->encryKey = AnaUtf8::Text(model->encryKey);
        package->encryPublicKey = AnaUtf8::Text(model->encryPublicKey);
        package->encryAlgorithm = model->encryAlgorithm;
        package->zipAlgorithm = model->zipAlgorithm;
    }
    return package;
}
