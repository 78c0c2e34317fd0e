/*
 * Copies the decoded upload strategy into an object; only the server address is checked, as UTF-8,
 * and numbers are not range-checked. A null model leaves the defaults in place.
 */
#include "NSUploadStrategyPackage.h"

#include "AnaUtf8.h"

std::shared_ptr<NSUploadStrategyPackage> NSUploadStrategyPackage::initWithUpQuilletModel(
    const strategy::UploadStrategyPackage* model)
{
    auto package = std::make_shared<NSUploadStrategyPackage>();
    if (model) {
        package->testCount = model->testCount;
        package->maxPackageSize = model->maxPackageSize;
        package->uploadStrategy = model->uploadStrategy;
        package->uploadServer = AnaUtf8::Text(model->uploadServer);
        package->moduleStrategy = model->moduleStrategy;
    }
    return package;
}
