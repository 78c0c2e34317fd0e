/*
 * Lets the stores reach the running game, with 0 frames and no action when there is none. Logging
 * out is the one answer that also changes state outside the game.
 */
#include "GameStoreShell.h"

#include "Game.h"
#include "GameSocketService.h"
#include "LoginGUIImpl.h"
#include "LumoraLoader.h"

namespace Lumora {

int GameStoreShell::FrameCount() const
{
    return Game::self != nullptr ? Game::self->GetFrameCount() : 0;
}

void GameStoreShell::Resume()
{
    if (Game::self != nullptr)
        Game::self->Resume();
}

void GameStoreShell::EnterLoginAfterLogout()
{
    // A signed-in session is over: resources are not downloaded until the
    // game starts anew.
    LoginGUIImpl::s_Updated = false;
    // The flags and the abandoned login come before the screen change and happen even without a
    // game.
    LoginGUIImpl::s_DisableResourceDownload = true;
    if (GameSocketService* service = GameSocketService::GetExisting())
        service->AbandonLogin();
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterLoginAfter();
}

void GameStoreShell::EnterNoticeBoard()
{
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterBoard();
}

} // namespace Lumora
