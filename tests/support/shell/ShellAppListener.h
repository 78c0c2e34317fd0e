#pragma once

#include "AppListener.h"

// A plain application listener for tests that run the engine and the GUI
// without the game: it gives the GUI desktop its per-frame update after the
// HUD phase, draws it after the HUD managers, and offers it every touch
// first by the game's own rule, leaving the entities the touches the GUI
// does not keep.
class ShellAppListener : public Vezaz::AppListener
{
public:
    void AfterUpdateHUD(float seconds) override;
    void AfterHUD() override;
    bool BeforeProcessInput(unsigned short type, unsigned int id, short x, short y, short x2, short y2) override;
};
