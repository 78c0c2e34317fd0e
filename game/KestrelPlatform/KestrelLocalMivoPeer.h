#pragma once

#include <string>

namespace Lumora {

// The messaging app as this machine has it for a locally served game: a
// local account (an open id and a token made once from the kernel's random
// source, kept 0600 in the user folder) signs the player in by the same app
// switch the messaging app answers. Installed on the URL dispatcher when the
// deployment setting "platform.localMivoPeer" is on (it is for the local
// server), it holds the sign-on schemes, answers each sign-on request with a
// reply record from the local account, and hands what opens the game's own
// messaging scheme to the platform bridge.
namespace KestrelLocalMivoPeer {

constexpr const char* kSettingKey = "platform.localMivoPeer";
constexpr const char* kLocalAccountFile = "Documents/VarnholtLocalAccount.dat";

// Installs the peer when the setting is on; true when it is installed.
bool InstallIfEnabled();
void Install();
void Uninstall();
bool IsInstalled();

// The local account's file under the user folder.
std::string LocalAccountPath();
// Reads the account, or makes and stores a new one when there is none or the
// file does not hold one; false when no account can be had.
bool LoadOrMakeLocalAccount(std::string& openId, std::string& accessToken);

} // namespace KestrelLocalMivoPeer

} // namespace Lumora
