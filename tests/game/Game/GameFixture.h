#pragma once

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AIComponent.h"
#include "BoxProbe.h"
#include "App.h"
#include "Entity.h"
#include "EntityManager.h"
#include "FrameworkFixture.h"
#include "Game.h"
#include "GameData.h"
#include "GameSave.h"
#include "GameSocketService.h"
#include "ItemData.h"
#include "LumoraLoader.h"
#include "NPAudio.h"
#include "NPAudioManager.h"
#include "NPBGMManagerNew.h"
#include "ScopedPlayOffline.h"
#include "TempDir.h"

namespace GameTest {

inline constexpr char kWatcher[] = "Watcher";
using Watcher = FrameworkTest::Recording<Vezaz::AIComponent, kWatcher>;

// The real game started over the build's bundle in a fresh user folder, as
// the frame driver starts it: the audio library (null output), the save
// object, then the game, then the application object initialised with the
// game as its listener. A "Watcher" entity of a kept template records every
// event it receives. Its login screen takes the road without a server
// unless the test's PlaysOffline() says otherwise.
class GameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_offline.emplace(PlaysOffline());
        if (WithGui())
            m_gui = std::make_unique<ScopedGui>();
        std::filesystem::remove_all(TestUserDir() + "/Documents");
        NPAudio::Init();
        ASSERT_NE(NPAudioManager::sInstance, nullptr);
        Lumora::GameSave::Create();
        Lumora::Game::Create();
        Vezaz::App::Create();
        Vezaz::App::self->Initialize(Lumora::Game::self, 0.0f);
        Entities().AddComponentPrototype(std::make_unique<Watcher>());
        FrameworkTest::AddTemplates(
            FrameworkTest::TemplateXml({{kWatcher, {"<ClassName>Watcher</ClassName>"}}}, kWatcher));
        Vezaz::Entity* watcher = Entities().CreateEntity(kWatcher, kWatcher);
        ASSERT_NE(watcher, nullptr);
        m_pWatcher = dynamic_cast<Watcher*>(watcher->GetComponent(Vezaz::AIComponent::FAMILY));
        ASSERT_NE(m_pWatcher, nullptr);
    }
    void TearDown() override
    {
        Vezaz::Singleton<Vezaz::App>::Destroy();
        Lumora::Game::Destroy();
        Lumora::Game::DestroyManagers();
        // As the program ends: the socket service the game made goes too, so
        // that a later test's login starts from a new one.
        GameSocketService::DestroyInstance();
        NPAudio::ShutDown();
        if (m_gui != nullptr && NPGUIDesktop::sInstance != nullptr)
            NPGUIDesktop::sInstance->ProcGUIMsg();
        m_gui.reset();
        m_offline.reset();
    }

    // The login screen's road for this fixture's game: offline (no page, the
    // main menu after the preloading), or the login page that logs in at a
    // game server.
    virtual bool PlaysOffline() const { return true; }
    // Whether the GUI library runs under the game, so that its pages load
    // and its message boxes open (BoxProbe).
    virtual bool WithGui() const { return false; }

    static Vezaz::EntityManager& Entities() { return *Vezaz::EntityManager::self; }
    static Lumora::Game& TheGame() { return *Lumora::Game::self; }
    static Lumora::LumoraLoader& Loader() { return Lumora::Game::self->GetLoader(); }

    // Live entities of that name.
    static std::vector<Vezaz::Entity*> Alive(const std::string& name)
    {
        std::vector<Vezaz::Entity*> found;
        for (const auto& entry : Entities().GetEntities())
            if (!entry.second->IsDead() && entry.second->name == name)
                found.push_back(entry.second.get());
        return found;
    }
    // The sound files the engine's effect manager holds.
    static std::set<std::string> RegisteredEffects()
    {
        std::set<std::string> names;
        for (int id = 1; id < static_cast<int>(NPAudioSoundManager::kTableSize); ++id)
            if (const _v3oSoundInfo* info = NPAudioManager::sInstance->GetSFXManager()->GetSoundInfo(id))
                names.insert(info->fileName);
        return names;
    }
    // The file of the music the engine plays ("Sound/main.ogg"); "" when
    // none plays.
    static std::string PlayingMusic()
    {
        NPBGMManagerNew* music = NPAudioManager::sInstance->GetBGMManager();
        const std::vector<int> playing = music->GetPlayingBGMId();
        const _v3oSoundInfo* info = playing.empty() ? nullptr : music->GetSoundInfo(playing.front());
        return info != nullptr ? info->fileName : "";
    }
    int ScreenLoadedEvents() const
    {
        int count = 0;
        for (const auto& event : m_pWatcher->events)
            if (event == std::make_pair(10, 21))
                ++count;
        return count;
    }

    // Item `item` chosen for the game or not, with these effect values, set
    // through the catalogue's own operations: the configuration message for
    // the values, the quick mode's pre-game selection for the in-use flag.
    void SetItem(int item, bool inUse, const std::vector<int>& values)
    {
        constexpr int kQuickGameMode = 1; // GameData's mode number of the item selection
        std::string text;
        for (int value : values)
            text += (text.empty() ? "" : ",") + std::to_string(value);
        CSProto::ItemConfig& entry = m_ItemConfig.astItem[item];
        std::memset(entry.szEffectIndex, 0, sizeof(entry.szEffectIndex));
        std::strncpy(entry.szEffectIndex, text.c_str(), sizeof(entry.szEffectIndex) - 1);
        m_ItemConfig.wCount = Lumora::ITEM_TYPE_COUNT;
        m_ItemInUse[item] = inUse;

        Lumora::ItemData& items = *Lumora::ItemData::self;
        items.DealItemConfig(m_ItemConfig);
        // The selection belongs to a mode; the rules read only the flags.
        Lumora::GameData& game = *Lumora::GameData::self;
        const int mode = game.GetGameMode();
        game.SetGameMode(kQuickGameMode);
        items.ClearSelectedItems();
        for (int i = 0; i < int(Lumora::ITEM_TYPE_COUNT); ++i) {
            if (m_ItemInUse[i])
                items.SetSelectedItem(i);
        }
        game.SetGameMode(mode);
    }

    Watcher* m_pWatcher = nullptr;
    std::unique_ptr<ScopedGui> m_gui;
    std::optional<ScopedPlayOffline> m_offline;
    CSProto::ItemConfigInfo m_ItemConfig{};
    bool m_ItemInUse[Lumora::ITEM_TYPE_COUNT] = {};
};

} // namespace GameTest
