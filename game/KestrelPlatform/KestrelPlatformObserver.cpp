/*
 * Passes the platform layer's results on to the game. A successful login is stored in the bridge
 * before the login flow hears of it, a share reaches the entities as an event, and a wake-up is
 * also reported. The awaited platform ties a started login to its answer: each login result clears
 * it, so KillWaitProcess acts only while an answer is outstanding.
 */
#include "KestrelPlatformObserver.h"

#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "GameEvents.h"
#include "KestrelLoginFlow.h"
#include "KestrelPlatformUtil.h"

namespace Lumora {

void KestrelPlatformObserver::OnLoginNotify(LoginRet& ret)
{
    m_waitPlatform = 0;
    if (ret.flag != kFlagSuccess) {
        KestrelLoginFlow::Get().PlatformLoginFailed(ret);
        return;
    }
    // This comes first so that the bridge's slots are filled when the login flow is told.
    m_util.ApplyLogin(ret);
    KestrelLoginFlow::Get().PlatformLoginSuccess(ret);
}

void KestrelPlatformObserver::OnShareNotify(ShareRet& ret)
{
    const bool ok = ret.flag == kFlagSuccess;
    if (ok)
        KestrelLoginFlow::Get().PlatformShareSucceeded();
    Vezaz::EntityManager* entities = Vezaz::EntityManager::self;
    if (!entities)
        return;
    // Only a failed share carries its result as the event's data; listeners get null for a
    // successful one.
    Vezaz::Event event(Vezaz::EVENT_CATEGORY_ENTITY, ok ? EVENT_SHARE_SUCCEEDED : EVENT_SHARE_FAILED,
                       ok ? nullptr : &ret);
    entities->OnEvent(&event);
}

void KestrelPlatformObserver::OnWakeupNotify(WakeupRet& ret)
{
    KestrelLoginFlow::Get().PlatformWakeup(ret);
    // The wake-up's tag names the report and is its body.
    m_util.ReportEvent(ret.message_ext, ret.message_ext, true);
}

void KestrelPlatformObserver::KillWaitProcess()
{
    if (m_waitPlatform == 0)
        return;
    // The made-up failure takes the normal result path, which also sets the awaited platform back
    // to 0, so a second call does nothing.
    LoginRet ret;
    ret.flag = m_waitPlatform == kPlatformTessel ? kFlagTesselRefused : kFlagMivoCancelled;
    ret.desc = kNoCallbackDesc;
    OnLoginNotify(ret);
}

} // namespace Lumora
