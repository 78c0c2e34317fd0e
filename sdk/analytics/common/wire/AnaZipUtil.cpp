/*
 * Maps a compression id to one shared compressor, which callers must not delete.
 */
#include "AnaZipUtil.h"

#include "AnaAlgorithmIds.h"
#include "GZipAnaZipUtil.h"

AnaZip* AnaZipUtil::getAnaZipUtil(int id)
{
    if (id != kAnaZipGzip)
        return nullptr;
    static GZipAnaZipUtil gzip; // stateless; created once, thread-safely
    return &gzip;
}
