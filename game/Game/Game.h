#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AppListener.h"
#include "Singleton.h"

namespace Lumora {

class LumoraLoader;

// The game's application listener and session object. At start-up it
// creates the game's managers in one fixed order, reads the version file,
// registers the game's component prototypes and enters the login screen.
// Around the framework's phases it pumps the network, timers, state
// machines, pages, data stores, the GUI desktop, particles, the screen
// loader and audio; it draws the sprite world, the particles and the GUI in
// that order and decides for each touch whether the GUI takes it. It keeps
// the nested pause level, the frame rate and a millisecond clock.
class Game : public Vezaz::Singleton<Game>, public Vezaz::AppListener
{
public:
    static constexpr const char* VERSION_FILE = "Config/version.csv";
    // The transparent full-screen panel of the game screens: while it holds
    // the focus, touches go through to the game world.
    static constexpr const char* PASS_THROUGH_PANEL = "EmptyCrossPanel";

    // One step of OnCreateManagers, by the name of what it creates.
    struct ManagerStep
    {
        const char* name;
        void (*create)(Game& game);
        void (*destroy)();
    };
    static const std::vector<ManagerStep>& ManagerOrder();
    // Destroys what OnCreateManagers made, in reverse order, the save file
    // included, so that a process can start the game again (the managers
    // otherwise live until the process ends).
    static void DestroyManagers();

    Game();
    ~Game() override;

    void OnCreateManagers() override;
    void OnReleaseManagers() override;
    void OnRegisterComponentPrototype() override;
    void OnInitialize() override;
    void BeforeUpdateInput(float dt) override;
    void AfterUpdateAI(float dt) override;
    void BeforeUpdatePhys(float dt) override;
    void AfterUpdateDisplay(float dt) override;
    void AfterUpdateHUD(float dt) override;
    void AfterDisplay() override;
    void AfterHUD() override;
    bool BeforeProcessInput(unsigned short type, unsigned int id, short x, short y, short x2, short y2) override;
    // Offers a touch to the GUI (any phase other than down, move and up
    // is not fed to it) and says whether the GUI keeps it from the game
    // world: it does while a modal window is up or a control other than the
    // desktop and the pass-through panel holds the focus. Needs no game.
    static bool GUIKeepsTouch(unsigned short type, unsigned int id, short x, short y, short x2, short y2);

    void Pause(bool flag);
    void Pause() { Pause(false); }
    void Resume();
    void SetGamePauseMenu(bool open) { m_bGamePauseMenu = open; }
    bool IsGamePauseMenu() const { return m_bGamePauseMenu; }

    void InitNetwork();
    void LoadVersion();
    void RegistComponentPrototype();

    LumoraLoader& GetLoader() { return *m_pLoader; }
    int GetPauseLevel() const { return pauseLevel; }
    int GetFrameCount() const { return m_iFrameCount; }
    uint64_t GetClock() const { return m_uClock; }
    float GetFrameRate() const { return m_fFrameRate; }
    const std::string& GetVersion() const { return m_strVersion; }
    const std::string& GetShortVersion() const { return m_strShortVersion; }

private:
    bool m_bGamePauseMenu = false;
    std::unique_ptr<LumoraLoader> m_pLoader;
    int m_iFrameCount = 0;
    uint64_t m_uClock = 0; // milliseconds
    float m_fFrameRate = 0.0f;
    int m_iDisplayedFrames = 0;
    float m_fRateAccumulator = 0.0f; // seconds
    std::string m_strVersion;
    std::string m_strShortVersion;
};

} // namespace Lumora
