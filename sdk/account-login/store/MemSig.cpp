/*
 * Formats a ticket as one log line in a fixed buffer, where snprintf cuts an overlong name short.
 */
#include "MemSig.h"

#include <cstdio>

std::string MemSig::description() const
{
    char text[256];
    std::snprintf(text, sizeof(text), "MemSig Appid=%u, %s, siglen=%u, sigKeylen=%u", unsigned(dwAppid),
                  sigName.c_str(), unsigned(sig.size()), unsigned(sigKey.size()));
    return text;
}
