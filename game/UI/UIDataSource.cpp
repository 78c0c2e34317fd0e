/*
 * Holds the process-wide hooks for player and game data; they start out empty, and Reset empties
 * them again so that none outlives its user.
 */
#include "UIDataSource.h"

namespace Lumora {

std::function<std::string()> UIDataSource::GetPlayerID;
std::function<std::string()> UIDataSource::GetPlayerIconUrl;
std::function<void(std::string&, std::string&, int)> UIDataSource::GetCurrentShowScoreMessage;
std::function<bool()> UIDataSource::IsBestImproved;

void UIDataSource::Reset()
{
    GetPlayerID = nullptr;
    GetPlayerIconUrl = nullptr;
    GetCurrentShowScoreMessage = nullptr;
    IsBestImproved = nullptr;
}

} // namespace Lumora
