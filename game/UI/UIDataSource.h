#pragma once

#include <functional>
#include <string>

namespace Lumora {

// What the pages of this folder read from the player and game data stores,
// as the game sets it up; an empty hook answers an empty value. Tests set
// the hooks they need and call Reset afterwards.
struct UIDataSource
{
    // The own player id, empty before login.
    static std::function<std::string()> GetPlayerID;
    static std::function<std::string()> GetPlayerIconUrl;
    // A title and a text for sharing the current result (type 0 a score,
    // 1 a rank-up message to a friend, 2 a new best).
    static std::function<void(std::string& title, std::string& text, int type)> GetCurrentShowScoreMessage;
    // Whether the last game raised the mode's best score.
    static std::function<bool()> IsBestImproved;

    static void Reset();
};

} // namespace Lumora
