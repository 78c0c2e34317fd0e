/*
 * Test doubles that answer from public fields, which a test sets before or while the code under
 * test asks. Each constructor remembers the installed object of its kind and installs itself, and
 * the destructor puts the remembered one back. Doubles of one kind therefore have to go in the
 * reverse order of their making, as nested scopes do. Calls that change something are recorded in
 * fields the test can check.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DeviceQueries.h"
#include "ShellQueries.h"
#include "StoreQueries.h"

// Scripted answers to what the game's lower libraries ask of the stores,
// the device and the shell. Each is installed for its lifetime; whatever was
// installed before comes back afterwards.
class FakeStoreQueries : public Lumora::StoreQueries
{
public:
    // Installed() is read in the initialiser, before the body replaces it; the other way round the
    // double would remember itself.
    FakeStoreQueries() : m_previous(Installed()) { Install(this); }
    ~FakeStoreQueries() override { Install(m_previous); }
    FakeStoreQueries(const FakeStoreQueries&) = delete;
    FakeStoreQueries& operator=(const FakeStoreQueries&) = delete;

    bool ServerTime(long& seconds) const override
    {
        // Without a time the caller's variable stays untouched and only the false tells it so.
        if (!serverTime)
            return false;
        seconds = *serverTime;
        return true;
    }
    int SavedInt(const char* key) const override
    {
        auto found = saved.find(key);
        // A key the test didn't put in saved answers -1, so a missing value differs from a saved
        // 0.
        return found != saved.end() ? found->second : -1;
    }
    bool IsParticleEffectOn() const override { return particlesOn; }
    bool IsMainMenuTextureLoaded() const override { return mainMenuTextureLoaded; }
    // Writes the same field the query above reads, so code that sets the mark sees it on its next
    // question.
    void SetMainMenuTextureLoaded() override { mainMenuTextureLoaded = true; }
    bool ComboTimeItemPercent(int& percent) const override
    {
        if (!comboTimePercent)
            return false;
        percent = *comboTimePercent;
        return true;
    }
    bool IsTutorialGameDone() const override { return tutorialGameDone; }
    int TutorialMap() const override { return tutorialMap; }
    void SaveNextTimeCustomerMode(int mode) override { customerModes.push_back(mode); }
    // The lines are moved out, so each is handed over once; a second call gives none until the
    // test adds more.
    std::vector<std::string> TakeOutputLines() override { return std::move(outputLines); }

    std::optional<long> serverTime; // none: not synchronised
    std::map<std::string, int> saved;
    bool particlesOn = true;
    bool mainMenuTextureLoaded = false;
    std::optional<int> comboTimePercent; // none: the item is not chosen
    bool tutorialGameDone = true;
    int tutorialMap = 0;
    std::vector<int> customerModes; // each mode saved, in order
    std::vector<std::string> outputLines;

private:
    // Not owned: it must outlive this double, whose destructor installs it again.
    Lumora::StoreQueries* m_previous;
};

class FakeDeviceQueries : public Lumora::DeviceQueries
{
public:
    FakeDeviceQueries() : m_previous(Installed()) { Install(this); }
    ~FakeDeviceQueries() override { Install(m_previous); }
    FakeDeviceQueries(const FakeDeviceQueries&) = delete;
    FakeDeviceQueries& operator=(const FakeDeviceQueries&) = delete;

    int MemoryLevel() const override { return memoryLevel; }
    // Only counts the request, so a test can tell one call from several.
    void UseLargeScreenFonts() override { ++largeScreenFonts; }
    int LoginPlatform() const override { return loginPlatform; }
    bool IsOnWifi() const override { return onWifi; }

    // Starts at the high level; a test of low-memory behaviour sets its own.
    int memoryLevel = HIGH_MEMORY_LEVEL;
    int largeScreenFonts = 0; // times asked
    int loginPlatform = 0;
    bool onWifi = false;

private:
    Lumora::DeviceQueries* m_previous;
};

class FakeShellQueries : public Lumora::ShellQueries
{
public:
    FakeShellQueries() : m_previous(Installed()) { Install(this); }
    ~FakeShellQueries() override { Install(m_previous); }
    FakeShellQueries(const FakeShellQueries&) = delete;
    FakeShellQueries& operator=(const FakeShellQueries&) = delete;

    bool IsPauseMenuShown() const override { return pauseMenuShown; }

    // May be changed between calls: the query reads it afresh each time.
    bool pauseMenuShown = false;

private:
    Lumora::ShellQueries* m_previous;
};
