#pragma once

#include <string>

// The game's log of what went wrong. Warnings and errors reach standard
// error and the log file in every build type (traces stay with Debug): they
// are what a player or a developer needs to see when the game could not do
// something. Debug::SetCapture also captures them, in every build.
namespace Log {

void Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends warnings and errors to this file from now on, each line with its
// local time; "" stops. False, with the reason, when it cannot be opened.
bool SetFile(const std::string& path, std::string& error);

} // namespace Log
