/*
 * Connects the GUI desktop to the application's HUD and input hooks, looking up the shared
 * instances on each call and doing nothing while they are absent.
 */
#include "ShellAppListener.h"

#include <cstdint>

#include "App.h"
#include "NPGUIDesktop.h"
#include "NPGUITouchProc.h"

void ShellAppListener::AfterUpdateHUD(float seconds)
{
    if (NPGUIDesktop::sInstance)
        NPGUIDesktop::sInstance->Update(seconds);
}

void ShellAppListener::AfterHUD()
{
    if (NPGUIDesktop::sInstance)
        NPGUIDesktop::sInstance->Render();
}

bool ShellAppListener::BeforeProcessInput(unsigned short type, unsigned int id, short x, short y, short x2, short y2)
{
    NPGUITouchProc* touches = NPGUITouchProc::sInstance;
    NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    if (touches == nullptr || desktop == nullptr)
        return false;
    const int32_t touch = static_cast<int32_t>(id);
    switch (type) {
    case Vezaz::App::INPUT_DOWN: touches->OnTouchDown(touch, x, y, x2, y2); break;
    case Vezaz::App::INPUT_MOVE: touches->OnTouchMove(touch, x, y, x2, y2); break;
    case Vezaz::App::INPUT_UP: touches->OnTouchRise(touch, x, y, x2, y2); break;
    default: return false;
    }
    // Read after the touch is delivered, so a focus change or modal window it causes counts for
    // this same event. Focus on the desktop itself counts as none.
    const NPGUIControl* focus = desktop->GetFocusCtrl();
    return desktop->GetModalTop() != nullptr || (focus != nullptr && focus != desktop);
}
