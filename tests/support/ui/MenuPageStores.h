#pragma once

#include <memory>

#include "BoxProbe.h"
#include "GameData.h"
#include "GamePorts.h"
#include "GameSave.h"
#include "ItemData.h"
#include "NPGUIDesktop.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "TutorialManager.h"

// The stores a menu page reads (player, game data, save, item catalogue,
// tutorial) and the GUI with the page registry and its stand-ins, made for
// one test and taken down in reverse order, so that no case leaves state to
// the next. Pages are then registered and opened by the test.
class ScopedMenuPageStores
{
public:
    // binary: the layouts are read in their ".bin" form.
    explicit ScopedMenuPageStores(bool binary)
    {
        Lumora::PlayerData::Create();
        Lumora::GameData::Create();
        Lumora::GameSave::Create();
        Lumora::ItemData::Create();
        Lumora::TutorialManager::Create();
        m_gui = std::make_unique<ScopedGui>(binary);
        Lumora::PanelCenter::Create();
        // The stores reach the registry's pages through the game's answers.
        Lumora::GamePorts::InstallAll();
    }
    ~ScopedMenuPageStores()
    {
        Lumora::GamePorts::RemoveAll();
        Lumora::PanelCenter::Destroy();
        NPGUIDesktop::sInstance->ProcGUIMsg();
        m_gui.reset();
        Lumora::TutorialManager::Destroy();
        Lumora::ItemData::Destroy();
        Lumora::GameSave::Destroy();
        Lumora::GameData::Destroy();
        Lumora::PlayerData::Destroy();
    }
    ScopedMenuPageStores(const ScopedMenuPageStores&) = delete;
    ScopedMenuPageStores& operator=(const ScopedMenuPageStores&) = delete;

private:
    std::unique_ptr<ScopedGui> m_gui;
};
