#pragma once

#include "DeploySettings.h"

// The account SDK pings its hosts as soon as it is made: its deployment
// settings pointed at a closed loopback port, so that a test that makes it
// reaches nothing. Only for test programs that link the deployment settings.
inline void PointAccountSdkAtClosedPort()
{
    for (const char* key : {"accountLogin.builtinHostA", "accountLogin.builtinHostB", "accountLogin.defaultServerIp",
                            "accountLogin.fixedServerIp"})
        DeploySettings::Set(key, "127.0.0.1");
    for (const char* key :
         {"accountLogin.builtinHostPort", "accountLogin.defaultServerPort", "accountLogin.fixedServerPort"})
        DeploySettings::Set(key, 1);
}
