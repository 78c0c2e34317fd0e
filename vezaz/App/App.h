#pragma once

#include <functional>
#include <utility>

#include "AppListener.h"
#include "Singleton.h"

namespace Vezaz {

// The root of the framework: owns the component managers and the entity
// manager, runs them every frame in a fixed phase order between the
// listener's hooks, draws in a fixed order and routes touches into the
// interaction manager. While the listener's pause level is 1 or more the
// input, AI and physics managers are skipped; every hook still runs.
class App : public Singleton<App>
{
public:
    static constexpr const char* TEMPLATE_FILE = "Entity/EntityTemplate.xml";

    // Touch types of ProcessInput; other values reach only the hooks.
    enum InputType : unsigned short
    {
        INPUT_DOWN = 0,
        INPUT_MOVE = 1,
        INPUT_UP = 2,
    };

    // The screen touches come from, in pixels: in portrait, ProcessInput
    // turns a touch into the portrait frame by the screen's height.
    struct ScreenFrame
    {
        bool landscape = true;
        float height = 0.0f;
    };
    using ScreenFrameSource = std::function<ScreenFrame()>;

    App();
    // Runs Destroy: the listener must still be alive.
    virtual ~App();

    // physStep in seconds: the physics phase runs once the time accumulated
    // since its last run reaches it (every frame for 0).
    void Initialize(AppListener* listener, float physStep);
    // One frame of logic, dt in seconds; returns the listener's IsAppEnd.
    bool Update(float dt);
    void Display();
    // (x, y) in game coordinates, rotated here into the portrait frame when
    // the screen is not landscape; (x2, y2) is passed on as given.
    void ProcessInput(unsigned short type, unsigned int id, short x, short y, short x2, short y2);
    void DoProcessInput(unsigned short type, unsigned int id, short x, short y, short x2, short y2);
    void Destroy();

    // Asked on every touch, so a screen measured after start-up is seen;
    // the layer that measures the screen installs it. Without a source every
    // touch is taken as landscape.
    void SetScreenFrameSource(ScreenFrameSource source) { m_ScreenFrame = std::move(source); }

    AppListener* GetListener() const { return m_pListener; }

private:
    void CreateManagers();
    void ReleaseManagers();
    void DoInit();
    void RegisterComponentPrototypes();
    bool IsPaused() const { return m_pListener->IsPaused(); }

    // Stands in for a missing listener so that no phase dereferences null.
    AppListener m_DefaultListener;
    AppListener* m_pListener = &m_DefaultListener;
    ScreenFrameSource m_ScreenFrame;
    float m_fPhysAccumulator = 0.0f;
    float m_fPhysStep = 0.0f;
    bool m_bInitialized = false;
};

} // namespace Vezaz
