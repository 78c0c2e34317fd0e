/*
 * Passes a sign-in's outcome on to the session as an update or a failure reason, and does nothing
 * when the session is null.
 */
#include "VarnholtIncrAuthLogic.h"

#include "VarnholtDataReport.h"

void VarnholtIncrAuthLogic::varnholtDidLogin()
{
    if (!m_varnholtOAuth)
        return;
    // Switch 0 lets the report through to send's own checks.
    if (m_reportAction)
        VarnholtDataReport::reportData(0, *m_reportAction, m_varnholtOAuth->appId(), std::nullopt);
    m_varnholtOAuth->varnholtDidUpdate(*m_varnholtOAuth);
}

void VarnholtIncrAuthLogic::varnholtDidNotLogin(bool cancelled)
{
    if (m_varnholtOAuth)
        m_varnholtOAuth->varnholtFailedUpdate(cancelled ? kCancelled : kFailed);
}

void VarnholtIncrAuthLogic::varnholtDidNotNetWork()
{
    if (m_varnholtOAuth)
        m_varnholtOAuth->varnholtFailedUpdate(kNoNetwork);
}
