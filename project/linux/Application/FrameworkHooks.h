#pragma once

#include "LumoraReportSink.h"

// Fills the frame driver's framework hooks (v3oFrameWorkHooks): the save
// file is made before the engine configuration is read; at init the store
// stand-in takes the deployment's products, the game and then the
// application object are created, the application initialised
// with the game as its listener and a physics step of 0; every frame runs
// App::Update (seconds) and App::Display, then offers the frame to the
// screenshot; touches reach App::ProcessInput as (phase, id, x, y, 0, 0);
// pause saves, sends the paused event and pauses the game; resume resumes
// the game before the resumed event; done saves, then deletes the
// application object before the game. The game recorder (RecordManager)
// keeps what the driver hands it and the random source's seeds. The platform
// bridge gets the device facts before it starts, and pause, resume and done
// reach its usage reports. Hooks already filled are left alone.
struct v3oFrameWorkHooks;

class FrameworkHooks
{
public:
    static void Install();
    // The device as the platform layer knows it, for the bridge's reports.
    static LumoraDeviceFacts DeviceFacts();
    // What the init hook does: makes the listener and the application object
    // and initialises it. For callers that fill that hook themselves.
    static void CreateApp();
    // Deletes the game and the managers it made, the save file and the
    // store's catalogue included, so that a process can start the game again.
    static void DestroyGame();
    // Deletes the application object and the listener when done has not,
    // and the recorder.
    static void Uninstall();

private:
    static void InstallRecorder(v3oFrameWorkHooks& hooks);
};
