/*
 * Passes the engine's HUD update and draw steps to the GUI desktop while one exists, and lets the
 * game's touch rule answer for input.
 */
#include "ShellAppListener.h"

#include "Game.h"
#include "NPGUIDesktop.h"

void ShellAppListener::AfterUpdateHUD(float seconds)
{
    if (NPGUIDesktop::sInstance)
        NPGUIDesktop::sInstance->Update(seconds);
}

void ShellAppListener::AfterHUD()
{
    if (NPGUIDesktop::sInstance)
        NPGUIDesktop::sInstance->Render();
}

bool ShellAppListener::BeforeProcessInput(unsigned short type, unsigned int id, short x, short y, short x2, short y2)
{
    return Lumora::Game::GUIKeepsTouch(type, id, x, y, x2, y2);
}
