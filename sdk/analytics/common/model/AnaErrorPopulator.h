#pragma once

#include "AnaError.h"

#include <string>

class AnaErrorPopulator
{
public:
    // Stores an "AnalyticsErrorDomain" error with the code and description in
    // *error and returns true; with no error slot it builds nothing and
    // returns false.
    static bool populateError(AnaError* error, int code, const std::string& description);
};
