#pragma once

#include <functional>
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

// The platform's did-become-active notification: the host posts it when the
// application is active again; observers run in the order they were added.
// An observer may remove itself or others while it runs.
using ActiveObserverId = unsigned;
ActiveObserverId addDidBecomeActiveObserver(std::function<void()> observer);
void removeDidBecomeActiveObserver(ActiveObserverId id);
void postDidBecomeActive();

// Screen and flag back to their defaults; windows and observers stay with
// their owners.
void Reset();

// Window bookkeeping (VarnholtWindow only).
void addWindow(VarnholtWindow* window);
void removeWindow(VarnholtWindow* window);

} // namespace VarnholtApplication
