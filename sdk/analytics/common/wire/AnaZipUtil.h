#pragma once

#include "AnaZip.h"

class AnaZipUtil
{
public:
    // The process-wide compressor of an id: gzip for 2, none for any other.
    static AnaZip* getAnaZipUtil(int id);
};
