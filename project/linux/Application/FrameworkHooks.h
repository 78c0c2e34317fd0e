#pragma once

// Fills the frame driver's framework hooks (v3oFrameWorkHooks): at init the
// application object is created and initialised with the listener and a
// physics step of 0; every frame runs App::Update (seconds) and
// App::Display; touches reach App::ProcessInput as (phase, id, x, y, 0, 0);
// pause and resume send the application events to every entity; done
// deletes the application object before the listener. Until the game's own
// listener exists, ShellAppListener stands in for it. Hooks already filled
// are left alone.
class FrameworkHooks
{
public:
    static void Install();
    // What the init hook does: makes the listener and the application object
    // and initialises it. For callers that fill that hook themselves.
    static void CreateApp();
    // Deletes the application object and the listener when done has not.
    static void Uninstall();
};
