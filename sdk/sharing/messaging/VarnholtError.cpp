/*
 * Picks an error's text, falling back to wording like "varnholtErrDomain error 10000".
 */
#include "VarnholtError.h"

std::string VarnholtError::localizedDescription() const
{
    if (!description.empty())
        return description;
    return "The operation couldn't be completed. (" + domain + " error " + std::to_string(code) + ".)";
}
