/*
 * Runs the framework's life cycle and its frame loop. Initialize builds the managers, loads the
 * entity templates, registers the built-in component prototypes and only then hands over to the
 * listener. After that, each Update takes the frame time through the managers phase by phase,
 * Display draws, and ProcessInput turns raw touches into interaction events. All of them reach the
 * managers through their static self pointers and the game through one listener pointer, which is
 * never null. The initialized flag guards these entry points, so outside the span from Initialize
 * to Destroy they return without touching a manager.
 */
#include "App.h"

#include <memory>

#include "AIComponent.h"
#include "AIManager.h"
#include "Debug.h"
#include "EntityManager.h"
#include "FsmComponent.h"
#include "FsmManager.h"
#include "GUIComponent.h"
#include "GUIManager.h"
#include "IAComponent.h"
#include "IAManager.h"
#include "PhysComponent.h"
#include "PhysManager.h"
#include "SimpleSpawner.h"
#include "TransformComponent.h"
#include "TransformManager.h"
#include "VisualComponent.h"
#include "VisualManager.h"

namespace Vezaz {

namespace {

// Timing-span levels of the phases.
constexpr int kTraceLevelLogic = 10;
constexpr int kTraceLevelDraw = 30;
constexpr int kTraceLevelDisplay = 100;

} // namespace

App::App() = default;

// An earlier explicit Destroy is fine: the second call finds the flag cleared and returns.
App::~App()
{
    Destroy();
}

void App::Initialize(AppListener* listener, float physStep)
{
    // A repeated call changes nothing, not even the listener or the step; Destroy has to come
    // first.
    if (m_bInitialized)
        return;
    m_fPhysStep = physStep;
    m_fPhysAccumulator = 0.0f;
    Debug::Assert(listener != nullptr, "You have to set a AppLisenter!!");
    m_pListener = listener != nullptr ? listener : &m_DefaultListener;
    // The order matters: the next two steps use EntityManager::self unchecked, so the managers
    // must exist by then.
    CreateManagers();
    DoInit();
    RegisterComponentPrototypes();
    // Set before the hooks, so a listener that calls Update, Display or ProcessInput from them
    // passes the guard.
    m_bInitialized = true;
    m_pListener->OnCreateManagers();
    m_pListener->OnRegisterComponentPrototype();
    m_pListener->OnInitialize();
}

void App::CreateManagers()
{
    PhysManager::Create();
    TransformManager::Create();
    AIManager::Create();
    IAManager::Create();
    FsmManager::Create();
    VisualManager::Create();
    GUIManager::Create();
    EntityManager::Create();
}

void App::ReleaseManagers()
{
    // Exact reverse of CreateManagers; a manager added there needs its mirrored place here.
    EntityManager::Destroy();
    GUIManager::Destroy();
    VisualManager::Destroy();
    FsmManager::Destroy();
    IAManager::Destroy();
    AIManager::Destroy();
    TransformManager::Destroy();
    PhysManager::Destroy();
}

void App::DoInit()
{
    EntityManager::self->Initialize(TEMPLATE_FILE);
}

void App::RegisterComponentPrototypes()
{
    EntityManager* manager = EntityManager::self;
    // Ownership of each prototype moves to the entity manager. The listener registers its own
    // afterwards, in OnRegisterComponentPrototype.
    manager->AddComponentPrototype(std::make_unique<VisualComponent>());
    manager->AddComponentPrototype(std::make_unique<AIComponent>());
    manager->AddComponentPrototype(std::make_unique<TransformComponent>());
    manager->AddComponentPrototype(std::make_unique<IAComponent>());
    manager->AddComponentPrototype(std::make_unique<FsmComponent>());
    manager->AddComponentPrototype(std::make_unique<GUIComponent>());
    manager->AddComponentPrototype(std::make_unique<PhysComponent>());
    manager->AddComponentPrototype(std::make_unique<SimpleSpawner>());
}

bool App::Update(float dt)
{
    if (!m_bInitialized)
        return false;
    AppListener& listener = *m_pListener;

    Debug::TraceTimeBegin(kTraceLevelLogic, true);
    listener.BeforeUpdateInput(dt);
    // The pause state is read afresh in each phase, so a hook that pauses here already stops this
    // frame's input, AI and physics managers.
    if (!IsPaused())
        IAManager::self->Update(dt);
    listener.AfterUpdateInput(dt);
    Debug::TraceTimeEnd("Input Update");

    Debug::TraceTimeBegin(kTraceLevelLogic, true);
    listener.BeforeUpdateAI(dt);
    if (!IsPaused())
        AIManager::self->Update(dt);
    listener.AfterUpdateAI(dt);
    Debug::TraceTimeEnd("AI Update");

    // The physics manager gets this frame's dt, not the accumulated time,
    // and the accumulator restarts from 0.
    Debug::TraceTimeBegin(kTraceLevelLogic, true);
    m_fPhysAccumulator += dt;
    // Runs at most once per frame, and its hooks only on the frames that reach the step. With a
    // step of 0.05 and a dt of 0.02 the sums are 0.02, 0.04 and 0.06, so the third frame runs it.
    if (m_fPhysAccumulator >= m_fPhysStep) {
        listener.BeforeUpdatePhys(dt);
        if (!IsPaused())
            PhysManager::self->Update(dt);
        listener.AfterUpdatePhys(dt);
        m_fPhysAccumulator = 0.0f;
    }
    Debug::TraceTimeEnd("Phys Update");

    Debug::TraceTimeBegin(kTraceLevelLogic, true);
    listener.BeforeUpdateTransform(dt);
    TransformManager::self->Update(dt);
    listener.AfterUpdateTransform(dt);
    Debug::TraceTimeEnd("Transform Update");

    Debug::TraceTimeBegin(kTraceLevelDraw, true);
    listener.BeforeUpdateDisplay(dt);
    VisualManager::self->Update(dt);
    listener.AfterUpdateDisplay(dt);
    Debug::TraceTimeEnd("Visual Update");

    Debug::TraceTimeBegin(kTraceLevelDraw, true);
    listener.BeforeUpdateHUD(dt);
    GUIManager::self->Update(dt);
    listener.AfterUpdateHUD(dt);
    Debug::TraceTimeEnd("HUD Update");

    Debug::TraceTimeBegin(kTraceLevelLogic, true);
    // Comes after all the phases, has no listener hooks and is not held back by a pause.
    EntityManager::self->Update(dt);
    Debug::TraceTimeEnd("PostUpdate Update");

    return listener.IsAppEnd();
}

void App::Display()
{
    if (!m_bInitialized)
        return;
    AppListener& listener = *m_pListener;
    Debug::TraceTimeBegin(kTraceLevelDisplay, true);
    listener.BeforeDisplay();
    VisualManager::self->Display();
    listener.AfterDisplay();
    listener.BeforeHUD();
    GUIManager::self->Display();
    listener.AfterHUD();
    listener.PostRender();
    Debug::TraceTimeEnd("App Display");
}

void App::ProcessInput(unsigned short type, unsigned int id, short x, short y, short x2, short y2)
{
    if (!m_bInitialized)
        return;
    const ScreenFrame screen = m_ScreenFrame ? m_ScreenFrame() : ScreenFrame{};
    // Maps (x, y) to (height - y, x): with a height of 960, a touch at (100, 200) becomes (760,
    // 100).
    if (!screen.landscape) {
        // Truncated toward zero as the float-to-int conversion does; the
        // result is clamped into short so a stray position cannot wrap.
        const float rotated = screen.height - static_cast<float>(y);
        const long truncated = static_cast<long>(rotated < -32768.0f  ? -32768.0f
                                                 : rotated > 32767.0f ? 32767.0f
                                                                      : rotated);
        // y may be overwritten first because the new x was already computed from the old y.
        y = x;
        x = static_cast<short>(truncated);
    }
    // A true result keeps the touch from the interaction manager, yet AfterProcessInput still
    // runs. Both hooks get the rotated position.
    const bool consumed = m_pListener->BeforeProcessInput(type, id, x, y, x2, y2);
    if (!consumed)
        DoProcessInput(type, id, x, y, x2, y2);
    m_pListener->AfterProcessInput(type, id, x, y, x2, y2);
}

void App::DoProcessInput(unsigned short type, unsigned int id, short x, short y, short x2, short y2)
{
    IAManager* manager = IAManager::self;
    // This method is public and can be called without ProcessInput's guard, hence its own check.
    if (manager == nullptr)
        return;
    const Vec2D<int> position(x, y);
    const Vec2D<int> second(x2, y2);
    // A pause does not drop the touch here; the manager is told of it with each event.
    const bool paused = m_pListener->pauseLevel > 0;
    // Ids are compared as ints by the manager; the frame driver's ids are
    // small and non-zero.
    const int touchId = static_cast<int>(id);
    switch (type) {
    case INPUT_UP: manager->OnMouseUp(touchId, position, second, paused); break;
    case INPUT_MOVE: manager->OnMouseMove(touchId, position, second, paused); break;
    case INPUT_DOWN: manager->OnMouseDown(touchId, position, second, paused); break;
    default: break;
    }
}

void App::Destroy()
{
    if (!m_bInitialized)
        return;
    // Cleared before the hooks, so a Destroy called from one of them returns at once instead of
    // tearing down twice.
    m_bInitialized = false;
    m_pListener->OnDestroy();
    if (EntityManager::self != nullptr) {
        EntityManager::self->Reset();
        EntityManager::self->RemoveAllComponentPrototypes();
    }
    // At this hook the prototypes are already removed but the managers still exist; OnDestroy
    // above ran before either was touched.
    m_pListener->OnReleaseManagers();
    ReleaseManagers();
    // Lets go of the caller's listener, which may be freed once Destroy returns.
    m_pListener = &m_DefaultListener;
}

} // namespace Vezaz
