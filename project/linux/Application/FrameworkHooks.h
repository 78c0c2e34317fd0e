#pragma once

// Fills the frame driver's framework hooks (v3oFrameWorkHooks): at init the
// application object is created and initialised with the listener and a
// physics step of 0; every frame runs App::Update (seconds) and
// App::Display; touches reach App::ProcessInput as (phase, id, x, y, 0, 0);
// pause and resume send the application events to every entity; done
// deletes the application object before the listener. Until the game's own
// listener exists, a plain Vezaz::AppListener stands in for it. Hooks
// already filled are left alone.
class FrameworkHooks
{
public:
    static void Install();
    // Deletes the application object and the listener when done has not.
    static void Uninstall();
};
