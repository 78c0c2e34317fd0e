#pragma once

#include <string>
#include <vector>

#include "InstalledPort.h"

namespace Lumora {

class QuietStoreQueries;

// What the game's lower libraries (the clock, the sound, particle and
// texture managers, the combo effects, the gameplay configuration) ask of
// and tell the data stores: the server's clock, the player's switches and
// flags, the item chosen for the game, the tutorial's progress, the save
// file's customer mode and the game data's debug output. The game installs
// its stores' answers.
class StoreQueries : public InstalledPort<StoreQueries, QuietStoreQueries>
{
public:
    // The item type that lengthens the combo window.
    static constexpr int COMBO_TIME_ITEM = 3;

    virtual ~StoreQueries() = default;

    // The game data's synchronised clock: true with the current server time
    // in seconds once it has been synchronised.
    virtual bool ServerTime(long& seconds) const = 0;
    // The save file's integer of that key (the player's sound switches), -1
    // when it is not there.
    virtual int SavedInt(const char* key) const = 0;
    // The option page's particle switch: whether screen particles play.
    virtual bool IsParticleEffectOn() const = 0;
    // The game data's flag that the main menu's textures were loaded once,
    // and its setting.
    virtual bool IsMainMenuTextureLoaded() const = 0;
    virtual void SetMainMenuTextureLoaded() = 0;
    // Whether the combo-time item is chosen for the current game with an
    // effect value, and that value (percent).
    virtual bool ComboTimeItemPercent(int& percent) const = 0;

    // Whether the player has finished the tutorial's quick game (tutorial
    // bit 11), and the tutorial map now played (1 to 5, 0 before the first).
    virtual bool IsTutorialGameDone() const = 0;
    virtual int TutorialMap() const = 0;
    // The server's customer mode for the next start: the save file keeps it
    // in the last-login file, and the login page shows the guest button
    // while it is not 0.
    virtual void SaveNextTimeCustomerMode(int mode) = 0;
    // The game data's buffered debug output lines, taken (the buffer is
    // emptied).
    virtual std::vector<std::string> TakeOutputLines() = 0;
};

// Without the stores the clock is the system's, nothing is saved, particles
// play, the main menu's textures were never loaded, no item counts, the
// tutorial is done and no debug output is buffered.
class QuietStoreQueries final : public StoreQueries
{
public:
    bool ServerTime(long&) const override { return false; }
    int SavedInt(const char*) const override { return -1; }
    bool IsParticleEffectOn() const override { return true; }
    bool IsMainMenuTextureLoaded() const override { return false; }
    void SetMainMenuTextureLoaded() override {}
    bool ComboTimeItemPercent(int&) const override { return false; }
    bool IsTutorialGameDone() const override { return true; }
    int TutorialMap() const override { return 0; }
    void SaveNextTimeCustomerMode(int) override {}
    std::vector<std::string> TakeOutputLines() override { return {}; }
};

} // namespace Lumora
