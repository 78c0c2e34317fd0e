#pragma once

#include <string>

// What the SDKs ask of the device: its system version text (the phone's
// `systemVersion`, "7.0" unless a test sets another) and the main screen's
// scale (1.0 unless set). Main thread only.
namespace SharingDevice {

const std::string& systemVersion();
void SetSystemVersion(const std::string& text);

double screenScale();
void SetScreenScale(double scale);

// Back to "7.0" and 1.0.
void Reset();

} // namespace SharingDevice
