/*
 * Runs one game as a set of transitions that events set off: OnEvent picks the transition, and the
 * virtual stage hooks let a derived class fill in the rules. A loaded screen prepares the stage,
 * while flow commands start, pause, restart or leave it. The transitions share the stage state and
 * the update gate that CanUpdate reads. The two exits that remove the entity first lift the pause
 * and do any work that needs owner, and touch no member once it is gone.
 */
#include "GameAIComponent.h"

#include "FocusListData.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "Entity.h"
#include "GameEvents.h"
#include "GUIManager.h"
#include "Game.h"
#include "GameData.h"
#include "ItemData.h"
#include "LumoraLoader.h"
#include "LumoraVisualManager.h"
#include "PairlinkConfig.h"
#include "PairlinkModeConfig.h"
#include "PairlinkVisual.h"
#include "PlayerData.h"
#include "SoundManager.h"
#include "TutorialManager.h"

namespace Lumora {

const Vezaz::RTTI GameAIComponent::sRTTI("GameAIComponent", &Vezaz::AIComponent::sRTTI);

void GameAIComponent::OnEvent(Vezaz::Event* event)
{
    if (event == nullptr)
        return;
    // Tested ahead of the range check below, because this event belongs to another category and
    // would otherwise be passed to the base class.
    if (event->category == Vezaz::EVENT_CATEGORY_ENTITY && event->type == Vezaz::EVENT_ENTITY_SCREEN_LOADED) {
        InitGame();
        return;
    }
    // The test relies on EVENT_START_GAME and EVENT_CLOSE_GATE being the lowest and highest flow
    // commands. One numbered outside them would reach the base class instead of the switch.
    if (event->category != Vezaz::EVENT_CATEGORY_GAME || event->type < EVENT_START_GAME ||
        event->type > EVENT_CLOSE_GATE) {
        Vezaz::AIComponent::OnEvent(event);
        return;
    }
    // Every flow command is answered.
    event->Heard();
    switch (event->type) {
    // StartStage leaves the gate closed, so this is what lets the stage begin to update.
    case EVENT_START_GAME:
    case EVENT_OPEN_GATE: m_iUpdateGate = GATE_OPEN; break;
    case EVENT_CLOSE_GATE: m_iUpdateGate = GATE_CLOSED; break;
    case EVENT_RESTART: Restart(); break;
    case EVENT_PAUSE:
    case EVENT_RESUME: {
        const bool pause = event->type == EVENT_PAUSE;
        if (pause)
            Pause();
        else
            Resume();
        if (LumoraVisualManager::self != nullptr) {
            // The notice lives on the stack, so its pointer is good just for the duration of the
            // call.
            Vezaz::Event notice(Vezaz::EVENT_CATEGORY_GAME, pause ? EVENT_VISUAL_PAUSED : EVENT_VISUAL_RESUMED);
            LumoraVisualManager::self->OnEvent(&notice);
        }
        break;
    }
    case EVENT_QUIT_TO_RESULT: ExitToResult(); break;
    case EVENT_QUIT_TO_ITEM_SELECT: {
        const int level = PlayerData::self != nullptr ? PlayerData::self->GetLevel() : 0;
        const int unlock = ItemData::self != nullptr ? ItemData::self->GetMinUnlockItemLevel() : 0;
        // With an unlock level of 5, level 4 goes to the main menu and level 5 to the item
        // selection. When both data objects are absent, 0 >= 0 also picks the item selection.
        if (level >= unlock)
            ExitToItemSelect();
        else
            ExitToSplashUI();
        break;
    }
    case EVENT_EXIT_TO_SPLASH:
    case EVENT_EXIT_TO_SPLASH_2:
    case EVENT_RESULT_CONFIRMED: ExitToSplashUI(); break;
    default: break;
    }
}

void GameAIComponent::InitGame()
{
    ClearStage();
    InitStageData();
    InitStageVisual();
    InitStageUI();
    InitStageSound();
}

void GameAIComponent::StartStage(int, char, int stage)
{
    if (FocusListData::self != nullptr)
        FocusListData::self->SetNeedUpdate(true);
    // Comes before PrepareLoadData, so that an override of that hook can already read the new
    // stage and its entry.
    SetStage(stage);
    PrepareLoadData();
    m_iUpdateGate = GATE_CLOSED;
}

void GameAIComponent::SetStage(int stage)
{
    size_t count = 0;
    if (PairlinkConfig::self != nullptr && PairlinkConfig::self->GetCurrentModeConfig() != nullptr)
        count = PairlinkConfig::self->GetCurrentModeConfig()->GetStageInfos().size();
    // Stages count from 1 and entries from 0: of 10 stages, 10 gives entry 9, while 0 and 11 fall
    // back to stage 1, entry 0. Without a mode config the count is 0 and the fallback applies too,
    // so entry 0 does not prove that the table has one.
    if (stage < 1 || static_cast<size_t>(stage) > count) {
        m_iStage = 1;
        m_iStageEntry = 0;
    } else {
        m_iStage = stage;
        m_iStageEntry = stage - 1;
    }
    // The game's tile faces: without this list no tile of the board has a
    // picture to draw.
    if (PairlinkConfig::self != nullptr && GameData::self != nullptr)
        PairlinkConfig::self->InitBlockTeamSprite(GameData::self->GetGameMode());
    if (owner == nullptr)
        return;
    auto* visual = dynamic_cast<PairlinkVisual*>(owner->GetComponent("Visual"));
    if (visual != nullptr)
        visual->ResetBG();
}

void GameAIComponent::Win()
{
    // Unlike Failed, this leaves the gate as it was, so CanUpdate can still be true after a win.
    m_iStageState = STAGE_WON;
}

void GameAIComponent::Failed()
{
    m_iStageState = STAGE_FAILED;
    m_iUpdateGate = GATE_CLOSED;
}

void GameAIComponent::InitStageData()
{
    m_iStageState = STAGE_RUNNING;
}

void GameAIComponent::ChangeStage(int stage)
{
    SetStage(stage);
    ClearStage();
    m_iStageState = STAGE_RUNNING;
}

void GameAIComponent::Restart()
{
    if (Game::self != nullptr)
        Game::self->GetLoader().Reload();
}

void GameAIComponent::Pause()
{
    if (Game::self != nullptr)
        Game::self->Pause();
    // The gate does not count, whereas Game keeps a nested pause level: a single Resume opens it
    // however many pauses came before.
    m_iUpdateGate = GATE_CLOSED;
}

void GameAIComponent::Resume()
{
    if (Game::self != nullptr)
        Game::self->Resume();
    m_iUpdateGate = GATE_OPEN;
}

void GameAIComponent::ExitToResult()
{
    if (Game::self != nullptr)
        Game::self->SetGamePauseMenu(false);
}

void GameAIComponent::RemoveOwnEntity()
{
    if (owner != nullptr && Vezaz::EntityManager::self != nullptr)
        Vezaz::EntityManager::self->RemoveEntity(owner->id);
}

void GameAIComponent::ExitToSplashUI()
{
    if (Game::self != nullptr) {
        // Lifts the game's pause directly, not through this class's Resume, so the update gate
        // stays as it was.
        Game::self->Resume();
        Game::self->GetLoader().EnterSplash();
    }
    RemoveOwnEntity();
}

void GameAIComponent::ExitToItemSelect()
{
    if (Game::self != nullptr)
        Game::self->Resume();
    // Needs owner, so it has to run before RemoveOwnEntity.
    if (SoundManager::self != nullptr)
        SoundManager::self->SetEnableStopBGMWhenDestroyEntity(owner, false);
    RemoveOwnEntity();
    // A restart's item selection announces new items as the menu's does.
    if (TutorialManager::self != nullptr)
        TutorialManager::self->AnnounceNewItemsOnItemSelect();
    GameData* data = GameData::self;
    // The flag says that an item selection has been entered before: then the page is reopened by
    // an event, otherwise the loader enters it and the flag is set for the next time.
    if (data != nullptr && data->IsItemSelect()) {
        if (Vezaz::GUIManager::self != nullptr) {
            Vezaz::Event show(Vezaz::EVENT_CATEGORY_PAGE, EVENT_REOPEN_ITEM_SELECT);
            Vezaz::GUIManager::self->OnEvent(&show);
        }
        return;
    }
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterItemSelect(nullptr, nullptr, nullptr);
    if (data != nullptr)
        data->SetItemSelect(true);
}

void GameAIComponent::InitStageSound()
{
    if (SoundManager::self != nullptr)
        SoundManager::self->PreloadLevelupAndRankUp();
}

} // namespace Lumora
