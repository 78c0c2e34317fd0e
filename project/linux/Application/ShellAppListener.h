#pragma once

#include "AppListener.h"

// The application listener the shell runs until the game brings its own:
// it gives the GUI desktop its per-frame update after the HUD phase, draws
// it after the HUD managers, and offers it every touch first. A touch is
// kept from the entities while a modal window is up or a control other
// than the desktop holds the focus.
class ShellAppListener : public Vezaz::AppListener
{
public:
    void AfterUpdateHUD(float seconds) override;
    void AfterHUD() override;
    bool BeforeProcessInput(unsigned short type, unsigned int id, short x, short y, short x2, short y2) override;
};
