#pragma once

#include <functional>
#include <string>

// The location service behind the nearby-player features. A desktop has no
// positioning hardware: location services count as enabled when the
// environment variable LUMORA_LOCATION holds a fix "longitude,latitude" in
// degrees; otherwise they are disabled.
//
// DeviceGetLocation stores the pair of callbacks (a new request replaces a
// pending pair) and exactly one of them is called once: the success callback
// on the main thread at the next frame after the fix is stored, or the
// failure callback with 0 (services disabled or access denied) or 1 (any
// other error). Disabled services fail at once.
void DeviceGetLocation(std::function<void()> success, std::function<void(int)> failure);
double GetLongitude(); // degrees; 0 before the first fix
double GetLatitude();

// Parses "longitude,latitude"; false for anything else or values out of
// range (|longitude| <= 180, |latitude| <= 90).
bool v3oParseLocation(const std::string& text, double& longitude, double& latitude);

// Forgets the fix and any pending callbacks (tests).
void v3oLocationReset();
