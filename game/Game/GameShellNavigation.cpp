/*
 * Forwards each page's request to the running game, or to the screen loader it owns. Game::self is
 * tested on every call, so without a game a move does nothing, the version is empty and the
 * network is left alone. Plain screens go through one table in EnterScreen; screens that need
 * arguments have a method each.
 */
#include "GameShellNavigation.h"

#include "Game.h"
#include "LumoraLoader.h"

namespace Lumora {

bool GameShellNavigation::IsGameRunning() const
{
    return Game::self != nullptr;
}

void GameShellNavigation::EnterScreen(Screen screen)
{
    // Each screen a page moves to, with the loader's way in.
    static constexpr struct
    {
        Screen screen;
        // The lambdas capture nothing, so they convert to plain function pointers and the table
        // can be built at compile time.
        void (*enter)(LumoraLoader&);
    } kScreens[] = {
        {SCREEN_MAIN_MENU, [](LumoraLoader& loader) { loader.EnterSplash(); }},
        {SCREEN_TUTORIAL, [](LumoraLoader& loader) { loader.EnterTutorial(); }},
        {SCREEN_FLOW, [](LumoraLoader& loader) { loader.EnterFlow(); }},
        {SCREEN_DEBUG_CONSOLE, [](LumoraLoader& loader) { loader.EnterGM(); }},
        {SCREEN_ABOUT, [](LumoraLoader& loader) { loader.EnterAbout(); }},
        {SCREEN_NOTICE_BOARD, [](LumoraLoader& loader) { loader.EnterBoard(); }},
        {SCREEN_GAME_QUICK, [](LumoraLoader& loader) { loader.EnterGameQuick(); }},
        {SCREEN_GAME_ENDLESS, [](LumoraLoader& loader) { loader.EnterGameEndless(); }},
        {SCREEN_NEARBY, [](LumoraLoader& loader) { loader.EnterLBS(false); }},
        {SCREEN_FRIEND_INVITATION, [](LumoraLoader& loader) { loader.EnterFriendInvitation(); }},
        {SCREEN_HEART_MAIL, [](LumoraLoader& loader) { loader.EnterMailHeart(); }},
    };
    if (Game::self == nullptr)
        return;
    // A screen without a row is ignored. The loop does not stop at a match, so each screen may
    // have one row only; a second would enter it twice.
    for (const auto& entry : kScreens)
        if (entry.screen == screen)
            entry.enter(Game::self->GetLoader());
}

void GameShellNavigation::EnterHelp(NPGUIWindow* over, bool flag)
{
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterQA(over, flag);
}

void GameShellNavigation::EnterInformation(const std::string& playerId)
{
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterInformation(playerId);
}

// Shares the loader's EnterInformation with the player page: the int argument selects the overload
// for achievements, the string one that for players. Changing the parameter type could switch
// pages.
void GameShellNavigation::EnterAchievementDetail(int achievement)
{
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterInformation(achievement);
}

void GameShellNavigation::EnterAchieveRank(NPGUIWindow* over)
{
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterAchieveRank(over);
}

// An empty string means that no game is running.
std::string GameShellNavigation::GameVersion() const
{
    return Game::self != nullptr ? Game::self->GetVersion() : std::string();
}

void GameShellNavigation::RestartNetwork()
{
    if (Game::self != nullptr)
        Game::self->InitNetwork();
}

void GameShellNavigation::EnterOptions(NPGUIWindow* over)
{
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterOption(over);
}

// Only the window is supplied; the loader's first two arguments are null from here.
void GameShellNavigation::EnterItemSelect(NPGUIWindow* over)
{
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterItemSelect(nullptr, nullptr, over);
}

void GameShellNavigation::EnterShop(short type, NPGUIWindow* over)
{
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterShop(type, over);
}

} // namespace Lumora
