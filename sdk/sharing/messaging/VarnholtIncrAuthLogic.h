#pragma once

#include <optional>
#include <string>

#include "VarnholtOAuth.h"

// The login delegate of an incremental or repeated authorisation: turns the
// sign-in's outcome into the session's update callbacks, and on success sends
// its usage report (only set when the app switch carried the sign-in).
class VarnholtIncrAuthLogic : public VarnholtLoginDelegate
{
public:
    // The session is not owned and outlives this object.
    VarnholtIncrAuthLogic(VarnholtOAuth* session, std::optional<std::string> reportAction)
        : m_varnholtOAuth(session), m_reportAction(std::move(reportAction))
    {}

    void varnholtDidLogin() override;
    void varnholtDidNotLogin(bool cancelled) override;
    void varnholtDidNotNetWork() override;

    const std::optional<std::string>& reportAction() const { return m_reportAction; }
    void setReportAction(const std::optional<std::string>& action) { m_reportAction = action; }
    VarnholtOAuth* varnholtOAuth() const { return m_varnholtOAuth; }

    // varnholtFailedUpdate: reasons.
    static constexpr int kFailed = 1;
    static constexpr int kCancelled = 2;
    static constexpr int kNoNetwork = 3;

private:
    VarnholtOAuth* m_varnholtOAuth;
    std::optional<std::string> m_reportAction;
};
