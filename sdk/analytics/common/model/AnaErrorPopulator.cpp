/*
 * Fills the caller's error slot, overwriting all three fields so nothing of an earlier error
 * lingers.
 */
#include "AnaErrorPopulator.h"

bool AnaErrorPopulator::populateError(AnaError* error, int code, const std::string& description)
{
    if (!error)
        return false;
    error->domain = kAnalyticsErrorDomain;
    error->code = code;
    error->description = description;
    return true;
}
