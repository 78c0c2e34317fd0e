#pragma once

#include <vector>

#include "VarnholtWindow.h"

// The application's windows, key window and screen as the headless window
// model keeps them (the platform's shared application and main screen).
// Main thread only.
namespace VarnholtApplication {

// In points; 320 x 480 unless a test sets other bounds.
VarnholtRect screenBounds();
void setScreenBounds(const VarnholtRect& bounds);

// Every window alive, oldest first.
const std::vector<VarnholtWindow*>& windows();
VarnholtWindow* keyWindow();
void setKeyWindow(VarnholtWindow* window);

// The device's multitasking flag; true unless a test clears it.
bool isMultitaskingSupported();
void setMultitaskingSupported(bool supported);

// Screen and flag back to their defaults; windows stay with their owners.
void Reset();

// Window bookkeeping (VarnholtWindow only).
void addWindow(VarnholtWindow* window);
void removeWindow(VarnholtWindow* window);

} // namespace VarnholtApplication
