#pragma once

#include <cstdint>

// The frame driver: the narrow interface between the platform shell and the
// engine, framework and game. Every entry point runs on the main thread.
//
//   not initialised --init--> running --pause--> paused --resume--> running
//   running or paused --done--> finished (init may run again afterwards)
//
// What the driver calls in the subsystems above it is given through
// v3oFrameWorkHooks; per-frame work of lower subsystems (network pump,
// streaming completion) attaches through v3oPerFrameHooks.

extern "C" {

// Minimum time between two frame starts in milliseconds (33 by default); the
// debug console sets it to 1000 / N for a frame-rate command N > 0.
extern int FRAME_TIME;
// Frames run since launch, and frames run while replaying a recording.
extern uint32_t g_uiFrameCount;
extern uint32_t g_uiRecordFrameCount;

void v3oFrameWorkStart();
void v3oFrameWorkInit(int width, int height);
void v3oFrameWorkUpdate();
void v3oFrameWorkRender();
// phase 0 began, 1 moved, 2 ended or cancelled; the id names one finger for
// its whole life and is never 0; x and y in game pixels.
void v3oFrameWorkTouch(uint16_t phase, uint32_t id, int16_t x, int16_t y);
void v3oFrameWorkPause();
void v3oFrameWorkResume();
void v3oFrameWorkDone();

// True between the end of init and done.
bool v3oFrameWorkIsInit();

} // extern "C"

// The configuration file the driver loads at init.
extern const char* const V3O_ENGINE_CONFIG_FILE; // "VOZodeve.npConfig"
