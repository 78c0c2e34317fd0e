/*
 * Codes the upload strategy under tags 0 to 4. Reading requires the package size limit and the
 * module switches; the other three fields may be missing.
 */
#include "UploadStrategyPackage.h"

namespace strategy {

void UploadStrategyPackage::writeTo(analyticsplover::BriskOutputStream& os) const
{
    os.write(testCount, 0);
    os.write(maxPackageSize, 1);
    os.write(uploadStrategy, 2);
    os.write(uploadServer, 3);
    os.write(moduleStrategy, 4);
}

void UploadStrategyPackage::readFrom(analyticsplover::BriskInputStream& is)
{
    is.read(testCount, 0, false);
    is.read(maxPackageSize, 1, true);
    is.read(uploadStrategy, 2, false);
    is.read(uploadServer, 3, false);
    is.read(moduleStrategy, 4, true);
}

} // namespace strategy
