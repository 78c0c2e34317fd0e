#include "KestrelPlatformObserver.h"

#include "EntityManager.h"
#include "Event.h"
#include "KestrelPlatformUtil.h"

namespace Lumora {

void KestrelPlatformObserver::OnLoginNotify(LoginRet& ret)
{
    m_waitPlatform = 0;
    KestrelLoginFlow* flow = m_util.GetLoginFlow();
    if (ret.flag != kFlagSuccess) {
        if (flow)
            flow->PlatformLoginFailed(ret);
        return;
    }
    m_util.ApplyLogin(ret);
    if (flow)
        flow->PlatformLoginSuccess(ret);
}

void KestrelPlatformObserver::OnShareNotify(ShareRet& ret)
{
    const bool ok = ret.flag == kFlagSuccess;
    if (ok) {
        if (KestrelLoginFlow* flow = m_util.GetLoginFlow())
            flow->PlatformShareSucceeded();
    }
    Vezaz::EntityManager* entities = Vezaz::EntityManager::self;
    if (!entities)
        return;
    Vezaz::Event event(kEventCategory, ok ? kEventShareSucceeded : kEventShareFailed, ok ? nullptr : &ret);
    entities->OnEvent(&event);
}

void KestrelPlatformObserver::OnWakeupNotify(WakeupRet& ret)
{
    if (KestrelLoginFlow* flow = m_util.GetLoginFlow())
        flow->PlatformWakeup(ret);
    // The wake-up's tag names the report and is its body.
    m_util.ReportEvent(ret.message_ext, ret.message_ext, true);
}

void KestrelPlatformObserver::KillWaitProcess()
{
    if (m_waitPlatform == 0)
        return;
    LoginRet ret;
    ret.flag = m_waitPlatform == kPlatformTessel ? kFlagTesselRefused : kFlagMivoCancelled;
    ret.desc = kNoCallbackDesc;
    OnLoginNotify(ret);
}

} // namespace Lumora
