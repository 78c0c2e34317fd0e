/*
 * Runs the login background as a sequence of timed stages. OnCreate builds a hidden splash actor
 * below the root, SetPlayAfterLogo shows the root and starts the first countdown, and OnUpdate
 * moves on through the delay, the animation and the wait after it. The stage is held in the two
 * timers, where NOT_COUNTING marks one at rest, together with m_bPlayedOver. The login component
 * of the same owner is told when the animation ends and again when the wait is over.
 */
#include "BGVisual.h"

#include "Entity.h"
#include "GUIComponent.h"
#include "LoginUIComp.h"
#include "NP2DSActor.h"
#include "NP2DSActorFileMgr.h"
#include "NP2DSActorRef.h"
#include "NP2DSAssetFile.h"
#include "ScreenMetrics.h"
#include "SoundManager.h"

namespace Lumora {

namespace {

// The background is drawn for a 1280 x 720 screen: larger screens scale it
// up, screens below half of it halve it.
float AxisScale(float size, float design)
{
    // Each axis is scaled on its own. For a design width of 1280, a width of 1920 gives 1.5, 1000
    // stays at 1.0, and 600, being below 640, gives 0.5.
    if (size > design)
        return size / design;
    if (size < design * 0.5f)
        return 0.5f;
    return 1.0f;
}

LoginUIComp* LoginComponentOf(Vezaz::Entity* entity)
{
    if (entity == nullptr)
        return nullptr;
    // The lookup goes by component family, so it may find a different GUI component; the cast then
    // gives null, as it does when there is none.
    Vezaz::Component* gui = entity->GetComponent(Vezaz::GUIComponent::FAMILY);
    return dynamic_cast<LoginUIComp*>(gui);
}

} // namespace

void BGVisual::OnCreate(const TiXmlElement* element)
{
    LumoraVisualComponent::OnCreate(element);
    m_pSplash = nullptr;
    NP2DSActorRef* root = GetActor();
    if (root == nullptr)
        return;
    root->SetName("BGVisualRoot");
    auto splash = NPMakeOwned<NP2DSActorRef>(nullptr);
    splash->SetName("BGVisual");
    splash->LocalScale = NPVector3(AxisScale(g_SCREEN_W, 1280.0f), AxisScale(g_SCREEN_H, 720.0f), 1.0f);
    splash->LocalTrans = NPVector3(0.0f, 0.0f, 0.0f);
    // The plain pointer is taken before release hands the actor over to the root.
    m_pSplash = splash.get();
    root->AddChild(splash.release());

    if (NP2DSActorFileMgr* files = NP2DSActorFileMgr::sInstance) {
        // Each lookup falls back to kNone or null, so a missing file or action leaves an empty
        // splash actor in place, a case OnUpdate allows for.
        const uint32_t fileId = files->GetFileID(ACTION_PATH, ACTION_FILE, true);
        NP2DSAssetFile* file = fileId != NP2DSActorRef::kNone ? files->GetLoadedFile(fileId) : nullptr;
        const uint32_t assetId = file != nullptr ? file->GetAssetID(ACTION_NAME) : NP2DSActorRef::kNone;
        if (assetId != NP2DSActorRef::kNone) {
            m_pSplash->Reset();
            m_pSplash->SetActor(fileId, assetId);
            // OnUpdate waits for the action to end, which a looping action would not do.
            if (NP2DSActor* actor = m_pSplash->GetActor())
                actor->Loop = false;
            // SetActor resets the placement.
            m_pSplash->LocalScale = NPVector3(AxisScale(g_SCREEN_W, 1280.0f), AxisScale(g_SCREEN_H, 720.0f), 1.0f);
            m_pSplash->LocalTrans = NPVector3(0.0f, 0.0f, 0.0f);
        }
    }
    m_pSplash->m_bPlaying = false;
    // The splash and the root are hidden separately: SetPlayAfterLogo shows the root, and the
    // splash follows only when the start delay has run out.
    m_pSplash->SetEnabled(false);
    m_bShowButton = true;
    root->SetEnabled(false);
}

void BGVisual::OnDetached()
{
    // The root owns the splash, so the pointer is dropped before the base class detaches and must
    // not be used after that.
    m_pSplash = nullptr;
    LumoraVisualComponent::OnDetached();
}

void BGVisual::SetPlayAfterLogo()
{
    m_bActive = true;
    if (NP2DSActorRef* root = GetActor())
        root->SetEnabled(true);
    m_fStartDelay = START_DELAY;
    m_fAfterShowWait = NOT_COUNTING;
    if (SoundManager::self != nullptr)
        SoundManager::self->PlayBGM(GetOwner(), 0);
}

void BGVisual::OnUpdate(float dt)
{
    LumoraVisualComponent::OnUpdate(dt);
    if (!m_bActive)
        return;
    // While the delay runs nothing else is checked, so the end of the animation is looked for from
    // the next update at the earliest. With updates of 0.04 s, the delay of 0.1 s runs out on the
    // third.
    if (m_fStartDelay > 0.0f) {
        m_fStartDelay -= dt;
        if (m_fStartDelay <= 0.0f) {
            m_fStartDelay = NOT_COUNTING;
            if (m_pSplash != nullptr) {
                m_pSplash->Reset();
                m_pSplash->SetEnabled(true);
                m_pSplash->m_bPlaying = true;
            }
            m_bPlayedOver = false;
        }
        return;
    }
    // A wait at rest is -1 and passes this test. A running wait stays above 0 between updates,
    // because it is put to rest as soon as it reaches 0.
    if (m_fAfterShowWait <= -0.1f) {
        // An actor without its file never ends: the wait then starts at once.
        const bool ended = m_pSplash == nullptr || m_pSplash->GetActor() == nullptr || m_pSplash->WasPlayOver();
        if (m_pSplash != nullptr && m_pSplash->IsEnabled() && !m_bPlayedOver && ended) {
            // Once the wait is over the timer rests again and this branch runs on every update, so
            // the flag is what keeps the end from being handled twice.
            m_bPlayedOver = true;
            m_fAfterShowWait = AFTER_SHOW_WAIT;
            if (LoginUIComp* login = LoginComponentOf(GetOwner()))
                login->DoAfterAnimFinish();
            m_pSplash->m_bPlaying = false;
        }
        return;
    }
    m_fAfterShowWait -= dt;
    if (m_fAfterShowWait <= 0.0f) {
        m_fAfterShowWait = NOT_COUNTING;
        // The flag is read only now, so DisableShowButton still takes effect at any time up to the
        // end of the wait.
        if (m_bShowButton)
            if (LoginUIComp* login = LoginComponentOf(GetOwner()))
                login->ShowInitLayout();
    }
}

} // namespace Lumora
