#pragma once

// Constant strings of the game layer.
namespace Lumora {

// The empty player id: no player.
constexpr const char* PLAYERID_NONE = "";
constexpr const char* ACTION_IDLE = "idle";

// Share-message keys, equal to their own names; the log reporter maps them
// to report codes.
constexpr const char* MSG_INVITE = "MSG_INVITE";
constexpr const char* MSG_SHARE_MOMENT_HIGH_SCORE = "MSG_SHARE_MOMENT_HIGH_SCORE";
constexpr const char* MSG_SHARE_MOMENT_BEST_SCORE = "MSG_SHARE_MOMENT_BEST_SCORE";
constexpr const char* MSG_SHARE_MOMENT_CROWN = "MSG_SHARE_MOMENT_CROWN";
constexpr const char* MSG_SHARE_FRIEND_HIGH_SCORE = "MSG_SHARE_FRIEND_HIGH_SCORE";
constexpr const char* MSG_SHARE_FRIEND_BEST_SCORE = "MSG_SHARE_FRIEND_BEST_SCORE";
constexpr const char* MSG_SHARE_FRIEND_CROWN = "MSG_SHARE_FRIEND_CROWN";

} // namespace Lumora
