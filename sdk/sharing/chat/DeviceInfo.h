#pragma once

// OS-version tests: each is true when the system version number is strictly
// above its threshold, so "6.9.1" (6.9) is below iOS 7.
namespace DeviceInfo {

bool isiOS7plus();
bool isiOS6plus();
bool isiOS5_1plus();
bool isiOS5plus();
bool isiOS4_3plus();

} // namespace DeviceInfo

// The leading decimal number of the system version text: "7.0.4" gives 7.0,
// "5.1.1" 5.1; 0 when the text starts with no number. Read at every call: the
// text is a setting of the device layer that tests change.
double getiOSVersion();
