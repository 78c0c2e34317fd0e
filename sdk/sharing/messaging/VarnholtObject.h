#pragma once

#include <string>
#include <vector>

// The platform's root object: what a REST call names as the target of its
// reply. Only the OAuth session is ever asked anything through it.
class VarnholtObject
{
public:
    virtual ~VarnholtObject() = default;
};

// The OAuth session (`VarnholtOAuth`) as far as the base layers call it.
class VarnholtOAuthSurface : public VarnholtObject
{
public:
    // Asked when a reply says a permission is missing (server code 100030);
    // false withholds the reply from its handler. The session argument is
    // always null here, as the REST layer has none to give.
    virtual bool varnholtNeedPerformIncrAuth(VarnholtOAuthSurface* session,
                                             const std::vector<std::string>& permissions) = 0;
};
