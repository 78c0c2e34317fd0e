/*
 * Codes the security strategy under tags 0 to 3. Reading requires both key fields, while either
 * algorithm id may be missing from the payload.
 */
#include "SecurityStrategyPackage.h"

namespace strategy {

void SecurityStrategyPackage::writeTo(analyticsplover::BriskOutputStream& os) const
{
    os.write(encryKey, 0);
    os.write(encryPublicKey, 1);
    os.write(encryAlgorithm, 2);
    os.write(zipAlgorithm, 3);
}

void SecurityStrategyPackage::readFrom(analyticsplover::BriskInputStream& is)
{
    is.read(encryKey, 0, true);
    is.read(encryPublicKey, 1, true);
    is.read(encryAlgorithm, 2, false);
    is.read(zipAlgorithm, 3, false);
}

} // namespace strategy
